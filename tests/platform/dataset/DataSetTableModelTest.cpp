// The grids' table model: it must stay consistent for Qt's model tester
// through inserts, deletes, edits, moves, filters and closing, and read each
// row it is asked for without moving the cursor.
#include "FakeProvider.h"

#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSetTableModel.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Wires a fake provider, a client dataset, a data source and the table model into one chain, then
// changes one end and checks the other. Some tests move, edit or filter the dataset and look at
// the model's signals and cells; others write or read through the model and look at the dataset.
// Record numbers count from 1 and model rows from 0, so record 2 is row 1.
class TableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.packets[QStringLiteral("Bills")] = billsPacket();
        ds.SetRemoteServer(&provider);
        ds.SetProviderName(QStringLiteral("Bills"));
        source.SetDataSet(&ds);
        model.SetDataSource(&source);
    }

    QString cell(int row, int column) const { return model.data(model.index(row, column)).toString(); }

    // Members are destroyed in reverse order, so the model goes before its source, the source
    // before the dataset, and the dataset before the provider.
    FakeProvider provider;
    ClientDataSet ds;
    DataSource source;
    DataSetTableModel model;
};

TEST_F(TableModelTest, FollowsTheDatasetUnderTheModelTester)
{
    // In Fatal mode a broken model rule aborts the run. The tester is attached before Open so that
    // it also watches the step from an empty model to four rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    ds.Open();
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("huda ali"));
    EXPECT_EQ(model.data(model.index(1, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &DataSetTableModel::currentRowChanged);

    // Insert places the new record before the current one: record 2 is row 1, so the signal's
    // first-row argument is 1 and Huda moves down to row 2.
    ds.SetRecNo(2);
    ds.Insert();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("New"));
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.last()[0].toModelIndex(), model.index(1, 2));
    // Cancelling an insert that was not posted takes its row out again, which brings Huda back to
    // row 1.
    ds.Cancel();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(1, 2), QStringLiteral("Huda"));

    ds.Last();
    EXPECT_EQ(moved.last()[0].toInt(), 3);
    // Deleting the last of four rows leaves no row 3, so the current row falls back to 2.
    ds.Delete();
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.currentRow(), 2);

    // The filter text takes effect with SetFiltered. Salem and Huda have Bill_type 1, which gives
    // 2 rows.
    ds.SetFilter(QStringLiteral("Bill_type = 1"));
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    // The record is posted without a Bill_type, yet it is counted in the filtered view: 2 rows
    // become 3.
    ds.Append();
    ds.Post();
    EXPECT_EQ(model.rowCount(), 3);
    ds.SetFiltered(false);
    // The four rows are those of the packet again: the appended record is dropped and the deleted
    // one returns.
    ds.CancelUpdates();
    EXPECT_EQ(model.rowCount(), 4);
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(TableModelTest, EditsThroughTheModelGoToTheDataset)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.Open();
    // Writing to a cell first moves the dataset to that row's record and puts it in Edit; posting
    // is left to the caller.
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("Omar 2")));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
    // The refused text gives false and an error message, but the cursor has already moved to
    // record 1 and stays there.
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("not money")));
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Cancel();
    ds.SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
}

TEST_F(TableModelTest, CellsAndTheColourHookReadThePaintedRow)
{
    // Fields added before Open decide the columns, so Status is column 3 here, where Total stands
    // in the other tests.
    ds.Add<IntegerField>(QStringLiteral("Bill_type"));
    ds.Add<IntegerField>(QStringLiteral("Bill_id"));
    ds.Add<StringField>(QStringLiteral("Name"), 30);
    auto &status = ds.Add<StringField>(QStringLiteral("Status"), 10);
    status.SetFieldKind(FieldKind::Calculated);
    ds.OnCalcFields = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Status"))
            .SetAsString(d.FieldByName(QStringLiteral("Bill_type")).AsInteger() == 1 ? QStringLiteral("Cash")
                                                                                     : QStringLiteral("Company"));
    };
    ds.Open();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(cell(0, 3), QStringLiteral("Cash"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("Company"));
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    QStringList colours;
    // The callback reads the fields as they are for the given row; Bill_type 1, 1, 2, 2 gives the
    // four texts in that order.
    for (int row = 0; row < model.rowCount(); ++row)
        model.withRecord(row, [&] { colours << ds.FieldByName(QStringLiteral("Status")).AsString(); });
    EXPECT_EQ(colours, QStringList({"Cash", "Cash", "Company", "Company"}));
    // After visiting all four rows, both the cursor and the field values must be those of record 1
    // again.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(status.AsString(), QStringLiteral("Cash"));
}

} // namespace
