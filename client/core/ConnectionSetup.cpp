// The setup dialog's filling and its Ok step.
#include "ConnectionSetup.h"

// Moves connection settings between the ini, the data module's ports and the dialog's boxes. Fill
// reads the ini, with the module's current ports as defaults, and copies one stored port or host
// into the boxes of each kind that uses it. Accept goes the other way: it builds new settings from
// the chosen kind's boxes, tests them on a separate connection and writes the ini only after that
// succeeds.
ConnectionSetupFields ConnectionSetup::Fill(TDM &dm)
{
    const ConnectionIni ini = ConnectionIni::read(dm.TCPPort, dm.HTTPPort);
    dm.TCPPort = ini.tcpPort;
    dm.HTTPPort = ini.httpPort;
    ConnectionSetupFields f;
    // A stored type outside the three known kinds is shown as local.
    f.kind = ini.type == coNetwork || ini.type == coWeb ? ini.type : coLocal;
    f.tcpLocal = f.tcpNetwork = ini.tcpPort;
    f.hostNetwork = f.hostWeb = ini.host;
    f.httpWeb = ini.httpPort;
    f.path = ini.path;
    return f;
}

bool ConnectionSetup::Accept(TDM &dm, const ConnectionSetupFields &f, QString *error)
{
    // Read before anything is written, to tell below whether the settings still lead to the same
    // server.
    const ConnectionIni before = ConnectionIni::read(dm.TCPPort, dm.HTTPPort);
    ConnectionIni ini;
    ini.type = f.kind;
    ini.tcpPort = dm.TCPPort;
    ini.httpPort = dm.HTTPPort;
    // Only the chosen kind's boxes count; the other port keeps the module's value.
    switch (f.kind) {
    case coNetwork:
        ini.tcpPort = f.tcpNetwork;
        ini.host = f.hostNetwork;
        break;
    case coWeb:
        ini.httpPort = f.httpWeb;
        ini.host = f.hostWeb;
        ini.path = f.path;
        break;
    default:
        ini.type = coLocal;
        ini.tcpPort = f.tcpLocal;
        break;
    }
    dm.TCPPort = ini.tcpPort;
    dm.HTTPPort = ini.httpPort;
    TDM::BuildConnectionParams(ini.type, f.path, ini.host, ini.tcpPort, ini.httpPort);
    remote::ConnectionSettings settings = TDM::SettingsFor(ini.type, f.path, ini.host, ini.tcpPort, ini.httpPort);
    settings.timeoutMs = dm.TimeoutMs;
    // The server trusted so far stays trusted while the settings still lead
    // to it; another one is shown to the user and trusted only on a Yes.
    const bool sameServer = before.type == ini.type && before.host == ini.host && before.tcpPort == ini.tcpPort
                            && before.httpPort == ini.httpPort && before.path == ini.path;
    ini.caFile = before.caFile;
    settings.trust.caFile = before.caFile;
    settings.trust.fingerprint = sameServer ? before.fingerprint : QString();
    settings.trust.askTrust = TDM::AskTrust;
    QString shown;
    if (!TDM::TestConnection(settings, error, &shown))
        return false;
    // With a CA file set, no fingerprint is stored; otherwise the one the test just saw is kept.
    ini.fingerprint = ini.caFile.isEmpty() ? shown : QString();
    return ini.write(error);
}
