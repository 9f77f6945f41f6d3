// The doctors' waiting list.
#include "client/billing/Doctor_Waiting_List.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/services/WaitingList.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QKeyCombination>

namespace {

// Sets up the waiting list of the current user's doctor and wires its buttons to visits, invoices
// and other screens. CurrentUser.Doctor_id runs through all of it: it filters the rows, names the
// doctor below the list and is the argument handed to the other screens. Loading, day steps and
// the row's invoice come from the base classes, which call back into listFilter and afterRefresh.
// The visit buttons set a state without reloading the list. ShowDoctorWaitingList is the way in:
// it checks the right to open, then creates the screen and keeps it only if its first read
// succeeds.
QString doctorArgument()
{
    return QString::number(CurrentUser.Doctor_id);
}

} // namespace

TDoctorWaitingList::TDoctorWaitingList(QWidget *parent)
    : TWaitingListForm(QStringLiteral("DoctorWaitingList"), QStringLiteral("Doctor_Waiting_List"),
                       QStringLiteral("Doctor  Waiting List"), QStringLiteral("قائمة الانتظار  الطبيب"), parent)
{
    btnVisitStart = NewBarButton(this, "btnVisitStart", "Visit start", "بداية الزيارة", QKeyCombination(),
                                 [this] { VisitStart(); });
    btnEndVisit =
        NewBarButton(this, "btnEndVisit", "End Visit", "نهاية الزيارة", QKeyCombination(), [this] { EndVisit(); });
    // Makes the find, day, refresh and close buttons, which the toolbar below lists, so it must
    // come before addToolbar.
    makeDayButtons(QKeyCombination(Qt::Key_F9));
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
                           [this] { EditInvoice(); });
    // Both carry F4; the key goes to the new invoice, the later of the two.
    btnHistory = NewBarButton(this, "btnHistory", "Patient history", "الملف الإلكتروني", QKeyCombination(Qt::Key_F4),
                              [this] { PatientHistory(); });
    btnNormalPat = NewBarButton(this, "btnNormalPat", "Normal", "عادى", QKeyCombination(Qt::Key_F4), [] {
        // The argument has three parts with the doctor in the middle: for doctor 12 it is
        // "0|12|0".
        RunDayListOpen(QStringLiteral("Edit_Normal_Invoice"), QStringLiteral("ShowEditNormalInvoice"),
                       QStringLiteral("0|") + doctorArgument() + QStringLiteral("|0"));
    });
    btnfollowup = NewBarButton(this, "btnfollowup", "Followup", "المراجعات", QKeyCombination(Qt::Key_Space), [] {
        RunDayListOpen(QStringLiteral("Followup_Today"), QStringLiteral("ShowFollowupTodayForDoctor"),
                       doctorArgument());
    });
    btnPeriodicFollowUp =
        NewBarButton(this, "btnPeriodicFollowUp", "Periodic Followup", "متابعة الدورى",
                     QKeyCombination(Qt::ControlModifier, Qt::Key_Space), [] {
                         RunDayListOpen(QStringLiteral("FollowUp_PeriodicProcs"),
                                        QStringLiteral("ShowFollowUpPeriodicProcsForDoctor"), doctorArgument());
                     });
    // Runs the command directly instead of through RunDayListOpen, so it tests the registration
    // itself.
    btnRes = NewBarButton(this, "btnRes", "Reservations", "الحجز", QKeyCombination(Qt::Key_F11), [] {
        if (CommandRegistered(QStringLiteral("ShowReservationsDayForDoctor")))
            RunCommand(QStringLiteral("ShowReservationsDayForDoctor"), doctorArgument());
    });
    // Checked once, while the screen is built, so a command registered later does not enable its
    // button. btnEdit is not in the table because its command depends on the row and is chosen in
    // openRowInvoice.
    const std::pair<TvelSpeedButton *, const char *> commands[] = {
        {btnNormalPat, "ShowEditNormalInvoice"},     {btnHistory, "ShowPatHistoryFor"},
        {btnfollowup, "ShowFollowupTodayForDoctor"}, {btnPeriodicFollowUp, "ShowFollowUpPeriodicProcsForDoctor"},
        {btnRes, "ShowReservationsDayForDoctor"},
    };
    for (const auto &[b, command] : commands)
        b->setEnabled(CommandRegistered(QString::fromLatin1(command)));

    // All these buttons must exist by now. The call also creates m_footer if there is none yet,
    // and the doctor's label needs it.
    addToolbar({btnVisitStart, btnEndVisit, btnWaiting, btnEdit, btnHistory, btnNormalPat, btnfollowup,
                btnPeriodicFollowUp, btnRes, btnFind, btnDayPrior, btnDayNext, btnGoto, btnrefresh, btnClose});
    LDoctor = new TvelLabel(this);
    LDoctor->setObjectName(QStringLiteral("LDoctor"));
    // Position 1 is right after LDate, which is the first label in the footer.
    m_footer->insertWidget(1, LDoctor);

    openRowOnEnter([this] { EditInvoice(); });
    btnPeriodicFollowUp->setVisible(SetupData.ShowingPeriodics);
    setMinimumSize(900, 440);
    resize(1080, 520);
}

QString TDoctorWaitingList::listFilter(int gregorianDay) const
{
    // The doctor's number limits the rows only when it is 0 or more; WaitingListFilter leaves the
    // condition out for a negative one.
    return WaitingListFilter(gregorianDay, DoctorWaitingStates(), CurrentUser.Doctor_id);
}

QString TDoctorWaitingList::stateMenuSql() const
{
    return DoctorStateMenuSql();
}

void TDoctorWaitingList::afterRefresh()
{
    // Asked again after each read, in the column of the interface language. When no doctor
    // matches, the name is empty and only the label's own text shows.
    const QVariant name = RemoteDLookup(QStringLiteral("Doctors"),
                                        Vel::AppRightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e"),
                                        WaitingDoctorCriteria(CurrentUser.Doctor_id));
    LDoctor->setText(QStringLiteral(" ") + Fx->GetBiString(14) + QStringLiteral(" ") + name.toString());
}

void TDoctorWaitingList::setState(int state)
{
    if (!HasRow())
        return;
    // Addresses one entry by its WaitingId, whereas setRowWaitState passes on the row's invoice
    // and patient and then reloads the list.
    SetWaitingState(db().FieldByName(QStringLiteral("WaitingId")).AsCurrency(), state, CurrentUser.User_id);
}

void TDoctorWaitingList::VisitStart()
{
    // State 7 has a colour of its own in WaitingRowColour.
    setState(7);
}

void TDoctorWaitingList::EndVisit()
{
    // State 8 takes the default grey of WaitingRowColour.
    setState(8);
}

void TDoctorWaitingList::EditInvoice()
{
    openRowInvoice();
}

void TDoctorWaitingList::PatientHistory()
{
    // Tested here as well as for the button's enabled state, because this method is public and can
    // be called without the button.
    if (HasRow() && CommandRegistered(QStringLiteral("ShowPatHistoryFor")))
        RunCommand(QStringLiteral("ShowPatHistoryFor"), rowCust().toString(0));
}

void ShowDoctorWaitingList()
{
    if (!CheckOpen(QStringLiteral("Doctor_Waiting_List")))
        return;
    // The name is the same one the constructor gives its base.
    OpenSingleScreen(QStringLiteral("DoctorWaitingList"), []() -> QWidget * {
        auto *list = new TDoctorWaitingList;
        // A list that could not be opened is deleted here and reported as null, so no empty screen
        // is left behind.
        if (!list->Open()) {
            delete list;
            return nullptr;
        }
        return list;
    });
}
