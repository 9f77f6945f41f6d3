// The entry of HalvoranSvrWindow.so: the windowed start of HalvoranSvr.
#include "platform/base/ProgramHome.h"
#include "server/ui/ServerProgram.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int HalvoranSvrWindowedStart(int *argc, char **argv)
{
    QApplication app(*argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QApplication::arguments(), QStringLiteral("HalvoranSvr"));
    return RunServerProgram(app);
}
