// halvoran-sql: the administrator's query tool over a database file.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "usage: halvoran-sql DBFILE [-c TEXT]" << Qt::endl;
    return 1;
}
