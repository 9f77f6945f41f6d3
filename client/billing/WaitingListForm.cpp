// The waiting lists' shared screen.
#include "client/billing/WaitingListForm.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/core/DataBar.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/PatientLists.h"
#include "common/SetupData.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Guard.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The table is a function-local static, built on the first call and handed out by reference, so it
// outlives the forms whose constructor passes it to TDayListForm.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {2, QStringLiteral("إجمالي التكلفة ="), QStringLiteral("Ttoal cost =")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
        {14, QStringLiteral("الطبيب :"), QStringLiteral("Doctor :")},
    };
    return table;
}

} // namespace

TWaitingListForm::TWaitingListForm(const QString &objectName, const QString &provider, const QString &captionE,
                                   const QString &captionA, QWidget *parent)
    : TDayListForm({objectName, provider, captionE, captionA, QStringLiteral("WaitingId")}, strings(), parent)
{
    buildGrid();
    // BillTimeStr is a calculated field. The grid's time column shows this text, which
    // OnCalcFields makes for a row from its InsertTime integer, so a change to InsertTime needs no
    // second stored value.
    Field &time = m_db.Add<StringField>(QStringLiteral("BillTimeStr"), 8);
    time.SetFieldKind(FieldKind::Calculated);
    m_db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("BillTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("InsertTime")).AsInteger(), SettingsCalendar()));
    };
    m_db.AfterScroll = [this](ClientDataSet &) { RunGuarded([this] { rowChanged(); }); };

    Menu2 = new QMenu(this);
    Menu2->setObjectName(QStringLiteral("Menu2"));
}

TWaitingListForm::~TWaitingListForm()
{
    // The handler captures this form, while m_db is inherited and outlives this destructor.
    // Cleared here, it cannot call rowChanged on a half-destroyed form if the base class still
    // moves or closes the dataset.
    m_db.AfterScroll = nullptr;
}

void TWaitingListForm::makeDayButtons(QKeyCombination dateKey)
{
    btnWaiting = NewBarButton(this, "btnWaiting", "Prcess", "الإجراء", QKeyCombination(), [this] {
        // Without a current row there is no patient to give a state to, so the click does nothing.
        // With one, the menu is filled anew on each click and so follows what stateMenuSql gives
        // at that moment.
        if (!HasRow())
            return;
        FillStateMenu();
        PopupUnder(btnWaiting, Menu2);
    });
    TDayListForm::makeDayButtons(dateKey, QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
}

void TWaitingListForm::buildGrid()
{
    // Mind the order inside a row: the Arabic field comes before the English one, but the English
    // caption comes before the Arabic. Columns whose text does not depend on the language name the
    // same field twice.
    AddReadOnlyColumns(*G, {
                               {"BillTimeStr", "BillTimeStr", "Time", "الوقت", 70},
                               {"BillTypeA", "BillTypeE", "Type", "النوع", 120},
                               {"Bill_id", "Bill_id", "Serial", "الرقم", 60},
                               {"Cust_name", "Cust_name", "Patient name", "اسم المريض", 180},
                               {"File_id", "File_id", "File no.", "رقم الملف", 65},
                               {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 80},
                               {"DoctorNameA", "DoctorNameE", "Doctor name", "اسم الطبيب", 130},
                               {"StatusA", "StatusE", "Status", "الحالة", 200},
                           });
    bindTimedGrid();
    // The colour comes from the State of the record m_db stands on, not from the row argument.
    // With no row the cell keeps the colour it came with.
    G->_OnCellColor = [this](GridEngine &, int, QColor &, QColor &cell) {
        if (HasRow())
            cell = GridEngine::colorOf(WaitingRowColour(m_db.FieldByName(QStringLiteral("State")).AsInteger()));
    };
}

bool TWaitingListForm::Open()
{
    LCost->setVisible(SetupData.ShowTotalonFrontDesk);
    // The result is kept rather than returned at once, because Fx->Loaded() has to run after a
    // failed read too.
    const bool opened = openToday();
    Fx->Loaded();
    return opened;
}

// The shown day first becomes the Gregorian day, with the Hijri adjustment applied. The screen's
// listFilter turns that day into a Where clause, and WaitingListSql puts the clause into the full
// query.
QString TWaitingListForm::listSql(int day) const
{
    return WaitingListSql(listFilter(WaitingListDay(day, SetupData.iHijriAdjust)));
}

void TWaitingListForm::showDayFigures()
{
    // The same setting hides LCost in Open, so no total is worked out for a label nobody sees.
    if (SetupData.ShowTotalonFrontDesk)
        showDayTotal();
}

void TWaitingListForm::FillStateMenu()
{
    FillWaitStateMenu(Menu2, stateMenuSql(), [this](int state) { SetWaitState(state); });
}

void TWaitingListForm::SetWaitState(int state)
{
    setRowWaitState(state);
}
