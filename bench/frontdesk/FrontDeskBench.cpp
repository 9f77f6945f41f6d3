// The front desk over a day of 5,000 invoices, end to end: the server
// program (HalvoranSvr) in a process of its own on a loopback port over a
// database made by the creation batch, as a workstation meets it (sharing
// no process, and so no heap settings, with the server), the client logged
// in, the front desk opened on the day (its list
// opened over the wire into the client's dataset, the grid, the day's total
// and count) and then refreshed as its 50-second timer does, keeping the row.
//
// Baseline, in the same run: the list's query run directly on the database
// (best of the rounds for each, taken in turn: 3, or the second argument).
//
// Target: opening the day and the timer's refresh each take at most 2 times
// the query; the refresh keeps the selected row, and the list shows every
// invoice of the day. The day's size is the first argument (default 5,000
// invoices); the second the rounds (default 3: more on a loaded machine).
// Exits with 1 when a check fails or the target is missed.
#include "bench/BenchServer.h"
#include "bench/ProgramHome.h"
#include "client/billing/Front_Desk.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CommonClient.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

int Invoices = 5000; // the day's invoices: the first argument
constexpr int Patients = 2000;
constexpr int Doctors = 10;
int Rounds = 3; // the second argument
constexpr double Target = 2.0;

// The day's invoices: both kinds, ten doctors, every fiftieth voided, every
// other one on the waiting list with a state; times spread over the day.
bool fill(sql::SqlConnection &db, int day)
{
    sql::SqlTransaction t(db);
    bool ok = bench::Run(db, QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"));
    for (int d = 101; ok && d <= 100 + Doctors; ++d)
        ok = bench::Run(db, QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (?, ?, ?)"),
                        {d, QStringLiteral("طبيب %1").arg(d), QStringLiteral("Doctor %1").arg(d)});
    for (int p = 1; ok && p <= Patients; ++p)
        ok = bench::Run(db,
                        QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) "
                                       "Values (?, 7, ?, ?, ?)"),
                        {p, p, QStringLiteral("مريض %1").arg(p), QStringLiteral("Patient %1").arg(p)});
    for (int i = 1; ok && i <= Invoices; ++i) {
        const int type = 1 + i % 2;
        const int id = (i + 1) / 2;
        const int doctor = 101 + i % Doctors;
        const int patient = 1 + i % Patients;
        const int time = Vel::MakeIntTime(8 + i * 12 / Invoices, i % 60);
        const Currency total = Currency(100 + i % 97);
        ok = bench::Run(
            db,
            QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, "
                           "Cust_id, Total_Cost, Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id, "
                           "Contract_id, Contract_class_id) Values (?, ?, ?, ?, ?, 1, ?, ?, 0, 0, ?, ?, 0, 0, 0, 0)"),
            {type, id, day, time, doctor, patient, QVariant::fromValue(total),
             QVariant::fromValue(i % 3 == 0 ? total : Currency()), i % 50 == 0 ? 1 : 0});
        if (ok && i % 2 == 0)
            ok = bench::Run(
                db,
                QStringLiteral("Insert Into Wait_List (WaitingId, Doctor_id, Clinic_id, Cust_id, Counter, IsReturn, "
                               "IsRad, IsLab, IsDoc, Bill_id, Booking_Id, State, MoreData, ReferredBy, InsertTime, "
                               "InsertDate, ManId, Bill_type) Values (?, ?, 1, ?, ?, 0, 0, 0, 1, ?, 0, ?, '', 0, ?, "
                               "?, 2, ?)"),
                {i / 2, doctor, patient, i / 2, id, 1 + i % 6, time, day, type});
    }
    return ok && t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool number = true;
    if (argc > 1)
        Invoices = QString::fromLocal8Bit(argv[1]).toInt(&number);
    if (number && argc > 2)
        Rounds = QString::fromLocal8Bit(argv[2]).toInt(&number);
    if (!number || Invoices < 100 || Rounds < 1) {
        std::fprintf(stderr, "usage: bench_frontdesk [invoices in the day, at least 100; default 5000] "
                             "[rounds, default 3]\n");
        return 1;
    }
    std::printf("a day of %d invoices\n", Invoices);
    bench::BenchServer served;
    if (!served.created())
        return 1;
    const int day = Vel::QDateToIntDate(QDate::currentDate());
    auto db = served.open();
    if (!db || !fill(*db, day)) {
        std::fprintf(stderr, "filling the day failed\n");
        return 1;
    }
    int port = 0;
    QString fingerprint;
    bench::ServerProcess program;
    if (!program.startOver(bench::ServerProgram(HALVORAN_SERVER_PROGRAM), served.home(), &port, &fingerprint))
        return 1;
    RecordingMessageService messages;
    TDM dm;
    if (!served.logIn(dm, messages, port, fingerprint))
        return 1;
    Vel::SetAppRightToLeft(false);
    CurrentUser = TzSecUserInfo();
    CurrentUser.User_id = 2;
    CurrentUser.User_name = QStringLiteral("Admin");
    SetupData = TAppSetupDataRec();
    SetupData.ShowTotalonFrontDesk = true;

    const QString sql = FrontDeskSql(day, 0);
    double bestQuery = 1e9, bestOpen = 1e9, bestRefresh = 1e9;
    bool rowsShown = true, rowKept = true;
    QElapsedTimer clock;
    for (int round = 0; round < Rounds; ++round) {
        clock.start();
        const sql::SqlResult r = db->execute(sql);
        const double query = clock.nsecsElapsed() / 1e9;
        if (!r.ok) {
            std::fprintf(stderr, "query: %s\n", qPrintable(r.error));
            return 1;
        }

        TfrxontDesk desk;
        desk.resize(1000, 700);
        desk.show();
        clock.start();
        const bool opened = desk.Open();
        QApplication::processEvents(); // the grid paints its first page
        const double open = clock.nsecsElapsed() / 1e9;
        if (!opened) {
            std::fprintf(stderr, "the front desk did not open: %s\n", qPrintable(messages.lastText()));
            return 1;
        }
        rowsShown = rowsShown && desk.db().RecordCount() == Invoices && int(r.rows.size()) == Invoices;

        // A row in the middle of the day stays selected through the refresh.
        desk.db().MoveBy(Invoices / 2);
        const int type = desk.db().FieldByName(QStringLiteral("Bill_type")).AsInteger();
        const int id = desk.db().FieldByName(QStringLiteral("Bill_id")).AsInteger();
        clock.start();
        desk.TimerRefresh();
        QApplication::processEvents();
        const double refresh = clock.nsecsElapsed() / 1e9;
        rowKept = rowKept && desk.db().FieldByName(QStringLiteral("Bill_type")).AsInteger() == type
                  && desk.db().FieldByName(QStringLiteral("Bill_id")).AsInteger() == id;
        desk.Timer1->stop();

        std::printf(
            "round %d: query on the database %.3f s (%d rows); front desk opened %.3f s; timer refresh %.3f s\n",
            round + 1, query, int(r.rows.size()), open, refresh);
        bestQuery = std::min(bestQuery, query);
        bestOpen = std::min(bestOpen, open);
        bestRefresh = std::min(bestRefresh, refresh);
    }

    const double openRatio = bestOpen / bestQuery;
    const double refreshRatio = bestRefresh / bestQuery;
    std::printf("every invoice of the day listed: %s\n", rowsShown ? "yes" : "NO");
    std::printf("the refresh kept the selected row: %s\n", rowKept ? "yes" : "NO");
    std::printf("opening the day / the query: %.2f (at most %.1f: %s)\n", openRatio, Target,
                openRatio <= Target ? "met" : "NOT met");
    std::printf("timer refresh / the query: %.2f (at most %.1f: %s)\n", refreshRatio, Target,
                refreshRatio <= Target ? "met" : "NOT met");
    return rowsShown && rowKept && openRatio <= Target && refreshRatio <= Target ? 0 : 1;
}
