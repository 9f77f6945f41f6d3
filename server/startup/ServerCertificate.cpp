// The server's certificate files: where the settings put them, made when missing.
#include "server/startup/ServerCertificate.h"

#include "platform/base/ProgramHome.h"
#include "toolkit/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ServerCertificate {

namespace {

const QString Section = QStringLiteral("TLS");

// absoluteFilePath leaves an absolute name as it is: "/etc/ssl/a.crt" stays, while "tls/a.crt" is
// placed under the home folder.
QString inHome(const QString &name)
{
    return QDir(ProgramHome::path()).absoluteFilePath(name);
}

} // namespace

Settings Read()
{
    const IniSnapshot ini(ProgramHome::iniFile());
    Settings s;
    const auto file = [&ini](const char *key, const char *fallback) {
        // A missing key, an empty value and one of blanks alone count the same: each takes the
        // fallback name.
        const QString given = ini.readText(Section, QString::fromLatin1(key)).value_or(QString()).trimmed();
        return inHome(given.isEmpty() ? QString::fromLatin1(fallback) : given);
    };
    s.certificateFile = file("Certificate", "server.crt");
    s.keyFile = file("Key", "server.key");
    // Only the text "1" turns plain connections on; "true", "yes" or a missing key leave them off.
    s.allowPlain =
        ini.readText(Section, QStringLiteral("AllowPlain")).value_or(QString()).trimmed() == QLatin1String("1");
    return s;
}

bool Ensure(const Settings &settings, remote::TlsIdentity *identity, bool *made, QString *error, Check check)
{
    *made = false;
    const bool haveCertificate = QFileInfo::exists(settings.certificateFile);
    const bool haveKey = QFileInfo::exists(settings.keyFile);
    // A pair is made only when both files are missing. Writing one over a lone file would destroy
    // a key or certificate that may still be needed, so that case ends with an error.
    if (!haveCertificate && !haveKey) {
        QStringList names;
        QStringList addresses;
        // The certificate carries the names and addresses the machine has now; existing files are
        // used again as they are, so a later change of name does not reach them.
        remote::thisMachine(&names, &addresses);
        remote::TlsIdentity fresh;
        if (!remote::makeSelfSignedIdentity(names, addresses, &fresh, error)
            || !remote::writeIdentity(fresh, settings.certificateFile, settings.keyFile, error))
            return false;
        *made = true;
    } else if (!haveCertificate || !haveKey) {
        *error = QStringLiteral("The server's certificate %1 and key %2 go together, and one of them is missing: "
                                "put it back, or remove the other to have a new pair made")
                     .arg(settings.certificateFile, settings.keyFile);
        return false;
    }
    // A key put in place by hand is kept from other users too.
    QFile::setPermissions(settings.keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (check == Check::Whole)
        return remote::readIdentity(settings.certificateFile, settings.keyFile, identity, error);
    // Read into a local first, so *identity keeps its old value when either file cannot be opened.
    remote::TlsIdentity read;
    for (const auto &[file, bytes] :
         {std::pair{settings.certificateFile, &read.certificatePem}, {settings.keyFile, &read.keyPem}}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read %1: %2").arg(file, f.errorString());
            return false;
        }
        *bytes = f.readAll();
    }
    *identity = read;
    return true;
}

} // namespace ServerCertificate
