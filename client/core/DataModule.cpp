// The data module: connection parameters per kind, the connect with its
// error box, and the provider connection that follows the live connection.
#include "DataModule.h"
#include "StoredDateColumns.h"

#include "RemoteCallError.h"
#include "platform/dataset/ProviderClientLink.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/TraceLog.h"
#include "toolkit/core/VelLanguage.h"

// Holds the program's link to the server: reads the connection settings from the ini, opens the
// connection and hands out the call proxies and the provider link that work over it. ServerConnect
// must succeed before the proxies exist; connect() drops them whenever it replaces the connection
// they were built on. KeepLogin stores what RestoreSession needs to log in again after a lost
// connection, which the provider link asks for before opening or saving. DM points to the first
// module created and is null when that one is gone.
TDM *DM = nullptr;

namespace {

const QString section = QStringLiteral("Connection");

// Text around the number is trimmed, so " 80 " reads as 80, while "80x" or an empty value gives
// the default.
int iniInt(const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = Vel::IniReadValue(section, key, defaultValue).toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString iniText(const QString &key)
{
    return Vel::IniReadValue(section, key, QString()).toString();
}

QString kindName(int kind)
{
    if (kind == coLocal)
        return QStringLiteral("coLocal");
    if (kind == coNetwork)
        return QStringLiteral("coNetwork");
    return QStringLiteral("coWeb");
}

// Decides whether an open connection can be kept. The askTrust callback is not compared, so a
// different callback alone does not cause a reconnect; a new setting that affects the connection
// must be added here.
bool sameSettings(const remote::ConnectionSettings &a, const remote::ConnectionSettings &b)
{
    return a.kind == b.kind && a.host == b.host && a.tcpPort == b.tcpPort && a.httpPort == b.httpPort
           && a.path == b.path && a.timeoutMs == b.timeoutMs && a.trust.fingerprint == b.trust.fingerprint
           && a.trust.caFile == b.trust.caFile;
}

} // namespace

bool TDM::AskTrust(const QString &fingerprint)
{
    // The command stays within its sentence, kept left to right inside the
    // Arabic text; only the fingerprint stands on a line of its own.
    const QString command = QStringLiteral("\u2066HalvoranSvr --fingerprint\u2069");
    const QString text =
        Vel::LangText(QStringLiteral("شهادة الأمان التى قدمها الخادم غير معروفة لهذا الجهاز. بصمتها (SHA-256):\n%1\n"
                                     "قارنها بالبصمة التى تظهر فى نافذة الخادم وسجله، أو التى يكتبها الأمر \"%2\" "
                                     "على جهاز الخادم. هل تثق بهذا الخادم؟"),
                      QStringLiteral("This computer does not know the security certificate the server shows. Its "
                                     "fingerprint (SHA-256) is:\n%1\nCompare it with the fingerprint the server's "
                                     "window and log show, or that the command \"%2\" prints on the server's "
                                     "machine. Do you trust this server?"))
            .arg(fingerprint, command);
    // Both values went in through one arg() call, so a percent sign inside either is not taken for
    // a place marker.
    return SelectYes(text, false);
}

namespace {

// The first connection to a server: its certificate's fingerprint shown,
// and kept as the one trusted when the user says so.
bool askAndKeepTrust(const QString &fingerprint)
{
    if (!TDM::AskTrust(fingerprint))
        return false;
    QString error;
    // A failed write is shown but does not withdraw the user's Yes: the connection goes on, only
    // the fingerprint is not stored.
    if (!Vel::IniWriteValue(section, QStringLiteral("Fingerprint"), fingerprint, &error))
        ShowError(error);
    return true;
}

} // namespace

// The caller's current ports serve as defaults, so a missing or unreadable port key leaves them as
// they are.
ConnectionIni ConnectionIni::read(int tcpDefault, int httpDefault)
{
    ConnectionIni ini;
    ini.tcpPort = iniInt(QStringLiteral("TCP"), tcpDefault);
    ini.httpPort = iniInt(QStringLiteral("HTTP"), httpDefault);
    // Keeps the low byte, so the type is always 0 to 255: a stored -1 becomes 255, which connect()
    // can then catch with a single upper-bound check.
    ini.type = iniInt(QStringLiteral("Type"), coLocal) & 0xFF;
    ini.host = iniText(QStringLiteral("Host"));
    ini.path = iniText(QStringLiteral("Path"));
    // Trimmed because it is compared as text, where a stray space would count as a difference.
    ini.fingerprint = iniText(QStringLiteral("Fingerprint")).trimmed();
    ini.caFile = iniText(QStringLiteral("CAFile")).trimmed();
    return ini;
}

// The chain stops at the first key that fails, so `error` tells of that key; the keys before it
// have already been written.
bool ConnectionIni::write(QString *error) const
{
    return Vel::IniWriteValue(section, QStringLiteral("TCP"), tcpPort, error)
           && Vel::IniWriteValue(section, QStringLiteral("HTTP"), httpPort, error)
           && Vel::IniWriteValue(section, QStringLiteral("Type"), type, error)
           && Vel::IniWriteValue(section, QStringLiteral("Host"), host, error)
           && Vel::IniWriteValue(section, QStringLiteral("Path"), path, error)
           && Vel::IniWriteValue(section, QStringLiteral("Fingerprint"), fingerprint, error)
           && Vel::IniWriteValue(section, QStringLiteral("CAFile"), caFile, error);
}

// The provider link datasets hold on to. It asks the module for its connection at each call and
// builds a ProviderClientLink just for that call, so it stays usable when connect() puts another
// connection in place.
class TDM::Providers : public ProviderLink
{
public:
    explicit Providers(TDM &dm) : m_dm(dm) {}

    bool open(const QString &providerName, remote::DataPacket *packet, QString *error) override
    {
        if (!m_dm.Conn())
            return notConnected(error);
        // The answer is not looked at: false also means that the connection was open all along,
        // and the call below reports its own failure.
        m_dm.RestoreSession(); // a connection lost since the last call comes back logged in
        return ProviderClientLink(*m_dm.Conn()).open(providerName, packet, error);
    }

    bool openInto(const QString &providerName, remote::PacketSink &sink, QString *error) override
    {
        if (!m_dm.Conn())
            return notConnected(error);
        return ProviderClientLink(*m_dm.Conn()).openInto(providerName, sink, error);
    }

    bool applyUpdates(const QString &providerName, const remote::ChangeLog &log, int maxErrors,
                      remote::ApplyResult *result, QString *error) override
    {
        if (!m_dm.Conn())
            return notConnected(error);
        // As in open(): a dropped connection is opened and logged in again before the change log
        // is sent.
        m_dm.RestoreSession();
        return ProviderClientLink(*m_dm.Conn()).applyUpdates(providerName, log, maxErrors, result, error);
    }

private:
    // Gives the failure as a return value and a text instead of raising, and accepts a null
    // `error`.
    static bool notConnected(QString *error)
    {
        if (error)
            *error = QStringLiteral("Not connected to the server");
        return false;
    }

    // A reference, so the module must outlive this object; it does, as it owns it through
    // m_providers.
    TDM &m_dm;
};

// Passing *this while the module is still being built works because Providers only stores the
// reference.
TDM::TDM() : m_providers(std::make_unique<Providers>(*this))
{
    // Only the first module becomes the global one; a further one leaves DM alone.
    if (!DM)
        DM = this;
    InstallStoredColumnLooks();
}

TDM::~TDM()
{
    // The proxies were built on *m_conn, so they go before it; the other order would leave them
    // referring to a destroyed connection.
    m_methodAdmin.reset();
    m_userSecurity.reset();
    m_conn.reset();
    if (DM == this)
        DM = nullptr;
}

// Lists the parameters as Name=Value texts. A port of 0 or less counts as not set. Network prefers
// TCP and Web prefers HTTP, each falling back to the other: coNetwork with TCP 0, HTTP 80 and host
// "srv" gives CommunicationProtocol=http, Port=80, HostName=srv.
QStringList TDM::BuildConnectionParams(int kind, const QString &path, const QString &host, int tcpPort, int httpPort)
{
    Vel::TraceIn(
        QStringLiteral("TDM.BuildConnectionParams (TStrings, %1, '%2', '%3')").arg(kindName(kind), host, path));
    QStringList params;
    const QStringList tcp{QStringLiteral("CommunicationProtocol=tcp/ip"), QStringLiteral("Port=%1").arg(tcpPort)};
    const QStringList http{QStringLiteral("CommunicationProtocol=http"), QStringLiteral("Port=%1").arg(httpPort)};
    switch (kind) {
    case coLocal:
        params << QStringLiteral("HostName=LocalHost");
        if (tcpPort > 0)
            params << tcp;
        break;
    case coNetwork:
        if (tcpPort > 0)
            params << tcp;
        else if (httpPort > 0)
            params << http;
        params << QStringLiteral("HostName=") + host;
        break;
    case coWeb:
        if (httpPort > 0)
            params << http;
        else if (tcpPort > 0)
            params << tcp;
        params << QStringLiteral("HostName=") + host << QStringLiteral("URLPath=") + path;
        break;
    default:
        break;
    }
    // Pairs with TraceIn above; a return added in between would leave the trace entry open.
    Vel::TraceOut();
    return params;
}

// Any kind other than network and web becomes Local, so callers that must refuse unknown kinds
// check first, as connect() does. Timeout and trust are left for the caller to fill in.
remote::ConnectionSettings TDM::SettingsFor(int kind, const QString &path, const QString &host, int tcpPort,
                                            int httpPort)
{
    remote::ConnectionSettings s;
    s.kind = kind == coNetwork ? remote::ConnectionKind::Network
             : kind == coWeb   ? remote::ConnectionKind::Web
                               : remote::ConnectionKind::Local;
    s.host = host;
    s.path = path;
    s.tcpPort = tcpPort;
    s.httpPort = httpPort;
    return s;
}

// Works on a connection of its own, so the module's live one is not touched. `fingerprint` may be
// null and is written only on success.
bool TDM::TestConnection(const remote::ConnectionSettings &settings, QString *error, QString *fingerprint)
{
    remote::RemoteConnection probe(settings);
    const bool ok = probe.open(error);
    // Read while the probe is still open, before close() below.
    if (ok && fingerprint)
        *fingerprint = probe.serverFingerprint();
    probe.close();
    return ok;
}

bool TDM::connect(QString *error)
{
    const ConnectionIni ini = ConnectionIni::read(TCPPort, HTTPPort);
    TCPPort = ini.tcpPort;
    HTTPPort = ini.httpPort;
    // Checked before anything else is built, because SettingsFor would quietly turn an unknown
    // type into Local.
    if (ini.type > coWeb) {
        *error = QStringLiteral("Unknown connection type %1").arg(ini.type);
        return false;
    }
    BuildConnectionParams(ini.type, ini.path, ini.host, TCPPort, HTTPPort);
    remote::ConnectionSettings settings = SettingsFor(ini.type, ini.path, ini.host, TCPPort, HTTPPort);
    settings.timeoutMs = TimeoutMs;
    settings.trust.fingerprint = ini.fingerprint;
    settings.trust.caFile = ini.caFile;
    settings.trust.askTrust = askAndKeepTrust;
    // An open connection with equal settings is kept; a closed one is replaced even when nothing
    // changed. The proxies refer to the old connection, so they are dropped first.
    if (!m_conn || !m_conn->isOpen() || !sameSettings(settings, m_connSettings)) {
        m_methodAdmin.reset();
        m_userSecurity.reset();
        m_conn = std::make_unique<remote::RemoteConnection>(settings);
        m_connSettings = settings;
    }
    return m_conn->open(error);
}

bool TDM::ServerConnect()
{
    Vel::TraceWrite(QStringLiteral("TDM.ServerConnect"));
    QString error;
    const bool connected = connect(&error);
    // Tested ahead of the general failure so that a changed certificate gets its own warning, with
    // the fingerprint, instead of the advice to check that the server is running. m_conn can be
    // null here when connect() refused the type.
    if (!connected && m_conn && m_conn->certificateChanged()) {
        ShowError(Vel::LangText(QStringLiteral("تغيرت شهادة الأمان التى يقدمها الخادم، ولم يرسل إليه شئ: قد يكون جهاز "
                                               "آخر ينتحل صفة الخادم. اتصل بمدير النظام.\nالبصمة المقدمة: %1"),
                                QStringLiteral("The security certificate the server shows has changed, and nothing "
                                               "was sent to it: another machine may be posing as the server. Call "
                                               "the system administrator.\nFingerprint shown: %1"))
                      .arg(m_conn->serverFingerprint()));
        return false;
    }
    if (!connected) {
        ShowError(Vel::LangText(QStringLiteral("فشل فى الاتصال بخادم نظام حسابات المرضى والعيادات  من فضلك تأكد بان "
                                               "الخادم يعمل اولا"),
                                QStringLiteral("Connection to Halvoran System Server Fails,Please make sure that "
                                               "Server is running"))
                  + QLatin1Char('\n') + error);
        return false;
    }
    // Made anew after each successful connect, since connect() may have put another connection in
    // place of the one they were built on.
    m_userSecurity = std::make_unique<TUserSecurityClient>(*m_conn);
    m_methodAdmin = std::make_unique<TMethodAdminClient>(*m_conn);
    return true;
}

// Closes the connection but keeps it, the proxies and the login, so RestoreSession can open it
// again unless ForgetLogin is called.
void TDM::Disconnect()
{
    if (m_conn)
        m_conn->close();
}

// Takes both texts already encoded; RestoreSession passes them to Login_User unchanged.
void TDM::KeepLogin(const QString &encodedName, const QString &encodedPassword)
{
    m_loginName = encodedName;
    m_loginPassword = encodedPassword;
}

// The emptied name is what switches RestoreSession off.
void TDM::ForgetLogin()
{
    m_loginName.clear();
    m_loginPassword.fill(QLatin1Char(' '));
    m_loginPassword.clear();
}

// True only when this call reopened the connection and the server accepted the login. False
// therefore also covers a connection that was already open, no kept login, or no user proxy yet.
bool TDM::RestoreSession()
{
    if (!m_conn || m_conn->isOpen() || m_loginName.isEmpty() || !m_userSecurity)
        return false;
    QString error;
    if (!m_conn->open(&error))
        return false;
    try {
        return m_userSecurity->Login_User(m_loginName, m_loginPassword);
    } catch (const RemoteCallError &) {
        return false;
    }
}

// The reference stays valid across reconnects, for as long as the module lives.
ProviderLink &TDM::ProviderConnection()
{
    return *m_providers;
}

bool TDM::Connected() const
{
    return m_conn && m_conn->isOpen();
}
