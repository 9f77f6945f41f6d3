// The scripts that make a new database, carried inside the server program as
// text resources: the table script (tables, indexes, then the seed rows) and the
// routine script (stored procedures and functions).
#pragma once

#include <QString>
#include <QStringList>

namespace SchemaScripts {

// The table script: every table and index of the current layout followed by the
// seed rows, with its comments still in it.
QString tableScript();
// The routine script, with its comments still in it.
QString routineScript();
// The schema version that a database made from these scripts carries.
QString version();

} // namespace SchemaScripts
