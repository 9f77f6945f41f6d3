// Headless database creation for the server.
#include "server/startup/CreateDatabaseCommand.h"

#include "platform/base/ProgramHome.h"
#include "server/database/CreateNewDatabase.h"
#include "server/startup/ServerCertificate.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QTextStream>

namespace {

const QString kCreate = QStringLiteral("--create-database");

// The next line of `input`, waiting for it (a pipe whose writer has not
// closed it yet, a terminal); false at the input's end.
bool readLine(QTextStream &input, QString *line)
{
    if (!input.readLineInto(line))
        return false;
    if (line->endsWith(QLatin1Char('\r')))
        line->chop(1);
    return true;
}

} // namespace

bool IsCreateDatabaseCommand(const QStringList &arguments)
{
    for (const QString &a : arguments)
        if (a == kCreate || a.startsWith(kCreate + QLatin1Char('=')))
            return true;
    return false;
}

int RunCreateDatabaseCommand(const QStringList &arguments, const QString &serverHome, QTextStream &input,
                             QTextStream &errors)
{
    NewDatabaseFields fields;
    fields.databaseName = ProgramHome::optionValue(arguments, kCreate);
    fields.adminGroup = ProgramHome::optionValue(arguments, QStringLiteral("--admin-group"));
    fields.userName = ProgramHome::optionValue(arguments, QStringLiteral("--admin-user"));
    // The password is read only when the names pass, so nothing waits on input needlessly.
    if (const int message = CheckNewDatabaseFields(fields); message != 0 && message < 5) {
        errors << NewDatabaseMessage(message, false) << Qt::endl;
        return 1;
    }
    // The password, then its confirmation: the second line, or the password
    // itself when the input ends after one line. Either is waited for, from a
    // pipe as from a terminal: whether a second line is read does not hang on
    // how fast it comes.
    QString confirmation;
    if (!readLine(input, &fields.password))
        fields.password.clear();
    fields.confirmation = readLine(input, &confirmation) ? confirmation : fields.password;

    TvelAdoConnection conn;
    QString error;
    if (!CreateNewDatabase(conn, fields, serverHome, &error)) {
        errors << error << Qt::endl;
        return 1;
    }
    errors << NewDatabaseMessage(8, false) << Qt::endl;
    // The certificate comes with the database, so that its fingerprint is
    // known to compare before any client meets the server.
    remote::TlsIdentity identity;
    bool made = false;
    if (!ServerCertificate::Ensure(ServerCertificate::Read(), &identity, &made, &error)) {
        errors << error << Qt::endl;
        return 1;
    }
    errors << QStringLiteral("Server certificate fingerprint (SHA-256): ")
           << remote::certificateFingerprint(identity.certificatePem) << Qt::endl;
    return 0;
}
