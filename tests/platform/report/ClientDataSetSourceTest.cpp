/*
 * Checks that a client dataset wrapped as a report source reads the same as the dataset itself.
 * The first test prints a small report from posted records and follows the cursor through
 * AfterScroll: a single read leaves it in place, while preparing a report moves it row by row. The
 * second loads a packet, adds a record on the client and compares each cell with the field's own
 * variant. Source rows and fields count from 0, record numbers from 1.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "platform/report/ClientDataSetSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateReader.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientDataSetSource, ReportsPrintTheDatasetsRowsAndMoveItsCursor)
{
    ClientDataSet ds;
    ds.Add<IntegerField>(QStringLiteral("Bill_id"));
    ds.Add<StringField>(QStringLiteral("Cust_name"), 30);
    ds.Add<CurrencyField>(QStringLiteral("Total"));
    auto &twice = ds.Add<CurrencyField>(QStringLiteral("Twice"));
    twice.SetFieldKind(FieldKind::Calculated);
    // The loop below never sets Twice; this handler derives it from Total, so the report can print
    // it only if the calculation has run for the row being read.
    ds.OnCalcFields = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Twice")).SetAsCurrency(d.FieldByName(QStringLiteral("Total")).AsCurrency() * 2);
    };
    ds.CreateDataSet();
    const char *const names[] = {"Ali", "Sara", "Omar"};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(17 + i);
        ds.FieldByName(QStringLiteral("Cust_name")).SetAsString(QString::fromLatin1(names[i]));
        // The loop index becomes the last decimal: 10.10, 10.11 and 10.12, which double to 20.20,
        // 20.22 and 20.24 and add up to 30.33.
        ds.FieldByName(QStringLiteral("Total")).SetAsCurrency(*Currency::parse(QStringLiteral("10.1%1").arg(i)));
        ds.Post();
    }
    ds.First();
    std::vector<int> scrolled;
    // Attached after First, so the moves made while filling are not recorded.
    ds.AfterScroll = [&](ClientDataSet &d) { scrolled.push_back(d.RecNo()); };

    ClientDataSetSource source(ds);
    EXPECT_EQ(source.fieldNames(), (QStringList{QStringLiteral("Bill_id"), QStringLiteral("Cust_name"),
                                                QStringLiteral("Total"), QStringLiteral("Twice")}));
    EXPECT_EQ(source.fieldType(2), ReportDataSource::FieldType::Money);
    EXPECT_EQ(source.value(2, 3).toMoney(), *Currency::parse(u"20.24"));
    EXPECT_TRUE(scrolled.empty()); // reading a row leaves the cursor alone

    ReportTemplate t;
    QString error;
    ASSERT_TRUE(TemplateReader::read(R"({"bands": [
        {"type": "masterData", "dataset": "db", "height": 5, "objects": [{"text": "[db.Bill_id] [db.Cust_name] [db.Twice]"}]},
        {"type": "summary", "height": 5, "objects": [{"text": "[SUM(db.Total)]"}]}]})",
                                     ReportLanguage::English, t, error));
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &source;
    PreparedReport out;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
    EXPECT_EQ(out.pages.front().texts(), (QStringList{QStringLiteral("17 Ali 20.2"), QStringLiteral("18 Sara 20.22"),
                                                      QStringLiteral("19 Omar 20.24"), QStringLiteral("30.33")}));
    // The cursor already stands on record 1 when printing starts, so only the steps to 2 and 3
    // raise the event.
    EXPECT_EQ(scrolled, (std::vector<int>{2, 3}));

    ds.Close();
    EXPECT_EQ(source.rowCount(), 0);
}

// A report reads each field as the field itself gives its value: every kind
// of column, Null cells, an empty text and a record added on the client.
TEST(ClientDataSetSource, EachValueIsTheOneTheFieldGives)
{
    remote::DataPacket p;
    const char *const types[][2] = {{"Id", "INT"},      {"Big", "BIGINT"}, {"Small", "SMALLINT"}, {"Name", "VARCHAR"},
                                    {"Total", "MONEY"}, {"Paid", "BIT"},   {"Rate", "FLOAT"},     {"At", "DATETIME"}};
    for (const auto &[name, type] : types) {
        remote::PacketColumn c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        c.kind = remote::fieldKindOf(c.type);
        p.columns.push_back(c);
    }
    const QVariant null;
    // Ordinary values, then zeros with an empty text, then only Nulls: a source that took zero or
    // empty for Null would differ from the field in the second row.
    p.rows = {
        {7, qlonglong(1) << 40, 3, QStringLiteral("Ali"), QVariant::fromValue(*Currency::parse(u"-12.5")), true, 0.25,
         QDateTime(QDate(2024, 3, 1), QTime(8, 30))},
        {0, qlonglong(0), 0, QString(""), QVariant::fromValue(Currency()), false, 0.0, null},
        {null, null, null, null, null, null, null, null},
    };
    ClientDataSet ds;
    ds.SetData(p);
    ds.Append();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
    ds.Post();

    ClientDataSetSource source(ds);
    ASSERT_EQ(source.rowCount(), 4);
    ASSERT_EQ(source.fieldCount(), 8);
    for (int row = 0; row < source.rowCount(); ++row)
        for (int field = 0; field < source.fieldCount(); ++field) {
            // Read before SetRecNo: at the first field of a later row the dataset still stands on
            // the row before, so the source has to go by the row number it is given and not by the
            // cursor.
            const ReportValue read = source.value(row, field);
            ds.SetRecNo(row + 1);
            const ReportValue given = ReportValue::fromVariant(ds.Fields(field)->AsVariant());
            EXPECT_EQ(read.type(), given.type()) << row << "," << field;
            EXPECT_EQ(read.toText(), given.toText()) << row << "," << field;
        }
    // An empty text is no Null, and a Null text is.
    EXPECT_TRUE(source.value(1, 3).isText());
    EXPECT_TRUE(source.value(2, 3).isNull());
    EXPECT_EQ(source.value(0, 1).type(), ReportValue::Type::Int);
    EXPECT_EQ(source.value(0, 4).toMoney(), *Currency::parse(u"-12.5"));
}

} // namespace
