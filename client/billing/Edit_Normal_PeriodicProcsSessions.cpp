// The sessions panel of the periodic invoice editors.
#include "client/billing/Edit_Normal_PeriodicProcsSessions.h"

#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/PatientLists.h"
#include "client/services/MoneyServiceClient.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

using finance::MoneyRefusal;

namespace {

// The position of Showed_date in the column list the constructor gives G2: Row_id 0, Showed_date
// 1, StatusName 2. Reordering those columns means changing this number, or the calendar will open
// from the wrong column.
constexpr int SessionDateColumn = 1;

} // namespace

// Keeps the host by reference and the form by pointer, so both must outlive the panel's use of
// them. No sessions are read here; the list stays closed until the editor calls LinesScrolled.
TPeriodicSessionsPanel::TPeriodicSessionsPanel(QWidget *parent, TPeriodicSessionsHost &host, TvelForm *form)
    : QWidget(parent), m_form(host), m_fx(form), m_ds3(&m_db3)
{
    setObjectName(QStringLiteral("SessionsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ProcsTime = Captioned<TvelLabel>(this, QStringLiteral("ProcsTime"), QStringLiteral("Procs Time"),
                                     QStringLiteral("مواعيد الجلسات"));
    ServiceName = new TvelLabel(this);
    ServiceName->setObjectName(QStringLiteral("ServiceName"));
    ServiceName->setWordWrap(true);
    column->addWidget(ProcsTime);
    column->addWidget(ServiceName);

    // Neither name is a column of the session query. Being calculated, both are filled for a row
    // by OnCalcFields below.
    for (const char *name : {"Showed_date", "StatusName"})
        m_db3.Add<StringField>(QString::fromLatin1(name), 30).SetFieldKind(FieldKind::Calculated);
    // Works from the row's own columns, the setup adjustment and today's date, and captures
    // nothing of the panel.
    m_db3.OnCalcFields = [](ClientDataSet &set) {
        const int status = set.FieldByName(QStringLiteral("Status")).AsInteger();
        const int planned = set.FieldByName(QStringLiteral("Bill_date")).AsInteger();
        // Two steps: ShownSessionDate picks Date_Act for a completed session and Bill_date
        // otherwise, then ShownSessionDay takes that day with the row's own adjustment and the
        // current setup adjustment. A result of zero or less is shown as an empty cell.
        const int shown = billing::ShownSessionDay(
            ShownSessionDate(status, planned, set.FieldByName(QStringLiteral("Date_Act")).AsInteger()),
            set.FieldByName(QStringLiteral("BillAdjust")).AsInteger(), SetupData.iHijriAdjust);
        set.FieldByName(QStringLiteral("Showed_date")).SetAsString(shown > 0 ? IntDateToSlashText(shown) : QString());
        set.FieldByName(QStringLiteral("StatusName"))
            .SetAsString(billing::SessionShownText(
                billing::SessionShownOf(status, planned, set.FieldByName(QStringLiteral("BillAdjust")).AsInteger(),
                                        TodayIntDate(), SetupData.iHijriAdjust),
                Vel::AppRightToLeft()));
    };
    // Sessions change only through the money service.
    m_db3.BeforeEdit = [](ClientDataSet &) { throw SilentAbort(); };
    m_db3.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_db3.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };

    G2 = new TqalDBGrid(this);
    G2->setObjectName(QStringLiteral("G2"));
    AddReadOnlyColumns(*G2, {
                                {"Row_id", "Row_id", "#", "#", 35},
                                {"Showed_date", "Showed_date", "Date", "التاريخ", 95},
                                {"StatusName", "StatusName", "Status", "الحالة", 80},
                            });
    G2->SetDataSource(&m_ds3);
    // The early return leaves the key as it came, so the grid goes on working normally outside the
    // date column and on sessions that are not planned. The checks for a closed or empty list come
    // before Status is read.
    G2->OnKeyDown = [this](GridEngine &grid, int &key, Qt::KeyboardModifiers) {
        if (grid.SelectedIndex() != SessionDateColumn || !m_db3.Active() || m_db3.IsEmpty()
            || !MayRedateSession(m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
            return;
        // Cleared before the calendar opens, so the key counts as used up here.
        key = 0;
        RunGuarded([this] { RedateSession(); });
    };
    column->addWidget(G2, 1);

    ShowPanel = new QWidget(this);
    ShowPanel->setObjectName(QStringLiteral("ShowPanel"));
    auto *showRow = new QHBoxLayout(ShowPanel);
    showRow->setContentsMargins(0, 0, 0, 0);
    btnCompleteProc = NewBarButton(ShowPanel, "btnCompleteProc", "Completed", "تمت", QKeyCombination(Qt::Key_F3),
                                   [this] { CompleteProc(); });
    showRow->addWidget(btnCompleteProc);
    showRow->addStretch();
    // Stays hidden until LinesScrolled finds a stored, uncompleted line with Qty 1.
    ShowPanel->hide();
    column->addWidget(ShowPanel);
    setFixedWidth(270);
}

TPeriodicSessionsPanel::~TPeriodicSessionsPanel()
{
    // The members m_ds3 and m_db3 are destroyed before the QWidget base deletes its child widgets,
    // so G2 outlives its data source. Without this detach the grid would hold a dangling pointer
    // during its own destruction.
    G2->SetDataSource(nullptr);
}

int TPeriodicSessionsPanel::billType() const
{
    return m_form.Frame().billType;
}

// Gives 0 when the lines are closed or empty, and also while a new line is being inserted. Callers
// rely on this by testing Row_id > 0 to mean that a stored line is current.
int TPeriodicSessionsPanel::currentLineInt(const char *field) const
{
    const ClientDataSet &lines = m_form.Lines();
    if (!lines.Active() || lines.IsEmpty() || lines.State() == DataSetState::Insert)
        return 0;
    return lines.FieldByName(QString::fromLatin1(field)).AsInteger();
}

bool TPeriodicSessionsPanel::currentLineCompleted() const
{
    // The Row_id test comes first, so that IsCompleted is not read from a closed or empty set or
    // from a line still being inserted.
    return currentLineInt("Row_id") > 0 && m_form.Lines().FieldByName(QStringLiteral("IsCompleted")).AsBoolean();
}

// Reopens the list for the line that is current in the host now, so the caller must position the
// lines first. An invoice whose header is not stored yet is queried with bill id 0. With rowId 0
// no session is looked for after the load.
void TPeriodicSessionsPanel::loadSessions(int rowId)
{
    const TNormalInvoiceState &state = m_form.State();
    ClientDataSet *set = &m_db3;
    OpenRemoteDataSet(
        set, m_form.Frame().providerPrefix + QStringLiteral("db3"),
        PeriodicSessionsSql(billType(), state.headerStored ? state.storedHeader.billId : 0, currentLineInt("Row_id")));
    // Reopening the set loses the current row, so the session the user acted on is found again by
    // its Row_id.
    if (rowId > 0 && m_db3.Active())
        m_db3.Locate(QStringLiteral("Row_id"), rowId);
}

void TPeriodicSessionsPanel::LinesScrolled()
{
    loadSessions();
    ServiceName->setText(m_form.ServiceNameOf(currentLineInt("Proc_id")));
    ShowPanel->setVisible(
        SessionPanelShown(currentLineInt("Row_id") > 0, currentLineInt("Qty"), currentLineCompleted()));
}

// Counts completed sessions by a query instead of looking through the grid, so a session completed
// elsewhere since the last load counts too. One completed session is enough to return false,
// without a question or a message.
bool TPeriodicSessionsPanel::ConfirmLineDelete()
{
    // A line with a completed session stays.
    const int completed = RemoteDCount(
        QStringLiteral("Bills_C"),
        CompletedSessionsCriteria(billType(), m_form.State().storedHeader.billId, currentLineInt("Row_id")));
    if (completed > 0)
        return false;
    return Sure(m_fx->GetBiString(MsgAllProceduresDeleted), false);
}

// Returns quietly on success and raises the refusal otherwise, so callers put it last, after the
// screen has been reloaded.
void TPeriodicSessionsPanel::refuseAnswer(const billing::SessionAnswer &answer) const
{
    if (!answer.ok())
        ShowErrorAbort(MoneyAnswerText(answer.refusal, answer.message, Vel::AppRightToLeft()));
}

void TPeriodicSessionsPanel::CompleteProc()
{
    // The same rule that shows the button is tested again here, because the method is public and
    // can be called without the button. The empty check must precede the read of Status.
    if (!m_db3.Active() || m_db3.IsEmpty()
        || !MayCompleteInEditor(currentLineInt("Row_id") > 0, currentLineInt("Qty"), currentLineCompleted(),
                                m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
        return;
    if (!m_form.State().rights().edit)
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
    // Both ids are taken before the call, since Refresh reads the lines again and the current rows
    // may then be different ones.
    const int row = currentLineInt("Row_id");
    const int session = m_db3.FieldByName(QStringLiteral("Row_id")).AsInteger();
    billing::SessionAnswer answer;
    try {
        answer = ::CompleteSession({billType(), m_form.State().storedHeader.billId, row, session, TodayIntDate(),
                                    NowIntTime(), m_form.Frame().screenKey, SetupData.iHijriAdjust});
    } catch (const RemoteCallError &e) {
        // A failed call leaves no answer to work with, so the reload below is meant for answered
        // calls only.
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    // The line, its counters and its sessions as stored now.
    m_form.Refresh();
    // The line must be current before loadSessions, which queries the sessions of the current
    // line.
    m_form.Lines().Locate(QStringLiteral("Row_id"), row);
    loadSessions(session);
    // Comes after the reload, so a refused completion also leaves the stored state on screen
    // behind its message.
    refuseAnswer(answer);
}

// Unlike CompleteProc this has no Qty condition: a planned session of a line with Qty 6 can be
// moved as well.
void TPeriodicSessionsPanel::RedateSession()
{
    if (!m_db3.Active() || m_db3.IsEmpty()
        || !MayRedateSession(m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
        return;
    if (!m_form.State().rights().edit)
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
    // The picker gives 0 when no date was chosen, and the session then keeps its date without a
    // call to the service.
    const int picked = PickDateToday(SetupData.UseHijri);
    if (picked == 0)
        return;
    const int session = m_db3.FieldByName(QStringLiteral("Row_id")).AsInteger();
    billing::SessionAnswer answer;
    try {
        // The picked day stands where CompleteProc sends today's date, and the time after it is 0
        // because a plan has a day only.
        answer = ::RedateSession({billType(), m_form.State().storedHeader.billId, currentLineInt("Row_id"), session,
                                  picked, 0, m_form.Frame().screenKey, SetupData.iHijriAdjust});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    // Only the sessions are read again, not the invoice, so the current line stays where it is and
    // the session can be found by its id.
    loadSessions(session);
    refuseAnswer(answer);
}
