// What the doctors' and the analysis waiting lists share: one day's rows of
// the waiting list in the states a screen shows (filtered on the shown day's
// Gregorian date, the date rows are stamped with), coloured by state, with
// the day's steps, the date pick, the search by name or file number, the
// state menu that sends the patient on through AddToWaitingList, and the
// 50-second refresh that keeps the row by its WaitingId. A screen gives its
// filter, its state menu and its toolbar.
#pragma once

#include "client/billing/DayList.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QKeyCombination;
class QMenu;
class QTimer;
class QVBoxLayout;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TWaitingListForm : public QWidget
{
public:
    // `provider` names the list's dataset on the server.
    TWaitingListForm(const QString &objectName, const QString &provider, const QString &captionE,
                     const QString &captionA, QWidget *parent = nullptr);
    ~TWaitingListForm() override;

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();
    void RefreshList();
    int ShownDay() const { return m_day.ShownDay(); }
    void SetShownDay(int day);
    const QString &LastSql() const { return m_lastSql; }
    ClientDataSet &db() { return m_db; }
    bool HasRow() { return m_db.Active() && !m_db.IsEmpty(); }

    void Prior();
    void Next();
    void PickDate();
    void FindByName(const QString &typed);
    void FindByFile(const QString &typed);
    // The state menu's items, read anew.
    void FillStateMenu();
    // A state menu item: the row's patient gets `state` on today's list.
    void SetWaitState(int state);
    // What the 50-second timer does.
    void TimerRefresh();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *Menu = nullptr;  // search
    QMenu *Menu2 = nullptr; // states
    TvelSpeedButton *btnWaiting = nullptr, *btnFind = nullptr, *btnDayPrior = nullptr, *btnDayNext = nullptr,
                    *btnGoto = nullptr, *btnrefresh = nullptr, *btnClose = nullptr;
    TvelLabel *LDate = nullptr, *LCost = nullptr, *LCount = nullptr;

protected:
    // The Where clause of the list for the Gregorian day.
    virtual QString listFilter(int gregorianDay) const = 0;
    virtual QString stateMenuSql() const = 0;
    // After each refresh (labels of the screen's own, a lower list).
    virtual void afterRefresh() {}
    // The grid's current row moved.
    virtual void rowChanged() {}

    // A toolbar button on this form; `action` runs guarded on its click.
    TvelSpeedButton *makeButton(const char *name, const char *english, const char *arabic, QKeyCombination key,
                                std::function<void()> action);
    // The shared buttons: the state menu, find, days, date, refresh, close.
    void makeDayButtons(QKeyCombination dateKey);
    // Lays the buttons out as a toolbar row of the form.
    QHBoxLayout *addToolbar(std::initializer_list<QWidget *> buttons);
    // The row's integer or patient number.
    int rowInt(const char *field);
    Currency rowCust();

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_footer = nullptr; // the labels below the list, made with the first toolbar

private:
    void buildGrid();
    void locateCustomer(Currency custId);

    QString m_provider;
    DayList m_day;
    QString m_lastSql;
    ClientDataSet m_db;
    DataSource m_source;
};
