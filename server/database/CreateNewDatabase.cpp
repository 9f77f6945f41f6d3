// The database creation batch and everything written after it.
#include "server/database/CreateNewDatabase.h"

#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlServer.h"
#include "server/security/PasswordHash.h"
#include "server/database/SchemaScripts.h"
#include "server/database/StripSqlComments.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLetters.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One wizard message in both languages. The texts are plain char pointers to string literals,
// turned into QString as UTF-8 only when looked up.
struct Message
{
    int number;
    const char *arabic;
    const char *english;
};

// Searched by number, not by index, so the gaps at 2 and 7 do no harm and the row order is free.
// CheckNewDatabaseFields returns 1 to 6 from this list; 8 and above are not field checks.
const Message kMessages[] = {
    {1, "من فضلك أدخل اسم قاعدة البيانات", "Please enter Database name."},
    {3, "من فضلك أدخل المسمى المقترح لمجموعة الإدارة.", "Please enter suggested administrators group name."},
    {4, "من فضلك أدخل اسم المستخدم.", "Please enter user name."},
    {5, "من فضلك أدخل كلمة المرور مع التأكيد.", "Please enter password with confirmation."},
    {6, "كلمتى المرور غير متطابقتين.", "Password mismatch. Please confirm password."},
    {8, "تم إنشاء قاعدة البيانات بنجاح وجاهز للإستخدام.",
     "New Database has been created successfuly and ready for use."},
    {9, "تم اختيار قاعدة البيانات بنجاح.", "The database has been selected successfully."},
    {10, "من فضلك اختر قاعدة البيانات الصحيحة", "Incorrect archive structure.Please select correct database ."},
};

// Lets a failing step store its text and return false in one statement; a null error just drops
// the text.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The option with a blank path falls back to Data under serverHome. writeConnectionSection repeats
// this condition when it stores "Database path", so the two must change together.
QString dataFolderOf(const NewDatabaseFields &f, const QString &serverHome)
{
    if (f.useDatabasePath && !f.databasePath.trimmed().isEmpty())
        return QDir(f.databasePath).absolutePath();
    return QDir(serverHome).filePath(QStringLiteral("Data"));
}

// The settings file holds the database login: it is created readable by its owner only.
bool writeConnectionSection(const NewDatabaseFields &f, const QString &iniPath, QString *error)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // An absent file is created empty first, so that its permissions can be narrowed before the
    // login is written into it.
    if (!QFileInfo::exists(iniPath)) {
        QFile create(iniPath);
        if (!create.open(QIODevice::WriteOnly))
            return setError(error, create.errorString());
        create.close();
    }
    QFile::setPermissions(iniPath, ownerOnly);
    // Both values are encoded before the first write, so an encoding failure leaves the existing
    // keys untouched.
    const TextResult user = Vel::EncodeLetters(f.loginName);
    const TextResult password = Vel::EncodeLetters(f.loginPassword);
    if (!user)
        return setError(error, user.error);
    if (!password)
        return setError(error, password.error);
    IniFile ini(iniPath);
    const QString section = QStringLiteral("Connection");
    // The chain stops at the first failed write, and keys written before it stay in the file.
    const bool written =
        ini.writeText(section, QStringLiteral("Host"), f.host, error)
        && ini.writeText(section, QStringLiteral("Data source"), f.databaseName, error)
        && ini.writeText(section, QStringLiteral("User name"), user.text, error)
        && ini.writeText(section, QStringLiteral("Password"), password.text, error)
        && ini.writeText(section, QStringLiteral("Database path"),
                         f.useDatabasePath && !f.databasePath.trimmed().isEmpty() ? QDir(f.databasePath).absolutePath()
                                                                                  : QString(),
                         error);
    // Set again after the writes, which keeps the restriction even if saving replaced the file. It
    // also runs when a write failed.
    QFile::setPermissions(iniPath, ownerOnly);
    return written;
}

// Row 1 is the group at the root (parent 0) and row 2 the user inside it, hence the fixed ids and
// the order. Names are bound as parameters, so quotes in them need no escaping, and only a hash of
// the password is stored. On failure the caller reads the error from the connection.
bool writeFirstAccounts(TvelAdoConnection &conn, const NewDatabaseFields &f)
{
    return conn.ExecStatement(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features) "
                                             "Values (1, 0, ?, 4095)"),
                              {f.adminGroup})
           && conn.ExecStatement(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                                "Features) Values (2, 1, ?, ?, 4095)"),
                                 {f.userName, PasswordHash::make(f.password)});
}

bool writeServerSettings(TvelAdoConnection &conn, const QString &serverHome, QString *error)
{
    // The trailing slash is required because BackupRules::monthFileName appends the name directly:
    // "/srv/BackUp/" gives "/srv/BackUp/202612.bak".
    const QString backupPath = QDir(serverHome).absoluteFilePath(QStringLiteral("BackUp")) + QLatin1Char('/');
    // A last date of 0 is what BackupRules::decide takes as no backup yet.
    return conn.SaveSetting(1, QStringLiteral("Version"), SchemaScripts::version(), error)
           && conn.SaveSetting(3, QStringLiteral("DoBackup"), QStringLiteral("False"), error)
           && conn.SaveSetting(4, QStringLiteral("BackupPath"), backupPath, error)
           && conn.SaveSetting(6, QStringLiteral("BackupCount"), QStringLiteral("1"), error)
           && conn.SaveSetting(5, QStringLiteral("BackupLastDate"), QStringLiteral("0"), error);
}

// Takes a half-made database away again, so that the same name can be tried once more.
void removeHalfMadeDatabase(TvelAdoConnection &conn, const QString &dataFolder, const QString &name)
{
    // The connection is closed first so that it no longer holds the database being removed; it
    // stays closed afterwards.
    conn.Close();
    sql::SqlServer(dataFolder).removeDatabase(name);
}

} // namespace

QString NewDatabaseMessage(int number, bool arabic)
{
    for (const Message &m : kMessages)
        if (m.number == number)
            return QString::fromUtf8(arabic ? m.arabic : m.english);
    return {};
}

// The first failure wins, so two empty passwords give 5, not 6. Names are trimmed for the check,
// but passwords are not: spaces count as characters.
int CheckNewDatabaseFields(const NewDatabaseFields &f)
{
    if (f.databaseName.trimmed().isEmpty())
        return 1;
    if (f.adminGroup.trimmed().isEmpty())
        return 3;
    if (f.userName.trimmed().isEmpty())
        return 4;
    if (f.password.isEmpty())
        return 5;
    if (f.password != f.confirmation)
        return 6;
    return 0;
}

// The name goes between brackets unescaped, so callers must reject "]" beforehand, as
// CreateNewDatabase does.
QString CreateNewDatabaseBatch(const NewDatabaseFields &f)
{
    QString batch = QStringLiteral("Create Database [") + f.databaseName + QStringLiteral("] ");
    if (f.useDatabasePath) {
        QString path = f.databasePath;
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('/');
        // Quotes are doubled because the path sits in a quoted literal: folder "/data/o'x" and
        // name "Shop" give '/data/o''x/Shop.mdf'.
        batch += QStringLiteral("On Primary (Name=[") + f.databaseName + QStringLiteral("], Filename = '")
                 + QString(path + f.databaseName).replace(QLatin1Char('\''), QStringLiteral("''"))
                 + QStringLiteral(".mdf') ");
    }
    // Use must come before the scripts, so that their tables and routines land in the new
    // database.
    batch += QStringLiteral(" COLLATE Arabic_CI_AI; Use [") + f.databaseName + QStringLiteral("]; ");
    batch += StripSqlComments(SchemaScripts::tableScript() + SchemaScripts::routineScript());
    return batch;
}

bool CreateNewDatabase(TvelAdoConnection &conn, const NewDatabaseFields &fields, const QString &serverHome,
                       QString *error)
{
    // The number is nonzero exactly when a check failed. The message is always taken in English
    // here.
    if (const int message = CheckNewDatabaseFields(fields))
        return setError(error, NewDatabaseMessage(message, false));
    // The name becomes a file name and is pasted between brackets.
    if (fields.databaseName.contains(QLatin1Char(']')) || fields.databaseName.contains(QLatin1Char('/'))
        || fields.databaseName.contains(QLatin1Char('\\')) || fields.databaseName.contains(QLatin1Char(';')))
        return setError(error, QStringLiteral("Invalid database name '%1'").arg(fields.databaseName));

    const QString dataFolder = dataFolderOf(fields, serverHome);
    conn.Close();
    if (!conn.OpenServer(dataFolder))
        return setError(error, conn.ErrorMessage());
    const QString databaseFile = QDir(dataFolder).filePath(fields.databaseName + QStringLiteral(".db"));
    // Must be read before the batch runs; afterwards a file just made could not be told from one
    // that was already there.
    const bool existed = QFileInfo::exists(databaseFile);

    QString failure;
    // Each branch runs only if the one before succeeded, and the first failure's text is kept. The
    // settings file comes last, so it names the new database only once its tables, accounts and
    // settings rows exist.
    if (!conn.Exec(CreateNewDatabaseBatch(fields))) {
        failure = conn.ErrorMessage();
    } else if (!writeFirstAccounts(conn, fields)) {
        failure = conn.ErrorMessage();
    } else if (!writeServerSettings(conn, serverHome, &failure)) {
        // failure holds the settings table's error
    } else if (!writeConnectionSection(fields, QDir(serverHome).filePath(QStringLiteral("HalvoranSvr.ini")),
                                       &failure)) {
        // failure holds the settings file's error
    } else {
        return true;
    }
    // Only a file that this call brought into being is removed. If "Shop.db" was already there and
    // the batch fails, it is kept.
    if (!existed && QFileInfo::exists(databaseFile))
        removeHalfMadeDatabase(conn, dataFolder, fields.databaseName);
    // The text was copied before the cleanup, so closing the connection cannot change what is
    // reported.
    return setError(error, failure);
}

// Gives other units access to the file-local writer, which CreateNewDatabase calls directly.
bool WriteConnectionSection(const NewDatabaseFields &fields, const QString &iniPath, QString *error)
{
    return writeConnectionSection(fields, iniPath, error);
}
