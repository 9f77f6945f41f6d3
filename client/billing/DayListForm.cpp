// The reception's day screens' shared part.
#include "client/billing/DayListForm.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/finance/Daily_TransRules.h"
#include "client/services/WaitingList.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

// Runs a screen around one day's remote list. Day steps, picked dates, the timer and a return to
// the window all lead to RefreshList, which asks the subclass for the SQL of the shown day, loads
// m_db and rewrites the labels. Reloads that must keep the selection go through refreshAt with a
// key read beforehand. A subclass makes its buttons before it passes them to addToolbar, whose
// first call also creates the labels RefreshList writes to, so openToday has to come after that.
// User actions and timer ticks run under RunGuarded, so that an exception does not escape into
// Qt's event loop.
TDayListForm::TDayListForm(const DayListNames &names, const TxBiStrings &strings, QWidget *parent)
    : QWidget(parent), m_source(&m_db), m_names(names)
{
    setObjectName(names.objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings);
    Fx->setCaption_e(names.captionE);
    Fx->setCaption_a(names.captionA);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(CaptionPanel(this, names.captionE, names.captionA));
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));

    // Only configured here; openToday starts it after the first successful read, so no tick comes
    // before the list is open.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50000);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerRefresh(); }); });
    // Back from an invoice it opened, the day shows what was saved there.
    WhenReactivated(this, [this] { RunGuarded([this] { TimerRefresh(); }); });
}

TDayListForm::~TDayListForm()
{
    // The grid is a child widget, destroyed by the QWidget base only after the members m_source
    // and m_db are gone. Unbinding it first keeps it from reaching a dead data source.
    G->SetDataSource(nullptr);
}

void TDayListForm::makeDayButtons(QKeyCombination dateKey, QKeyCombination refreshKey)
{
    // Gets no click handler here, because AddPatientFindMenu connects the button to its popup.
    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    Menu = AddPatientFindMenu(this, Fx, btnFind, [this](bool byFile, const QString &typed) {
        if (byFile)
            FindByFile(typed);
        else
            FindByName(typed);
    });
    btnDayPrior = NewBarButton(this, "btnDayPrior", "Prior", "السابق",
                               QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus), [this] { Prior(); });
    btnDayNext = NewBarButton(this, "btnDayNext", "Next", "التالى", QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus),
                              [this] { Next(); });
    btnGoto = NewBarButton(this, "btnGoto", "Date", "التاريخ", dateKey, [this] { PickDate(); });
    btnrefresh = NewBarButton(this, "btnrefresh", "Refresh", "تحديث", refreshKey, [this] { RefreshList(); });
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
}

QHBoxLayout *TDayListForm::addToolbar(std::initializer_list<QWidget *> buttons)
{
    auto *bar = new QHBoxLayout;
    for (QWidget *w : buttons)
        bar->addWidget(w);
    bar->addStretch();
    m_layout->addLayout(bar);
    // A null m_footer marks the first toolbar. A later call finds it set, so its row lands below
    // the list and the labels.
    if (!m_footer)
        addListAndFooter();
    return bar;
}

void TDayListForm::addListAndFooter()
{
    m_layout->addWidget(G, 1);
    m_footer = new QHBoxLayout;
    const auto label = [this](const char *name) {
        auto *l = new TvelLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_footer->addWidget(l);
        return l;
    };
    LDate = label("LDate");
    m_footer->setStretchFactor(LDate, 1);
    // Without a total LCost stays null, so such a screen must not call showDayTotal, which writes
    // to the label unchecked.
    if (m_names.withTotal)
        LCost = label("LCost");
    LCount = label("LCount");
    m_layout->addLayout(m_footer);
}

void TDayListForm::bindTimedGrid()
{
    // Needs the grid's columns to exist already. The column is edited in place through a
    // reference, so ColumnsChanged has to tell the grid before it is bound.
    GridColumn &time = G->Columns(0);
    time.Align_a = time.Align_e = time.Alignment = TextAlignment::Center;
    G->ColumnsChanged();
    G->SetDataSource(&m_source);
}

void TDayListForm::openRowOnEnter(std::function<void()> open)
{
    connect(G, &QAbstractItemView::doubleClicked, this, [open] { RunGuarded(open); });
    G->OnKeyDown = [open](GridEngine &, int &key, Qt::KeyboardModifiers shift) {
        // The keypad's Enter arrives with KeypadModifier, which the mask leaves out, so it opens
        // the row too.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Zeroed through the reference before `open` runs, so the caller gets no Enter back
            // even when opening fails.
            key = 0;
            RunGuarded(open);
        }
    };
}

bool TDayListForm::openToday()
{
    ColorFormGrids(this);
    m_day.SetShownDay(TodayIntDate());
    const bool opened = RunGuarded([this] {
        RefreshList();
        // RefreshList returns normally when the set stays closed; the throw turns that into a
        // false from RunGuarded, and the timer is not started.
        if (!m_db.Active())
            throw SilentAbort();
    });
    if (opened)
        Timer1->start();
    return opened;
}

void TDayListForm::SetShownDay(int day)
{
    m_day.SetShownDay(day);
    RefreshList();
}

void TDayListForm::RefreshList()
{
    m_lastSql = listSql(m_day.ShownDay());
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, m_names.provider, m_lastSql);
    // A closed set leaves the labels as they were and skips the subclass hooks, which may
    // therefore rely on an open list.
    if (!m_db.Active())
        return;
    try {
        LDate->setText(
            QStringLiteral(" ")
            + LongDateText(m_day.ShownDay(), SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft())
            + QStringLiteral(" "));
        showDayFigures();
        LCount->setText(RecordCountText(Fx->GetBiString(1), m_db.RecordCount()));
        afterRefresh();
        rowChanged();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TDayListForm::showDayTotal()
{
    // A query of its own over Bills_a, not a sum of the loaded rows, so what the list's SQL
    // filters out does not change the total.
    showDayTotal(RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(),
                            FrontDeskTotalCriteria(m_day.ShownDay(), SetupData.iHijriAdjust)));
}

void TDayListForm::showDayTotal(Currency total)
{
    LCost->setText(QStringLiteral(" ") + Fx->GetBiString(2) + QStringLiteral(" ") + DayAmountText(total));
}

QVariantList TDayListForm::rowKey()
{
    return DayList::RowKey(m_db, m_names.rowKey);
}

void TDayListForm::refreshAt(const QVariantList &key)
{
    // `key` must be read before this call, since the reload replaces the rows. If the list ends up
    // closed, Restore does nothing.
    RefreshList();
    DayList::Restore(m_db, m_names.rowKey, key);
}

void TDayListForm::TimerRefresh()
{
    // A closed list is not retried by the timer; the refresh button or a change of day reads it
    // again.
    if (m_db.Active())
        refreshAt(rowKey());
}

void TDayListForm::Prior()
{
    if (m_day.Prior())
        RefreshList();
}

void TDayListForm::Next()
{
    if (m_day.Next())
        RefreshList();
}

void TDayListForm::PickDate()
{
    // A result of 0 means no date was picked, and the shown day stays.
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetShownDay(picked);
}

void TDayListForm::locateCustomer(Currency custId)
{
    // Zero is FindDayListPatient's answer for no match.
    if (custId == Currency())
        ShowErrorAbort(Fx->GetBiString(7), G);
    // The search covers all customers, not just this day's, so a patient may be found who has no
    // row here. The result of Locate is ignored and no message follows.
    if (m_db.Active())
        m_db.Locate(m_names.custField, QVariant(qlonglong(custId.units())));
}

void TDayListForm::FindByName(const QString &typed)
{
    locateCustomer(FindDayListPatient(false, typed));
}

void TDayListForm::FindByFile(const QString &typed)
{
    locateCustomer(FindDayListPatient(true, typed));
}

void TDayListForm::setRowWaitState(int state)
{
    if (!HasRow())
        return;
    // Read before the state is written, because the reload in refreshAt loses the current row.
    const QVariantList key = rowKey();
    AddToWaitingList(state, rowInt("Bill_id"), rowInt("Bill_type"), QString(), true, false, false, rowCust(),
                     rowInt("Clinic_id"), rowInt("Doctor_id"));
    refreshAt(key);
}

void TDayListForm::openRowInvoice()
{
    if (!HasRow())
        return;
    // The row's type and periodic flag take part in choosing the editor, so listSql must supply
    // IsPeriodic, Contract_id and Contract_class_id besides the bill, doctor and patient fields.
    const FrontDeskOpen open = FrontDeskOpenOf(
        rowInt("Bill_type"), m_db.FieldByName(QStringLiteral("IsPeriodic")).AsBoolean(), rowInt("Bill_id"),
        rowInt("Doctor_id"), rowInt("Contract_id"), rowInt("Contract_class_id"), rowCust());
    RunDayListOpen(open.screenKey, open.command, open.argument);
}

// Reads the current row, so callers check HasRow first.
int TDayListForm::rowInt(const char *field)
{
    return m_db.FieldByName(QString::fromLatin1(field)).AsInteger();
}

Currency TDayListForm::rowCust()
{
    // The fixed name, not m_names.custField, which serves only the search; a list that names
    // another field there still needs Cust_id for this.
    return m_db.FieldByName(QStringLiteral("Cust_id")).AsCurrency();
}
