// TDM, the client's data module: owns the one connection to HalvoranSvr,
// built from section "Connection" of the client's ini file before every
// connect, the provider connection every client dataset is bound to, and the
// two proxies made after each successful connect.
//
// Section "Connection": TCP and HTTP (ports), Type (0 local machine,
// 1 local network, 2 internet), Host and Path (URL path of the web kind),
// Fingerprint (of the server's certificate this client trusts, kept when the
// user trusts it at the first connection) and CAFile (an authority to check
// the server's certificate against instead).
#pragma once

#include "MethodAdminClient.h"
#include "UserSecurityClient.h"
#include "platform/dataset/ProviderLink.h"
#include "platform/remote/RemoteConnection.h"

#include <QStringList>
#include <memory>

enum TConnectionType { coLocal = 0, coNetwork = 1, coWeb = 2 };

// The values of section "Connection"; missing ports keep the given defaults.
struct ConnectionIni
{
    int tcpPort = remote::DefaultTcpPort;
    int httpPort = 8081;
    int type = coLocal;
    QString host;
    QString path;
    QString fingerprint;
    QString caFile;

    static ConnectionIni read(int tcpDefault, int httpDefault);
    // Writes all seven keys; false and *error when the file refuses.
    bool write(QString *error = nullptr) const;
};

class TDM
{
public:
    TDM();
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // The connection parameters of a kind, as "Name=Value" lines; empty for
    // an unknown kind. Writes the trace line of the call.
    static QStringList BuildConnectionParams(int kind, const QString &path, const QString &host, int tcpPort,
                                             int httpPort);
    // The connection settings those parameters stand for.
    static remote::ConnectionSettings SettingsFor(int kind, const QString &path, const QString &host, int tcpPort,
                                                  int httpPort);
    // Opens the given settings and closes them again; false and *error when
    // the server cannot be reached (or its certificate is not trusted). On
    // success *fingerprint, when given, is that of the certificate the
    // server showed (empty over a plain connection).
    static bool TestConnection(const remote::ConnectionSettings &settings, QString *error,
                               QString *fingerprint = nullptr);
    // Shows the fingerprint of a server this client does not know yet, in
    // the interface language, and asks whether to trust it (No by default).
    static bool AskTrust(const QString &fingerprint);

    // Reads the ini, connects (an open connection to the same place is
    // kept) and makes both proxies anew. A server whose certificate this
    // client does not know yet is shown by its fingerprint, and the user
    // asked whether to trust it (the answer kept in the ini). On failure
    // shows the connection error box with the reason (a warning of its own
    // when the server's certificate changed) and answers false.
    bool ServerConnect();
    void Disconnect();
    bool Connected() const;

    int TCPPort = remote::DefaultTcpPort;
    int HTTPPort = 8081;

    remote::RemoteConnection *Conn() const { return m_conn.get(); }
    // The provider connection of every client dataset; it follows the
    // current connection, so datasets bound to it survive a reconnect.
    ProviderLink &ProviderConnection();
    // Null until the first successful ServerConnect.
    TMethodAdminClient *MethodAdminClient() const { return m_methodAdmin.get(); }
    TUserSecurityClient *UserSecurityClient() const { return m_userSecurity.get(); }

    // The time-out of every call, in milliseconds.
    int TimeoutMs = 60000;

    // The login that bound the session (the texts Login_User took), held in
    // memory only, so that a session lost with its connection can be bound
    // again. Set by the login dialog; cleared by ForgetLogin.
    void KeepLogin(const QString &encodedName, const QString &encodedPassword);
    void ForgetLogin();
    // When the connection was lost (a lost TCP connection comes back as a
    // new session no user is bound to), opens it again and logs in with the
    // kept login; the remote calls and provider requests of the data module
    // ask it first. False when nothing was lost, there is no kept login, or
    // the server refuses or cannot be reached.
    bool RestoreSession();

private:
    class Providers;

    bool connect(QString *error);

    std::unique_ptr<remote::RemoteConnection> m_conn;
    remote::ConnectionSettings m_connSettings;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<TMethodAdminClient> m_methodAdmin;
    std::unique_ptr<TUserSecurityClient> m_userSecurity;
    QString m_loginName, m_loginPassword;
};

// The single data module while it lives (the first one made), else null.
extern TDM *DM;
