// The periodic editors' and the follow-up list's decisions without a window:
// session days stepping as the calendars convert, the sessions panel, the follow-up query
// with its filters (a name with quotes and wildcards stays a literal), the
// follow-up buttons, and what the cash editor's state does differently on a
// periodic invoice.
#include "client/billing/Edit_Normal_InvoiceRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/billing/FollowUp_PeriodicProcsRules.h"
#include "common/ClientDates.h"
#include "toolkit/core/VelDates.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(PeriodicSessionsSql(2, 7, 3),
              QStringLiteral("Select * From Bills_C Where (Bill_type=2) And (Bill_id=7) And (Proc_Row_id=3) "
                             "Order By Bill_type, Bill_id, Proc_Row_id, Row_id"));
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

    EXPECT_EQ(FollowUpSessionsSql(1, 5, 2, false),
              QStringLiteral("Select * From Bills_C Where (Bill_type=1) And (Bill_id=5) And (Proc_Row_id=2) And "
                             "(Status<>2) Order By Bill_Date, Row_id"));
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
