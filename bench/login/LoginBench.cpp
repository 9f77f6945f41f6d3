// The client's start: the clock runs from starting a process to the moment
// it says its first window is on the screen. The client is the real
// program's whole run (RunClient) in a process of this benchmark, over a
// home whose connection settings point at the real application server on a
// loopback port over TLS; it says so when its login window is shown (the
// connection and the version check then run behind the window). Baseline,
// in the same run: a process that shows a minimal Qt Widgets window.
// On the display given (DISPLAY, e.g. Xvfb's, or WAYLAND_DISPLAY) unless
// QT_QPA_PLATFORM names a platform; offscreen when neither is set. Best and
// median of 7 starts each, taken in turn.
//
// Target: the login window within 0.3 s of the start. Exits with 1 when it
// is missed or a start fails.
#include "bench/BenchServer.h"
#include "client/app/ClientProgram.h"
#include "client/core/Sec_Login.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double TargetMs = 300.0;

// In the child: says "shown" and ends the process the moment `shown` holds.
void watch(bool (*shown)())
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [shown] {
        if (!shown())
            return;
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    });
    poll->start();
}

bool loginShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TSecLogin *>(w) && w->isVisible())
            return true;
    return false;
}

int minimalWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 160);
    window.show();
    watch([] {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::any_of(all.begin(), all.end(), [](QWidget *w) { return w->isVisible(); });
    });
    return QApplication::exec();
}

// Milliseconds from starting this program with `mode` to its "shown"; -1 when it fails.
double timeStart(const QString &mode, const QString &home)
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, QStringLiteral("--home"), home});
    if (!child.waitForReadyRead(30000) || !child.readAll().startsWith("shown")) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mode), child.readAllStandardError().constData());
        child.kill();
        child.waitForFinished();
        return -1;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // A display given (an X server such as Xvfb, or Wayland) is used, as a
    // workstation's would be; without one, or with a platform named, the
    // windows go where that says (offscreen when nothing is said).
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("--minimal"))
        return minimalWindow(argc, argv);
    if (mode == QStringLiteral("--client")) {
        qAddPreRoutine([] { watch(loginShown); });
        return RunClient(argc, argv);
    }

    QCoreApplication app(argc, argv);
    bench::BenchServer served(QStringLiteral("Login"));
    remote::ServerOptions options;
    options.http = false;
    if (!served.created() || !served.start(options))
        return 1;
    // The client's home: its connection settings point at the server.
    ProgramHome::set(served.home(), QStringLiteral("HalvoranClient"));
    ConnectionIni ini;
    ini.tcpPort = served.port();
    if (!ini.write())
        return 1;

    std::printf("platform: %s\n",
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("the display's")).toUtf8().constData());
    std::vector<double> client, minimal;
    for (int i = 0; i < Rounds; ++i) {
        client.push_back(timeStart(QStringLiteral("--client"), served.home()));
        minimal.push_back(timeStart(QStringLiteral("--minimal"), served.home()));
        if (client.back() < 0 || minimal.back() < 0)
            return 1;
    }
    std::sort(client.begin(), client.end());
    std::sort(minimal.begin(), minimal.end());
    std::printf("login window: best %.0f ms, median %.0f ms (target under %.0f ms)\n", client.front(),
                client[Rounds / 2], TargetMs);
    std::printf("minimal Qt window: best %.0f ms, median %.0f ms; ratio of the medians %.1f\n", minimal.front(),
                minimal[Rounds / 2], client[Rounds / 2] / minimal[Rounds / 2]);
    served.server().stop();
    return client[Rounds / 2] < TargetMs ? 0 : 1;
}
