// The laboratory analyses' checks as tables of cases, and their requests
// read back from JSON.
#include "domain/diagnostics/AnalysisChecks.h"

#include <gtest/gtest.h>

using namespace diagnostics;

namespace {

using R = DiagnosticsRefusal;

// Fills in the references the checks look at, in the order referring doctor, pathologist,
// laboratory, where 0 stands for none chosen. Date and time stay at their defaults, so a test that
// reads the header back from JSON sets them itself.
AnalysisHeader header(int ref, int path, int lab)
{
    AnalysisHeader h;
    h.transId = 4;
    h.refDoctorId = ref;
    h.pathologistId = path;
    h.labId = lab;
    return h;
}

// The check works on facts gathered beforehand, so no database is needed. After the header come
// the laboratory stored so far (nullopt for a new analysis), whether the analysis is voided and
// whether it has rows.
TEST(AnalysisChecks, Headers)
{
    struct Case
    {
        const char *what;
        AnalysisHeaderFacts facts;
        R refusal;
    };
    // The laboratory is locked by two things together: a stored laboratory that differs from the
    // asked one, and existing rows. With 1 stored and 3 asked, rows give LaboratoryLocked and no
    // rows give None; 1 asked again passes even with rows.
    const Case cases[] = {
        {"no referring doctor", {header(0, 2, 1), std::nullopt, false, false}, R::AnalysisReferenceDoctor},
        {"no pathologist", {header(1, 0, 1), std::nullopt, false, false}, R::Pathologist},
        {"no laboratory", {header(1, 2, 0), std::nullopt, false, false}, R::LaboratoryMissing},
        {"a new analysis", {header(1, 2, 1), std::nullopt, false, false}, R::None},
        {"a laboratory changed while rows exist", {header(1, 2, 3), 1, false, true}, R::LaboratoryLocked},
        {"a laboratory changed without rows", {header(1, 2, 3), 1, false, false}, R::None},
        {"the same laboratory with rows", {header(1, 2, 1), 1, false, true}, R::None},
        {"a voided analysis", {header(1, 2, 1), 1, true, false}, R::RecordDeleted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalysisHeaderRefusal(c.facts), c.refusal) << c.what;
}

// The flags after the row say, in order: the analysis has a number, it is voided, the test fits,
// the item belongs to the test, the item is already in the analysis.
TEST(AnalysisChecks, Rows)
{
    // Old ids left at 0 describe a new row; a row being edited passes the test and item it was
    // stored with.
    const auto row = [](int test, int item, int oldTest = 0, int oldItem = 0) {
        AnalysisRow r;
        r.transId = 4;
        r.testId = test;
        r.itemId = item;
        r.oldTestId = oldTest;
        r.oldItemId = oldItem;
        return r;
    };
    struct Case
    {
        const char *what;
        AnalysisRowFacts facts;
        R refusal;
    };
    // An id of 0 is reported as missing even though its fit flag is false too, so the user is told
    // to choose rather than that the choice is wrong. The duplicate flag is also true when a
    // stored row finds itself: 10/100 saved over 10/100 passes, while 10/101 over 10/100 is
    // refused.
    const Case cases[] = {
        {"an analysis without a number", {row(10, 100), false, false, true, true, false}, R::AnalysisNotSaved},
        {"a voided analysis", {row(10, 100), true, true, true, true, false}, R::RecordDeleted},
        {"no test", {row(0, 100), true, false, false, false, false}, R::RowTestMissing},
        {"no item", {row(10, 0), true, false, true, false, false}, R::RowItemMissing},
        {"a test of the other kind", {row(11, 110), true, false, false, true, false}, R::RowTestInvalid},
        {"an item of another test", {row(10, 110), true, false, true, false, false}, R::RowItemInvalid},
        {"a duplicate item", {row(10, 100), true, false, true, true, true}, R::RowItemExists},
        {"a row saved again keeps its item", {row(10, 100, 10, 100), true, false, true, true, true}, R::None},
        {"a row moved to an item the analysis has",
         {row(10, 101, 10, 100), true, false, true, true, true},
         R::RowItemExists},
        {"a new row", {row(10, 100), true, false, true, true, false}, R::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalysisRowRefusal(c.facts), c.refusal) << c.what;
}

TEST(AnalysisChecks, RequestsReadBackFromJson)
{
    AnalysisHeader h = header(1, 2, 3);
    h.type = AnalysisType::Sensitivity;
    h.custId = 6001;
    h.date = 14480829;
    h.time = 1745;
    // Quotes, an apostrophe and a comma must survive the escaping unchanged.
    h.comment = QStringLiteral("Repeat after \"two\" weeks, O'Brien");
    AnalysisHeader readHeader;
    QString why;
    ASSERT_TRUE(FromJson(ToJson(h), readHeader, &why)) << why.toStdString();
    EXPECT_EQ(readHeader.type, AnalysisType::Sensitivity);
    EXPECT_EQ(readHeader.custId, 6001);
    EXPECT_EQ(readHeader.comment, h.comment);

    AnalysisRow r;
    r.transId = 7;
    r.testId = 10;
    r.itemId = 100;
    // 200 characters is the longest result accepted; the one added below makes 201 and is refused
    // by field name. The memo of 5000 shows that this limit does not apply to it.
    r.result = QString(200, u'r');
    r.memo = QString(5000, u'm');
    AnalysisRow readRow;
    ASSERT_TRUE(FromJson(ToJson(r), readRow, &why)) << why.toStdString();
    EXPECT_EQ(readRow.memo.size(), 5000);
    r.result += u'x';
    EXPECT_FALSE(FromJson(ToJson(r), readRow, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("Test_Result"))) << why.toStdString();
    EXPECT_EQ(AnalysisScreenKey(AnalysisType::Sensitivity), QStringLiteral("Lab_Analysis_Sen"));
}

// A date that is no day of its calendar or a time that is no time of day
// refuses the request, naming the value.
TEST(AnalysisChecks, RequestsCarryRealDaysAndTimes)
{
    struct Case
    {
        int date;
        int time;
        const char *named;
    };
    // Times are hours times 100 plus minutes, so 1260 fails on its minutes and 2400 on its hour,
    // while 0 is midnight and 2359 the last minute. 14480830 fails because that month has 29 days;
    // 14421230 and 20240229 are the extra days of leap years.
    const Case cases[] = {
        {20260230, 930, "Analysis_Date"},  {14480830, 930, "Analysis_Date"}, {0, 930, "Analysis_Date"},
        {20261301, 930, "Analysis_Date"},  {20260301, -5, "Analysis_time"},  {20260301, 2400, "Analysis_time"},
        {20260301, 1260, "Analysis_time"}, {14421230, 0, nullptr},           {20240229, 2359, nullptr},
    };
    for (const Case &c : cases) {
        AnalysisHeader h = header(1, 2, 3);
        h.date = c.date;
        h.time = c.time;
        AnalysisHeader read;
        QString why;
        // A case without a named field must be read; the others must fail and name the field at
        // fault.
        EXPECT_EQ(FromJson(ToJson(h), read, &why), c.named == nullptr) << c.date << " " << c.time;
        if (c.named) {
            EXPECT_TRUE(why.contains(QLatin1String(c.named))) << why.toStdString();
        } else {
            EXPECT_EQ(read.date, c.date);
        }
    }
}

} // namespace
