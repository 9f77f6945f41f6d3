// What the reception's day screens share (the front desk, the waiting lists,
// the diagnostics front desk): one day's list read from the server into the
// grid, the day stepped by one or picked, the 50-second timer that reads the
// day again keeping the selected row by its key fields, a patient found by
// name or file number, and the labels below the list (the day, its total,
// the count). A screen gives its list's SQL for the day, its grid's columns
// and its toolbar.
#pragma once

#include "client/billing/DayList.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QKeyCombination>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QMenu;
class QTimer;
class QVBoxLayout;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

// The names a day screen is made with.
struct DayListNames
{
    QString objectName;
    QString provider; // the list's dataset on the server
    QString captionE, captionA;
    QString rowKey; // the fields that find the row again, ";" between
    QString custField = QStringLiteral("Cust_id"); // the patient's number in the list
    bool withTotal = true; // a label of the day's total (LCost)
};

class TDayListForm : public QWidget
{
public:
    ~TDayListForm() override;

    // Reads the shown day's list again with its labels.
    void RefreshList();
    int ShownDay() const { return m_day.ShownDay(); }
    // Shows `day` and reads it.
    void SetShownDay(int day);
    const QString &LastSql() const { return m_lastSql; }
    ClientDataSet &db() { return m_db; }
    bool HasRow() { return m_db.Active() && !m_db.IsEmpty(); }

    void Prior();
    void Next();
    void PickDate();
    // The search menu's items after the text was asked: the row of the
    // patient the text finds, or a box that none matched.
    void FindByName(const QString &typed);
    void FindByFile(const QString &typed);
    // What the 50-second timer does: the day read again, the row kept.
    void TimerRefresh();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *Menu = nullptr; // search
    TvelSpeedButton *btnFind = nullptr, *btnDayPrior = nullptr, *btnDayNext = nullptr, *btnGoto = nullptr,
                    *btnrefresh = nullptr, *btnClose = nullptr;
    TvelLabel *LDate = nullptr, *LCost = nullptr, *LCount = nullptr;

protected:
    // `strings` are the form's texts: 1 the count's, 2 the total's, 7 the
    // box of a search that found nothing, and the screen's own.
    TDayListForm(const DayListNames &names, const TxBiStrings &strings, QWidget *parent);

    // The list's SQL for the shown day.
    virtual QString listSql(int day) const = 0;
    // After each read, between the day's label and the count: labels of the
    // screen's own.
    virtual void showDayFigures() {}
    // After each read, once the labels are shown; then rowChanged().
    virtual void afterRefresh() {}
    // The grid's current row moved (and after each read).
    virtual void rowChanged() {}

    // Colours the grids, shows today and starts the timer; false, having
    // said why, when the list cannot be read.
    bool openToday();
    // The buttons of the day: find (with its menu), prior, next, the date
    // (on `dateKey`), refresh (on `refreshKey`) and close.
    void makeDayButtons(QKeyCombination dateKey, QKeyCombination refreshKey);
    // Lays the buttons out as a toolbar row of the form; the list and its
    // labels follow the first toolbar.
    QHBoxLayout *addToolbar(std::initializer_list<QWidget *> buttons);
    // Once the grid has its columns, the first of them the time: that column
    // centred and the grid bound to the list.
    void bindTimedGrid();
    // A double click on a row, or Enter with no modifier, runs `open` guarded.
    void openRowOnEnter(std::function<void()> open);
    // The total of the shown day's invoices in LCost, asked of the server.
    void showDayTotal();
    // `total` in LCost as the day's total.
    void showDayTotal(Currency total);

    // The key of the current row, and the list read again back on it.
    QVariantList rowKey();
    void refreshAt(const QVariantList &key);
    // The row's patient gets `state` on today's waiting list; the row is kept.
    void setRowWaitState(int state);
    // Opens the row's invoice in its editor, by command name.
    void openRowInvoice();
    int rowInt(const char *field);
    Currency rowCust();

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_footer = nullptr;
    ClientDataSet m_db;
    DataSource m_source;

private:
    void addListAndFooter();
    void locateCustomer(Currency custId);

    DayListNames m_names;
    DayList m_day;
    QString m_lastSql;
};
