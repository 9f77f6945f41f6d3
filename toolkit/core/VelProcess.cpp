// Program start; see VelProcess.h.
#include "VelProcess.h"

#include <QProcess>

namespace Vel {

// Launches a program detached, or as a child whose exit code is awaited; double quotes in the
// parameters keep words with blanks together.
int RunAndWait(const QString &program, const QString &parameters, bool wait)
{
    const QStringList arguments = QProcess::splitCommand(parameters);
    if (!wait) {
        QProcess::startDetached(program, arguments);
        return -1;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // Passing -1 turns off the 30-second default limit of both waits.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return -1;
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace Vel
