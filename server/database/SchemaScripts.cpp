// Reads the schema scripts from the server's resources.
#include "server/database/SchemaScripts.h"

#include "HalvoranVersion.h"

#include <QFile>

static void initSchemaResources()
{
    // The resources live in a static library: make sure they are registered.
    Q_INIT_RESOURCE(schema);
}

namespace {

QString readResource(const QString &path)
{
    initSchemaResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

namespace SchemaScripts {

QString tableScript()
{
    return readResource(QStringLiteral(":/schema/Tables.sql")) + QLatin1Char('\n')
           + readResource(QStringLiteral(":/schema/SeedRows.sql"));
}

QString routineScript()
{
    return readResource(QStringLiteral(":/schema/Routines.sql"));
}

QString version()
{
    return QString::fromLatin1(HalvoranVersion);
}

} // namespace SchemaScripts
