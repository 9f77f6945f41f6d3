// Every list that picks rows by date holds the rows of its real days, and the
// ledger the saves post is the ledger the rebuild gives, row for row, while a
// clinic works through a Gregorian week, Hijri with the adjustments 0, 1 and
// -1, Hijri with 1 again and Gregorian again, each switch made at noon of a
// working day, against the application server on loopback and through its
// methods, the server's clock set for each morning and afternoon. After every
// phase: the front desk's list and total of every day worked so far, the
// reservations' search of each day and of the whole span, today's
// follow-ups, the periodic follow-ups of each day, the diagnostics front desk
// and its print, the doctors' and the analysis waiting lists and the
// e-claims navigator's period, each in the working calendar of the moment,
// equal the rows an independent reading of the tables gives for the same
// real days, and the lists that span days (the reservations, today's
// follow-ups, the e-claims, a patient's diagnostic records) come in the order
// of the real days their rows name; and
// TMethodAdmin.RecalcCustLedger changes no row of Cust_ledger or Cash_ledger
// (zero rows included) across a company visit spanning a switch, the close
// of an emptied invoice and invoices whose net is 0. The claims window shows
// a claim stored under -1 in the working calendar under 1, and a company
// invoice typed into a claimed period is refused. Finally the front desk
// itself, under Hijri with the adjustment 1 in Arabic and English, driven by
// the mouse and the keys, lists exactly the invoices of a day that holds
// invoices of both calendars (screenshots).
#include "client/FreshServerClient.h"
#include "client/billing/FollowUp_PeriodicProcsRules.h"
#include "client/billing/Followup_TodayRules.h"
#include "client/billing/Front_Desk.h"
#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/billing/Front_DeskRules.h"
#include "client/billing/ReservationCalls.h"
#include "client/billing/ReservationSearch.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/MethodAdminClient.h"
#include "client/diagnostics/CompanyClaimCalls.h"
#include "client/diagnostics/Company_Claim.h"
#include "client/diagnostics/DiagnosticsCalls.h"
#include "client/diagnostics/Waseel_NavigatorRules.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/DiagnosticsUnion.h"
#include "client/services/MoneyStamps.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/dates/RealDays.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "server/core/ServerCalendar.h"
#include "support/TestSupport.h"
#include "support/WorkingCalendars.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <set>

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

using Keys = std::set<QString>;

class DayListsOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        // Contract 3 of insurance company 11 covers, in class 4, patient 1001
        // (bear 20 %), in class 6 patient 1004 (the company pays all: every
        // invoice's net is 0) and in class 7 patient 1005 (a visit owes at
        // most 50: a complement line makes the visit's bear 50). Service 940
        // (group 2) is listed at 200, 180 under the contract; 941 (group 1)
        // is a consultation with a follow-up. Patient 1002 pays cash. Dates
        // and times may be typed.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) Values "
            "(1001, 1, 1, 'أحمد', 'Ahmad'), (1002, 1, 2, 'بدر', 'Badr'), (1004, 1, 4, 'جمال', 'Jamal'), "
            "(1005, 1, 5, 'دانة', 'Dana')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values (940, 2, 'أ', 'A', 200), "
            "(941, 1, 'كشف', 'Consultation', 100)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (1, 'د. سالم', 'Dr Salem')",
            "Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (1, 'شركة النور', 'Al Noor Co', 1)",
            "Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
            "Responsible_Name_a, Responsible_Name_e, Date_Contract, Date_Start, Date_End, Date_Stop, iAdjust, IC_id) "
            "Values (3, 1, 'عقد النور', 'Noor contract', 'م', 'R', 20260101, 20260101, 20271231, 20271231, 0, 11)",
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
            "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', -1, -1, -1, -1, 1), "
            "(6, 3, 'ك', 'Full', -1, -1, -1, -1, 1), (7, 3, 'م', 'Capped', -1, -1, -1, 50, 0)",
            "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
            "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1), "
            "(6, 3, 2, 10, 0, -1, -1, -1, 1), (7, 3, 2, 10, 20, -1, -1, -1, 1)",
            "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
            "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 940, 0, -1, -1, -1, -1), "
            "(6, 3, 2, 940, 0, -1, -1, -1, -1), (7, 3, 2, 940, 0, -1, -1, -1, -1)",
            "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (1001, 3, 4), "
            "(1004, 3, 6), (1005, 3, 7)",
            "Delete From Settings Where Setting_id In (144, 159)",
            "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(159, 'RoundingInsuranceInvoice', '8', 0, 0), (144, 'DateTime_allowed', 'True', 0, 0)",
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }
    void TearDown() override
    {
        servercalendar::SetClock(nullptr);
        SetupData = TAppSetupDataRec{};
        Vel::SetAppRightToLeft(false);
        FreshServerClient::TearDown();
    }

    // The clinic works on the Gregorian day `gregorian` at `time` in a
    // calendar; the server's clock reads that moment.
    void workAt(int gregorian, QTime time, bool hijri, int adjust)
    {
        const QDateTime at(QDate(gregorian / 10000, gregorian / 100 % 100, gregorian % 100), time);
        servercalendar::SetClock([at] { return at; });
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)")).ok);
        ASSERT_TRUE(db->execute(moneytest::CalendarSettingsSql({"", hijri, adjust})).ok);
        m_gregorian = gregorian;
        m_time = time.hour() * 100 + time.minute();
        m_hijri = hijri;
        m_adjust = adjust;
        SetupData.UseHijri = hijri;
        SetupData.iHijriAdjust = adjust;
        SetupData.DateTime_allowed = true;
        if (std::find(m_days.begin(), m_days.end(), gregorian) == m_days.end())
            m_days.push_back(gregorian);
    }
    int inCalendar(int gregorian) const { return days::DateOf(dayOf(gregorian), m_hijri, m_adjust); }
    int today() const { return inCalendar(m_gregorian); }

    InvoiceSaveRequest header(int type, qint64 patient) const
    {
        InvoiceSaveRequest r;
        r.header.billType = type;
        r.header.billDate = today();
        r.header.billTime = m_time;
        r.header.iAdjust = m_adjust;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = patient;
        return r;
    }
    static LineChange line(int proc, Currency price, int qty = 1)
    {
        LineChange l;
        l.line.procId = proc;
        l.line.unitPrice = price;
        l.line.qty = qty;
        return l;
    }
    // A company visit of today: one service 940 under contract 3.
    InvoiceSaveAnswer companyVisit(qint64 patient, int classId, int date = 0)
    {
        InvoiceSaveRequest r = header(CompanyBill, patient);
        if (date)
            r.header.billDate = date;
        r.header.contractId = 3;
        r.header.contractClassId = classId;
        r.lines = {line(940, 180)};
        const InvoiceSaveAnswer a = SaveInvoice(r);
        EXPECT_TRUE(a.ok() || date) << a.message.toStdString();
        return a;
    }
    // A cash consultation of 100 for patient 1002 whose follow-up is due on
    // the Gregorian day `followup` (written in today's calendar).
    int consultation(int followup)
    {
        InvoiceSaveRequest r = header(CashBill, 1002);
        r.header.followupDate = followup ? inCalendar(followup) : 0;
        r.lines = {line(941, 100)};
        const InvoiceSaveAnswer a = SaveInvoice(r);
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
        return a.billId;
    }
    // A cash periodic invoice of two sessions of 940, half paid.
    void periodic()
    {
        InvoiceSaveRequest r = header(CashBill, 1002);
        r.header.isPeriodic = true;
        r.lines = {line(940, 100, 2)};
        r.firstPayment = 100;
        r.payDate = today();
        r.payTime = m_time;
        const InvoiceSaveAnswer a = SaveInvoice(r);
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
    }
    // A cash invoice of 100 paid at once; its line deleted; the invoice then
    // closed: the payment goes back by an outlay voucher.
    void emptiedAndClosed()
    {
        InvoiceSaveRequest r = header(CashBill, 1002);
        r.lines = {line(940, 100)};
        r.firstPayment = 100;
        r.payDate = today();
        r.payTime = m_time;
        const InvoiceSaveAnswer saved = SaveInvoice(r);
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
        const auto read = [&](ClientDataSet &h, ClientDataSet &l) {
            ClientDataSet *hp = &h, *lp = &l;
            OpenRemoteDataSet(
                hp, QStringLiteral("DayListsHeader"),
                QStringLiteral("Select * From Bills_a Where Bill_type = 1 And Bill_id = %1").arg(saved.billId));
            OpenRemoteDataSet(
                lp, QStringLiteral("DayListsLines"),
                QStringLiteral("Select * From Bills_b Where Bill_type = 1 And Bill_id = %1").arg(saved.billId));
            ASSERT_TRUE(h.Active() && l.Active());
        };
        ClientDataSet h, l;
        ASSERT_NO_FATAL_FAILURE(read(h, l));
        InvoiceSaveRequest emptied = header(CashBill, 1002);
        emptied.header.billId = saved.billId;
        emptied.header.billDate = h.FieldByName(QStringLiteral("Bill_date")).AsInteger();
        emptied.original = InvoiceStampOf(h);
        LineChange gone;
        gone.kind = LineChange::Delete;
        gone.line.rowId = l.FieldByName(QStringLiteral("Row_id")).AsInteger();
        gone.original = LineStampOf(l);
        emptied.lines = {gone};
        const InvoiceSaveAnswer e = SaveInvoice(emptied);
        ASSERT_TRUE(e.ok()) << e.message.toStdString();
        ClientDataSet h2, l2;
        ASSERT_NO_FATAL_FAILURE(read(h2, l2));
        InvoiceCloseRequest close;
        close.billType = CashBill;
        close.billId = saved.billId;
        close.original = InvoiceStampOf(h2);
        close.transDate = today();
        close.transTime = m_time;
        close.iAdjust = m_adjust;
        const InvoiceCloseAnswer closed = CloseInvoice(close);
        ASSERT_TRUE(closed.ok()) << closed.message.toStdString();
        EXPECT_GT(closed.refundId, 0);
    }
    void booking(int gregorian, int time, qint64 patient)
    {
        ReservationSaveRequest r;
        r.row = {0, 1, 1, inCalendar(gregorian), time, patient, 1, m_adjust};
        const ReservationAnswer a = ReservationCalls::Save(r);
        EXPECT_TRUE(a.ok()) << gregorian << " " << time << " "
                            << ReservationChecks::Message(a.refusal, false).toStdString();
    }
    void deposit(Currency amount)
    {
        finance::VoucherSaveRequest v;
        v.voucher.transType = finance::Deposit;
        v.voucher.transDate = today();
        v.voucher.transTime = m_time;
        v.voucher.iAdjust = m_adjust;
        v.voucher.credits = amount;
        ASSERT_TRUE(SaveVoucher(v).ok());
    }
    // A claim of contract 3 for the Gregorian days `from` to `to`, typed in
    // the working calendar.
    ClaimAnswer claim(int from, int to)
    {
        ClaimSaveRequest r;
        r.claim = {0, 3, today(), inCalendar(from), inCalendar(to), m_adjust};
        return CompanyClaimCalls::SaveClaim(r);
    }

    // What the laboratory, radiology and reception do at this moment: an
    // analysis (of the kind `sensitivity`), an X-ray and an ultrasound report
    // for patient 1002 saved through the server's diagnostics methods, dated
    // today in the working calendar; the patient put on the waiting list for
    // the doctor and patient 1001 for the laboratory, rows dated by the
    // Gregorian day as AddToWaitingList writes them.
    void diagnose(bool sensitivity)
    {
        diagnostics::AnalysisHeader a;
        a.type = sensitivity ? diagnostics::AnalysisType::Sensitivity : diagnostics::AnalysisType::Ordinary;
        a.custId = 1002;
        a.refDoctorId = a.pathologistId = a.labId = 1;
        a.date = today();
        a.time = m_time;
        a.iAdjust = m_adjust;
        const diagnostics::DiagnosticsAnswer analysis = DiagnosticsCalls::SaveAnalysis(a);
        EXPECT_TRUE(analysis.ok()) << analysis.message.toStdString();
        for (const diagnostics::DiagnosticKind kind :
             {diagnostics::DiagnosticKind::XRay, diagnostics::DiagnosticKind::UltraSound}) {
            diagnostics::RadiologyReport r;
            r.kind = kind;
            r.transDate = today();
            r.transTime = m_time;
            r.iAdjust = m_adjust;
            r.custId = 1002;
            r.refDoctorId = r.radDoctorId = 1;
            const diagnostics::DiagnosticsAnswer saved = DiagnosticsCalls::SaveRadiologyReport(r);
            EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
        }
        for (const auto &[patient, state] : {std::pair{1002, 2}, std::pair{1001, 4}})
            ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Wait_List (WaitingId, Doctor_id, Clinic_id, Cust_id, "
                                                   "Counter, State, InsertTime, InsertDate, Bill_type) Select "
                                                   "IsNull(Max(WaitingId), 0) + 1, 1, 1, ?, 1, ?, ?, ?, 1 From "
                                                   "Wait_List"),
                                    {patient, state, m_time, m_gregorian})
                            .ok);
    }

    // The rows a list's statement gives, each as the text of its key columns.
    Keys listed(const QString &sql, const std::vector<const char *> &keyColumns)
    {
        const std::vector<QString> rows = inOrder(sql, keyColumns);
        return Keys(rows.begin(), rows.end());
    }
    // The same in the list's order.
    std::vector<QString> inOrder(const QString &sql, const std::vector<const char *> &keyColumns)
    {
        ClientDataSet set;
        ClientDataSet *p = &set;
        OpenRemoteDataSet(p, QStringLiteral("DayListsScenario"), sql);
        std::vector<QString> keys;
        EXPECT_TRUE(set.Active()) << messages.lastText().toStdString() << "\n" << sql.toStdString();
        if (!set.Active())
            return keys;
        for (set.First(); !set.Eof(); set.Next()) {
            QStringList parts;
            for (const char *c : keyColumns)
                parts << QString::number(set.FieldByName(QString::fromLatin1(c)).AsLargeInt());
            keys.push_back(parts.join(u'/'));
        }
        return keys;
    }
    // The real day of each row of the tables (key columns, then its date and
    // adjustment), read independently.
    std::map<QString, long long> realDays(const QString &sql)
    {
        std::map<QString, long long> days;
        const sql::SqlResult r = db->execute(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        for (const auto &row : r.rows) {
            const int n = int(row.size());
            QStringList parts;
            for (int i = 0; i < n - 2; ++i)
                parts << QString::number(row.value(i).toLongLong());
            days[parts.join(u'/')] = days::RealDay(row.value(n - 2).toInt(), row.value(n - 1).toInt());
        }
        return days;
    }
    // A list that spans days comes oldest day first (or newest first).
    void inDayOrder(const std::vector<QString> &rows, const std::map<QString, long long> &days, bool newestFirst,
                    const std::string &what)
    {
        ++m_checks;
        std::vector<long long> seen;
        for (const QString &key : rows) {
            const auto at = days.find(key);
            ASSERT_NE(at, days.end()) << what << ": " << key.toStdString();
            seen.push_back(at->second);
        }
        std::vector<long long> sorted = seen;
        if (newestFirst)
            std::sort(sorted.rbegin(), sorted.rend());
        else
            std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(seen, sorted) << what;
        EXPECT_GT(std::set<long long>(seen.begin(), seen.end()).size(), 1u) << what << " spans days";
    }
    // The rows of the tables whose date, read with its row's adjustment,
    // names a real day `wanted` accepts: an independent reading.
    Keys independent(const QString &sql, const std::function<bool(long long)> &wanted)
    {
        const sql::SqlResult r = db->execute(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        Keys keys;
        for (const auto &row : r.rows) {
            const int n = int(row.size());
            if (!wanted(days::RealDay(row.value(n - 2).toInt(), row.value(n - 1).toInt())))
                continue;
            QStringList parts;
            for (int i = 0; i < n - 2; ++i)
                parts << QString::number(row.value(i).toLongLong());
            keys.insert(parts.join(u'/'));
        }
        return keys;
    }
    void same(const Keys &list, const Keys &tables, const std::string &what)
    {
        ++m_checks;
        m_rows += int(tables.size());
        EXPECT_EQ(list, tables) << what;
    }

    // Every list of the days worked so far, in the working calendar of the moment.
    void checkLists(const char *phase)
    {
        SCOPED_TRACE(phase);
        const auto on = [](long long d) { return [d](long long day) { return day == d; }; };
        long long first = 0, last = 0;
        for (const int g : m_days) {
            const long long d = dayOf(g);
            first = first == 0 ? d : std::min(first, d);
            last = std::max(last, d);
            const int shown = inCalendar(g);
            const std::string what = std::to_string(g) + " as " + std::to_string(shown);
            // The front desk and its total.
            same(listed(FrontDeskSql(shown, m_adjust), {"Bill_type", "Bill_id"}),
                 independent(QStringLiteral("Select Bill_type, Bill_id, Bill_date, IsNull(iAdjust, 0) From Bills_a"),
                             on(d)),
                 "front desk " + what);
            Currency net;
            for (const auto &row :
                 db->execute(QStringLiteral("Select Total_Cost - Co_disc - Pat_disc, Bill_date, IsNull(iAdjust, 0) "
                                            "From Bills_a Where Deleted = 0"))
                     .rows)
                if (days::RealDay(row.value(1).toInt(), row.value(2).toInt()) == d)
                    net += money(row.value(0));
            ++m_checks;
            EXPECT_EQ(RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(),
                                 FrontDeskTotalCriteria(shown, m_adjust)),
                      net)
                << "front desk total " << what;
            // The periodic follow-ups of the day.
            FollowUpFilter f;
            f.billDate = shown;
            f.adjust = m_adjust;
            same(listed(FollowUpLinesSql(f), {"Bill_type", "Bill_id", "Row_id"}),
                 independent(QStringLiteral("Select b.Bill_type, b.Bill_id, b.Row_id, a.Bill_date, "
                                            "IsNull(a.iAdjust, 0) From Bills_b b Inner Join Bills_a a On "
                                            "a.Bill_type = b.Bill_type And a.Bill_id = b.Bill_id Where "
                                            "b.IsCompleted = 0 And a.IsPeriodic = 1"),
                             on(d)),
                 "periodic follow-ups " + what);
            // The diagnostics front desk, its print, and the waiting lists
            // (their rows dated by the Gregorian day): each the rows of the day.
            const QString records = QStringLiteral(
                "Select AnalysisType + 1, Trans_ID, Analysis_Date, IsNull(iAdjust, 0) From Analysis_a Union All "
                "Select 3, Trans_Id, Trans_date, IsNull(iAdjust, 0) From XRays Union All "
                "Select 4, Trans_Id, Trans_date, IsNull(iAdjust, 0) From UltraSoundTrans");
            const struct
            {
                const char *list;
                QString sql;
                std::vector<const char *> keys;
                QString tables;
            } dayLists[] = {
                {"diagnostics front desk",
                 DiagnosticsUnionSql(shown, m_adjust, std::nullopt, DiagnosticsOrder::ByKind),
                 {"T_type", "Trans_ID"},
                 records},
                {"diagnostics print",
                 DiagnosticsUnionSql(shown, m_adjust, std::nullopt, DiagnosticsOrder::NewestFirst, true),
                 {"T_type", "Trans_ID"},
                 records},
                {"doctors' waiting list",
                 WaitingListSql(WaitingListFilter(WaitingListDay(shown, m_adjust), DoctorWaitingStates(), 1)),
                 {"WaitingId"},
                 QStringLiteral("Select Cast(WaitingId As Int), InsertDate, 0 From Wait_List Where State In (2, 7, 8) "
                                "And Doctor_id = 1")},
                {"analysis waiting list",
                 WaitingListSql(WaitingListFilter(WaitingListDay(shown, m_adjust), AnalysisWaitingStates(true, true))),
                 {"WaitingId"},
                 QStringLiteral("Select Cast(WaitingId As Int), InsertDate, 0 From Wait_List Where State In (3, 4)")},
            };
            for (const auto &l : dayLists)
                same(listed(l.sql, l.keys), independent(l.tables, on(d)), l.list + (" " + what));
            // The reservations of the day.
            ReservationSearchInput in;
            in.date = true;
            in.dateFrom = in.dateTo = shown;
            in.adjust = m_adjust;
            same(listed(ReservationSearch::SearchSql(ReservationSearch::Build(in, false).where), {"Booking_Id"}),
                 independent(
                     QStringLiteral("Select Cast(Booking_Id As Int), Trans_date, IsNull(iAdjust, 0) From Reservations"),
                     on(d)),
                 "reservations " + what);
        }
        // The reservations of the whole span and of every day after it.
        const auto between = [](long long a, long long b) {
            return [a, b](long long day) { return day != 0 && day >= a && (b == 0 || day <= b); };
        };
        const int from = days::DateOf(first, m_hijri, m_adjust), to = days::DateOf(last, m_hijri, m_adjust);
        for (const auto &[a, b] : {std::pair{from, to}, std::pair{to, 0}}) {
            ReservationSearchInput in;
            in.date = true;
            in.dateFrom = a;
            in.dateTo = b;
            in.adjust = m_adjust;
            same(listed(ReservationSearch::SearchSql(ReservationSearch::Build(in, false).where), {"Booking_Id"}),
                 independent(
                     QStringLiteral("Select Cast(Booking_Id As Int), Trans_date, IsNull(iAdjust, 0) From Reservations"),
                     between(days::RealDay(a, m_adjust), b ? days::RealDay(b, m_adjust) : 0)),
                 "reservations " + std::to_string(a) + ".." + std::to_string(b));
        }
        // The lists that span days, in the order of their real days: the
        // reservations of the whole span, today's follow-ups by their
        // consultation's day, a patient's diagnostic records newest first.
        {
            ReservationSearchInput in;
            in.date = true;
            in.dateFrom = from;
            in.adjust = m_adjust;
            inDayOrder(inOrder(ReservationSearch::SearchSql(ReservationSearch::Build(in, false).where), {"Booking_Id"}),
                       realDays(QStringLiteral(
                           "Select Cast(Booking_Id As Int), Trans_date, IsNull(iAdjust, 0) From Reservations")),
                       false, "reservations in order");
            inDayOrder(
                inOrder(FollowupTodaySql(today(), m_adjust), {"Bill_type", "Bill_id"}),
                realDays(QStringLiteral("Select Bill_type, Bill_id, Bill_date, IsNull(iAdjust, 0) From Bills_a")),
                false, "today's follow-ups in order");
            inDayOrder(inOrder(DiagnosticsUnionSql(std::nullopt, 0, 1002, DiagnosticsOrder::NewestFirst),
                               {"T_type", "Trans_ID"}),
                       realDays(QStringLiteral(
                           "Select AnalysisType + 1, Trans_ID, Analysis_Date, IsNull(iAdjust, 0) From Analysis_a "
                           "Union All Select 3, Trans_Id, Trans_date, IsNull(iAdjust, 0) From XRays Union All "
                           "Select 4, Trans_Id, Trans_date, IsNull(iAdjust, 0) From UltraSoundTrans")),
                       true, "a patient's diagnostic records in order");
        }
        // Today's follow-ups: due today or later, by the real day each names.
        const long long todayReal = dayOf(m_gregorian);
        same(listed(FollowupTodaySql(today(), m_adjust), {"Bill_type", "Bill_id", "row_id"}),
             independent(QStringLiteral("Select b.Bill_type, b.Bill_id, b.Row_id, b.Followup_date, "
                                        "IsNull(a.iAdjust, 0) From Bills_b b Inner Join Bills_a a On a.Bill_type = "
                                        "b.Bill_type And a.Bill_id = b.Bill_id Inner Join Proc_b p On p.Proc_id = "
                                        "b.Proc_id Where b.Bill_type In (1, 2) And b.Followup_done = 0 And "
                                        "p.Group_id = 1"),
                         between(todayReal, 0)),
             "today's follow-ups");
        // The e-claims navigator over the span, its dates typed.
        WaseelNavigatorRules::Search search{11, {}, {}, IntDateToSlashText(from), IntDateToSlashText(to), m_adjust};
        const WaseelNavigatorRules::SearchConditions c = WaseelNavigatorRules::SearchWhere(search, false);
        ASSERT_EQ(c.fault, WaseelNavigatorRules::SearchFault::None);
        same(listed(WaseelNavigatorRules::SearchSql(c.where), {"Bill_id", "Proc_id"}),
             independent(QStringLiteral("Select a.Bill_id, b.Proc_id, a.Bill_date, IsNull(a.iAdjust, 0) From "
                                        "Bills_a a Inner Join Bills_b b On b.Bill_type = a.Bill_type And b.Bill_id "
                                        "= a.Bill_id Inner Join Proc_b p On p.Proc_id = b.Proc_id Where "
                                        "a.Bill_type = 2 And a.Deleted = 0 And a.Co_disc > 0"),
                         between(first, last)),
             "e-claims " + std::to_string(from) + ".." + std::to_string(to));
        inDayOrder(inOrder(WaseelNavigatorRules::SearchSql(c.where), {"Bill_id", "Proc_id"}),
                   realDays(QStringLiteral("Select a.Bill_id, b.Proc_id, a.Bill_date, IsNull(a.iAdjust, 0) From "
                                           "Bills_a a Inner Join Bills_b b On b.Bill_type = a.Bill_type And b.Bill_id "
                                           "= a.Bill_id Where a.Bill_type = 2")),
                   false, "e-claims in order");
    }

    // The ledgers as stored, every row and column.
    QVector<QVector<QVariant>> ledgers()
    {
        return db->execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
               + db->execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows
               + db->execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows;
    }
    // The server's rebuild changes no row of the ledgers the saves posted.
    void rebuildChangesNothing(const char *phase)
    {
        const auto posted = ledgers();
        ASSERT_TRUE(DM->MethodAdminClient()->RecalcCustLedger(Currency())) << phase;
        ++m_checks;
        m_rows += int(posted.size());
        EXPECT_EQ(ledgers(), posted) << phase;
    }

    std::unique_ptr<sql::SqlConnection> db;
    int m_gregorian = 0, m_time = 0;
    bool m_hijri = false;
    int m_adjust = 0;
    std::vector<int> m_days;
    int m_checks = 0, m_rows = 0;
};

const QTime Morning(9, 0), Noon(12, 0), Afternoon(14, 0);

TEST_F(DayListsOnServer, EveryListHoldsItsRealDaysAndTheRebuildChangesNoRowAcrossEverySwitch)
{
    // Gregorian: Monday 23 to Thursday 26 November 2026, switching to Hijri
    // at noon of the 26th.
    ASSERT_NO_FATAL_FAILURE(workAt(20261123, Morning, false, 0));
    deposit(1000);
    consultation(20261130);
    periodic();
    companyVisit(1001, 4);
    companyVisit(1004, 6); // the company pays all: a net of 0
    booking(20261125, 1000, 1001);
    booking(20261210, 1100, 1002);
    ASSERT_NO_FATAL_FAILURE(diagnose(false));
    ASSERT_NO_FATAL_FAILURE(workAt(20261125, Morning, false, 0));
    consultation(20261205);
    ASSERT_NO_FATAL_FAILURE(emptiedAndClosed());
    periodic();
    ASSERT_NO_FATAL_FAILURE(workAt(20261126, Morning, false, 0));
    companyVisit(1005, 7); // 180: bear 36 and a complement of 14
    consultation(20261202);
    consultation(20261231); // a Gregorian follow-up due past every switch
    booking(20261126, 1600, 1001);
    ASSERT_NO_FATAL_FAILURE(diagnose(true));
    checkLists("Gregorian");
    rebuildChangesNothing("Gregorian");

    // Hijri under 0 from noon of the 26th: the same visit goes on in Hijri.
    ASSERT_NO_FATAL_FAILURE(workAt(20261126, Afternoon, true, 0));
    companyVisit(1005, 7);
    consultation(20261203);
    periodic();
    booking(20261202, 1000, 1005);
    ASSERT_NO_FATAL_FAILURE(diagnose(false));
    checkLists("the day of the switch to Hijri");
    rebuildChangesNothing("the day of the switch to Hijri");
    // The visit's bear stays 50: 36 in November, 14 in Jumada II.
    EXPECT_EQ(money(db->execute(QStringLiteral("Select Sum(Total_Cost - Co_disc) From Bills_a Where Cust_id = 1005"))
                        .rows[0][0]),
              Currency(50));
    const auto moved = [&](int year, int month) {
        return money(db->execute(QStringLiteral("Select Trans_debits From Cust_ledger Where Cust_id = 1005 And "
                                                "Year_id = ? And Month_id = ?"),
                                 {year, month})
                         .rows.value(0)
                         .value(0));
    };
    EXPECT_EQ(moved(2026, 11), Currency(36));
    EXPECT_EQ(moved(1448, 6), Currency(14));
    ASSERT_NO_FATAL_FAILURE(workAt(20261130, Morning, true, 0));
    companyVisit(1001, 4);
    consultation(20261205);
    ASSERT_NO_FATAL_FAILURE(emptiedAndClosed());
    const ClaimAnswer november = claim(20261101, 20261124);
    ASSERT_TRUE(november.ok()) << ClaimAnswerText(november, false).toStdString();
    EXPECT_EQ(november.invoiceCount, 2);
    // A company invoice typed into the claimed days is refused and says why.
    EXPECT_EQ(companyVisit(1001, 4, inCalendar(20261123)).refusal, finance::MoneyRefusal::DateClaimed);
    EXPECT_TRUE(companyVisit(1001, 4, inCalendar(20261125)).ok()) << "a day no claim holds";
    checkLists("Hijri under 0");
    rebuildChangesNothing("Hijri under 0");

    // The adjustment 1 from noon of Wednesday 2 December: a visit spans it.
    ASSERT_NO_FATAL_FAILURE(workAt(20261202, Morning, true, 0));
    companyVisit(1005, 7);
    periodic();
    ASSERT_NO_FATAL_FAILURE(diagnose(true));
    ASSERT_NO_FATAL_FAILURE(workAt(20261202, Afternoon, true, 1));
    companyVisit(1005, 7);
    consultation(20261209);
    booking(20261203, 900, 1002);
    ASSERT_NO_FATAL_FAILURE(diagnose(false));
    checkLists("the day the adjustment 0 becomes 1");
    rebuildChangesNothing("the day the adjustment 0 becomes 1");

    // The adjustment -1 from noon of Wednesday 9 December; a claim of 9 to
    // 11 December is stored under it on the 14th.
    ASSERT_NO_FATAL_FAILURE(workAt(20261209, Morning, true, 1));
    companyVisit(1001, 4);
    consultation(20261216);
    ASSERT_NO_FATAL_FAILURE(diagnose(true));
    ASSERT_NO_FATAL_FAILURE(workAt(20261209, Afternoon, true, -1));
    companyVisit(1001, 4);
    consultation(20261220);
    ASSERT_NO_FATAL_FAILURE(diagnose(false));
    ASSERT_NO_FATAL_FAILURE(workAt(20261211, Morning, true, -1));
    companyVisit(1005, 7);
    periodic();
    ASSERT_NO_FATAL_FAILURE(workAt(20261214, Morning, true, -1));
    const ClaimAnswer december = claim(20261209, 20261211);
    ASSERT_TRUE(december.ok()) << ClaimAnswerText(december, false).toStdString();
    EXPECT_EQ(december.invoiceCount, 3);
    checkLists("Hijri under -1");
    rebuildChangesNothing("Hijri under -1");

    // The adjustment 1 again from the 15th: the claims window shows the claim
    // stored under -1 as the days it names; the days around it are free.
    ASSERT_NO_FATAL_FAILURE(workAt(20261215, Morning, true, 1));
    {
        ToolkitStart::run();
        TCompanyClaimForm form;
        ASSERT_TRUE(form.Open()) << messages.lastText().toStdString();
        form.show();
        ASSERT_TRUE(form.db().Locate(QStringLiteral("Claim_id"), december.claimId));
        EXPECT_EQ(form.xDate_From->text(), IntDateToSlashText(inCalendar(20261209)));
        EXPECT_EQ(form.xDate_To->text(), IntDateToSlashText(inCalendar(20261211)));
        EXPECT_EQ(form.xClaim_Date->text(), IntDateToSlashText(inCalendar(20261214)));
        ASSERT_TRUE(form.db().Locate(QStringLiteral("Claim_id"), november.claimId));
        EXPECT_EQ(form.xDate_From->text(), IntDateToSlashText(inCalendar(20261101)));
        EXPECT_EQ(form.xDate_To->text(), IntDateToSlashText(inCalendar(20261124)));
    }
    EXPECT_EQ(claim(20261207, 20261209).fault, ClaimPeriodFault::Overlap);
    const ClaimAnswer before = claim(20261125, 20261208);
    ASSERT_TRUE(before.ok()) << ClaimAnswerText(before, false).toStdString();
    const ClaimAnswer after = claim(20261212, 20261214);
    ASSERT_TRUE(after.ok()) << ClaimAnswerText(after, false).toStdString();
    // The window's reading changed nothing stored.
    const QVector<QVariant> stored =
        db->execute(QStringLiteral("Select Claim_Date, Date_From, Date_To, iAdjust From Company_Claims Where "
                                   "Claim_id = ?"),
                    {december.claimId})
            .rows.value(0);
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].toInt(), days::DateOf(dayOf(20261214), true, -1));
    EXPECT_EQ(stored[1].toInt(), days::DateOf(dayOf(20261209), true, -1));
    EXPECT_EQ(stored[2].toInt(), days::DateOf(dayOf(20261211), true, -1));
    EXPECT_EQ(stored[3].toInt(), -1);
    companyVisit(1004, 6);
    consultation(0);
    ASSERT_NO_FATAL_FAILURE(workAt(20261216, Morning, true, 1));
    companyVisit(1001, 4);
    consultation(20261225);
    ASSERT_NO_FATAL_FAILURE(diagnose(true));
    checkLists("Hijri under 1 again");
    rebuildChangesNothing("Hijri under 1 again");

    // Gregorian again from noon of the 16th: the Hijri follow-ups still due
    // are listed.
    ASSERT_NO_FATAL_FAILURE(workAt(20261216, Afternoon, false, 0));
    companyVisit(1005, 7);
    consultation(20261223);
    ASSERT_NO_FATAL_FAILURE(emptiedAndClosed());
    booking(20261217, 1000, 1001);
    ASSERT_NO_FATAL_FAILURE(diagnose(false));
    checkLists("Gregorian again");
    rebuildChangesNothing("Gregorian again");
    EXPECT_GE(FollowupTodaySql(today(), 0).size(), 1);
    EXPECT_EQ(listed(FollowupTodaySql(today(), 0), {"Bill_id"}).size(), 5u)
        << "the follow-ups due on the 16th, 20th, 23rd, 25th and 31st, three written in Hijri";

    // Everything was seen: rows of both calendars in the lists.
    EXPECT_GT(m_checks, 150);
    EXPECT_GT(m_rows, 300);
    std::cout << "[ scenario ] " << m_checks << " list and ledger checks over " << m_rows << " rows\n";
}

// The front desk under Hijri with the adjustment 1, driven as a person does:
// 16 December 2026 holds invoices written that morning in Hijri under 1 and
// that afternoon in Gregorian; the desk shows exactly those, steps to the
// day before and back by the mouse and the keys, in Arabic and English.
// A workstation logged in before the day's adjustment changed types its days
// under its own: an analysis, an X-ray and an ultrasound report of 20 July
// 2027 saved there in the afternoon under Hijri 0, while the server (and
// every workstation logged in since) works under 1, land on 20 July. The
// diagnostics front desk of that day lists the three, read under 1 as under
// 0; the day before lists none of them.
TEST_F(DayListsOnServer, DiagnosticsFromAWorkstationLoggedInBeforeAnAdjustmentChangeLandOnTheTypedDay)
{
    ASSERT_NO_FATAL_FAILURE(workAt(20270720, Morning, true, 0)); // the workstation logs in
    const QDateTime afternoon(QDate(2027, 7, 20), Afternoon);
    servercalendar::SetClock([afternoon] { return afternoon; });
    ASSERT_TRUE(db->execute(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)")).ok);
    ASSERT_TRUE(db->execute(moneytest::CalendarSettingsSql({"", true, 1})).ok) << "the server's day under 1";
    m_time = 1400;
    ASSERT_NO_FATAL_FAILURE(diagnose(false));

    const long long july20 = dayOf(20270720);
    const sql::SqlResult stored = db->execute(QStringLiteral(
        "Select Analysis_Date, IsNull(iAdjust, 0) From Analysis_a Union All Select Trans_date, IsNull(iAdjust, 0) "
        "From XRays Union All Select Trans_date, IsNull(iAdjust, 0) From UltraSoundTrans"));
    ASSERT_EQ(stored.rows.size(), 3);
    for (const auto &row : stored.rows)
        EXPECT_EQ(days::RealDay(row.value(0).toInt(), row.value(1).toInt()), july20) << row.value(0).toInt();
    for (const int adjust : {1, 0}) {
        SCOPED_TRACE(adjust);
        const auto listedOn = [&](long long day) {
            const sql::SqlResult r = db->execute(
                DiagnosticsUnionSql(days::DateOf(day, true, adjust), adjust, std::nullopt, DiagnosticsOrder::ByKind));
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            return r.rows.size();
        };
        EXPECT_EQ(listedOn(july20), 3);
        EXPECT_EQ(listedOn(july20 - 1), 0);
    }
}

TEST_F(DayListsOnServer, TheFrontDeskOfADayOfBothCalendarsListsExactlyItsInvoices)
{
    ASSERT_NO_FATAL_FAILURE(workAt(20261215, Morning, true, 1));
    consultation(0);
    ASSERT_NO_FATAL_FAILURE(workAt(20261216, Morning, true, 1));
    const int hijriMorning = consultation(0);
    companyVisit(1001, 4);
    ASSERT_NO_FATAL_FAILURE(workAt(20261216, Afternoon, false, 0));
    const int gregorianAfternoon = consultation(0);
    ASSERT_NO_FATAL_FAILURE(workAt(20261217, Morning, false, 0));
    consultation(0);
    // Hijri under 1 on the screen.
    ASSERT_NO_FATAL_FAILURE(workAt(20261217, Afternoon, true, 1));
    ToolkitStart::run();
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        SetupData.ShowTotalonFrontDesk = true;
        TfrxontDesk desk;
        ASSERT_TRUE(desk.Open()) << messages.lastText().toStdString();
        desk.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
        desk.SetShownDay(inCalendar(20261217));
        // The day before by the mouse.
        QTest::mouseClick(desk.btnDayPrior, Qt::LeftButton);
        EXPECT_EQ(desk.ShownDay(), inCalendar(20261216));
        Keys shown;
        for (desk.db().First(); !desk.db().Eof(); desk.db().Next())
            shown.insert(QStringLiteral("%1/%2")
                             .arg(desk.db().FieldByName(QStringLiteral("Bill_type")).AsInteger())
                             .arg(desk.db().FieldByName(QStringLiteral("Bill_id")).AsInteger()));
        EXPECT_EQ(shown, (Keys{QStringLiteral("1/%1").arg(hijriMorning), QStringLiteral("1/%1").arg(gregorianAfternoon),
                               QStringLiteral("2/1")}));
        EXPECT_EQ(desk.LCount->text().trimmed().right(1), QStringLiteral("3"));
        EXPECT_TRUE(desk.LDate->text().contains(QStringLiteral("1448"))) << desk.LDate->text().toStdString();
        EXPECT_TRUE(desk.grab().toImage().save(
            testsupport::screenshotFolder()
            + QStringLiteral("/CalendarDayLists-Front_Desk-Hijri1-%1.png").arg(arabic ? "ar" : "en")));
        // The next day by the keypad's plus and back by its minus.
        desk.G->setFocus();
        QTest::keyClick(desk.G, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(desk.ShownDay(), inCalendar(20261217));
        EXPECT_EQ(desk.db().RecordCount(), 1);
        QTest::keyClick(desk.G, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(desk.ShownDay(), inCalendar(20261216));
        EXPECT_EQ(desk.db().RecordCount(), 3);
        desk.close();
    }
}

} // namespace
