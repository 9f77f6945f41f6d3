// HalvoranSvr: the application server.
#include "platform/base/ProgramHome.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QApplication::arguments(), QStringLiteral("HalvoranSvr"));
    QTextStream(stderr) << "HalvoranSvr: home " << ProgramHome::path() << Qt::endl;
    return 0;
}
