// The Vel data grid and its totals footer over a small client dataset:
// column and row colours, shared widths, the saved layout, dropped files, the
// keyboard layout by column, the totals column rule and the footer's totals
// and placement.
#include "tests/support/TestSupport.h"

#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/data/ui/TveldbGrid.h"
#include "toolkit/data/ui/TveldbGridFooter.h"

#include "platform/base/ProgramHome.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "platform/os/KeyboardLayouts.h"

#include <QApplication>
#include <QHeaderView>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class VelGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("Prog"));
        ds.Add<IntegerField>(QStringLiteral("Id"));
        auto &remark = ds.Add<StringField>(QStringLiteral("Remark"), 30);
        remark.SetDisplayWidth(30);
        auto &user = ds.Add<StringField>(QStringLiteral("UserName"), 10);
        user.SetDisplayWidth(10);
        ds.Add<CurrencyField>(QStringLiteral("Amount"));
        auto &risky = ds.Add<IntegerField>(QStringLiteral("Risky"));
        risky.SetFieldKind(FieldKind::Calculated);
        ds.OnCalcFields = [this](ClientDataSet &d) {
            if (failOn != 0 && d.FieldByName(QStringLiteral("Id")).AsInteger() == failOn)
                throw std::runtime_error("no value");
            d.FieldByName(QStringLiteral("Risky")).SetAsInteger(1);
        };
        ds.CreateDataSet();
        const QVariant amounts[] = {QVariant(10), QVariant(), QVariant(2.5), QVariant(7.5), QVariant(1)};
        for (int i = 0; i < 5; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(i + 1);
            ds.FieldByName(QStringLiteral("Remark")).SetAsString(QStringLiteral("r%1").arg(i + 1));
            ds.FieldByName(QStringLiteral("Amount")).SetAsVariant(amounts[i]);
            ds.Post();
        }
        ds.First();
        source.SetDataSet(&ds);

        form.setObjectName(QStringLiteral("UserLog"));
        grid = new TveldbGrid(&form);
        grid->setObjectName(QStringLiteral("grdLog"));
        for (const char *name : {"Id", "Remark", "UserName", "Amount"}) {
            GridColumn &column = grid->AddColumn();
            column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
        }
        grid->ColumnsChanged();
        grid->SetDataSource(&source);
        grid->setGeometry(0, 0, 600, 220);
    }

    testsupport::TempHome home;
    int failOn = 0;
    ClientDataSet ds;
    DataSource source;
    QWidget form;
    TveldbGrid *grid = nullptr;
};

TEST_F(VelGridTest, ColumnsAlternateWhiteAndGreyAndTitlesAlternateTheirColours)
{
    struct Case { int column; QColor cell; QColor title; };
    const Case cases[] = {
        {0, QColor(255, 255, 255), QColor(250, 240, 200)},
        {1, QColor(236, 232, 224), QColor(230, 220, 180)},
        {2, QColor(255, 255, 255), QColor(250, 240, 200)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TveldbGrid::defaultColumnColor(c.column), c.cell) << c.column;
        EXPECT_EQ(TveldbGrid::defaultTitleColor(c.column), c.title) << c.column;
    }
}

TEST_F(VelGridTest, RowBiColorShadesTheOddRecordsOnTheImage)
{
    grid->Set_RowBiColor(true);
    form.show();
    grid->selectionModel()->clearSelection();
    const QImage image = grid->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        for (int column : {0, 1}) {
            const QRect cell = grid->visualRect(grid->model()->index(row, column));
            const QColor base = TveldbGrid::defaultColumnColor(column);
            const QColor shaded(base.red() - 16, base.green() - 16, base.blue() - 16);
            EXPECT_EQ(image.pixelColor(cell.right() - 2, cell.center().y()), row % 2 == 0 ? shaded : base)
                << row << "," << column;
        }
    }
}

TEST_F(VelGridTest, AutoSizeColumnsShareTheFreeWidthByDisplayWidth)
{
    RecordingMessageService boxes;
    form.show();
    grid->Columns(1).AutoSize = true;
    grid->Columns(2).AutoSize = true;
    grid->resize(grid->width() + 400 - grid->FreeWidth(), grid->height());
    ASSERT_EQ(grid->FreeWidth(), 400);
    grid->SetupColumnsWidths();
    EXPECT_EQ(grid->Columns(1).Width(), 300);
    EXPECT_EQ(grid->Columns(2).Width(), 100);
    EXPECT_EQ(grid->columnWidth(1), 300);

    // No room at all, or less than none: narrow but positive widths, no box.
    for (int free : {0, -150}) {
        grid->resize(grid->width() + free - grid->FreeWidth(), grid->height());
        grid->SetupColumnsWidths();
        EXPECT_GT(grid->Columns(1).Width(), 0) << free;
        EXPECT_GT(grid->Columns(2).Width(), 0) << free;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(VelGridTest, SavedLayoutWritesEveryColumnAndReadsItBack)
{
    grid->Set_SaveLayout(true);
    const int widths[] = {40, 120, 70, 90};
    for (int i = 0; i < 4; ++i)
        grid->Columns(i).SetWidth(widths[i]);
    grid->Columns(2).Visible = false;
    source.SetEnabled(false);
    IniFile ini(ProgramHome::iniFile());
    const QString section = QStringLiteral("UserLog.grdLog");
    const char *expected[] = {"40", "120", "-1", "90"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ini.readText(section, QStringLiteral("Column_%1").arg(i)).value_or(QString()),
                  QString::fromLatin1(expected[i])) << i;

    ASSERT_TRUE(ini.writeText(section, QStringLiteral("Column_1"), QStringLiteral("150")));
    ASSERT_TRUE(ini.writeText(section, QStringLiteral("Column_3"), QStringLiteral("not a number")));
    source.SetEnabled(true);
    EXPECT_EQ(grid->Columns(1).Width(), 150);
    EXPECT_EQ(grid->columnWidth(1), 150);
    EXPECT_EQ(grid->Columns(3).Width(), 90);
}

TEST_F(VelGridTest, DroppedFilesReachTheFormJoinedByBars)
{
    int count = 0;
    QString names;
    grid->_OnDropFile = [&](TveldbGrid &, int n, const QString &joined) {
        count = n;
        names = joined;
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl::fromLocalFile(QStringLiteral("/tmp/b")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
    data.setText(QStringLiteral("not a file"));
    grid->DropMimeData(data);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, QStringLiteral("/tmp/a|/tmp/b|/tmp/c"));

    grid->DropFiles({QString(300, u'x'), QStringLiteral("b")});
    EXPECT_EQ(names, QString(254, u'x') + QStringLiteral("|b"));
}

TEST_F(VelGridTest, ANumericColumnSwitchesToEnglishAndLeavingItReturnsToTheStartingLayout)
{
    RecordingKeyboardLayouts layouts;
    KeyboardLayouts *installed = KeyboardLayouts::install(&layouts);
    layouts.activate(QStringLiteral("00000401"));
    grid->Columns(2).Keyboard = TxColumnKeyboard::kxSystem;
    grid->SetSelectedIndex(2);
    const qsizetype before = layouts.activations().size();
    grid->SetSelectedIndex(3); // Amount: a number
    grid->SetSelectedIndex(2); // back to a text column of the system layout
    EXPECT_EQ(layouts.activations().mid(before), (QStringList{QStringLiteral("00000409"), QStringLiteral("00000401")}));
    EXPECT_EQ(layouts.active(), QStringLiteral("00000401"));
    KeyboardLayouts::install(installed);
}

TEST_F(VelGridTest, TotalsOnlyForNumericColumnsOfAGridWithAFooter)
{
    RecordingMessageService boxes;
    grid->SetTotalValue(3, true);
    EXPECT_FALSE(grid->Columns(3).TotalValue);
    EXPECT_THROW(grid->SetTotalValue(1, true), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Only the following field types can have total: Smallint, Integer, "
                                               "Word, Float, Currency, BCD, AutoInc and LargeInt."));
    EXPECT_FALSE(grid->Columns(1).TotalValue);
}

class VelFooterTest : public VelGridTest
{
protected:
    void SetUp() override
    {
        VelGridTest::SetUp();
        footer = new TveldbGridFooter(&form);
        grid->Set_Footer(footer);
        grid->SetTotalValue(3, true);
        grid->SetTotalValue(0, true);
        grid->RecalcFooter();
        form.resize(700, 300);
        form.show();
    }

    TveldbGridFooter *footer = nullptr;
};

TEST_F(VelFooterTest, APostRecomputesTheTotalsOnceAndKeepsTheRecord)
{
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21"));
    EXPECT_EQ(footer->label(0)->text(), QStringLiteral("15"));
    QSignalSpy runs(footer, &TveldbGridFooter::totalsCalculated);
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount")).SetAsFloat(4);
    EXPECT_EQ(runs.size(), 0);
    ds.Post();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("25"));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());

    ds.Delete();
    EXPECT_EQ(runs.size(), 2);
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21"));
}

TEST_F(VelFooterTest, ADisplayFormatShapesTheTotal)
{
    ds.FieldByName(QStringLiteral("Amount")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    grid->RecalcFooter();
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21.00"));
}

TEST_F(VelFooterTest, AFailingTotalsRunLeavesTheRecordAndTheControlsAsTheyWere)
{
    failOn = 4;
    GridColumn &column = grid->AddColumn();
    column.FieldName_a = column.FieldName_e = QStringLiteral("Risky");
    grid->ColumnsChanged();
    footer->BuildColumns();
    ds.SetRecNo(2);
    grid->Columns(4).TotalValue = true;
    grid->RecalcFooter();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_FALSE(grid->BusyCalc());
}

TEST_F(VelFooterTest, TotalsStandUnderTheirColumnsInBothDirections)
{
    grid->Columns(3).Align_a = TextAlignment::LeftJustify;
    for (bool rtl : {false, true}) {
        form.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        grid->SetBiDiMode(rtl);
        grid->setColumnWidth(1, 150);
        footer->Arrange();
        QHeaderView *header = grid->horizontalHeader();
        for (int i = 0; i < 4; ++i) {
            const int sectionX = header->viewport()->mapTo(&form, QPoint(header->sectionViewportPosition(i), 0)).x();
            const QRect label = footer->label(i)->geometry().translated(footer->pos());
            EXPECT_EQ(label.left(), sectionX + 1) << rtl << " column " << i;
            EXPECT_EQ(label.width(), header->sectionSize(i) - 4) << rtl << " column " << i;
        }
        EXPECT_EQ(footer->geometry().top(), grid->geometry().bottom() + 1);
        const Qt::Alignment amountAlign = footer->label(3)->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        EXPECT_EQ(int(amountAlign), int(rtl ? Qt::AlignRight : Qt::AlignLeft)) << rtl;
    }
}

TEST_F(VelFooterTest, SeparatorLinesStandJustLeftOfEachTotal)
{
    for (bool on : {true, false}) {
        footer->Set_Separtor(on);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(footer->line(i)->isVisible(), on) << i;
            if (!on)
                continue;
            EXPECT_EQ(footer->line(i)->x(), footer->label(i)->x() - 3) << i;
            EXPECT_EQ(footer->line(i)->height(), footer->label(i)->height()) << i;
        }
    }
}

TEST_F(VelFooterTest, AnEmptyDatasetShowsZero)
{
    while (!ds.IsEmpty())
        ds.Delete();
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("0"));
}

} // namespace
