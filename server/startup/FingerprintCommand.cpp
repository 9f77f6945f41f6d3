// The server certificate's fingerprint on standard output.
#include "server/startup/FingerprintCommand.h"

#include "server/startup/ServerCertificate.h"

#include <QTextStream>

// Serves the fingerprint option: ServerCertificate::Ensure loads or makes the pair the settings
// name, and the fingerprint is computed from the certificate PEM it returns.
bool IsFingerprintCommand(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--fingerprint"));
}

int RunFingerprintCommand(QTextStream &output, QTextStream &errors)
{
    remote::TlsIdentity identity;
    bool made = false;
    QString error;
    // The default Check::Whole applies, so a key that does not match its certificate ends with
    // status 1.
    if (!ServerCertificate::Ensure(ServerCertificate::Read(), &identity, &made, &error)) {
        errors << QStringLiteral("HalvoranSvr: ") << error << Qt::endl;
        return 1;
    }
    output << remote::certificateFingerprint(identity.certificatePem) << Qt::endl;
    return 0;
}
