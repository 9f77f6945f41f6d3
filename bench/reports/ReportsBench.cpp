// The clinics-income report (436) over a month of 100,000 bills with their
// vouchers, end to end: the server program on a loopback port, in a process
// of its own as at a clinic (in this one, the server's own heap settings and
// trims would hold for the client too), over a database made by the
// creation batch, the client logged in, the report's
// dialog given the month and its Ok pressed; the clock runs from the click
// to the last page laid out (the moment the pages reach the preview). That
// is the dataset's text registered and opened over the wire, the rows read
// into the client's dataset, the template loaded and both passes of the
// layout.
//
// Baseline, in the same run: the report's query alone as the dialog runs it,
// its text registered under the report's provider and the dataset opened
// over the wire into a client dataset (best of the rounds for both, taken in
// turn). The time of the query on the database engine alone is printed
// beside it for information, and so is the layout alone: the report, once in
// its preview, prepared again over the rows it has read.
// The report's grand totals (total, income, company share, paid, adjustment,
// cash, other, bills) are checked against direct sums over the bills and
// their vouchers.
//
// Target: from Ok to the last page takes at most 2 times the query on the
// engine. The month's size is the first argument (default 100,000 bills).
// Exits with 1 when a check fails or the target is missed.
#include "bench/BenchServer.h"
#include "bench/ProgramHome.h"
#include "client/core/CommonClient.h"
#include "client/core/ReportLoader.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/Rep_436.h"
#include "client/reports/Rep_436Rules.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int Bills = 100000; // the month's bills: the first argument
constexpr int Patients = 5000;
constexpr int Clinics = 10;
constexpr int Rounds = 3;
constexpr double Target = 2.0;
constexpr int First = 20240301;
constexpr int Last = 20240330;

Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                           : Currency::parse(v.toString()).value_or(Currency());
}

// A month of bills: both kinds, ten clinics, every hundredth voided; each
// with a collecting voucher of what the patient owes (cash, or by cheque
// every third), an adjustment debit of 5 every tenth and a deleted
// collection of 20 every seventh. Amount follows the vouchers.
bool fill(sql::SqlConnection &db)
{
    sql::SqlTransaction t(db);
    bool ok = bench::Run(db, QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"));
    for (int c = 101; ok && c <= 100 + Clinics; ++c)
        ok = bench::Run(db, QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (?, ?, ?)"),
                        {c, QStringLiteral("عيادة %1").arg(c), QStringLiteral("Clinic %1").arg(c)})
             && bench::Run(db, QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (?, ?, ?)"),
                           {c, QStringLiteral("طبيب %1").arg(c), QStringLiteral("Doctor %1").arg(c)});
    for (int p = 1; ok && p <= Patients; ++p)
        ok = bench::Run(db,
                        QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) "
                                       "Values (?, 7, ?, ?, ?)"),
                        {p, p, QStringLiteral("مريض %1").arg(p), QStringLiteral("Patient %1").arg(p)});
    int vouchers[3] = {0, 0, 0};
    for (int i = 1; ok && i <= Bills; ++i) {
        const int type = 1 + i % 2;
        const Currency total = Currency(100 + i % 97) + Currency::fromRaw((i % 4) * 2500);
        const Currency patDisc = type == 1 ? Currency(i % 10) : Currency();
        const Currency coDisc = type == 2 ? Currency(60 + i % 20) : Currency();
        const Currency net = total - patDisc - coDisc;
        const bool cheque = i % 3 == 0;
        const Currency adjust = i % 10 == 0 ? Currency(5) : Currency();
        const int clinic = 101 + i % Clinics; // beside the seeded clinics and doctors
        const int date = First + i % 30;
        ok = bench::Run(
            db,
            QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, "
                           "Cust_id, Total_Cost, Co_disc, Pat_disc, Amount, Deleted) "
                           "Values (?, ?, ?, 900, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {type, (i + 1) / 2, date, clinic, clinic, 1 + i % Patients, QVariant::fromValue(total),
             QVariant::fromValue(coDisc), QVariant::fromValue(patDisc), QVariant::fromValue(net - adjust),
             i % 100 == 0 ? 1 : 0});
        const auto voucher = [&](int kind, Currency debits, Currency credits, int payMethod, bool deleted) {
            return bench::Run(
                db,
                QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Doctor_id, "
                               "Clinic_id, Cust_id, Bill_type, Bill_id, Debits, Credits, Pay_method, Deleted) "
                               "Values (?, ?, ?, 905, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {kind, ++vouchers[kind], date, clinic, clinic, 1 + i % Patients, type, (i + 1) / 2,
                 QVariant::fromValue(debits), QVariant::fromValue(credits), payMethod, deleted ? 1 : 0});
        };
        ok = ok && voucher(0, Currency(), net, cheque ? 1 : 0, false);
        if (ok && !adjust.isZero())
            ok = voucher(2, adjust, Currency(), 0, false);
        if (ok && i % 7 == 0)
            ok = voucher(0, Currency(), Currency(20), 0, true);
    }
    return ok && t.commit();
}

// The month's grand totals summed directly: total, income, company share,
// paid, adjustment, cash, other, and the number of bills.
std::vector<Currency> directSums(sql::SqlConnection &db)
{
    const QString bills =
        QStringLiteral(" From Bills_a Where Deleted = 0 And Bill_date Between %1 And %2").arg(First).arg(Last);
    const QString vouchers =
        QStringLiteral(" From Vouchers v Join Bills_a b On b.Bill_type = v.Bill_type And b.Bill_id = "
                       "v.Bill_id Where v.Deleted = 0 And b.Deleted = 0 And b.Bill_date Between %1 And %2")
            .arg(First)
            .arg(Last);
    std::vector<Currency> out;
    for (const QString &sum :
         {QStringLiteral("Select Sum(Total_Cost)") + bills, QStringLiteral("Select Sum(Total_Cost - Pat_disc)") + bills,
          QStringLiteral("Select Sum(Co_disc)") + bills, QStringLiteral("Select Sum(Amount)") + bills,
          QStringLiteral("Select Sum(v.Credits - v.Debits)") + vouchers + QStringLiteral(" And v.Trans_type = 2"),
          QStringLiteral("Select Sum(v.Credits - v.Debits)") + vouchers
              + QStringLiteral(" And v.Trans_type In (0, 1) And v.Pay_method = 0"),
          QStringLiteral("Select Sum(v.Credits - v.Debits)") + vouchers
              + QStringLiteral(" And v.Trans_type In (0, 1) And v.Pay_method <> 0"),
          QStringLiteral("Select Count(*)") + bills}) {
        const sql::SqlResult r = db.execute(sum);
        out.push_back(r.ok && !r.rows.isEmpty() ? money(r.rows[0].value(0)) : Currency(-1));
    }
    return out;
}

// The grand totals printed after "Grand total" on the last page.
std::vector<Currency> printedTotals(const PreparedPage &last)
{
    const QStringList texts = last.texts();
    std::vector<Currency> out;
    const qsizetype at = texts.lastIndexOf(QStringLiteral("Grand total"));
    for (qsizetype i = at + 1; at >= 0 && i < texts.size() && !texts[i].startsWith(QLatin1String("Page ")); ++i)
        out.push_back(Currency::parse(QString(texts[i]).remove(u',')).value_or(Currency(-1)));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) {
        bool number = false;
        Bills = QString::fromLocal8Bit(argv[1]).toInt(&number);
        if (!number || Bills < 100) {
            std::fprintf(stderr, "usage: bench_reports [bills in the month, at least 100; default 100000]\n");
            return 1;
        }
    }
    std::printf("a month of %d bills\n", Bills);
    bench::BenchServer served;
    if (!served.created())
        return 1;
    auto db = served.open();
    if (!db || !fill(*db)) {
        std::fprintf(stderr, "filling the month failed\n");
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
    ReportEnvironment &env = CurrentReportEnvironment();
    env.reportsPath = QStringLiteral(HALVORAN_SOURCE_DIR "/reports/");
    env.arabic = [] { return false; };
    env.printers = [] { return QStringList{QStringLiteral("Reports")}; };

    QElapsedTimer clock;
    double laidOut = 0, layout = 0;
    // Of the pages only their number and the last are kept: a month of a
    // million bills lays out 34,000 pages.
    PreparedPage lastPage;
    int pageCount = 0;
    CurrentPrintOutput().preview = [&](Report &report) {
        laidOut = clock.nsecsElapsed() / 1e9;
        // Both layout passes alone, over the rows already read: prepared once more.
        QElapsedTimer again;
        again.start();
        layout = report.prepare() ? again.nsecsElapsed() / 1e9 : -1;
        pageCount = int(report.prepared().pages.size());
        lastPage = pageCount > 0 ? report.prepared().pages.back() : PreparedPage();
    };
    const QString sql = Rep436::Sql({{First, Last}, PatientKind::All, false, QString()});

    double bestReport = 1e9, bestOpen = 1e9, bestQuery = 1e9, bestLayout = 1e9;
    int rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        clock.start();
        const sql::SqlResult r = db->execute(sql);
        const double query = clock.nsecsElapsed() / 1e9;
        if (!r.ok) {
            std::fprintf(stderr, "query: %s\n", qPrintable(r.error));
            return 1;
        }
        rows = int(r.rows.size());

        // The baseline: the report's query as the dialog runs it, registered
        // under its provider and opened over the wire into a client dataset.
        {
            ClientDataSet set;
            ClientDataSet *p = &set;
            clock.start();
            OpenRemoteDataSet(p, QStringLiteral("Rep_436"), sql);
            const double open = clock.nsecsElapsed() / 1e9;
            if (set.RecordCount() != rows) {
                std::fprintf(stderr, "the dataset holds %d rows, the query %d: %s\n", set.RecordCount(), rows,
                             qPrintable(messages.lastText()));
                return 1;
            }
            bestOpen = std::min(bestOpen, open);
            std::printf("round %d: query on the engine %.2f s (%d rows); opened over the wire %.2f s; ", round + 1,
                        query, rows, open);
        }

        TRep436 dialog;
        dialog.show();
        dialog.DateRange->setText(QStringLiteral("01/03/2024 30/03/2024"));
        laidOut = 0;
        messages.clear();
        clock.start();
        dialog.btnOk->click();
        if (laidOut <= 0) {
            std::fprintf(stderr, "no preview: %s\n", qPrintable(messages.lastText()));
            return 1;
        }
        std::printf("Ok to the last page %.2f s (%d pages); the layout alone %.2f s\n", laidOut, pageCount, layout);
        if (layout < 0) {
            std::fprintf(stderr, "the report could not be prepared again\n");
            return 1;
        }
        bestLayout = std::min(bestLayout, layout);
        bestQuery = std::min(bestQuery, query);
        bestReport = std::min(bestReport, laidOut);
    }

    const std::vector<Currency> direct = directSums(*db);
    const std::vector<Currency> printed = printedTotals(lastPage);
    const bool figures = printed == direct && direct.back() == Currency(rows);
    const char *names[] = {"total", "income", "company share", "paid", "adjustment", "cash", "other", "bills"};
    for (size_t i = 0; i < direct.size(); ++i)
        std::printf("%-14s printed %s, summed %s\n", names[i],
                    i < printed.size() ? qPrintable(printed[i].toPlainString()) : "-",
                    qPrintable(direct[i].toPlainString()));
    const double ratio = bestReport / bestQuery;
    std::printf("figures against the direct sums: %s\n", figures ? "equal" : "DIFFERENT");
    std::printf("Ok to the last page / the query on the engine: %.2f (at most %.1f: %s)\n", ratio, Target,
                ratio <= Target ? "met" : "NOT met");
    std::printf("Ok to the last page / the query opened over the wire: %.2f (for information)\n",
                bestReport / bestOpen);
    std::printf("the layout alone (both passes over the rows read): %.2f s (for information)\n", bestLayout);
    return figures && ratio <= Target ? 0 : 1;
}
