// The laboratory catalogue's checks as tables of cases, the display-order
// rule, and the requests and answers read back from their JSON.
#include "domain/diagnostics/CatalogueChecks.h"
#include "domain/diagnostics/RadiologyReport.h"

#include <gtest/gtest.h>

using namespace diagnostics;

namespace {

using R = DiagnosticsRefusal;

// The facts are the stored number (nullopt for a new laboratory), the number asked for, the name,
// whether records use the laboratory and whether the asked number is taken.
TEST(CatalogueChecks, Laboratories)
{
    struct Case
    {
        LabSaveFacts facts;
        R refusal;
    };
    // A name of blanks counts as none. The last two flags matter when the number changes: 3 to 4
    // is refused if the laboratory is used or 4 is taken, but 3 to 3 passes with both flags set. A
    // new laboratory may come with number 0.
    const Case cases[] = {
        {{std::nullopt, 0, QStringLiteral(" "), false, false}, R::LabNameMissing},
        {{std::nullopt, 0, QStringLiteral("Hormones"), false, false}, R::None},
        {{std::nullopt, 4, QStringLiteral("Hormones"), false, true}, R::LabNumberExists},
        {{3, 4, QStringLiteral("Hormones"), true, false}, R::RecordUsed},
        {{3, 4, QStringLiteral("Hormones"), false, true}, R::LabNumberExists},
        {{3, 3, QStringLiteral("Hormones"), true, true}, R::None}, // the number stays: nothing to check
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabSaveRefusal(c.facts), c.refusal) << DiagnosticsRefusalName(c.refusal).toStdString();
    EXPECT_EQ(LabDeleteRefusal(true), R::RecordUsed);
    EXPECT_EQ(LabDeleteRefusal(false), R::None);
}

// After the price come the asked type, the stored type (nullopt for a new test), whether the test
// is in use and whether the asked number is taken.
TEST(CatalogueChecks, Tests)
{
    const Currency price(30);
    struct Case
    {
        TestSaveFacts facts;
        R refusal;
    };
    // The price limit lies just below zero: one raw unit under it is refused and a price of zero
    // passes. For a test in use both number and type are fixed, so 10 to 11 gives RecordUsed and a
    // type turned from false to true gives TestTypeLocked; the same type change passes when the
    // test is not in use.
    const Case cases[] = {
        {{std::nullopt, 0, QString(), price, false, std::nullopt, false, false}, R::TestNameMissing},
        {{std::nullopt, 12, QStringLiteral("Iron"), price, false, std::nullopt, false, true}, R::TestNumberExists},
        {{std::nullopt, 0, QStringLiteral("Iron"), -Currency::fromRaw(1), false, std::nullopt, false, false},
         R::TestPriceInvalid},
        {{std::nullopt, 0, QStringLiteral("Iron"), Currency(), true, std::nullopt, false, false}, R::None},
        {{10, 11, QStringLiteral("Iron"), price, false, false, true, false}, R::RecordUsed},
        {{10, 10, QStringLiteral("Iron"), price, true, false, true, false}, R::TestTypeLocked},
        {{10, 10, QStringLiteral("Iron"), price, true, false, false, false}, R::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TestSaveRefusal(c.facts), c.refusal) << DiagnosticsRefusalName(c.refusal).toStdString();
    EXPECT_EQ(TestDeleteRefusal(true), R::TestHasItems);
}

// The item facts are the test, the stored and asked item numbers, the new and stored names, then
// whether the item is used, its asked number taken and its name taken within the test.
TEST(CatalogueChecks, ItemsAndTypes)
{
    struct Case
    {
        ItemSaveFacts facts;
        R refusal;
    };
    const QString name = QStringLiteral("Fasting");
    // A taken name is refused for a stored item whose name changes, here Random to Fasting. The
    // flag alone is not enough, since an item saved under its own name would otherwise block
    // itself.
    const Case cases[] = {
        {{0, std::nullopt, 0, name, {}, false, false, false}, R::TestIdInvalid},
        {{10, std::nullopt, 0, QStringLiteral("\t"), {}, false, false, false}, R::ItemNameMissing},
        {{10, 100, 150, name, name, true, false, false}, R::ItemIdUsed},
        {{10, std::nullopt, 100, name, {}, false, true, false}, R::ItemIdExists},
        {{10, 101, 101, name, QStringLiteral("Random"), false, false, true}, R::ItemNameExists},
        {{10, 101, 101, name, name, false, false, true}, R::None}, // the name did not change
        {{10, std::nullopt, 0, name, {}, false, false, true}, R::None}, // new items repeat names
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemSaveRefusal(c.facts), c.refusal) << DiagnosticsRefusalName(c.refusal).toStdString();
    EXPECT_EQ(ItemDeleteRefusal(true), R::RecordUsedByRecords);

    // For types too, a taken number counts against a new type but not against type 4 saved again
    // as 4. Names of nothing but blanks are treated as empty.
    EXPECT_EQ(TypeSaveRefusal({std::nullopt, 4, QStringLiteral("a"), QString(), true}), R::TypeIdExists);
    EXPECT_EQ(TypeSaveRefusal({std::nullopt, 0, QString(), QStringLiteral(" "), false}), R::TypeNamesMissing);
    EXPECT_EQ(TypeSaveRefusal({4, 4, QStringLiteral("a"), QStringLiteral("b"), true}), R::None);
    EXPECT_EQ(TypeDeleteRefusal(true), R::TypeDeployed);
}

// The input holds whether the test is a culture test, the typed order, whether the item is already
// stored and whether its sensitivity changed.
TEST(CatalogueChecks, DisplayOrder)
{
    struct Case
    {
        const char *what;
        ItemOrderInput input;
        bool next;
    };
    // Order 0 asks for the next free place in either kind of test. A typed order such as 3 is
    // replaced when all three conditions meet: a culture test, a stored item and a changed
    // sensitivity. Each of the last three cases drops one of them and keeps the 3.
    const Case cases[] = {
        {"0 in an ordinary test", {false, 0, true, false}, true},
        {"0 in a culture test", {true, 0, false, false}, true},
        {"a culture item switched to sensitivity", {true, 3, true, true}, true},
        {"a typed order kept", {true, 3, true, false}, false},
        {"a typed order of an ordinary item kept whatever changed", {false, 3, true, true}, false},
        {"a new culture item keeps its typed order", {true, 3, false, true}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemTakesNextOrder(c.input), c.next) << c.what;
}

TEST(CatalogueChecks, RequestsAndAnswersReadBackFromJson)
{
    const ItemSaveRequest item{false, 7, 1, 10, 8, QStringLiteral("O'Brien \"x\""), 2, QStringLiteral("< 5"), 3, true};
    ItemSaveRequest readItem;
    QString why;
    ASSERT_TRUE(FromJson(ToJson(item), readItem, &why)) << why.toStdString();
    EXPECT_EQ(readItem.nameE, item.nameE);
    EXPECT_EQ(readItem.oldId, 7);
    EXPECT_TRUE(readItem.sensitivity);
    // The price has four decimals so that a reader rounding to two would fail the comparison
    // below.
    const TestSaveRequest test{true, 0, 1, 0, QStringLiteral("Iron"), *Currency::parse(u"12.3456"), true};
    TestSaveRequest readTest;
    ASSERT_TRUE(FromJson(ToJson(test), readTest, &why));
    EXPECT_EQ(readTest.price, test.price);

    struct Bad
    {
        const char *json;
        const char *reason;
    };
    // Reading is strict about types: 1 is not taken for true, and 0.5 is not cut to 0. The reason
    // names the field, so a caller can tell which value was wrong.
    const Bad bad[] = {
        {"[]", "is not a JSON object"},
        {R"({"isNew": true})", "oldId is missing"},
        {R"({"isNew": 1, "oldId": 0, "id": 0, "nameE": "a", "remarks": ""})", "isNew is not true or false"},
        {R"({"isNew": true, "oldId": 0.5, "id": 0, "nameE": "a", "remarks": ""})", "oldId is not a whole number"},
    };
    for (const Bad &b : bad) {
        LabSaveRequest r;
        EXPECT_FALSE(FromJson(QString::fromLatin1(b.json), r, &why)) << b.json;
        EXPECT_TRUE(why.contains(QLatin1String(b.reason))) << why.toStdString();
    }
    LabSaveRequest longName;
    EXPECT_FALSE(FromJson(ToJson(LabSaveRequest{true, 0, 0, QString(201, u'x'), {}}), longName, &why));
    // The rest of the item was accepted above, so the refusal can come from the order alone.
    ItemSaveRequest hugeOrder = item;
    hugeOrder.order = 40000;
    EXPECT_FALSE(FromJson(ToJson(hugeOrder), readItem, &why));

    // A refused answer can still carry an id, and both must come through the JSON.
    DiagnosticsAnswer a = DiagnosticsAnswer::refused(R::ItemNameExists);
    a.id = 3;
    const DiagnosticsAnswer back = DiagnosticsAnswerFromJson(DiagnosticsAnswerToJson(a));
    EXPECT_EQ(back.refusal, R::ItemNameExists);
    EXPECT_EQ(back.id, 3);
    EXPECT_EQ(DiagnosticsAnswerText(back, false), QStringLiteral("This item name already exist in same test."));
    EXPECT_EQ(DiagnosticsAnswerText(back, true), QStringLiteral("اسم العنصر موجود مسبقاً في نفس التحليل."));
    // A failure shows its own detail behind "Error: ", even when Arabic is asked for; the other
    // refusal above has a fixed text per language.
    EXPECT_EQ(DiagnosticsAnswerText(DiagnosticsAnswer::refused(R::Failure, QStringLiteral("disk full")), true),
              QStringLiteral("Error: disk full"));
    // Text that cannot be parsed still yields an answer, a BadRequest refusal, so the caller has
    // one kind of result to handle.
    EXPECT_EQ(DiagnosticsAnswerFromJson(QStringLiteral("nonsense")).refusal, R::BadRequest);
}

TEST(RadiologyReports, ChecksAndJson)
{
    RadiologyReport r;
    r.kind = DiagnosticKind::UltraSound;
    r.transId = 4;
    // This is 2^53 - 1, the top of the range in which a double holds whole numbers exactly; a
    // customer number this large must not lose digits in the JSON.
    r.custId = 9007199254740991LL;
    r.transDate = 14480829;
    r.transTime = 1130;
    r.refDoctorId = 0;
    r.radDoctorId = 2;
    // Each of these letters takes two bytes in UTF-8, so 200 of them passing shows that the limit
    // counts characters, not bytes.
    r.texts[7] = QString(200, u'ك');
    EXPECT_EQ(RadiologySaveRefusal(r), R::ReferenceDoctor);
    r.refDoctorId = 1;
    EXPECT_EQ(RadiologySaveRefusal(r), R::None);
    r.texts[0] = QString(201, u'a');
    EXPECT_EQ(RadiologySaveRefusal(r), R::TextTooLong);
    // The text is still too long here, so this also fixes the order of the checks: the doctors
    // come before the texts.
    r.radDoctorId = 0;
    EXPECT_EQ(RadiologySaveRefusal(r), R::Radiologist);

    QString why;
    // The report still lacks a radiologist and has a text of 201 characters, yet it must read back
    // equal. Reading does not apply these save rules, so a receiver has to call
    // RadiologySaveRefusal as well.
    const std::optional<RadiologyReport> back = RadiologyReportFromJson(RadiologyReportToJson(r), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(*back, r);
    for (const auto &[date, time] : {std::pair{14480830, 1130}, std::pair{20260230, 1130}, std::pair{14480829, -5}}) {
        RadiologyReport wrong = r;
        wrong.transDate = date;
        wrong.transTime = time;
        EXPECT_FALSE(RadiologyReportFromJson(RadiologyReportToJson(wrong), &why)) << date << " " << time;
        // 14480829 is a real day, so in that case the time is at fault; the other two pairs have a
        // good time and a date that does not exist.
        EXPECT_TRUE(why.contains(date == 14480829 ? QStringLiteral("Trans_time") : QStringLiteral("Trans_date")))
            << why.toStdString();
    }
    EXPECT_FALSE(RadiologyReportFromJson(QStringLiteral(R"({"kind": 1})"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no radiology report"))) << why.toStdString();
    EXPECT_EQ(RadiologyTable(DiagnosticKind::XRay), QStringLiteral("XRays"));
    EXPECT_EQ(RadiologyScreenKey(DiagnosticKind::UltraSound), QStringLiteral("UltraSound"));
}

} // namespace
