// Removes the comments of a SQL script before it runs: "/* ... */" blocks and
// "//" to the end of the line. The stripper does not look at quotes, so "//" or
// "/*" inside a literal starts a comment too; the system's scripts hold none.
#pragma once

#include <QString>

// Deletes every "/*" through the next "*/" (an unclosed "/*" stays as it is),
// then every "//" up to, not including, the next carriage return or line feed.
QString StripSqlComments(const QString &text);
