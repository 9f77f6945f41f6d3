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
    ds.OnCalcFields = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Twice")).SetAsCurrency(d.FieldByName(QStringLiteral("Total")).AsCurrency() * 2);
    };
    ds.CreateDataSet();
    const char *const names[] = {"Ali", "Sara", "Omar"};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(17 + i);
        ds.FieldByName(QStringLiteral("Cust_name")).SetAsString(QString::fromLatin1(names[i]));
        ds.FieldByName(QStringLiteral("Total")).SetAsCurrency(*Currency::parse(QStringLiteral("10.1%1").arg(i)));
        ds.Post();
    }
    ds.First();
    std::vector<int> scrolled;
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
    EXPECT_EQ(scrolled, (std::vector<int>{2, 3}));

    ds.Close();
    EXPECT_EQ(source.rowCount(), 0);
}

} // namespace
