// Today's follow-ups: the consultation lines whose free follow-up visit is
// still open, for every doctor or for one doctor, and "Follow-up done" that
// closes the selected line's follow-up. A window of fixed size that exists
// once, as "FollowupToday"; opened only when the user has the Open right of
// Followup_Today and the list holds a line.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>
#include <optional>

class TqalDBGrid;
class TvelForm;
class TvelSpeedButton;

class TFollowupToday : public QWidget
{
public:
    // `doctor`: only that doctor's invoices; none for every doctor.
    explicit TFollowupToday(std::optional<int> doctor = std::nullopt, QWidget *parent = nullptr);
    ~TFollowupToday() override;

    // The opening: the Open right, then the list. False, having said why (the
    // refusal, the list's error, or message 101 for an empty list), when the
    // window is not to show.
    bool Open();
    // Reads the list again, the selected line kept while it is still listed.
    void Load();
    // Asks, then closes the selected line's follow-up with today's date and
    // reads the list again; nothing without a selected line; a refused update
    // shows the server's error.
    void FollowupDone();

    std::optional<int> Doctor() const { return m_doctor; }
    const QString &LastSql() const { return m_lastSql; }
    ClientDataSet &db() { return m_db; }

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelSpeedButton *btnDone = nullptr, *btnRefresh = nullptr, *btnClose = nullptr;

private:
    void buildGrid();

    std::optional<int> m_doctor;
    QString m_lastSql;
    ClientDataSet m_db;
    DataSource m_source;
};

// Brings the open list forward (keeping its doctor) or opens it for every
// doctor / for `doctor`.
void ShowFollowupToday();
void ShowFollowupTodayForDoctor(int doctor);
