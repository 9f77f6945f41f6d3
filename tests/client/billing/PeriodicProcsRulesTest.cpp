// The periodic editors' and the follow-up list's decisions without a window:
// session days stepping as the calendars convert, the sessions panel, the follow-up query
// with its filters (a name with quotes and wildcards stays a literal), the
// follow-up buttons, and what the cash editor's state does differently on a
// periodic invoice.
#include "client/billing/Edit_Normal_InvoiceRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/billing/FollowUp_PeriodicProcsRules.h"
#include "common/ClientDates.h"
#include "domain/dates/RealDays.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/VelDates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The server's step of a session day, in either calendar, is the calendar's
// own next day: a Hijri date through its Gregorian day, one day on and back.
TEST(PeriodicProcsRules, SessionDaysStepAsTheCalendarsConvert)
{
    const auto throughGregorian = [](int intDate) {
        const double day = AnyIntDateToDate(intDate);
        const int next = Vel::DateToIntDate(day + 1);
        return Vel::IsHijriIntDate(intDate) ? SwapIntDateCalendar(next) : next;
    };
    int days = 0;
    for (int date = 14400101; date != 0 && date < 14500101; date = billing::NextSessionDay(date), ++days)
        ASSERT_EQ(billing::NextSessionDay(date), throughGregorian(date)) << date;
    EXPECT_EQ(days, 3543) << "ten Hijri years of 354 or 355 days";
    for (int date = 20231225; date < 20250105; date = billing::NextSessionDay(date))
        ASSERT_EQ(billing::NextSessionDay(date), throughGregorian(date)) << date;
}

TEST(PeriodicProcsRules, TheCompletedPanelIsForAOneSessionLineNotCompleted)
{
    EXPECT_TRUE(SessionPanelShown(true, 1, false));
    EXPECT_FALSE(SessionPanelShown(true, 2, false));
    EXPECT_FALSE(SessionPanelShown(true, 1, true));
    EXPECT_FALSE(SessionPanelShown(false, 1, false));
    EXPECT_TRUE(MayCompleteInEditor(true, 1, false, billing::SessionPlanned));
    EXPECT_FALSE(MayCompleteInEditor(true, 1, false, billing::SessionDeleted));
    EXPECT_FALSE(MayRedateSession(billing::SessionCompleted));
    EXPECT_TRUE(MayRedateSession(billing::SessionPlanned));
    EXPECT_EQ(ShownSessionDate(billing::SessionCompleted, 20250301, 20250302), 20250302);
    EXPECT_EQ(ShownSessionDate(billing::SessionPlanned, 20250301, 0), 20250301);
}

// A line's sessions, planned before and after a switch of calendar, run by
// the database engine: both lists take the line's sessions in the order of
// the real days their dates name, each read with its invoice's adjustment
// (which each row carries as BillAdjust), not every Hijri date before every
// Gregorian one; the follow-up list leaves the completed ones out unless asked.
TEST(PeriodicProcsRules, ALinesSessionsInTheOrderOfTheirRealDays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const std::unique_ptr<sql::SqlConnection> db =
        sql::SqlConnection::open(dir.filePath(QStringLiteral("sessions.db")), &error, true);
    ASSERT_TRUE(db) << error.toStdString();
    for (const char *statement :
         {"Create Table Bills_a (Bill_type Smallint, Bill_id Integer, iAdjust Smallint, Primary Key (Bill_type, "
          "Bill_id))",
          "Create Table Bills_C (Bill_type Smallint, Bill_id Integer, Bill_date Integer, Proc_Row_id Tinyint, Row_id "
          "Tinyint, Status Smallint)",
          "Insert Into Bills_a Values (1, 5, 1), (1, 6, 0), (2, 5, -1)"})
        ASSERT_TRUE(db->execute(QString::fromLatin1(statement)).ok) << statement;
    const long long dec10 = QDate(2026, 12, 10).toJulianDay();
    const struct
    {
        int billType, billId, row;
        long long day; // the real day it is planned for
        bool hijri;
        int status;
    } sessions[] = {
        {1, 5, 1, dec10 + 2, false, billing::SessionPlanned},
        {1, 5, 2, dec10, true, billing::SessionPlanned},
        {1, 5, 3, dec10 + 4, true, billing::SessionPlanned},
        {1, 5, 4, dec10 + 1, false, billing::SessionCompleted},
        {1, 5, 5, dec10 + 3, true, billing::SessionPlanned},
        {1, 6, 1, dec10, false, billing::SessionPlanned}, // another invoice
        {2, 5, 1, dec10, true, billing::SessionPlanned}, // of the other type
    };
    const auto adjustOf = [](int billType, int billId) { return billType == 2 ? -1 : billId == 5 ? 1 : 0; };
    for (const auto &s : sessions)
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Bills_C Values (?, ?, ?, 2, ?, ?)"),
                                {s.billType, s.billId, days::DateOf(s.day, s.hijri, adjustOf(s.billType, s.billId)),
                                 s.row, s.status})
                        .ok);
    const auto listed = [&](const QString &sql) {
        const sql::SqlResult r = db->execute(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString() << "\n" << sql.toStdString();
        QList<int> rows;
        for (const auto &row : r.rows) {
            rows << row.value(4).toInt();
            EXPECT_EQ(row.value(6).toInt(), 1) << "BillAdjust";
        }
        return rows;
    };
    // By their stored numbers the Hijri sessions 2, 5 and 3 would come before
    // the Gregorian 4 and 1.
    EXPECT_EQ(listed(PeriodicSessionsSql(1, 5, 2)), (QList<int>{2, 4, 1, 5, 3}));
    EXPECT_EQ(listed(FollowUpSessionsSql(1, 5, 2, true)), (QList<int>{2, 4, 1, 5, 3}));
    EXPECT_EQ(listed(FollowUpSessionsSql(1, 5, 2, false)), (QList<int>{2, 1, 5, 3}));
}

TEST(PeriodicProcsRules, TheFollowUpQueryTakesEachFilterAsAValue)
{
    FollowUpFilter none;
    const QString base = FollowUpLinesSql(none);
    EXPECT_TRUE(base.contains(QStringLiteral("Where (Bills_b.IsCompleted = 0) And (Bills_a.IsPeriodic = 1) Order By")))
        << base.toStdString();

    FollowUpFilter f;
    f.doctorId = 4;
    f.billDate = 20250310;
    f.billNumber = QStringLiteral(" 12 ");
    f.custId = 1001;
    f.name = QStringLiteral("O'Brien%");
    const QString sql = FollowUpLinesSql(f);
    for (const char *part :
         {"(Bills_a.Doctor_id = 4)", "(Bills_a.Bill_date = 20250310 Or ", "Bills_a.iAdjust = 1)",
          "(Bills_b.Bill_id = 12)", "(Bills_a.Cust_id = 1001)", "(Customers.Cust_name_e Like 'O''Brien[%]%')"})
        EXPECT_TRUE(sql.contains(QString::fromLatin1(part))) << part << "\n" << sql.toStdString();
    f.arabic = true;
    f.name = QStringLiteral("أحمد_");
    EXPECT_TRUE(FollowUpLinesSql(f).contains(QStringLiteral("(Customers.Cust_name Like 'أحمد[_]%')")));
    f.billNumber = QStringLiteral("12.5");
    EXPECT_TRUE(FollowUpLinesSql(f).contains(QStringLiteral("(1 = 0)"))) << "no invoice has that number";

    EXPECT_TRUE(FollowUpSessionsSql(1, 5, 2, false).contains(QStringLiteral("(Status<>2)")));
    EXPECT_FALSE(FollowUpSessionsSql(1, 5, 2, true).contains(QStringLiteral("Status")));
}

TEST(PeriodicProcsRules, TheFollowUpButtons)
{
    struct Case
    {
        bool line;
        int type;
        bool completed;
        int due;
        bool cancel, open, collect;
    };
    for (const Case &c : {Case{true, 1, false, 10, true, true, true}, Case{true, 2, false, 10, false, false, true},
                          Case{true, 1, true, 0, false, true, false}, Case{true, 1, false, -5, true, true, true},
                          Case{false, 1, false, 10, false, false, false}}) {
        const FollowUpButtons b = FollowUpButtonsOf(c.line, c.type, c.completed, Currency(c.due));
        EXPECT_EQ(b.cancel, c.cancel) << c.type << c.completed << c.due;
        EXPECT_EQ(b.openBill, c.open);
        EXPECT_EQ(b.collect, c.collect);
    }
}

TEST(PeriodicProcsRules, ThePeriodicStateDiffersFromTheCashEditorsAsItShould)
{
    NormalInvoiceRights addOnly;
    addOnly.edit = false;
    const TNormalInvoiceState cash({}, addOnly, false);
    TNormalInvoiceState periodic({}, addOnly, true);
    EXPECT_TRUE(cash.MayChangeLine(true).ok());
    EXPECT_EQ(periodic.MayChangeLine(true).refusal, finance::MoneyRefusal::NoPermission) << "lines need Edit";

    NormalInvoiceRights all;
    NormalInvoiceSettings consultationsFromTheList;
    consultationsFromTheList.pricing.typedOnConsultations = false;
    TNormalInvoiceState state(consultationsFromTheList, all, true);
    state.headerStored = true;
    state.storedHeader.billId = 3;
    state.header = state.storedHeader;
    state.lines = {NormalInvoiceLine{}};
    const QSet<QString> registered{QStringLiteral("PrintRep503Voucher"), QStringLiteral("PrintRep503Normal")};
    EXPECT_FALSE(state.Buttons(registered).collectAll);
    EXPECT_FALSE(state.Buttons(registered).print) << "no receipt";
    state.storedHeader.receiptId = 8;
    EXPECT_TRUE(state.Buttons(registered).print);
    EXPECT_FALSE(state.Payment().headerDiscount);
    EXPECT_TRUE(state.HeaderRequest(0, 0, 0).header.isPeriodic);

    NormalInvoiceLine consultation;
    consultation.procId = 942;
    consultation.groupId = 1;
    NormalInvoiceLine other = consultation;
    other.groupId = 2;
    state.lineState = EditState::Insert;
    EXPECT_FALSE(state.ColumnEditable(ColPrice, consultation));
    EXPECT_FALSE(state.ColumnEditable(ColQty, consultation));
    EXPECT_TRUE(state.ColumnEditable(ColPrice, other));
    EXPECT_TRUE(state.ColumnEditable(ColQty, other));
    state.lineState = EditState::Browse;
    EXPECT_FALSE(state.ColumnEditable(ColQty, other)) << "a saved periodic line is not typed into";
    EXPECT_FALSE(state.ColumnEditable(ColProcId, other));
}

} // namespace
