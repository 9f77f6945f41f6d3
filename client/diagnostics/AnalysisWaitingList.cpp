// The analysis waiting list.
#include "client/diagnostics/AnalysisWaitingList.h"

#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/diagnostics/AnalysisFrontDeskRules.h"
#include "client/diagnostics/DiagnosticsDayList.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/Rep_424.h"
#include "client/patients/Last_Patient_Info.h"
#include "client/patients/PatientSearch.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelSpeedButton.h"

#include <QHBoxLayout>
#include <QKeyCombination>
#include <QVBoxLayout>

using diagnostics::DiagnosticKind;

// Shows waiting patients in the upper grid and, in the lower one, the diagnostic records of the
// selected patient on the shown day. Moving to another upper row runs rowChanged, which reloads
// m_lower through RefreshLower. New records, the printout and the last visit take their patient
// from the upper row, while Edit and Delete act on the lower one. The lower set is closed whenever
// no patient is selected, so the actions on it check that it is open first.
TAnalysisWaitingList::TAnalysisWaitingList(QWidget *parent)
    : TWaitingListForm(QStringLiteral("AnalysisWaitingList"), QStringLiteral("Analysis_Waiting_List"),
                       QStringLiteral("Waiting list  (Analysis - X-Ray - Ultrasound ) "),
                       QStringLiteral(" قائمة الانتظار ( تحاليل - اشعة سينية - رنين مغناطيسى )"), parent),
      m_lowerSource(&m_lower)
{
    makeDayButtons(QKeyCombination(Qt::Key_F9));
    addToolbar({btnDayPrior, btnDayNext, btnGoto, btnFind, btnrefresh, btnWaiting, btnClose});

    // The row is read when the button is pressed, not when it is made, so the new record goes to
    // the patient selected at that moment. With no row the button does nothing.
    const auto creator = [this](DiagnosticKind kind) {
        return [this, kind] {
            if (HasRow())
                NewDiagnosticsRecord(kind, rowCust().units());
        };
    };
    btnDel = NewBarButton(this, "btnDel", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
                          [this] { DeleteRecord(); });
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
                           [this] { EditRecord(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    // F4 is carried twice; it goes to the later button.
    btnAnlysis = NewBarButton(this, "btnAnlysis", "Analysis", "تحليل", QKeyCombination(Qt::Key_F4),
                              creator(DiagnosticKind::Analysis));
    btnXRay = NewBarButton(this, "btnXRay", "X-Ray", "أشعة سينية", QKeyCombination(Qt::Key_F6),
                           creator(DiagnosticKind::XRay));
    btnUltraSound = NewBarButton(this, "btnUltraSound", "Ultrasound", "رنين مغناطيسى", QKeyCombination(Qt::Key_F7),
                                 creator(DiagnosticKind::UltraSound));
    btnAnalysisSens = NewBarButton(this, "btnAnalysisSens", "Analysis - Senstivity", "تحليل - حساسية",
                                   QKeyCombination(Qt::Key_F4), creator(DiagnosticKind::SensitivityAnalysis));
    addToolbar({btnDel, btnEdit, btnPrint, btnAnlysis, btnXRay, btnUltraSound, btnAnalysisSens});

    g2 = new TqalDBGrid(this);
    g2->setObjectName(QStringLiteral("g2"));
    SetUpDiagnosticsGrid(g2, m_lower, &m_lowerSource, false);
    m_layout->addWidget(g2, 1);

    for (TqalDBGrid *grid : {G, g2}) {
        // Both grids show the last visit of the upper row's patient, so a double click on a record
        // below does not open it; that is left to Edit.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ShowLastVisit(); }); });
        // Setting the key to 0 swallows Enter in both grids, whereas the front desk opens the
        // record with it.
        grid->OnKeyDown = [](GridEngine &, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                key = 0;
        };
    }
    setMinimumSize(900, 560);
    resize(1000, 640);
}

TAnalysisWaitingList::~TAnalysisWaitingList()
{
    // The grid is a child widget, deleted by the QWidget base after this class's members are gone.
    // Detaching it here keeps it from reaching a destroyed m_lowerSource.
    g2->SetDataSource(nullptr);
}

QString TAnalysisWaitingList::listFilter(int gregorianDay) const
{
    // The user's laboratory and radiology flags decide which waiting states are listed, so two
    // users can see different patients on the same day.
    return WaitingListFilter(gregorianDay, AnalysisWaitingStates(CurrentUser.IS_Analyzes, CurrentUser.IS_Radiology));
}

QString TAnalysisWaitingList::stateMenuSql() const
{
    return AnalysisStateMenuSql();
}

void TAnalysisWaitingList::rowChanged()
{
    RefreshLower();
}

void TAnalysisWaitingList::RefreshLower()
{
    if (!HasRow()) {
        // Without this the records of the previously selected patient would stay on screen and
        // could still be edited or voided.
        m_lower.Close();
        return;
    }
    ClientDataSet *set = &m_lower;
    // The same union as the front desk's, narrowed to one patient and with the newest record
    // first.
    OpenRemoteDataSet(
        set, QStringLiteral("Analysis_Waiting_List"),
        DiagnosticsUnionSql(ShownDay(), SetupData.iHijriAdjust, rowCust().units(), DiagnosticsOrder::NewestFirst));
}

void TAnalysisWaitingList::EditRecord()
{
    if (m_lower.Active())
        OpenDiagnosticsRecord(m_lower);
}

void TAnalysisWaitingList::DeleteRecord()
{
    if (!m_lower.Active() || m_lower.IsEmpty())
        return;
    // Read before the void, because RefreshLower loads the set again and loses the current
    // position.
    const QVariantList key = DayList::RowKey(m_lower, DiagnosticsRowKey());
    // When nothing was voided, the list and its position stay as they are.
    if (!VoidDiagnosticsRecord(m_lower, g2))
        return;
    RefreshLower();
    DayList::Restore(m_lower, DiagnosticsRowKey(), key);
}

void TAnalysisWaitingList::Print()
{
    // Covers the selected patient alone, while the front desk's printout covers the whole day.
    if (HasRow())
        PrintRep424(ShownDay(), rowCust().units());
}

void TAnalysisWaitingList::ShowLastVisit()
{
    if (!HasRow())
        return;
    // The visit is looked up by the bill's number together with its type, both from the upper row.
    ShowLastPatientInfo(PatientSearch::LastVisitOfInvoiceWhere(rowInt("Bill_id"), rowInt("Bill_type")),
                        PatientSearch::LastVisitOrder(), rowCust());
}

void ShowAnalysisWaitingList()
{
    ShowScreenOnce<TAnalysisWaitingList>(QStringLiteral("Analysis_Waiting_List"),
                                         QStringLiteral("AnalysisWaitingList"));
}
