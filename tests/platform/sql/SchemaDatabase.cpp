// Building the schema database once per test program from the scripts in server/database/schema.
#include "SchemaDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace sqltest {

namespace {

// Reads the schema scripts, runs them once into a template file and gives each test its own copy
// of that file. An unreadable script comes back as empty text, which openSchemaDatabase notices by
// the length of the joined script.
QString readSource(const QString &relative)
{
    QFile f(testsupport::sourcePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString stripComments(QString s)
{
    for (;;) {
        const int a = s.indexOf(QLatin1String("/*"));
        const int b = a < 0 ? -1 : s.indexOf(QLatin1String("*/"), a);
        if (b < 0)
            break;
        s.remove(a, b + 2 - a);
    }
    static const QRegularExpression line(QStringLiteral("//[^\\r\\n]*"));
    return s.remove(line);
}

} // namespace

QString schemaScript()
{
    return stripComments(readSource("server/database/schema/Tables.sql") + '\n'
                         + readSource("server/database/schema/SeedRows.sql") + '\n'
                         + readSource("server/database/schema/Routines.sql"));
}

std::unique_ptr<sql::SqlConnection> openSchemaDatabase(const testsupport::TempHome &home, QString *error)
{
    static QTemporaryDir templateDir;
    static QString templateFile;
    static QString templateError;
    // The outcome is kept either way, so a failed build is reported to every later test without
    // being tried again.
    if (templateFile.isEmpty() && templateError.isEmpty()) {
        const QString file = templateDir.filePath("Template.db");
        auto db = sql::SqlConnection::open(file, &templateError, true);
        if (db) {
            const QString script = schemaScript();
            if (script.size() < 1000) {
                templateError = "The schema scripts were not found";
            } else {
                // One transaction, so the template holds the whole script or nothing of it.
                db->beginTransaction();
                const sql::SqlResult r = db->executeBatch(script);
                if (r.ok && db->commit())
                    templateFile = file;
                else
                    templateError = r.error;
                db->rollback();
            }
            // Closed before the file is copied, so that no open connection holds part of its
            // content.
            db.reset();
        }
    }
    if (templateFile.isEmpty()) {
        *error = templateError;
        return nullptr;
    }
    QDir().mkpath(home.file("Data"));
    const QString copy = home.file("Data/Clinic.db");
    // QFile::copy does not overwrite, so an old copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(templateFile, copy)) {
        *error = "Cannot copy the schema database";
        return nullptr;
    }
    return sql::SqlConnection::open(copy, error);
}

void SchemaTest::SetUp()
{
    QString error;
    db = openSchemaDatabase(home, &error);
    ASSERT_TRUE(db) << error.toStdString();
}

sql::SqlResult SchemaTest::run(const QString &tsql)
{
    sql::SqlResult r = db->executeBatch(tsql);
    EXPECT_TRUE(r.ok) << tsql.toStdString() << "\n -> " << r.error.toStdString() << "\n as "
                      << db->translated(tsql).toStdString();
    return r;
}

} // namespace sqltest
