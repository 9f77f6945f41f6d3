// Loading the server's window part.
#include "server/startup/ServerWindowModule.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

QString WindowModuleFile()
{
    // The program's own file, links resolved, as the system started it.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // "" when the program's file is gone (replaced while it started): never the current folder.
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath() + QStringLiteral("/HalvoranSvrWindow.so");
}

WindowedStart LoadWindowModule(const QString &file, QString *error)
{
    if (file.isEmpty() || !QFileInfo(file).isAbsolute()) {
        *error = QStringLiteral("\"%1\" is not a full path").arg(file);
        return nullptr;
    }
    // Every symbol bound now: a part that does not fit the program is refused
    // here, not half-way through the start.
    void *module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *start = ::dlsym(module, "HalvoranSvrWindowedStart");
    if (!start) {
        *error = QString::fromLocal8Bit(::dlerror());
        ::dlclose(module);
        return nullptr;
    }
    return reinterpret_cast<WindowedStart>(start);
}
