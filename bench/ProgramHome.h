// What the benchmarks that run the real server program share: its home made
// ready to serve TLS on a free loopback port.
#pragma once

#include "platform/remote/TlsIdentity.h"
#include "server/startup/ServerCertificate.h"
#include "toolkit/core/IniFile.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

namespace bench {

// Writes the program's settings into `home` (TCP on a free loopback port, no
// HTTP; plain calls beside TLS when `allowPlain`) and makes its certificate;
// sets *port and *fingerprint, or answers false with the reason in *error.
inline bool PrepareProgramHome(const QString &home, bool allowPlain, int *port, QString *fingerprint, QString *error)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    *port = probe.serverPort();
    probe.close();
    const QDir folder(home);
    IniFile ini(folder.filePath(QStringLiteral("HalvoranSvr.ini")));
    if (!ini.writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QString::number(*port))
        || !ini.writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QStringLiteral("0"))
        || (allowPlain && !ini.writeText(QStringLiteral("TLS"), QStringLiteral("AllowPlain"), QStringLiteral("1")))) {
        *error = QStringLiteral("settings");
        return false;
    }
    const ServerCertificate::Settings tls{folder.filePath(QStringLiteral("server.crt")),
                                          folder.filePath(QStringLiteral("server.key")), allowPlain};
    remote::TlsIdentity identity;
    bool made = false;
    QString why;
    if (!ServerCertificate::Ensure(tls, &identity, &made, &why)) {
        *error = QStringLiteral("certificate: %1").arg(why);
        return false;
    }
    *fingerprint = remote::certificateFingerprint(identity.certificatePem);
    return true;
}

} // namespace bench
