// The e-claims navigator against the real server on loopback, under a
// locale with a comma decimal separator: the search's conditions as a table
// (company missing, file number, a name with an apostrophe and a wildcard,
// days), checking a line checks its invoice, Send stages one claim per
// checked invoice with exact amounts (a service billed twice combined, a
// 0-priced line left out, a symptom with "(" and ";", a male patient named
// "Null" without a last period) which the stand-in of the outside service
// takes; sending again writes nothing new; a failure injected in one claim
// rolls it back and stops the run, reported; a run that builds no claim
// writes nothing and says so; the report 460_Claim from its template and
// from the built-in layout; a new window per command; screenshots.
#include "DiagnosticsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/diagnostics/Waseel_Navigator.h"
#include "client/diagnostics/Waseel_NavigatorRules.h"
#include "common/ScreenRegistry.h"
#include "domain/dates/DaySql.h"
#include "server/core/WriteTransaction.h"
#include "support/EClaimStandIn.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelSpeedButton.h"

#include <QLabel>
#include <QLocale>
#include <atomic>

using namespace WaseelNavigatorRules;

namespace {

// Runs the window's text and SQL rules with no window or server, so a wrong condition shows up
// here as a plain string difference. The server tests below then show that the same conditions
// find the right invoices.
TEST(WaseelNavigatorRulesTest, SearchConditionsFromTheTypedCriteria)
{
    struct Case
    {
        // Filled by position: company, file number, name, first date, last date and, where a case
        // gives it, the calendar adjustment of the typed dates. A field added in the middle would
        // shift the cases below.
        Search search;
        bool rightToLeft;
        SearchFault fault;
        QString where; // the conditions after the fixed ones
    };
    // The invoices of real days in either calendar, each read with its own
    // adjustment (the typed dates with the day's).
    const auto realDays = [](int from, int to, int adjust = 0) {
        // A bound of 0 means that side is open. It is passed on as 0 and not through RealDay,
        // which is given typed days only. For example realDays(20261104, 0) is "from 4 November
        // on".
        return QStringLiteral(" And (")
               + days::DaysSql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")},
                               {from ? days::RealDay(from, adjust) : 0, to ? days::RealDay(to, adjust) : 0})
               + u')';
    };
    // What a search keeps to whatever else is typed: invoices of type 2, not voided, with a
    // company part above 0, under a contract of the chosen insurer. The number 11 is written in,
    // so a case that expects conditions must search for company 11.
    const QString fixed = QStringLiteral("(Bills_a.Bill_type = 2 And Bills_a.Deleted = 0 And Bills_a.Co_disc > 0) And "
                                         "(company_Contracts.IC_id = 11)");
    // Spaces around a file number are dropped, but "12a" and "121 Or 1=1" are refused outright,
    // not cut down to their leading digits. In a name an apostrophe is doubled, * becomes %, a
    // typed _ is bracketed so that it matches only itself, and % is added at the end: "H*a_" gives
    // 'H%a[_]%'. The right-to-left flag picks Cust_name instead of Cust_name_e. Dates may use
    // slashes or dashes, and 31 February is refused, not moved into March.
    const Case cases[] = {
        {{0, {}, {}, {}, {}}, false, SearchFault::NoInsuranceCompany, ""},
        {{11, {}, {}, {}, {}}, false, SearchFault::None, ""},
        {{11, QStringLiteral(" 121 "), {}, {}, {}}, false, SearchFault::None, " And (Customers.File_id = 121)"},
        {{11, QStringLiteral("121 Or 1=1"), {}, {}, {}}, false, SearchFault::BadFileNumber, ""},
        {{11, QStringLiteral("12a"), {}, {}, {}}, false, SearchFault::BadFileNumber, ""},
        {{11, {}, QStringLiteral("O'Neil"), {}, {}},
         false,
         SearchFault::None,
         " And (Customers.Cust_name_e Like 'O''Neil%')"},
        {{11, {}, QStringLiteral("H*a_"), {}, {}},
         true,
         SearchFault::None,
         " And (Customers.Cust_name Like 'H%a[_]%')"},
        {{11, {}, {}, QStringLiteral("04/11/2026"), {}}, false, SearchFault::None, realDays(20261104, 0)},
        {{11, {}, {}, {}, QStringLiteral("4-11-2026")}, false, SearchFault::None, realDays(0, 20261104)},
        {{11, {}, {}, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026")},
         false,
         SearchFault::None,
         realDays(20261101, 20261130)},
        {{11, {}, {}, QStringLiteral("20/05/1448"), QStringLiteral("21/06/1448"), 1},
         false,
         SearchFault::None,
         realDays(14480520, 14480621, 1)},
        {{11, {}, {}, QStringLiteral("31/02/2026"), {}}, false, SearchFault::BadDate, ""},
        {{11, {}, {}, {}, QStringLiteral("tomorrow")}, false, SearchFault::BadDate, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.fileNumber.toStdString() + "|" + c.search.name.toStdString() + "|"
                     + c.search.dateFrom.toStdString() + "|" + c.search.dateTo.toStdString());
        const SearchConditions s = SearchWhere(c.search, c.rightToLeft);
        EXPECT_EQ(s.fault, c.fault);
        // Criteria with a fault must give no conditions at all. Half-built conditions, such as the
        // fixed ones without the refused file number, would list more invoices than the user asked
        // for.
        if (c.fault == SearchFault::None)
            EXPECT_EQ(s.where, fixed + c.where);
        else
            EXPECT_TRUE(s.where.isEmpty());
    }
    // The search test below expects this same wording in the message shown by the window, so both
    // change together.
    EXPECT_EQ(SearchFaultText(SearchFault::NoInsuranceCompany, false),
              QStringLiteral("You must select Insurance Company."));
    // By the real day each invoice names, in either calendar.
    EXPECT_TRUE(
        SearchSql(QStringLiteral("(x)"))
            .contains(QStringLiteral(" where (x) order by ")
                      + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})));
    // The search test compares the window's count label with this function, so the brackets are
    // pinned only here.
    EXPECT_EQ(CountText(6), QStringLiteral("(6)"));

    const WorkingCalendar gregorian;
    // Two zeros mean no date was typed, and the title then stays empty.
    EXPECT_EQ(ReportTitle(0, 0, gregorian, false), QString());
    const QString one = ReportTitle(20261104, 20261104, gregorian, false);
    // The exact wording of a day is left open. Only the shape is fixed: a leading space for a
    // single day, or brackets with "  --  " between the two days of a range. The report test looks
    // for that same separator on the printed page.
    EXPECT_TRUE(one.startsWith(u' ') && one.contains(QStringLiteral("2026"))) << one.toStdString();
    const QString two = ReportTitle(20261101, 20261130, gregorian, false);
    EXPECT_TRUE(two.startsWith(u'(') && two.contains(QStringLiteral("  --  ")) && two.endsWith(u')'))
        << two.toStdString();

    // What a run reports.
    EXPECT_EQ(RunText({2, 1, 0, {}, 0}, false), QStringLiteral("Record sent successfully"));
    // The third figure counts the checked invoices that were staged by an earlier run. With
    // nothing sent and nothing failed, it turns the success text into "Nothing new to send".
    EXPECT_EQ(RunText({0, 0, 3, {}, 0}, false),
              QStringLiteral("Nothing new to send: the checked invoices were sent before."));
    // One claim went through, one failed and one was never tried. A single entry in the failure
    // list is enough to make the run a failed one, although a claim was sent. The last figure is
    // the number of claims left after the stop.
    const RunSummary failed{1, 0, 0, {QStringLiteral("72: disk full")}, 1};
    EXPECT_TRUE(RunFailed(failed));
    EXPECT_EQ(RunText(failed, false),
              QStringLiteral("Record sent failed.\n72: disk full\n1 claim(s) after it not sent."));
}

// Stores one set of insurers, contracts, patients and invoices for each test and gives the tests
// their window and readers. The expected rows, counts and amounts below all derive from the
// figures in SetUp, so a changed invoice there changes several tests.
class WaseelNavigator : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        // Under this locale 198.5 is written "198,5". Code that passes an amount through the
        // default locale on its way to SQL or to the report would then give a wrong or unreadable
        // figure. It is set before the base SetUp so that whatever is built there already runs
        // under it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        DiagnosticsOnServer::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here. Without this check the statements below would run on a fixture that is not
        // ready.
        if (HasFatalFailure())
            return;
        // The centre's name the server puts on the claims, as the settings screen stores it.
        run(QStringLiteral("Delete From Settings Where Setting_id = 100"));
        run(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(100, 'SetupData.FirmInfo.FirmName', ?, 0, 0)"),
            {SetupData.FirmInfo.FirmName});
        // Only insurer 11 has a payer id, which the claims must carry as PAY-77.
        run(QStringLiteral("Insert Into InsuranceCompany (IC_id, Name_a, Name_e, TPACompany_id, PAYERID) Values "
                           "(11, 'تأمين الخليج', 'Gulf Insurance', 5, 'PAY-77'), (12, 'تأمين النيل', 'Nile Insurance', "
                           "Null, Null)"));
        run(QStringLiteral(
            "Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (1, 'شركة', 'Gulf Co', 1)"));
        // Contract 7 belongs to insurer 11 and contract 8 to insurer 12, which is what keeps
        // invoice 74 out of a search for 11. The first arg() fills both places of %1, so contract
        // 7 gets the policy number POL-7 expected on the claim.
        for (const auto &[contract, ic] : {std::pair{7, 11}, std::pair{8, 12}})
            run(QStringLiteral(
                    "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Policy_id, Contract_Name_a, "
                    "Contract_Name_e, Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) "
                    "Values (%1, 1, %2, 'POL-%1', 'عقد', 'Contract', 'م', 'R', 20260101, 20261231, 20261231)")
                    .arg(contract)
                    .arg(ic));
        // Invoice 71 stores only the code K04.0. The description "Pulpitis" expected with the
        // claim's diagnosis has to be looked up here.
        run(QStringLiteral(
            "Insert Into DiagnosisCodes (Item_id, Diagnosis_Description, DxCode) Values (1, 'Pulpitis', 'K04.0')"));
        // The procedure of the free line. Having its own number lets the send test prove that the
        // line was left out by counting claims' services with code 913.
        run(QStringLiteral(
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (913, 90, 'مراجعة', 'Follow-up')"));
        // Patient 6001 is already there and is only completed with the names and numbers a claim
        // needs. The nationality is stored as 1 and must reach the claim as "Saudi Arabia".
        run(QStringLiteral("Update Customers Set Cust_name_e = 'Huda', Family_nameE = 'Saeed', Insurance_id = 'M-778', "
                           "National_id = 1 "
                           "Where Cust_id = 6001"));
        // The surname-less patient has a real database null, while the other one has the four
        // letters "Null" as a first name. The two must not be confused on the way to the claim.
        run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Family_nameE, "
                           "Female, Is_active) Values (6002, 7, 122, 'نل', 'Null', 'Hara', 0, 1), "
                           "(6003, 7, 123, 'نيل', 'O''Neil', Null, 0, 1)"));
        // Invoice 71: root canal twice (teeth 11, 12), cleaning, a free
        // follow-up; 72 of the male patient; 76 of O'Neil; 73 voided, 74 of
        // the other insurer, 75 borne by nobody: not listed.
        run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, "
                           "Cust_id, Contract_id, "
                           "Total_Cost, Co_disc, Pat_disc, Deleted, DIAGNOSISCODE, MAINSYMPTOM, TEMPERATURE, "
                           "LASTMENSTRUATIONPERIOD) Values "
                           "(2, 71, 20261103, 900, 43, 42, 6001, 7, 235, 198.5, 10, 0, 'K04.0', 'Pain (night; cold)', "
                           "37.2, 20261020), "
                           "(2, 72, 20261104, 900, 43, 42, 6002, 7, 50, 40, 0, 0, Null, Null, Null, 20261001), "
                           "(2, 73, 20261104, 900, 43, 42, 6002, 7, 50, 40, 0, 1, Null, Null, Null, 0), "
                           "(2, 74, 20261104, 900, 43, 42, 6002, 8, 50, 40, 0, 0, Null, Null, Null, 0), "
                           "(2, 75, 20261104, 900, 43, 42, 6002, 7, 50, 0, 0, 0, Null, Null, Null, 0), "
                           "(2, 76, 20261110, 900, 43, 42, 6003, 7, 20, 20, 0, 0, Null, Null, Null, 0)"));
        // The lines of invoice 71 add up to its header: 100 + 35 + 100 + 0 = 235 in total, 90 +
        // 28.5 + 80 = 198.5 for the company and 5 + 5 = 10 of patient discount. Keep both in step
        // when changing either, since the claim is checked at both levels.
        run(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, "
                           "Pat_disc, TOOTHNO) Values "
                           "(2, 71, 1, 911, 1, 100, 90, 5, '11'), (2, 71, 2, 912, 1, 35, 28.5, 5, Null), "
                           "(2, 71, 3, 911, 1, 100, 80, 0, '12'), (2, 71, 4, 913, 1, 0, 0, 0, Null), "
                           "(2, 72, 1, 912, 1, 50, 40, 0, Null), (2, 73, 1, 912, 1, 50, 40, 0, Null), "
                           "(2, 74, 1, 912, 1, 50, 40, 0, Null), (2, 75, 1, 912, 1, 50, 0, 0, Null), "
                           "(2, 76, 1, 911, 1, 20, 20, 0, Null)"));
    }
    void TearDown() override
    {
        // The hook outlives a test, and the one set below refers to a local counter of its test.
        // It is cleared first, so that nothing later in the teardown can call it after that
        // counter is gone.
        WriteTransaction::SetFaultHook(nullptr);
        DiagnosticsOnServer::TearDown();
        // The default locale holds for the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // Opens a window with the insurer already chosen. Passing 0 leaves the box blank, as the test
    // of the missing company needs.
    std::unique_ptr<TWaseelNavigator> open(int company = 11)
    {
        auto f = std::make_unique<TWaseelNavigator>();
        // The returned pointer owns the window. If closing also deleted it, it would be deleted
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->Open();
        if (company)
            f->cbInsurance->setData(QString::number(company));
        return f;
    }
    // The invoice numbers of the grid's rows, "71,71,..." with "*" after a checked one.
    static QString rows(TWaseelNavigator &f)
    {
        QStringList out;
        ClientDataSet &g = f.grid();
        for (int r = 0; r < g.RowCount(); ++r) {
            // Fields read from the active record, so each row is made active in turn. The scope
            // gives the cursor back afterwards: the send test still finds itself on record 3 after
            // a call to this. Rows count from 0 here, while SetRecNo and RecNo count from 1.
            ClientDataSet::ActiveRecordScope scope(g, r);
            out << QString::number(g.FieldByName(QStringLiteral("Bill_id")).AsInteger())
                       + (g.FieldByName(QStringLiteral("Checked")).AsBoolean() ? QStringLiteral("*") : QString());
        }
        return out.join(u',');
    }
    // Makes a new reader at each call, so the figures are those of the database at that moment.
    QString counts() { return testsupport::EClaimStandIn(*db).counts(); }
    Currency amount(const QString &sql)
    {
        // A value may arrive as Currency or as another type, which is then parsed from its text.
        // Text that is no amount becomes the raw value -1, which none of the expected amounts
        // equals, so the comparison fails instead of the test breaking off.
        const QVariant v = value(sql);
        return v.metaType() == QMetaType::fromType<Currency>()
                   ? v.value<Currency>()
                   : Currency::parse(v.toString()).value_or(Currency::fromRaw(-1));
    }
};

TEST_F(WaseelNavigator, TheSearchListsTheInsurersInvoiceLinesAndItsCriteriaNarrowIt)
{
    auto f = open(0);
    f->btnSearch->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You must select Insurance Company."));
    // The refusal comes before any query: the grid's dataset was never opened.
    EXPECT_FALSE(f->grid().Active());

    f->cbInsurance->setData(QStringLiteral("11"));
    struct Case
    {
        const char *file, *name, *from, *to;
        const char *rows;
    };
    // Invoice 71 is of 3 November, 72 of the 4th and 76 of the 10th. Both date bounds are
    // inclusive, so 4 November to 4 November finds 72. A typed name matches from its start, and
    // "*ud" finds Huda only because of the leading star. An unknown file number gives an empty
    // list, not a message.
    const Case cases[] = {
        {"", "", "", "", "71,71,71,71,72,76"},
        {"121", "", "", "", "71,71,71,71"},
        {"", "O'N", "", "", "76"},
        {"", "*ud", "", "", "71,71,71,71"},
        {"", "", "04/11/2026", "", "72,76"},
        {"", "", "", "04/11/2026", "71,71,71,71,72"},
        {"", "", "04/11/2026", "04/11/2026", "72"},
        {"999", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + "|" + c.name + "|" + c.from + "|" + c.to);
        // The four boxes are typed anew for each case, blanks included, so no criterion is carried
        // over from the case before. The insurer stays as chosen above.
        f->xFileNo->setText(QString::fromLatin1(c.file));
        f->xName->setText(QString::fromLatin1(c.name));
        f->xDateFrom->setText(QString::fromLatin1(c.from));
        f->xDateTo->setText(QString::fromLatin1(c.to));
        messages.clear();
        f->btnSearch->click();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(rows(*f), QString::fromLatin1(c.rows));
        EXPECT_EQ(f->lbCount->text(), CountText(f->grid().RecordCount()));
    }
    // A file number that is no number searches nothing and says why.
    f->xFileNo->setText(QStringLiteral("121 or 1=1"));
    f->btnSearch->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("The file number must be a whole number."));
    // Reset clears the five boxes.
    f->btnReset->click();
    EXPECT_TRUE(f->cbInsurance->DataIsBlank());
    EXPECT_TRUE(f->xFileNo->text().isEmpty() && f->xDateFrom->text().isEmpty());
    // The first argument picks the starting date's box. The day goes in as a number and shows as
    // day/month/year, the form in which the search reads it back.
    f->SetDate(true, 20261104);
    EXPECT_EQ(f->xDateFrom->text(), QStringLiteral("04/11/2026"));
}

TEST_F(WaseelNavigator, SendStagesOneClaimPerCheckedInvoiceWithExactAmountsAndAgainNothing)
{
    auto f = open();
    // A widget in a hidden window gets the focus only once it is shown, and the check column is
    // driven by key below.
    f->show();
    f->btnSearch->click();
    ASSERT_EQ(rows(*f), QStringLiteral("71,71,71,71,72,76"));
    // Checking a line checks its invoice; the check column takes a key or a double click.
    f->grid().SetRecNo(3);
    // Record 3 is in the middle of invoice 71, so the mark has to spread to lines both above and
    // below it. The cursor must then be back on the same line.
    f->ToggleCurrent();
    EXPECT_EQ(rows(*f), QStringLiteral("71*,71*,71*,71*,72,76"));
    EXPECT_EQ(f->grid().RecNo(), 3);
    f->grid().SetRecNo(5);
    f->G->setFocus();
    // Column 0 is the check column. Space toggles it there, while Tab, which only moves on, must
    // leave the marks alone.
    f->G->SetSelectedIndex(0);
    QTest::keyClick(f->G, Qt::Key_Space);
    EXPECT_EQ(rows(*f), QStringLiteral("71*,71*,71*,71*,72*,76"));
    QTest::keyClick(f->G, Qt::Key_Tab);
    EXPECT_EQ(rows(*f), QStringLiteral("71*,71*,71*,71*,72*,76"));
    f->btnDeselectAll->click();
    EXPECT_EQ(rows(*f), QStringLiteral("71,71,71,71,72,76"));
    f->btnSelectAll->click();
    EXPECT_EQ(rows(*f), QStringLiteral("71*,71*,71*,71*,72*,76*"));

    messages.clear();
    f->btnSend->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Record sent successfully"));
    // The 4 is the number of service lines: 911 and 912 for invoice 71, and one each for 72 and
    // 76. The 1 is the single diagnosis, since only invoice 71 has a code. The 3s stand for one
    // row per claim.
    EXPECT_EQ(counts(), QStringLiteral("3/4/1/3/3"));

    struct Money
    {
        const char *sql, *amount;
    };
    // The net is the company's part plus the patient's discount, and the patient's share is what
    // remains. Invoice 71: 198.5 + 10 = 208.5 net, and 235 - 208.5 = 26.5. Service 911, two lines
    // combined: 90 + 5 + 80 = 175 of 200. Service 912: 35 - 28.5 - 5 = 1.5.
    const Money money[] = {
        {"Select TOTINVGRSAMT From wsl_invoices Where INVOICENO = '71'", "235"},
        {"Select TOTINVPATSHARE From wsl_invoices Where INVOICENO = '71'", "26.5"},
        {"Select TOTINVNETAMT From wsl_invoices Where INVOICENO = '71'", "208.5"},
        {"Select QTY From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '911'", "2"},
        {"Select TOTSERVICEGRSAMT From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '911'", "200"},
        {"Select TOTSERVICENETAMT From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '911'", "175"},
        {"Select TOTSERVICEPATSHARE From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '912'", "1.5"},
        {"Select TOTCLAIMNETAMT From wsl_geninfo Where PROVCLAIMNO = '72'", "40"},
        {"Select TEMPERATURE From wsl_geninfo Where PROVCLAIMNO = '71'", "37.2"},
    };
    // Compared as Currency and not as floating point, so a difference in the smallest unit fails.
    for (const Money &m : money)
        EXPECT_EQ(amount(QString::fromLatin1(m.sql)), *Currency::parse(QString::fromLatin1(m.amount))) << m.sql;
    struct Text
    {
        const char *sql, *text;
    };
    // The combined service keeps both teeth as "11,12". Invoice 72 does have a last period stored,
    // yet its claim must have none because the patient is male. The provider id is expected to
    // stop after 20 characters, in the middle of a word.
    const Text texts[] = {
        {"Select TOOTHNO From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '911'", "11,12"},
        {"Select Count(*) From wsl_service_details Where SERVICECODE = '913'", "0"},
        {"Select MAINSYMPTOM From wsl_geninfo Where PROVCLAIMNO = '71'", "Pain (night; cold)"},
        {"Select FIRSTNAME From wsl_geninfo Where PROVCLAIMNO = '72'", "Null"},
        {"Select GENDER From wsl_geninfo Where PROVCLAIMNO = '72'", "Male"},
        {"Select Count(*) From wsl_geninfo Where PROVCLAIMNO = '72' And LASTMENSTRUATIONPERIOD Is Null", "1"},
        {"Select Count(*) From wsl_geninfo Where PROVCLAIMNO = '71' And LASTMENSTRUATIONPERIOD Is Not Null", "1"},
        {"Select PROVIDERID From wsl_geninfo Where PROVCLAIMNO = '71'", "Al Shifa Medical Cen"},
        {"Select PAYERID From wsl_geninfo Where PROVCLAIMNO = '76'", "PAY-77"},
        {"Select MEMBERID From wsl_geninfo Where PROVCLAIMNO = '71'", "M-778"},
        {"Select NATIONALITY From wsl_geninfo Where PROVCLAIMNO = '71'", "Saudi Arabia"},
        {"Select POLICYNO From wsl_geninfo Where PROVCLAIMNO = '71'", "POL-7"},
        {"Select DIAGNOSISDESC From wsl_claim_diagnosis Where PROVCLAIMNO = '71'", "Pulpitis"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(value(QString::fromLatin1(t.sql)).toString(), QString::fromUtf8(t.text)) << t.sql;
    // The amounts above were read column by column. This reads the claims as a whole, the way the
    // receiving side does, and would name whatever it could not accept.
    const testsupport::EClaimStandIn::Reading read = testsupport::EClaimStandIn(*db).read();
    EXPECT_EQ(read.claims.size(), 3);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(u'\n').toStdString();

    // Sending the same invoices again writes nothing new and says so.
    f->btnSearch->click();
    f->btnSelectAll->click();
    f->btnSend->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Nothing new to send: the checked invoices were sent before."));
    EXPECT_EQ(counts(), QStringLiteral("3/4/1/3/3"));
}

TEST_F(WaseelNavigator, AFailureInOneClaimRollsItBackStopsTheRunAndIsReported)
{
    auto f = open();
    f->btnSearch->click();
    f->btnSelectAll->click();
    // The second claim fails after its lines are written.
    std::atomic<int> seen{0};
    // The name is compared first, so other points the hook is asked about do not advance the
    // counter. Claims go in the order of the list, 71, 72, 76, so the second hit is invoice 72.
    // The counter is atomic, which keeps it right whichever thread calls the hook.
    WriteTransaction::SetFaultHook(
        [&seen](const QString &name) { return name == QLatin1String("e-claim lines written") && ++seen == 2; });
    f->btnSend->click();
    WriteTransaction::SetFaultHook(nullptr);
    EXPECT_EQ(messages.lastText(),
              QStringLiteral(
                  "Record sent failed.\n72: Injected failure at e-claim lines written\n1 claim(s) after it not sent."));
    // What invoice 71 alone gives: one claim with two services and one diagnosis. The lines of 72
    // were already written when the failure came, so a second figure above 2 would mean they had
    // not been rolled back.
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));
    EXPECT_EQ(count(QStringLiteral("wsl_invoices"), QStringLiteral("INVOICENO = '71'")), 1);

    // Sent again, the rest follows and invoice 71 is not written twice.
    f->btnSend->click();
    // Nothing was searched or checked again, so the marks must have survived the failed run. The
    // user can simply press Send once more.
    EXPECT_EQ(messages.lastText(), QStringLiteral("Record sent successfully"));
    EXPECT_EQ(counts(), QStringLiteral("3/4/1/3/3"));
    EXPECT_TRUE(testsupport::EClaimStandIn(*db).read().problems.isEmpty());
}

TEST_F(WaseelNavigator, ARunThatBuildsNoClaimWritesNothingAndSaysSo)
{
    auto f = open();
    f->btnSearch->click();
    f->btnSend->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("No invoice is checked: nothing was sent."));
    f->btnSelectAll->click();
    // Only the name held in memory is emptied; the stored setting keeps its value. The run must
    // stop on this before it stages a claim, although the invoices are checked now.
    SetupData.FirmInfo.FirmName.clear();
    f->btnSend->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect PMA Name."));
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));
}

TEST_F(WaseelNavigator, TheReportPrintsTheRowsFromItsTemplateOrTheBuiltInLayout)
{
    auto f = open();
    // The dates are typed so that the report gets a title with a range, which the "  --  " below
    // looks for. They leave out none of the three invoices.
    f->xDateFrom->setText(QStringLiteral("01/11/2026"));
    f->xDateTo->setText(QStringLiteral("30/11/2026"));
    f->btnSearch->click();
    struct Case
    {
        bool arabic, missing;
        std::vector<QString> shows;
    };
    // 258.50 is the sum of the company parts, 198.5 + 40 + 20. It is expected with a point
    // although the default locale writes a comma.
    const std::vector<QString> english{
        QStringLiteral("Insurance claim invoices"), QStringLiteral("Huda Saeed"), QStringLiteral("Null Hara"),
        QStringLiteral("Root canal filling"),       QStringLiteral("K04.0"),      QStringLiteral("  --  "),
        QStringLiteral("Gulf Insurance"),           QStringLiteral("258.50")};
    // The case without a template must stay last: it points the reports folder to a place that
    // does not exist, and the loop does not set it back.
    const Case cases[] = {
        {false, false, english},
        {true,
         false,
         {QStringLiteral("فواتير مطالبات التأمين"), QStringLiteral("هدى"), QStringLiteral("تأمين الخليج"),
          QStringLiteral("258.50")}},
        {false, true, english},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.arabic ? "ar " : "en ") + (c.missing ? "built-in" : "template"));
        // The window was opened once, before the loop. The report must follow the language in
        // force when Print is pressed.
        Vel::SetAppRightToLeft(c.arabic);
        if (c.missing)
            CurrentReportEnvironment().reportsPath = home.file(QStringLiteral("NoReports")) + u'/';
        outputs.clear();
        messages.clear();
        f->btnPrint->click();
        // A missing template still gives one output, from the built-in layout. The rest of the
        // loop reads outputs[0], so the case cannot go on without it.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        const QString all = texts(outputs[0].pages);
        for (const QString &s : c.shows)
            EXPECT_TRUE(all.contains(s)) << s.toStdString() << "\n" << all.toStdString();
        // The message has to come with the missing template and must not come with the template in
        // place.
        EXPECT_EQ(messages.lastText().startsWith(QStringLiteral("Can't load report file.")), c.missing);
        if (!c.missing) {
            EXPECT_EQ(outputs[0].printer, QStringLiteral("Reports"));
            EXPECT_TRUE(ReportOutput::pageImage(outputs[0].pages.pages.front(), 4)
                            .save(testsupport::screenshotFolder()
                                  + QStringLiteral("/Rep_460_Claim-%1.png").arg(c.arabic ? "ar" : "en")));
        }
    }
    // The reading direction is a setting of the whole application, so it is put back for the tests
    // that follow.
    Vel::SetAppRightToLeft(false);
}

TEST_F(WaseelNavigator, EachCommandOpensANewWindow)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterDiagnosticsCommands();
    // Counted first, so that the test depends on the difference only and not on windows that
    // happen to be open.
    const int before = windowsOf<TWaseelNavigator>();
    ASSERT_TRUE(CommandRegistered(QStringLiteral("SendWaseelRequest")));
    RunCommand(QStringLiteral("SendWaseelRequest"));
    RunCommand(QStringLiteral("SendWaseelRequest"));
    EXPECT_EQ(windowsOf<TWaseelNavigator>(), before + 2);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<TWaseelNavigator *>(w))
            w->close();
    // A window that deletes itself on closing does so by a posted event, and no event loop is
    // running here. Without delivering those events the count would still include the closed
    // windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windowsOf<TWaseelNavigator>(), before);
}

TEST_F(WaseelNavigator, Screenshots)
{
    ToolkitStart::run();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        auto f = open();
        f->resize(1100, 520);
        f->show();
        f->btnSearch->click();
        // Lets the pending layout and paint events run, so that the picture shows the filled grid.
        QApplication::processEvents();
        f->grid().SetRecNo(1);
        // One invoice is checked so that the picture shows marked and unmarked lines side by side.
        f->ToggleCurrent();
        shots[arabic] = f->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Waseel_Navigator-%1.png").arg(arabic ? "ar" : "en")));
    }
    Vel::SetAppRightToLeft(false);
    // Equal pictures would mean that the change of language had not reached the window.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
