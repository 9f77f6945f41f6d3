// The diagnostics front desk.
#include "client/diagnostics/AnalysisFrontDesk.h"

#include "client/core/DataBar.h"
#include "client/diagnostics/AnalysisFrontDeskRules.h"
#include "client/diagnostics/DiagnosticsDayList.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/Rep_424.h"
#include "common/SetupData.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"

using diagnostics::DiagnosticKind;

namespace {

// Puts one day's diagnostic records under a toolbar that creates, edits, voids and prints them.
// The base form owns the list and the shown day; this class supplies the query through listSql and
// the two fields that identify a row. Editing and voiding both act on the current row of m_db, and
// a void that succeeds reloads the list at the same record. The constructor creates the buttons in
// an order that decides who gets a shared shortcut.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
    };
    return table;
}

} // namespace

TAnalysisFrontDesk::TAnalysisFrontDesk(QWidget *parent)
    : TDayListForm({QStringLiteral("AnalysisFrontDesk"), QStringLiteral("Analysis_Front_Desk"),
                    QStringLiteral("Front desk operations (Analysis - X-Ray - Ultrasound ) "),
                    QStringLiteral("إستقبال المرضى ( تحاليل - اشعة سينية - رنين مغناطيسى )"), DiagnosticsRowKey(),
                    QStringLiteral("Cust_ID"), false},
                   strings(), parent)
{
    // Each button gets its own handler with the kind copied in, so it stays valid after the
    // constructor ends. The patient is passed as 0 because no row has to be selected here, unlike
    // on the waiting list, which passes its row's patient.
    const auto creator = [](DiagnosticKind kind) { return [kind] { NewDiagnosticsRecord(kind, 0); }; };
    // F4 and F10 are carried twice; each goes to the later button.
    btnAnlysis = NewBarButton(this, "btnAnlysis", "Analysis", "تحليل", QKeyCombination(Qt::Key_F4),
                              creator(DiagnosticKind::Analysis));
    btnAnalysisSens = NewBarButton(this, "btnAnalysisSens", "Analysis - Senstivity", "تحليل - حساسية",
                                   QKeyCombination(Qt::Key_F4), creator(DiagnosticKind::SensitivityAnalysis));
    btnXRay = NewBarButton(this, "btnXRay", "X-Ray", "أشعة سينية", QKeyCombination(Qt::Key_F6),
                           creator(DiagnosticKind::XRay));
    btnUltraSound = NewBarButton(this, "btnUltraSound", "Ultrasound", "رنين مغناطيسى", QKeyCombination(Qt::Key_F7),
                                 creator(DiagnosticKind::UltraSound));
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
                           [this] { EditRecord(); });
    btnDel = NewBarButton(this, "btnDel", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
                          [this] { DeleteRecord(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    // Has to come after btnPrint is made: both ask for F10, and swapping the two calls would move
    // the key to Print.
    makeDayButtons(QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::Key_F10));
    addToolbar({btnAnlysis, btnAnalysisSens, btnXRay, btnUltraSound, btnEdit, btnDel, btnPrint, btnrefresh, btnFind,
                btnDayPrior, btnDayNext, btnGoto, btnClose});

    SetUpDiagnosticsGrid(G, m_db, &m_source, true);
    openRowOnEnter([this] { EditRecord(); });
    setMinimumSize(900, 440);
    resize(1000, 520);
}

bool TAnalysisFrontDesk::Open()
{
    // The result is kept so that Loaded runs even when the list could not be read.
    const bool opened = openToday();
    Fx->Loaded();
    return opened;
}

QString TAnalysisFrontDesk::listSql(int day) const
{
    // No patient is given, so the day's records of every patient are listed.
    return DiagnosticsUnionSql(day, SetupData.iHijriAdjust, std::nullopt, DiagnosticsOrder::ByKind);
}

void TAnalysisFrontDesk::EditRecord()
{
    OpenDiagnosticsRecord(m_db);
}

void TAnalysisFrontDesk::DeleteRecord()
{
    if (!HasRow())
        return;
    // Taken before the void, while the row is still current. Kind and number are both needed: an
    // X-ray 12 and an ultrasound 12 can stand in the same list.
    const QVariantList key = rowKey();
    if (VoidDiagnosticsRecord(m_db, G))
        refreshAt(key);
}

void TAnalysisFrontDesk::Print()
{
    // Prints the day on screen, which need not be today, for all patients.
    PrintRep424(ShownDay(), std::nullopt);
}

void ShowAnalysisFrontDesk()
{
    ShowScreenOnce<TAnalysisFrontDesk>(QStringLiteral("Analysis_Front_Desk"), QStringLiteral("AnalysisFrontDesk"));
}
