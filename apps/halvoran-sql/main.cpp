// halvoran-sql: the administrator's query tool over a database file. Reads
// T-SQL from "-c TEXT" or from standard input (a batch split at ";" and GO
// lines), runs it through the engine's dialect layer and prints the rows of
// each statement as tab-separated text under a header line. Errors go to
// standard error and the exit status is 1.
#include "platform/sql/SqlShell.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    return sql::runShell(app.arguments().mid(1), in, out, err);
}
