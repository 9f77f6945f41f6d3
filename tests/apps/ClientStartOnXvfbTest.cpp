// The client's start as a person sees it: the real HalvoranClient started on
// a virtual X screen (Xvfb) of 1440x900, 1280x800 and 1100x800, with the
// openbox window manager and without one, in English and in Arabic, against
// the real HalvoranSvr on loopback, once with the server's certificate
// already trusted and once with a certificate the workstation does not know.
// The login window, and the trust question over it, must be drawn: the pixels
// of each window, read back from the X screen, are not all one colour, and
// stay so. With the certificate trusted the password is typed on the X
// keyboard, and the main window that follows must be drawn and lie whole on
// the screen, its frame included. The screenshots are kept in the
// screenshot folder.
//
// Each case runs its own Xvfb, which picks a free display number itself
// (-displayfd) and listens on no network. Without Xvfb, openbox or the X
// tools (xwininfo, xprop, xdotool) the cases are skipped; scripts/setup.sh
// installs them all.
#include "support/TestSupport.h"
#include "toolkit/core/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {

const QString Password = QStringLiteral("pw-Xvfb-1");
// A bound for each wait, far above what a loaded machine needs.
constexpr int WaitMs = 60000;

// A top-level window of the client as the X server has it.
struct XWindow
{
    QString id;
    bool dialog = false; // a dialog (the login, a question), else the main window
    QRect rect; // on the screen
    QMargins frame; // the window manager's frame around it
};

// The process ends with the test program, also when the test program is
// killed (a test run's time limit): no X server or program is left behind.
void endsWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Ends `process` if it runs: asked first, then killed.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString missingTool()
{
    for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return QString();
}

// The X server, a window manager and the client, stopped in reverse order.
class Desktop
{
public:
    ~Desktop()
    {
        for (QProcess *p : {&client, &manager, &xvfb})
            stop(*p);
    }

    // Starts Xvfb on a display number it chooses itself and waits until the
    // screen answers; false when it did not. With many X servers starting at
    // once, one was seen to name a display no client could then reach: it is
    // stopped and started again.
    bool startScreen(const QSize &size, const QString &folder)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            stop(xvfb);
            if (startXvfb(size, QDir(folder).filePath(QStringLiteral("display%1").arg(attempt)))
                && testsupport::waitFor(
                    [&] { return run(QStringLiteral("xwininfo"), {"-root"}).contains("Window id"); }, WaitMs / 6))
                return true;
        }
        return false;
    }

    bool startXvfb(const QSize &size, const QString &numberFile)
    {
        xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(xvfb);
        xvfb.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 %1x%2x24 3>'%3'")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(numberFile)});
        if (!xvfb.waitForStarted(WaitMs))
            return false;
        // Xvfb writes its display number once it accepts clients.
        return testsupport::waitFor(
            [&] {
                QFile f(numberFile);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray text = f.readAll();
                if (!text.endsWith('\n')) // the number and its line end
                    return false;
                display = QStringLiteral(":") + QString::fromLatin1(text.trimmed());
                return true;
            },
            WaitMs);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XAUTHORITY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("HALVORAN_HOME"));
        env.remove(QStringLiteral("HALVORAN_SERVER_FINGERPRINT"));
        return env;
    }

    bool startManager()
    {
        // On a loaded machine openbox was seen, once in a few dozen starts,
        // never to claim the screen; it is then stopped and started again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            stop(manager);
            manager.setProcessEnvironment(environment());
            manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            endsWithTest(manager);
            manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!manager.waitForStarted(WaitMs))
                continue;
            // openbox owns the screen once it names itself on the root window.
            if (testsupport::waitFor(
                    [&] {
                        return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                            .contains("window id");
                    },
                    WaitMs / 3))
                return true;
        }
        return false;
    }

    // Runs an X tool on the screen; its standard output.
    QString run(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        p.waitForFinished(WaitMs);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The client's windows that are mapped, from the top of the stack down
    // (as xwininfo lists them).
    QList<XWindow> clientWindows() const
    {
        QList<XWindow> found;
        static const QRegularExpression line(QString::fromLatin1(
            R"(^\s*(0x[0-9a-f]+) (?:".*"|\(has no name\)): \("[^"]*" "HalvoranClient"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)"));
        static const QRegularExpression extents(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"));
        const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (const QString &text : tree.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            const QString id = m.captured(1);
            if (!run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")))
                continue;
            XWindow w;
            w.id = id;
            w.rect = QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            const QString props =
                run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, "_NET_WM_WINDOW_TYPE", "_NET_FRAME_EXTENTS"});
            w.dialog = props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
            const QRegularExpressionMatch e = extents.match(props);
            if (e.hasMatch()) // left, right, top, bottom
                w.frame = QMargins(e.captured(1).toInt(), e.captured(3).toInt(), e.captured(2).toInt(),
                                   e.captured(4).toInt());
            found << w;
        }
        return found;
    }

    QImage grab(const QString &file) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(HALVORAN_GRAB_EXE), {file});
        if (!p.waitForFinished(WaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QImage();
        return QImage(file);
    }

    QProcess xvfb, manager, client;
    QString display;
};

bool oneColour(const QImage &image, const QRect &rect)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return true;
    const QRgb first = image.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

struct StartCase
{
    QSize screen;
    bool manager;
    bool trusted;
    bool arabic;

    std::string name() const
    {
        return QStringLiteral("%1x%2_%3_%4_%5")
            .arg(screen.width())
            .arg(screen.height())
            .arg(manager ? QStringLiteral("openbox") : QStringLiteral("nowm"),
                 trusted ? QStringLiteral("trusted") : QStringLiteral("unknown"),
                 arabic ? QStringLiteral("ar") : QStringLiteral("en"))
            .toStdString();
    }
};

std::vector<StartCase> startCases()
{
    std::vector<StartCase> cases;
    for (const QSize screen : {QSize(1440, 900), QSize(1280, 800), QSize(1100, 800)})
        for (const bool manager : {false, true})
            for (const bool trusted : {true, false})
                for (const bool arabic : {false, true})
                    cases.push_back({screen, manager, trusted, arabic});
    return cases;
}

// One database and one server for the cases of a test program run.
class ClientStartOnXvfb : public ::testing::TestWithParam<StartCase>
{
protected:
    static void SetUpTestSuite()
    {
        if (!missingTool().isEmpty())
            return;
        serverHome = new testsupport::TempHome;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("HALVORAN_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess create;
        create.setProcessEnvironment(env);
        create.start(QStringLiteral(HALVORAN_SVR_EXE), {"--home", serverHome->path(), "--create-database", "HalvoranDB",
                                                        "--admin-group", "Administrators", "--admin-user", "Admin"});
        create.waitForStarted(WaitMs);
        create.write((Password + QLatin1Char('\n') + Password + QLatin1Char('\n')).toUtf8());
        create.closeWriteChannel();
        if (!create.waitForFinished(WaitMs) || create.exitCode() != 0) {
            problem = "--create-database failed: " + create.readAllStandardError().toStdString();
            return;
        }
        QProcess print;
        print.setProcessEnvironment(env);
        print.start(QStringLiteral(HALVORAN_SVR_EXE), {"--home", serverHome->path(), "--fingerprint"});
        print.waitForFinished(WaitMs);
        fingerprint = QString::fromLocal8Bit(print.readAllStandardOutput()).trimmed();
        // A free port, taken again by another program before the server
        // binds it at worst: then the next one.
        for (int attempt = 0; attempt < 5 && !server; ++attempt) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            tcpPort = probe.serverPort();
            probe.close();
            IniFile ini(serverHome->file(QStringLiteral("HalvoranSvr.ini")));
            ini.writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QString::number(tcpPort));
            ini.writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QStringLiteral("0"));
            auto *p = new QProcess;
            p->setProcessEnvironment(env);
            endsWithTest(*p);
            p->start(QStringLiteral(HALVORAN_SVR_EXE), {"--home", serverHome->path(), "--listen", "127.0.0.1"});
            QByteArray said;
            const QByteArray serving = "serving TCP port " + QByteArray::number(tcpPort);
            testsupport::waitFor(
                [&] {
                    p->waitForReadyRead(50);
                    said += p->readAllStandardError();
                    return said.contains(serving) || p->state() == QProcess::NotRunning;
                },
                WaitMs);
            if (said.contains(serving)) {
                server = p;
            } else {
                problem = "the server did not start: " + said.toStdString();
                p->kill();
                p->waitForFinished(5000);
                delete p;
            }
        }
    }
    static void TearDownTestSuite()
    {
        if (server) {
            server->terminate();
            if (!server->waitForFinished(WaitMs))
                server->kill();
            server->waitForFinished(5000);
            delete server;
            server = nullptr;
        }
        delete serverHome;
        serverHome = nullptr;
    }

    void SetUp() override
    {
        const QString missing = missingTool();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(server) << problem;
        ASSERT_FALSE(fingerprint.isEmpty());
    }

    // Polls the client's windows until `wanted` holds of the windows and the
    // screenshot in two looks at least a second apart (never blank in
    // between); the last windows and screenshot either way.
    bool watch(Desktop &desktop, const QString &file,
               const std::function<bool(const QList<XWindow> &, const QImage &)> &wanted, QList<XWindow> *windows,
               QImage *shot)
    {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer held;
        bool holding = false;
        while (clock.elapsed() < WaitMs && desktop.client.state() == QProcess::Running) {
            QThread::msleep(250);
            *windows = desktop.clientWindows();
            *shot = desktop.grab(file);
            if (shot->isNull() || !wanted(*windows, *shot)) {
                holding = false;
                continue;
            }
            if (!holding) {
                holding = true;
                held.start();
            } else if (held.elapsed() >= 1000) {
                return true;
            }
        }
        return false;
    }

    static inline testsupport::TempHome *serverHome = nullptr;
    static inline QProcess *server = nullptr;
    static inline QString fingerprint;
    static inline int tcpPort = 0;
    static inline std::string problem;
};

QList<XWindow> dialogsOf(const QList<XWindow> &windows)
{
    QList<XWindow> dialogs;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(dialogs),
                 [](const XWindow &w) { return w.dialog; });
    return dialogs;
}

// The login: the lowest of the client's dialogs (a question asked while it
// connects is shown over it).
std::optional<XWindow> loginOf(const QList<XWindow> &windows)
{
    const QList<XWindow> dialogs = dialogsOf(windows);
    if (dialogs.isEmpty())
        return std::nullopt;
    return dialogs.last();
}

// The part of the dialog `at` that no dialog over it covers is not all one
// colour (a part wholly covered counts as drawn). `dialogs` from the top.
bool drawn(const QImage &image, const QList<XWindow> &dialogs, qsizetype at)
{
    QRegion visible(dialogs.at(at).rect);
    for (qsizetype above = 0; above < at; ++above)
        visible -= dialogs.at(above).rect;
    visible &= image.rect();
    if (visible.isEmpty())
        return true;
    const QRgb first = image.pixel(visible.begin()->topLeft());
    for (const QRect &r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixel(x, y) != first)
                    return true;
    return false;
}

std::string describe(const QList<XWindow> &windows)
{
    std::string text;
    for (const XWindow &w : windows)
        text += QStringLiteral(" %1%2 %3x%4%5%6 frame %7,%8,%9,%10")
                    .arg(w.id, w.dialog ? QStringLiteral(" (dialog)") : QString())
                    .arg(w.rect.width())
                    .arg(w.rect.height())
                    .arg(w.rect.x() < 0 ? QString::number(w.rect.x()) : QLatin1Char('+') + QString::number(w.rect.x()))
                    .arg(w.rect.y() < 0 ? QString::number(w.rect.y()) : QLatin1Char('+') + QString::number(w.rect.y()))
                    .arg(w.frame.left())
                    .arg(w.frame.top())
                    .arg(w.frame.right())
                    .arg(w.frame.bottom())
                    .toStdString();
    return text.empty() ? " none" : text;
}

TEST_P(ClientStartOnXvfb, TheLoginAndTheTrustQuestionAreDrawnAndTheMainWindowFits)
{
    const StartCase &c = GetParam();
    const QString shots =
        testsupport::screenshotFolder() + QStringLiteral("/ClientStart-") + QString::fromStdString(c.name());
    const QRect screen(QPoint(0, 0), c.screen);
    testsupport::TempHome clientHome;
    IniFile ini(clientHome.file(QStringLiteral("HalvoranClient.ini")));
    ini.writeText(QStringLiteral("Connection"), QStringLiteral("TCP"), QString::number(tcpPort));
    ini.writeText(QStringLiteral("Connection"), QStringLiteral("HTTP"), QStringLiteral("0"));
    ini.writeText(QStringLiteral("Connection"), QStringLiteral("Type"), QStringLiteral("0"));
    ini.writeText(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    if (c.trusted)
        ini.writeText(QStringLiteral("Connection"), QStringLiteral("Fingerprint"), fingerprint);
    ini.writeText(QStringLiteral("Global"), QStringLiteral("GUI"),
                  c.arabic ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeText(QStringLiteral("Login"), QStringLiteral("User name"), QStringLiteral("Admin"));

    Desktop desktop;
    ASSERT_TRUE(desktop.startScreen(c.screen, clientHome.path())) << "Xvfb did not start";
    if (c.manager) {
        ASSERT_TRUE(desktop.startManager()) << "openbox did not start";
    }
    desktop.client.setProcessEnvironment(desktop.environment());
    desktop.client.setProcessChannelMode(QProcess::ForwardedChannels);
    endsWithTest(desktop.client);
    desktop.client.start(QStringLiteral(HALVORAN_CLIENT_EXE), {"--home", clientHome.path()});
    ASSERT_TRUE(desktop.client.waitForStarted(WaitMs));

    // `count` dialogs, the login among them, each drawn.
    const auto dialogsDrawn = [](int count) {
        return [count](const QList<XWindow> &now, const QImage &image) {
            const QList<XWindow> dialogs = dialogsOf(now);
            if (dialogs.size() != count)
                return false;
            for (qsizetype at = 0; at < dialogs.size(); ++at)
                if (!drawn(image, dialogs, at))
                    return false;
            return true;
        };
    };
    const auto onScreen = [&](const XWindow &w) { return screen.contains(w.rect.marginsAdded(w.frame)); };

    // The login window, with the question over it when the certificate is
    // unknown: drawn, and on the screen with their frames.
    QList<XWindow> windows;
    QImage shot;
    ASSERT_TRUE(watch(desktop, shots + QStringLiteral(".png"), dialogsDrawn(c.trusted ? 1 : 2), &windows, &shot))
        << "the login" << (c.trusted ? "" : " and the question")
        << " not drawn; the client's windows:" << describe(windows) << "; see " << shots.toStdString() << ".png"
        << "; the client " << (desktop.client.state() == QProcess::Running ? "runs" : "has ended")
        << "; every window of the screen:\n"
        << desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).toStdString();
    for (const XWindow &w : dialogsOf(windows))
        EXPECT_TRUE(onScreen(w)) << "off the screen:" << describe({w});
    const XWindow login = *loginOf(windows);

    if (!c.trusted) {
        // The question answered on the keyboard: from its default No back
        // to Yes, and Space. The login stays, drawn.
        const XWindow question = *std::find_if(windows.begin(), windows.end(),
                                               [&](const XWindow &w) { return w.dialog && w.id != login.id; });
        desktop.run(QStringLiteral("xdotool"), {"windowfocus", "--sync", question.id});
        desktop.run(QStringLiteral("xdotool"), {"key", "--delay", "100", "shift+Tab", "space"});
        ASSERT_TRUE(watch(desktop, shots + QStringLiteral("-trusted.png"), dialogsDrawn(1), &windows, &shot))
            << "the login not drawn after the question; the client's windows:" << describe(windows);
        EXPECT_EQ(loginOf(windows)->id, login.id);
    }

    // The password typed on the X keyboard into the login, which has the
    // remembered name and the focus; Enter again while Ok still waits for
    // the connection (the typed password stays).
    desktop.run(QStringLiteral("xdotool"), {"windowfocus", "--sync", login.id});
    desktop.run(QStringLiteral("xdotool"), {"type", "--delay", "20", Password});
    QElapsedTimer sinceEnter;
    bool entered = false;
    const bool mainDrawn = watch(
        desktop, shots + QStringLiteral("-main.png"),
        [&](const QList<XWindow> &now, const QImage &image) {
            const bool loginShown =
                std::any_of(now.begin(), now.end(), [&](const XWindow &w) { return w.id == login.id; });
            if (loginShown && (!entered || sinceEnter.elapsed() > 3000)) {
                desktop.run(QStringLiteral("xdotool"), {"key", "Return"});
                entered = true;
                sinceEnter.start();
            }
            return now.size() == 1 && !now.first().dialog && !oneColour(image, now.first().rect);
        },
        &windows, &shot);
    ASSERT_TRUE(mainDrawn) << "the main window alone after the login; the client's windows:" << describe(windows)
                           << "; see " << shots.toStdString() << "-main.png";
    EXPECT_TRUE(onScreen(windows.first())) << "the main window or its frame off the screen:" << describe(windows);
    EXPECT_EQ(ini.readText(QStringLiteral("Connection"), QStringLiteral("Fingerprint")).value_or(QString()),
              fingerprint)
        << "the certificate kept as the trusted one";
}

INSTANTIATE_TEST_SUITE_P(Screens, ClientStartOnXvfb, ::testing::ValuesIn(startCases()),
                         [](const ::testing::TestParamInfo<StartCase> &info) { return info.param.name(); });

} // namespace
