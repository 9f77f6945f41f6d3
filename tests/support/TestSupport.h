// Helpers shared by the test programs: a temporary home folder for a program,
// paths into the source tree, and waiting on the event loop with a bound.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testsupport {

// A fresh, empty folder that is removed when the object goes away.
class TempHome
{
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Absolute path of a file in the source tree ("reports/x.json").
QString sourcePath(const QString &relative);

// Spins the event loop until pred() is true or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()> &pred, int timeoutMs = 5000);

} // namespace testsupport
