// The voucher prints and lists against the application server on loopback:
// the outlay's template by pay method with the audit lines and the amount in
// words, the other vouchers' templates, the rights that refuse silently or
// with the message, the day's vouchers without a deleted voucher's amount,
// the dues list of debtors only, the day list of invoices, the visit sheet's
// age and phone, and the contracts ending within the warning period.
#include "client/reports/PrintsOnServer.h"

#include "client/core/StartupRules.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/Rep_401.h"
#include "client/reports/Rep_402.h"
#include "client/reports/Rep_404.h"
#include "client/reports/Rep_405.h"
#include "client/reports/Rep_406.h"
#include "client/reports/Rep_407.h"
#include "client/reports/Rep_408.h"
#include "client/reports/Rep_418b.h"
#include "client/reports/Rep_504.h"
#include "domain/finance/AmountInWords.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/core/VelDates.h"

namespace {

// Adds a set of vouchers to the report fixture. Seeding is a call and not part of SetUp, so the
// dues, invoice, visit sheet and contract tests run without these rows.
class VoucherPrintsOnServer : public PrintsOnServer
{
protected:
    // Voucher ids count separately within each Trans_type, so id 1 occurs under four types and a
    // print needs both to find its row. Four rows fall on 20240305 and the last on 20240306, which
    // gives the day list something to leave out. The second outlay is the odd one: deleted, and
    // paid by Pay_method 1 with check details.
    void seedVouchers()
    {
        exec({QStringLiteral(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, Bill_id, "
            "Debits, Credits, Pay_method, Check_id, Check_date, Check_bank, User_id, Deleted, Remarks) Values "
            "(1, 1, 20240305, 1200, 5001, 1, 1, 30, 0, 0, NULL, NULL, NULL, @U, 0, 'returned'), "
            "(1, 2, 20240305, 1300, 5001, 1, 1, 25, 0, 1, '778899', 20240410, 'Riyad Bank', @U, 1, NULL), "
            "(2, 1, 20240305, 1400, 5001, 1, 1, 0, 12.5, 0, NULL, NULL, NULL, @U, 0, NULL), "
            "(3, 1, 20240305, 900, 0, 0, 0, 0, 500, 0, NULL, NULL, NULL, @U, 0, NULL), "
            "(4, 1, 20240306, 1700, 0, 0, 0, 200, 0, 0, NULL, NULL, NULL, @U, 0, NULL)")});
    }
};

TEST_F(VoucherPrintsOnServer, EachVoucherPrintsWithItsTemplateOnTheReportPrinter)
{
    // A fatal assertion inside a helper returns only from the helper. This wrapper ends the test
    // as well, so the prints do not run on half-seeded tables.
    ASSERT_NO_FATAL_FAILURE(seedVouchers());
    // Set before the first print because the outlay's page must show it. The apostrophe has to
    // reach the page unchanged.
    SetupData.Audit_2[1] = QStringLiteral("Checked by O'Brien");
    struct Case
    {
        std::function<void()> print;
        const char *file;
        std::vector<QString> shows;
    };
    // Pay_method picks the outlay's template: voucher 1 has 0 and prints with 405a, voucher 2 has
    // 1 and prints with 405b, which shows the check number and bank. Voucher 2 is also marked
    // deleted, so this case holds that a single deleted voucher still prints, with its amount of
    // 25.00.
    const Case cases[] = {
        {[] { PrintRep405(1); },
         "405a.json",
         {QStringLiteral("Voucher no.: 1"), QStringLiteral("30.00"), QStringLiteral("Checked by O'Brien"),
          AmountToEnglishWords(Currency(30)).trimmed(), QStringLiteral("Patient: سالم علي - General (120)")}},
        {[] { PrintRep405(2); },
         "405b.json",
         {QStringLiteral("778899"), QStringLiteral("Riyad Bank"), QStringLiteral("25.00")}},
        {[] { PrintRep406(1); }, "406.json", {QStringLiteral("12.50"), QStringLiteral("Credit adjustment")}},
        {[] { PrintRep407(1); }, "407.json", {QStringLiteral("500.00"), QStringLiteral("User: Admin")}},
        {[] { PrintRep408(1); }, "408.json", {QStringLiteral("200.00"), QStringLiteral("17:00")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The outputs pile up across prints, so they are emptied to let the size check below mean
        // exactly one print for this case.
        outputs.clear();
        c.print();
        // Fatal, because the lines below index the first output. The last message is shown since a
        // refused print may have left its reason there.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].kind, QStringLiteral("preview"));
        EXPECT_EQ(outputs[0].file, QString::fromLatin1(c.file));
        EXPECT_EQ(outputs[0].printer, QStringLiteral("Reports")); // Printer[3]
        // The texts of the pages are searched as one string, so these checks hold what is printed
        // but not where on the page it stands.
        const QString all = texts(outputs[0].pages);
        for (const QString &s : c.shows)
            EXPECT_TRUE(all.contains(s)) << s.toStdString() << "\n" << all.toStdString();
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(VoucherPrintsOnServer, RightsRefuseSilentlyOrWithTheMessage)
{
    ASSERT_NO_FATAL_FAILURE(seedVouchers());
    // The entries differ from a full grant by the single false flag, and that flag alone must stop
    // the print. The keys are per report, so a right missing for one report says nothing about
    // another.
    for (const char *key : {"Rep_405", "Rep_407", "Rep_408", "Rep_404", "Rep_402", "Rep_504"})
        UserPrivileges.append({QString::fromLatin1(key), {}, {}, false, true, true, true});
    PrintRep405(1);
    PrintRep407(1);
    PrintRep408(1);
    PrintRep404(20240305);
    // This query lacks the joined columns that the invoice list test selects. It is enough here
    // because the print has to stop at the right.
    PrintRep402(QStringLiteral("Select * From Bills_a"));
    PrintRep504();
    EXPECT_TRUE(outputs.empty());
    // These six prints just return: the caller gets neither a page, a message nor an exception.
    EXPECT_EQ(messages.count(), 0);
    for (const char *key : {"Rep_406", "Rep_401", "Rep_418b"})
        UserPrivileges.append({QString::fromLatin1(key), {}, {}, false, true, true, true});
    // The other three show the message and then throw SilentAbort, so code after the print call in
    // the caller does not run. A caller that must go on has to catch it.
    EXPECT_THROW(PrintRep406(1), SilentAbort);
    EXPECT_THROW(PrintRep401(), SilentAbort);
    EXPECT_THROW(PrintRep418b(43, 42, Currency(5001)), SilentAbort);
    EXPECT_TRUE(outputs.empty());
    // One message for each of the three throwing prints. The count would be higher if one of the
    // six silent ones had spoken too.
    EXPECT_EQ(messages.count(), 3);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
}

TEST_F(VoucherPrintsOnServer, DayVouchersListADeletedVoucherWithoutItsAmountInTheTotals)
{
    ASSERT_NO_FATAL_FAILURE(seedVouchers());
    // The argument is the day as a yyyymmdd integer, the form in which Trans_date is stored.
    PrintRep404(20240305);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("404.json"));
    // The text keeps the order of printing, which is what lets the positions of two times be
    // compared at the end of this test.
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("Deleted"))); // the deleted outlay is listed ...
    EXPECT_FALSE(all.contains(QStringLiteral("25.00"))); // ... without its amount
    // Were the deleted outlay counted, the debits would come to 30 + 25 = 55.00.
    EXPECT_TRUE(all.contains(QStringLiteral("30.00"))); // debits: the kept outlay only
    // The 146 is not among the seeded vouchers. The fixture's own data brings it, and the invoice
    // day list shows the same figure.
    EXPECT_TRUE(all.contains(QStringLiteral("658.50"))); // credits: 146 + 12.5 + 500
    EXPECT_FALSE(all.contains(QStringLiteral("200.00"))); // the draw of the next day
    EXPECT_TRUE(all.contains(QStringLiteral("2024"))); // the title's long date
    // Newest first.
    EXPECT_LT(all.indexOf(QStringLiteral("14:00")), all.indexOf(QStringLiteral("9:00")));
}

TEST_F(VoucherPrintsOnServer, DuesListShowsOnlyPatientsWhoOwe)
{
    // One patient for each sign of Debits - Credits: 0 - 20 is a credit of 20, 40 - 40 is settled,
    // and 75.5 - 0 is owed. Only the last may join the fixture's patient, who owes 10. The settled
    // one guards the edge, since a balance of zero is not a debt.
    exec({QStringLiteral(
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Debits, Credits) Values "
        "(5002, 7, 121, 'دائن', 0, 20), (5003, 7, 122, 'صفر', 40, 40), (5004, 7, 123, 'مدين آخر', 75.5, 0)")});
    PrintRep401();
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("سالم علي")));
    EXPECT_TRUE(all.contains(QStringLiteral("مدين آخر")));
    EXPECT_FALSE(all.contains(QStringLiteral("دائن")));
    EXPECT_FALSE(all.contains(QStringLiteral("صفر")));
    // Leaving out the patient in credit matters for the total as well: with his -20 it would be
    // 65.50.
    EXPECT_TRUE(all.contains(QStringLiteral("85.50"))); // 10 + 75.5
    // Ordered by the caller's order.
    outputs.clear();
    // The order is passed as SQL text. File 123 must now come before file 120, the reverse of
    // their file numbers.
    PrintRep401Ordered(QStringLiteral("File_id DESC"));
    ASSERT_EQ(outputs.size(), 1u);
    const QString desc = texts(outputs[0].pages);
    EXPECT_LT(desc.indexOf(QStringLiteral("مدين آخر")), desc.indexOf(QStringLiteral("سالم علي")));
}

TEST_F(VoucherPrintsOnServer, DayListOfInvoicesCountsNoDeletedInvoice)
{
    // The void invoice keeps a cost of 50 though its Amount is 0, so a total that forgot the
    // Deleted mark would show 146 + 50 = 196. It names no doctor, and the left join on Doctors in
    // the query keeps such a row in the list.
    exec({QStringLiteral(
        "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Total_Cost, Amount, Deleted) "
        "Values (1, 2, 20240305, 1130, 5001, 50, 0, 1)")});
    // The caller hands over the whole query, and its Where filters by date alone. Both invoices
    // therefore reach the report, and it is the report that must mark the void one and keep it out
    // of the total. The aliases, such as NetCost and BillTypeE, are part of what the caller
    // supplies.
    PrintRep402(QStringLiteral(
        "Select a.Bill_type, a.Contract_id, a.Contract_class_id, a.Cust_id, a.Bill_date, a.Bill_time, t.Name_a AS BillTypeA, "
        "t.Name_e AS BillTypeE, a.Bill_id, a.Amount, a.Deleted, a.Claim_id, a.IsPeriodic, a.Doctor_id, "
        "d.Name_a AS DoctorNameA, d.Name_e AS DoctorNameE, c.Cust_name, c.File_id, f.Name_a AS FileTypeA, "
        "f.Name_e AS FileTypeE, [Total_cost]-[Co_disc]-[Pat_disc] AS NetCost From (((Bills_a a Inner Join BillTypes t On "
        "a.Bill_type = t.Item_id) Inner Join Customers c On a.Cust_id = c.Cust_id) Left Join Doctors d On "
        "a.Doctor_id = d.Doctor_id) Left Join FileTypes f On c.File_type = f.Item_id Where a.Bill_date = 20240305"));
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("402.json"));
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("Void")));
    EXPECT_TRUE(all.contains(QStringLiteral("146.00")));
    EXPECT_FALSE(all.contains(QStringLiteral("196.00"))); // the void invoice's 50 stays out of the total
    EXPECT_TRUE(all.contains(QStringLiteral("11:30")));
    EXPECT_TRUE(all.contains(QStringLiteral("March"))); // DateName
}

TEST_F(VoucherPrintsOnServer, VisitSheetShowsAgeAndPhoneOnlyWithABirthDate)
{
    const QDate today = QDate::currentDate();
    // Birth dates are counted back from today, so the expected ages hold on whatever day the test
    // runs.
    auto born = [&](int days) { return QString::number(Vel::QDateToIntDate(today.addDays(-days))); };
    // 462 / 30.4375 is about 15.2 months, printed as 1 year and 3 months, and 65 / 30.4375 is
    // about 2.1, printed as two months. Patient 5003 has a phone but a birth date of 0, which
    // shows that the phone line hangs on the birth date and not on the phone. The stored phone of
    // 5002 starts with a dash that must not be printed.
    exec({QStringLiteral("Update Customers Set Birth_date = %1 Where Cust_id = 5001")
              .arg(born(462)), // 15 months of 30.4375 days
          QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Birth_date, Phone) Values "
                         "(5002, 7, 121, 'رضيع', %1, '-0500111/0500222'), (5003, 7, 122, 'بلا تاريخ', 0, '0500333')")
              .arg(born(65))});
    // A null age means that neither the age nor the phone label may appear.
    struct Case
    {
        int patient;
        const char *age;
        const char *phone;
    };
    const Case cases[] = {{5001, "1,3 عام", "0551234"}, {5002, "شهران", "0500111"}, {5003, nullptr, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.patient);
        outputs.clear();
        PrintRep418b(43, 42, Currency(c.patient));
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("418.json"));
        const QString all = texts(outputs[0].pages);
        EXPECT_TRUE(all.contains(QStringLiteral("Doctor: Dr. Mona")));
        EXPECT_TRUE(all.contains(QStringLiteral("Clinic: Dental")));
        // The expected ages are Arabic literals in UTF-8, hence fromUtf8. Reading them as Latin-1
        // would garble them and the search would fail.
        if (c.age) {
            EXPECT_TRUE(all.contains(QStringLiteral("Age: ") + QString::fromUtf8(c.age))) << all.toStdString();
            EXPECT_TRUE(all.contains(QStringLiteral("Phone: ") + QString::fromUtf8(c.phone))) << all.toStdString();
        } else {
            EXPECT_FALSE(all.contains(QStringLiteral("Age:")));
            EXPECT_FALSE(all.contains(QStringLiteral("Phone:")));
        }
    }
    // A patient that cannot be read prints nothing.
    outputs.clear();
    // No customer 9999 is inserted, and the call must return without throwing.
    PrintRep418b(43, 42, Currency(9999));
    EXPECT_TRUE(outputs.empty());
}

TEST_F(VoucherPrintsOnServer, ContractsReportListsTheContractsEndingWithinTheWarningPeriod)
{
    // The report takes its period from this setting, while the notice's condition further down is
    // given the same 10 as an argument.
    SetupData.WarnDayInc = 10;
    // Read once, so the table's offsets and the notice's condition count from the same day.
    const int today = TodayIntDate({});
    // The offset is added to a real date, because adding to the integer breaks at a month's end:
    // 20240331 + 1 is 20240332, which is no day.
    auto day = [&](int offset) { return Vel::QDateToIntDate(Vel::IntDateToQDate(today).addDays(offset)); };
    // A contract's agreed end and stop (days from today), warning mark, and
    // whether the report lists it and the start-up's notice counts it.
    const struct
    {
        int id;
        const char *name;
        int end, stop;
        // The two rules differ in three ways. The report lists a contract whose Date_End lies 1 to
        // 10 days ahead, whatever its mark or stop. The notice counts one with the warning mark
        // whose Date_Stop lies 0 to 9 days ahead. So contract 66 is only listed, contract 61 only
        // counted, and contract 68, which ends on day 10 but stops today, is both.
        bool warning, listed, counted;
    } contracts[] = {
        {61, "Ends today", 0, 0, true, false, true},
        {62, "Ends tomorrow", 1, 1, true, true, true},
        {63, "Ninth day", 9, 9, true, true, true},
        {64, "Tenth day", 10, 10, true, true, false},
        {65, "Eleventh day", 11, 11, true, false, false},
        {66, "No warning", 9, 9, false, true, false},
        {67, "Yesterday", -1, -1, true, false, false},
        {68, "Stopped today", 10, 0, true, true, true},
        {69, "Ended long ago", -30, -30, true, false, false},
    };
    QStringList rows;
    // Each arg call fills the lowest placeholder still open, so the calls must stay in the order
    // of the columns.
    for (const auto &c : contracts)
        rows << QStringLiteral("(%1, 55, 'م', '%2', 'م', 'R', %3, %4, %5)")
                    .arg(c.id)
                    .arg(QLatin1String(c.name))
                    .arg(day(c.end))
                    .arg(day(c.stop))
                    .arg(c.warning ? 1 : 0);
    exec({QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e) Values (55, 'شركة النور', 'Al Noor Co')"),
          QStringLiteral("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
                         "Responsible_Name_a, Responsible_Name_e, Date_End, Date_Stop, ShowWarning) Values ")
              + rows.join(QStringLiteral(", "))});
    PrintRep504();
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("504.json"));
    EXPECT_EQ(outputs[0].printer, QStringLiteral("Reports"));
    const QString all = texts(outputs[0].pages);
    int counted = 0;
    for (const auto &c : contracts) {
        // Five contracts are listed: 62, 63, 64, 66 and 68. The search is by contract name, so no
        // name in the table may be part of another or of the report's fixed text.
        EXPECT_EQ(all.contains(QString::fromLatin1(c.name)), c.listed) << c.name;
        // The flags add up as 0 or 1, giving 4 for contracts 61, 62, 63 and 68.
        counted += c.counted;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Al Noor Co")));
    // The notice keeps its own window.
    EXPECT_EQ(RemoteDCount(QStringLiteral("Company_Contracts"),
                           StartupRules::ExpiringContractsWhere(Vel::IntDateToQDate(today).toJulianDay(), 10)),
              counted);
}

} // namespace

namespace {

TEST_F(VoucherPrintsOnServer, OutlayPageImagesInArabicAndEnglish)
{
    ASSERT_NO_FATAL_FAILURE(seedVouchers());
    // Indexed by the loop's flag: 0 holds the English page and 1 the Arabic one.
    QImage pages[2];
    for (const bool arabic : {false, true}) {
        // Must come before the print, since the page is laid out in the direction in force at that
        // moment.
        Vel::SetAppRightToLeft(arabic);
        outputs.clear();
        PrintRep405(2);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        pages[arabic] = ReportOutput::pageImage(outputs[0].pages.pages.front(), 4);
        // The images are also left in the screenshot folder to be looked at. A save that fails
        // ends the test.
        ASSERT_TRUE(pages[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Outlay405b-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Equal images would mean that the language direction never reached the page.
    EXPECT_NE(pages[0], pages[1]);
}

} // namespace
