// The cash periodic invoice editor.
#include "client/billing/Edit_Normal_PeriodicProcs.h"

#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/patients/PatientLists.h"
#include "client/core/SettingsCalendar.h"
#include "client/services/MoneyServiceClient.h"
#include "client/shared/ClientDates.h"
#include "client/shared/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

using finance::MoneyRefusal;

namespace {

int nowIntTime()
{
    return Vel::QTimeToIntTime(QTime::currentTime());
}

bool arabic()
{
    return Vel::AppRightToLeft();
}

constexpr int SessionDateColumn = 1;

} // namespace

InvoiceEditorFrame PeriodicInvoiceFrame()
{
    InvoiceEditorFrame f = CashInvoiceFrame();
    f.screenKey = QStringLiteral("Edit_Normal_PeriodicProcs");
    f.objectName = QStringLiteral("EditNormalPeriodicProcs");
    f.providerPrefix = QStringLiteral("Edit_Normal_PeriodicProcs_Invoice");
    f.captionE = QStringLiteral("Normal Periodic Procs");
    f.captionA = QStringLiteral("الإجراءات الدورية للمرضى العاديين");
    f.periodic = true;
    f.newLineAfterSave = false;
    return f;
}

TEditNormalPeriodicProcs::TEditNormalPeriodicProcs(int billId, int doctorId, Currency custId, QWidget *parent)
    : TEditNormalInvoiceForm(PeriodicInvoiceFrame(), CashState(PeriodicInvoiceFrame()), billId, doctorId, custId,
                             parent),
      m_ds3(&m_db3)
{
    build();
    TxBiStrings messages = Fx->BiStrings();
    const TxBiStrings own = PeriodicProcsMessages();
    for (int i = 0; i < own.Count(); ++i) {
        const TxBilingualItem item = own.GetBilingualItem(i);
        messages.Add(item.ID, item.StrArabic, item.StrEnglish);
    }
    Fx->setBiStrings(messages);
    // No Collect All, and the discount is the lines' own.
    btnCollectAll->hide();
    btnCollectAll->setHotKey(QKeyCombination());
    xDiscPercent->hide();
    lbDiscPercent->hide();
    buildSessions();
    resize(1100, 620);
}

TEditNormalPeriodicProcs::~TEditNormalPeriodicProcs()
{
    G2->SetDataSource(nullptr);
}

void TEditNormalPeriodicProcs::buildSessions()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SessionsPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    ProcsTime = Captioned<TvelLabel>(panel, QStringLiteral("ProcsTime"), QStringLiteral("Procs Time"),
                                     QStringLiteral("مواعيد الجلسات"));
    ServiceName = new TvelLabel(panel);
    ServiceName->setObjectName(QStringLiteral("ServiceName"));
    ServiceName->setWordWrap(true);
    column->addWidget(ProcsTime);
    column->addWidget(ServiceName);

    for (const char *name : {"Showed_date", "StatusName"})
        m_db3.Add<StringField>(QString::fromLatin1(name), 30).SetFieldKind(FieldKind::Calculated);
    m_db3.OnCalcFields = [](ClientDataSet &set) {
        const int status = set.FieldByName(QStringLiteral("Status")).AsInteger();
        const int planned = set.FieldByName(QStringLiteral("Bill_date")).AsInteger();
        const int shown = ShownSessionDate(status, planned, set.FieldByName(QStringLiteral("Date_Act")).AsInteger());
        set.FieldByName(QStringLiteral("Showed_date")).SetAsString(shown > 0 ? IntDateToDashText(shown) : QString());
        set.FieldByName(QStringLiteral("StatusName"))
            .SetAsString(billing::SessionShownText(billing::SessionShownOf(status, planned, TodayIntDate()), arabic()));
    };
    // Sessions change only through the money service.
    m_db3.BeforeEdit = [](ClientDataSet &) { throw SilentAbort(); };
    m_db3.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_db3.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };

    G2 = new TqalDBGrid(panel);
    G2->setObjectName(QStringLiteral("G2"));
    AddReadOnlyColumns(*G2, {
                                {"Row_id", "Row_id", "#", "#", 35},
                                {"Showed_date", "Showed_date", "Date", "التاريخ", 95},
                                {"StatusName", "StatusName", "Status", "الحالة", 80},
                            });
    G2->SetDataSource(&m_ds3);
    G2->OnKeyDown = [this](GridEngine &grid, int &key, Qt::KeyboardModifiers) {
        if (grid.SelectedIndex() != SessionDateColumn || !m_db3.Active() || m_db3.IsEmpty()
            || !MayRedateSession(m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
            return;
        key = 0;
        RunGuarded([this] { RedateSession(); });
    };
    column->addWidget(G2, 1);

    ShowPanel = new QWidget(panel);
    ShowPanel->setObjectName(QStringLiteral("ShowPanel"));
    auto *showRow = new QHBoxLayout(ShowPanel);
    showRow->setContentsMargins(0, 0, 0, 0);
    btnCompleteProc = NewBarButton(ShowPanel, "btnCompleteProc", "Completed", "تمت", QKeyCombination(Qt::Key_F3),
                                   [this] { CompleteProc(); });
    showRow->addWidget(btnCompleteProc);
    showRow->addStretch();
    ShowPanel->hide();
    column->addWidget(ShowPanel);
    panel->setFixedWidth(270);
    GridRow->addWidget(panel);
}

int TEditNormalPeriodicProcs::currentLineInt(const char *field) const
{
    if (!m_db2.Active() || m_db2.IsEmpty() || m_db2.State() == DataSetState::Insert)
        return 0;
    return m_db2.FieldByName(QString::fromLatin1(field)).AsInteger();
}

bool TEditNormalPeriodicProcs::currentLineCompleted() const
{
    return currentLineInt("Row_id") > 0 && m_db2.FieldByName(QStringLiteral("IsCompleted")).AsBoolean();
}

void TEditNormalPeriodicProcs::loadSessions(int rowId)
{
    if (!G2)
        return;
    ClientDataSet *set = &m_db3;
    OpenRemoteDataSet(set, m_frame.providerPrefix + QStringLiteral("db3"),
                      PeriodicSessionsSql(billing::CashBill, m_state.headerStored ? m_state.storedHeader.billId : 0,
                                          currentLineInt("Row_id")));
    if (rowId > 0 && m_db3.Active())
        m_db3.Locate(QStringLiteral("Row_id"), rowId);
}

void TEditNormalPeriodicProcs::linesScrolled()
{
    if (!G2)
        return;
    loadSessions();
    const int procId = currentLineInt("Proc_id");
    const auto names = m_procNames.value(procId);
    ServiceName->setText(procId <= 0 ? QString() : arabic() || names.second.isEmpty() ? names.first : names.second);
    ShowPanel->setVisible(SessionPanelShown(currentLineInt("Row_id") > 0, currentLineInt("Qty"),
                                            currentLineCompleted()));
}

void TEditNormalPeriodicProcs::completeLineRequest(billing::InvoiceSaveRequest &request)
{
    for (billing::LineChange &change : request.lines) {
        if (change.kind == billing::LineChange::Delete)
            continue;
        change.sessionDates = SessionDatesFrom(TodayIntDate(), change.line.qty);
        change.sessionTime = nowIntTime();
    }
}

bool TEditNormalPeriodicProcs::confirmLineDelete()
{
    // A line with a completed session stays.
    const int completed = RemoteDCount(QStringLiteral("Bills_C"),
                                       QStringLiteral("(Bill_type=1) And (Bill_id=%1) And (Proc_Row_id=%2) And "
                                                      "(Status=2)")
                                           .arg(m_state.storedHeader.billId)
                                           .arg(currentLineInt("Row_id")));
    if (completed > 0)
        return false;
    return Sure(Fx->GetBiString(MsgAllProceduresDeleted), false);
}

void TEditNormalPeriodicProcs::CompleteProc()
{
    if (!m_db3.Active() || m_db3.IsEmpty()
        || !MayCompleteInEditor(currentLineInt("Row_id") > 0, currentLineInt("Qty"), currentLineCompleted(),
                                m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
        return;
    if (!m_state.rights().edit)
        refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    const int row = currentLineInt("Row_id");
    const int session = m_db3.FieldByName(QStringLiteral("Row_id")).AsInteger();
    billing::SessionAnswer answer;
    try {
        answer = ::CompleteSession({billing::CashBill, m_state.storedHeader.billId, row, session, TodayIntDate(),
                                    nowIntTime(), m_frame.screenKey});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    // The line, its counters and its sessions as stored now.
    Refresh();
    m_db2.Locate(QStringLiteral("Row_id"), row);
    loadSessions(session);
    if (!answer.ok())
        refuseAnswer(answer.refusal, answer.message);
}

void TEditNormalPeriodicProcs::RedateSession()
{
    if (!m_db3.Active() || m_db3.IsEmpty()
        || !MayRedateSession(m_db3.FieldByName(QStringLiteral("Status")).AsInteger()))
        return;
    if (!m_state.rights().edit)
        refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    const int picked = PickDateToday(SetupData.UseHijri);
    if (picked == 0)
        return;
    const int session = m_db3.FieldByName(QStringLiteral("Row_id")).AsInteger();
    billing::SessionAnswer answer;
    try {
        answer = ::RedateSession({billing::CashBill, m_state.storedHeader.billId, currentLineInt("Row_id"), session,
                                  picked, 0, m_frame.screenKey});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    loadSessions(session);
    if (!answer.ok())
        refuseAnswer(answer.refusal, answer.message);
}

void ShowEditNormalPeriodicProcs(int BillId, int DoctorId, Currency CustId)
{
    ShowNormalInvoiceEditor(PeriodicInvoiceFrame().screenKey, BillId, CustId, [&](Currency custId) {
        return new TEditNormalPeriodicProcs(BillId, DoctorId, custId);
    });
}
