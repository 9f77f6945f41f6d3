// HalvoranClient: the staff's desktop program.
#include "platform/base/ProgramHome.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvoranClient"));
    ProgramHome::init(QApplication::arguments(), QStringLiteral("HalvoranClient"));
    QTextStream(stderr) << "HalvoranClient: home " << ProgramHome::path() << Qt::endl;
    return 0;
}
