// Helpers shared by the test programs: a temporary home folder for a program,
// paths into the source tree, waiting on the event loop with a bound, and
// what the screenshot tests need (their folder, the glyphs a font gives).
#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QComboBox;
class QFont;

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

// True once the peer of the connected socket `descriptor` has closed the
// connection, seen without reading anything; false after timeoutMs.
bool peerHungUp(int descriptor, int timeoutMs);

// The folder screenshots are saved in ("screenshots" in the build folder),
// made when missing.
QString screenshotFolder();

// Picks `row` of the combo as a person does with the keyboard: Space opens
// its list, the arrow keys move to the row and Enter takes it.
void pickByKeys(QComboBox &combo, int row);

// Glyph indexes of the text laid out right to left in the font; 0 is the
// missing-glyph box.
QList<quint32> rightToLeftGlyphs(const QString &text, const QFont &font);

} // namespace testsupport
