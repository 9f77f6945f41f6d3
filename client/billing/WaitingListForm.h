// What the doctors' and the analysis waiting lists share: one day's rows of
// the waiting list in the states a screen shows (filtered on the shown day's
// Gregorian date, the date rows are stamped with), coloured by state, with
// the day list's steps, date pick, search by name or file number and
// 50-second refresh keeping the row by its WaitingId, and the state menu that
// sends the patient on through AddToWaitingList. A screen gives its filter,
// its state menu and its toolbar.
#pragma once

#include "client/billing/DayListForm.h"

class TWaitingListForm : public TDayListForm
{
public:
    // `provider` names the list's dataset on the server.
    TWaitingListForm(const QString &objectName, const QString &provider, const QString &captionE,
                     const QString &captionA, QWidget *parent = nullptr);
    ~TWaitingListForm() override;

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();
    // The state menu's items, read anew.
    void FillStateMenu();
    // A state menu item: the row's patient gets `state` on today's list.
    void SetWaitState(int state);

    QMenu *Menu2 = nullptr; // states
    TvelSpeedButton *btnWaiting = nullptr;

protected:
    // The Where clause of the list for the Gregorian day.
    virtual QString listFilter(int gregorianDay) const = 0;
    virtual QString stateMenuSql() const = 0;

    QString listSql(int day) const override;
    void showDayFigures() override;

    // The shared buttons: the state menu, find, days, date, refresh, close.
    void makeDayButtons(QKeyCombination dateKey);

private:
    void buildGrid();
};
