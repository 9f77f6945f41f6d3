// The diagnostics front desk: everything diagnostic of one day (laboratory
// and culture-sensitivity analyses, X-ray and ultrasound reports, voided
// ones greyed), by kind. New records of each kind, a row's record opened or
// voided by its kind and number, a patient found by name or file number, the
// day printed (424), the days stepped; refreshes every 50 seconds keeping
// the row by kind and number. Exists once, as "AnalysisFrontDesk".
#pragma once

#include "client/billing/DayList.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class QMenu;
class QTimer;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TAnalysisFrontDesk : public QWidget
{
public:
    explicit TAnalysisFrontDesk(QWidget *parent = nullptr);
    ~TAnalysisFrontDesk() override;

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();
    void RefreshList();
    int ShownDay() const { return m_day.ShownDay(); }
    void SetShownDay(int day);
    ClientDataSet &db() { return m_db; }
    const QString &LastSql() const { return m_lastSql; }

    void Prior();
    void Next();
    void PickDate();
    void EditRecord();
    void DeleteRecord();
    void FindByName(const QString &typed);
    void FindByFile(const QString &typed);
    void Print();
    // What the 50-second timer does.
    void TimerRefresh();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *Menu = nullptr;
    TvelSpeedButton *btnAnlysis = nullptr, *btnAnalysisSens = nullptr, *btnXRay = nullptr, *btnUltraSound = nullptr,
                    *btnEdit = nullptr, *btnDel = nullptr, *btnPrint = nullptr, *btnrefresh = nullptr,
                    *btnFind = nullptr, *btnDayPrior = nullptr, *btnDayNext = nullptr, *btnGoto = nullptr,
                    *btnClose = nullptr;
    TvelLabel *LDate = nullptr, *LCount = nullptr;

private:
    void locateCustomer(Currency custId);

    DayList m_day;
    QString m_lastSql;
    ClientDataSet m_db;
    DataSource m_source;
};

void ShowAnalysisFrontDesk();
