// A clinic that changes its calendar or its Hijri adjustment keeps its
// contracts, covers, claims, bookings and reports, against the application
// server on loopback and through its methods, the server's clock set for each
// day: a month in Gregorian with company and cash invoices under a contract,
// vouchers and a draw; then Hijri with the adjustment 0, then 1, then
// Gregorian again; one claim is made in the claims window, driven by the
// mouse and the keyboard, its dates shown in the working calendar (screenshots
// in English and Arabic). Every company invoice is claimed exactly once; the yearly
// cover is used once across the switches; the contract stays in force on its
// days in every calendar while an ended one goes; a doctor's slot is one on
// its real day; reports 415 and 447 and the day journal hold what an
// independent sum over the same real days holds; a receipt sent with a past
// date while DateTime_allowed is off is stored with the server's date and
// time; a company invoice after its contract's end is refused.
#include "client/FreshServerClient.h"
#include "client/billing/ReservationCalls.h"
#include "client/diagnostics/CompanyClaimCalls.h"
#include "client/diagnostics/Company_Claim.h"
#include "client/finance/Daily_TransRules.h"
#include "client/reports/IncomeComparisonRules.h"
#include "client/reports/Rep_415Rules.h"
#include "client/services/ContractCalls.h"
#include "client/services/MoneyServiceClient.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/dates/RealDays.h"
#include "domain/patients/ContractRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "server/core/ServerCalendar.h"
#include "support/TestSupport.h"
#include "support/WorkingCalendars.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTest>

using namespace billing;

namespace {

Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

long long dayOf(int gregorian)
{
    return QDate(gregorian / 10000, gregorian / 100 % 100, gregorian % 100).toJulianDay();
}

class CalendarSwitchOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        // Contract 3 (2026 and 2027) covers patient 1001 in class 4: group 2
        // at a discount of 10 % and a bear of 20 %, a yearly cover of 300;
        // service 940 listed at 200 costs 180 under it, the company's share
        // 144. Contract 5 ended on 30 November 2026 (patient 1003). Patient
        // 1002 pays cash.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A'), "
            "(1002, 1, 2, 'B'), (1003, 1, 3, 'C')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values (940, 2, 'أ', 'A', 200)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (1, 'د. سالم', 'Dr Salem')",
            "Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (1, 'شركة النور', 'Al Noor Co', 1), "
            "(2, 'شركة الخليج', 'Gulf Co', 1)",
            "Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
            "Responsible_Name_a, Responsible_Name_e, Date_Contract, Date_Start, Date_End, Date_Stop, iAdjust) Values "
            "(3, 1, 'عقد النور', 'Noor contract', 'م', 'R', 20260101, 20260101, 20271231, 20271231, 0), "
            "(5, 2, 'عقد الخليج', 'Gulf contract', 'م', 'R', 20260101, 20260101, 20261130, 20261130, 0)",
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
            "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', -1, 300, -1, -1, 1), "
            "(4, 5, 'ف', 'K', -1, -1, -1, -1, 1)",
            "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
            "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1), "
            "(4, 5, 2, 10, 20, -1, -1, -1, 1)",
            "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
            "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 940, 0, -1, -1, -1, -1), "
            "(4, 5, 2, 940, 0, -1, -1, -1, -1)",
            "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (1001, 3, 4), "
            "(1003, 5, 4)",
            "Delete From Settings Where Setting_id In (144, 159)",
            "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(159, 'RoundingInsuranceInvoice', '8', 0, 0)",
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }
    void TearDown() override
    {
        servercalendar::SetClock(nullptr);
        SetupData = TAppSetupDataRec{};
        FreshServerClient::TearDown();
    }

    // The clinic works on the Gregorian day `gregorian` in a calendar; the
    // server's clock reads 10:00 of that day.
    void workOn(int gregorian, bool hijri, int adjust)
    {
        const QDateTime at(QDate(gregorian / 10000, gregorian / 100 % 100, gregorian % 100), QTime(10, 0));
        servercalendar::SetClock([at] { return at; });
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)")).ok);
        ASSERT_TRUE(db->execute(moneytest::CalendarSettingsSql({"", hijri, adjust})).ok);
        m_gregorian = gregorian;
        m_hijri = hijri;
        m_adjust = adjust;
        SetupData.UseHijri = hijri;
        SetupData.iHijriAdjust = adjust;
    }
    // A Gregorian day written as the working calendar writes it.
    int inCalendar(int gregorian) const { return days::DateOf(dayOf(gregorian), m_hijri, m_adjust); }
    int today() const { return inCalendar(m_gregorian); }

    // A company visit of today: one service 940 under the patient's contract.
    InvoiceSaveAnswer companyVisit(qint64 patient = 1001, int contract = 3)
    {
        InvoiceSaveRequest r;
        r.header.billType = CompanyBill;
        r.header.billDate = today();
        r.header.billTime = 1000;
        r.header.iAdjust = m_adjust;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = patient;
        r.header.contractId = contract;
        r.header.contractClassId = 4;
        LineChange line;
        line.line.procId = 940;
        line.line.unitPrice = 180;
        r.lines = {line};
        return SaveInvoice(r);
    }
    // A cash invoice of today for 100, paid at once.
    InvoiceSaveAnswer cashVisit()
    {
        InvoiceSaveRequest r;
        r.header.billType = CashBill;
        r.header.billDate = today();
        r.header.billTime = 1000;
        r.header.iAdjust = m_adjust;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = 1002;
        LineChange line;
        line.line.procId = 940;
        line.line.unitPrice = 100;
        r.lines = {line};
        r.firstPayment = 100;
        r.payDate = today();
        r.payTime = 1000;
        return SaveInvoice(r);
    }
    finance::VoucherSaveAnswer voucher(int kind, Currency debits, Currency credits, int date = 0, int time = 1000)
    {
        finance::VoucherSaveRequest v;
        v.voucher.transType = kind;
        v.voucher.transDate = date ? date : today();
        v.voucher.transTime = time;
        v.voucher.iAdjust = m_adjust;
        v.voucher.debits = debits;
        v.voucher.credits = credits;
        return SaveVoucher(v);
    }
    // A claim of contract 3 for the Gregorian days `from` to `to`, typed in
    // the working calendar.
    ClaimAnswer claim(int from, int to)
    {
        ClaimSaveRequest r;
        r.claim = {0, 3, today(), inCalendar(from), inCalendar(to), m_adjust};
        return CompanyClaimCalls::SaveClaim(r);
    }
    // A claim of contract 3 made in the claims window as the accountant makes
    // it: New and Save by the mouse, the contract picked from its list, the
    // Gregorian days `from` to `to` typed as the working calendar shows them.
    // The window shows the saved claim's dates and count in the working
    // calendar, in English and in Arabic (screenshots); the number of
    // invoices the claim took.
    int claimOnScreen(int from, int to)
    {
        ToolkitStart::run();
        const auto click = [](QWidget *w, QPoint at = {}) {
            QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        };
        const auto type = [&click](TveldbEdit *box, const QString &text) {
            click(box);
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        };
        int claimId = 0;
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(arabic ? "Arabic" : "English");
            Vel::SetAppRightToLeft(arabic);
            TCompanyClaimForm form;
            EXPECT_TRUE(form.Open()) << messages.lastText().toStdString();
            form.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            if (!arabic) {
                messages.clear();
                click(form.btnNew);
                EXPECT_TRUE(form.cbContract->isEnabled());
                form.cbContract->setFocus();
                // Space opens the list; a click takes the first contract, 3.
                QTest::keyClick(form.cbContract, Qt::Key_Space);
                QAbstractItemView *list = form.cbContract->view();
                EXPECT_TRUE(list->isVisible());
                click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
                EXPECT_EQ(form.cbContract->currentText(), QStringLiteral("3: Noor contract"));
                type(form.xDate_From, IntDateToSlashText(inCalendar(from)));
                type(form.xDate_To, IntDateToSlashText(inCalendar(to)));
                click(form.btnSave);
                EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
                claimId = form.db().FieldByName(QStringLiteral("Claim_id")).AsInteger();
            } else {
                click(form.btnLast);
            }
            EXPECT_GT(claimId, 0);
            EXPECT_EQ(form.db().FieldByName(QStringLiteral("Claim_id")).AsInteger(), claimId);
            EXPECT_EQ(form.xCompanyName->text(), arabic ? QStringLiteral("شركة النور") : QStringLiteral("Al Noor Co"));
            // The Gregorian contract's period in the working calendar too.
            EXPECT_EQ(form.xDate_Start->text(), IntDateToSlashText(inCalendar(20260101)));
            EXPECT_EQ(form.xDate_Stop->text(), IntDateToSlashText(inCalendar(20271231)));
            EXPECT_EQ(form.xDate_From->text(), IntDateToSlashText(inCalendar(from)));
            EXPECT_EQ(form.xDate_To->text(), IntDateToSlashText(inCalendar(to)));
            // The claim is dated the workstation's today, shown in the working calendar.
            EXPECT_EQ(form.xClaim_Date->text(),
                      IntDateToSlashText(TodayIntDate({m_hijri, m_adjust, SetupData.TimeAM_PM})));
            const int taken = db->execute(QStringLiteral("Select Count(*) From Bills_a Where Claim_id = ?"), {claimId})
                                  .rows.value(0)
                                  .value(0)
                                  .toInt();
            EXPECT_EQ(form.lbCount->text(), (arabic ? QStringLiteral(" عدد الفواتير داخل المطالبة= %1")
                                                    : QStringLiteral(" Record count inside claim= %1"))
                                                .arg(taken));
            EXPECT_TRUE(form.grab().toImage().save(
                testsupport::screenshotFolder()
                + QStringLiteral("/CalendarSwitch-Company_Claim-%1.png").arg(arabic ? "ar" : "en")));
        }
        Vel::SetAppRightToLeft(false);
        const sql::SqlResult stored = db->execute(
            QStringLiteral("Select Date_From, Date_To, iAdjust From Company_Claims Where Claim_id = ?"), {claimId});
        EXPECT_EQ(stored.rows.value(0).value(0).toInt(), inCalendar(from));
        EXPECT_EQ(stored.rows.value(0).value(1).toInt(), inCalendar(to));
        EXPECT_EQ(stored.rows.value(0).value(2).toInt(), m_adjust);
        return db->execute(QStringLiteral("Select Count(*) From Bills_a Where Claim_id = ?"), {claimId})
            .rows.value(0)
            .value(0)
            .toInt();
    }
    // Whether contract `id` is listed among those in force today and is still
    // active after the picker's deactivation.
    bool contractInForce(int id)
    {
        EXPECT_TRUE(ContractCalls::DeactivateEndedContracts(today()));
        const QString inForce = patients::ContractInForceSql({}, days::RealDay(today(), m_adjust));
        return RemoteDCount(QStringLiteral("company_Contracts"),
                            QStringLiteral("(Contract_id = %1) And (Is_active = 1) And ").arg(id) + inForce)
               == 1;
    }

    // The vouchers not deleted whose real day lies in [first, last], summed
    // here from every row's date and adjustment: Credits, Debits and count.
    struct Sums
    {
        Currency credits, debits;
        int count = 0;
    };
    Sums independent(long long first, long long last, const QString &where)
    {
        Sums s;
        const sql::SqlResult r = db->execute(
            QStringLiteral(
                "Select Trans_date, IsNull(iAdjust, 0), Credits, Debits From Vouchers Where Deleted = 0 And ")
            + where);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        for (const auto &row : r.rows) {
            const long long day = days::RealDay(row.value(0).toInt(), row.value(1).toInt());
            if (day < first || day > last)
                continue;
            s.credits += money(row.value(2));
            s.debits += money(row.value(3));
            ++s.count;
        }
        return s;
    }
    Sums reported(const QString &sql, const char *credit, const char *debit)
    {
        ClientDataSet set;
        ClientDataSet *p = &set;
        OpenRemoteDataSet(p, QStringLiteral("CalendarSwitchReport"), sql);
        Sums s;
        EXPECT_TRUE(set.Active()) << messages.lastText().toStdString();
        if (!set.Active())
            return s;
        for (set.First(); !set.Eof(); set.Next()) {
            s.credits += set.FieldByName(QString::fromLatin1(credit)).AsCurrency();
            s.debits += set.FieldByName(QString::fromLatin1(debit)).AsCurrency();
            ++s.count;
        }
        return s;
    }

    std::unique_ptr<sql::SqlConnection> db;
    int m_gregorian = 0;
    bool m_hijri = false;
    int m_adjust = 0;
};

TEST_F(CalendarSwitchOnServer, AMonthInGregorianThenHijriWithEachAdjustmentThenGregorianAgain)
{
    // November in Gregorian: two visits use 288 of the yearly 300.
    ASSERT_NO_FATAL_FAILURE(workOn(20261110, false, 0));
    ASSERT_TRUE(voucher(finance::Deposit, {}, 1000).ok());
    const InvoiceSaveAnswer a = companyVisit();
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.coDisc, Currency(144));
    ASSERT_TRUE(cashVisit().ok());
    EXPECT_TRUE(contractInForce(3));
    ASSERT_NO_FATAL_FAILURE(workOn(20261117, false, 0));
    EXPECT_EQ(companyVisit().coDisc, Currency(144));
    ASSERT_TRUE(voucher(finance::Draw, 200, {}).ok());
    ASSERT_NO_FATAL_FAILURE(workOn(20261120, false, 0));
    const ClaimAnswer first = claim(20261101, 20261115);
    ASSERT_TRUE(first.ok()) << ClaimAnswerText(first, false).toStdString();
    EXPECT_EQ(first.invoiceCount, 1);

    // Hijri, adjustment 0: the yearly cover leaves 12; the Gregorian contract
    // is in force, the one that ended on 30 November goes and takes no invoice.
    ASSERT_NO_FATAL_FAILURE(workOn(20261124, true, 0));
    EXPECT_EQ(companyVisit().coDisc, Currency(12));
    EXPECT_TRUE(contractInForce(3));
    ASSERT_NO_FATAL_FAILURE(workOn(20261201, true, 0));
    EXPECT_EQ(companyVisit().coDisc, Currency());
    EXPECT_TRUE(contractInForce(3));
    EXPECT_FALSE(contractInForce(5));
    EXPECT_EQ(companyVisit(1003, 5).refusal, finance::MoneyRefusal::ContractNotInForce);
    // A receipt sent for 20 November at 9:15 is stored on the server's day and time.
    const int before = db->execute(QStringLiteral("Select Count(*) From Vouchers")).rows[0][0].toInt();
    const finance::VoucherSaveAnswer past = voucher(finance::Deposit, {}, 70, inCalendar(20261120), 915);
    ASSERT_TRUE(past.ok()) << past.message.toStdString();
    const QVector<QVariant> stored =
        db->execute(QStringLiteral("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 3 And "
                                   "Trans_id = ?"),
                    {past.transId})
            .rows.value(0);
    EXPECT_EQ(stored.value(0).toInt(), inCalendar(20261201));
    EXPECT_EQ(stored.value(1).toInt(), 1000);
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Vouchers")).rows[0][0].toInt(), before + 1);
    ASSERT_NO_FATAL_FAILURE(workOn(20261202, true, 0));
    // Claim 1's days again, in Hijri: refused; the days after it: taken.
    EXPECT_EQ(claim(20261110, 20261116).fault, ClaimPeriodFault::Overlap);
    const ClaimAnswer second = claim(20261116, 20261201);
    ASSERT_TRUE(second.ok()) << ClaimAnswerText(second, false).toStdString();
    EXPECT_EQ(second.invoiceCount, 3);

    // Hijri, adjustment 1: nothing of the yearly cover is left; a doctor's
    // slot booked for tomorrow at 10:00 is refused in every calendar.
    ASSERT_NO_FATAL_FAILURE(workOn(20261208, true, 1));
    EXPECT_EQ(companyVisit().coDisc, Currency());
    EXPECT_TRUE(contractInForce(3));
    ASSERT_TRUE(voucher(finance::Deposit, {}, 300).ok());
    ReservationSaveRequest booking;
    booking.row = {0, 1, 1, inCalendar(20261209), 1000, 1002, 1, 1};
    ASSERT_EQ(ReservationCalls::Save(booking).refusal, ReservationRefusal::None);
    for (const auto &[date, adjust] : {std::pair{20261209, 0}, std::pair{days::DateOf(dayOf(20261209), true, 0), 0},
                                       std::pair{days::DateOf(dayOf(20261209), true, 1), 1}}) {
        ReservationSaveRequest again;
        again.row = {0, 1, 1, date, 1000, 1001, 1, adjust};
        EXPECT_EQ(ReservationCalls::Save(again).refusal, ReservationRefusal::SlotTaken) << date;
    }
    // Claim 3 through the claims window, typed in Hijri under the adjustment 1.
    ASSERT_NO_FATAL_FAILURE(workOn(20261209, true, 1));
    const int third = claimOnScreen(20261202, 20261208);
    EXPECT_EQ(third, 1);

    // Gregorian again: December's visit takes nothing of the year's cover.
    ASSERT_NO_FATAL_FAILURE(workOn(20261215, false, 0));
    EXPECT_EQ(companyVisit().coDisc, Currency());
    EXPECT_TRUE(contractInForce(3));
    ASSERT_TRUE(voucher(finance::Deposit, {}, 50).ok());
    ASSERT_NO_FATAL_FAILURE(workOn(20261216, false, 0));
    const ClaimAnswer fourth = claim(20261209, 20261215);
    ASSERT_TRUE(fourth.ok()) << ClaimAnswerText(fourth, false).toStdString();
    EXPECT_EQ(fourth.invoiceCount, 1);

    // Every company invoice of contract 3 is claimed, each by one claim; the
    // company's shares make the yearly cover once.
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Bills_a Where Bill_type = 2 And Contract_id = 3 And "
                                         "Deleted = 0 And IsNull(Claim_id, 0) = 0"))
                  .rows[0][0]
                  .toInt(),
              0);
    EXPECT_EQ(first.invoiceCount + second.invoiceCount + third + fourth.invoiceCount,
              db->execute(QStringLiteral("Select Count(*) From Bills_a Where Bill_type = 2 And Contract_id = 3"))
                  .rows[0][0]
                  .toInt());
    EXPECT_EQ(money(db->execute(QStringLiteral("Select Sum(Co_disc) From Bills_a Where Bill_type = 2 And "
                                               "Contract_id = 3"))
                        .rows[0][0]),
              Currency(300));

    // Reports 415 and 447 and the day journal over the same real days as an
    // independent sum: Rajab 1448 under the adjustment 1 (9 December 2026 to
    // 7 January 2027), the days of November and December in Gregorian, and
    // 1 December in Hijri under 0 (a day of the switch).
    struct Range
    {
        bool hijri;
        int adjust;
        int first, last; // Gregorian days
    };
    const Range ranges[] = {
        {true, 1, 20261209, 20270107}, {false, 0, 20261101, 20261231}, {true, 0, 20261110, 20261201}};
    for (const Range &range : ranges) {
        ASSERT_NO_FATAL_FAILURE(workOn(20261216, range.hijri, range.adjust));
        const ReportPeriod period{inCalendar(range.first), inCalendar(range.last)};
        const Sums receipts =
            independent(dayOf(range.first), dayOf(range.last), QStringLiteral("Trans_type In (0, 1)"));
        const Sums rep415 = reported(Rep415::Sql({period, {}}), "Credits", "Debits");
        EXPECT_EQ(rep415.credits, receipts.credits) << period.first;
        EXPECT_EQ(rep415.debits, receipts.debits) << period.first;
        EXPECT_EQ(rep415.count, receipts.count) << period.first;
        const Sums clinics = independent(dayOf(range.first), dayOf(range.last),
                                         QStringLiteral("Clinic_id In (Select Item_id From LClinic)"));
        const Sums rep447 = reported(Rep447::Sql({period, PatientKind::All}), "Credit", "Debit");
        EXPECT_EQ(rep447.credits, clinics.credits) << period.first;
        EXPECT_EQ(rep447.debits, clinics.debits) << period.first;
    }
    // The deposits of 10 November, 1, 8 and 15 December, the cash receipt
    // and the draw: the sums above are over rows of both calendars.
    EXPECT_EQ(independent(dayOf(20261101), dayOf(20261231), QStringLiteral("1 = 1")).count, 6);
    for (const int gregorian : {20261110, 20261117, 20261201, 20261208, 20261215}) {
        for (const auto &[hijri, adjust] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 1}}) {
            ASSERT_NO_FATAL_FAILURE(workOn(20261216, hijri, adjust));
            const Sums journal = reported(DailyTransSql(inCalendar(gregorian), adjust), "Credits", "Debits");
            const Sums all = independent(dayOf(gregorian), dayOf(gregorian), QStringLiteral("1 = 1"));
            EXPECT_EQ(journal.count, all.count) << gregorian << " " << hijri << adjust;
            EXPECT_GT(journal.count, 0) << gregorian;
            EXPECT_EQ(RemoteDSum(QStringLiteral("Vouchers"), QStringLiteral("Credits"),
                                 DayTotalsCriteria(inCalendar(gregorian), adjust)),
                      all.credits)
                << gregorian;
        }
    }
}

} // namespace
