// Ini file reading and writing; see IniFile.h.
#include "IniFile.h"

#include "ProgramPaths.h"
#include "platform/base/CodePage1256.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <utility>

namespace {

// Reads and rewrites ini files as lists of plain lines, so comments, blank lines and order survive
// a write. readLines decodes and splits the file; valueIn searches the lines, both for
// IniFile::readText, which loads the file at each call, and for IniSnapshot, which loads it once.
// writeText holds the mutex from its read to its commit, since otherwise two threads could each
// rewrite the file and one change would be lost.
QMutex &iniMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList readLines(const QString &path, bool *exists)
{
    QFile file(path);
    *exists = file.open(QIODevice::ReadOnly);
    // False means "could not be opened", whether the file is missing or unreadable; writeText
    // tells the two apart.
    if (!*exists)
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence is enough to decode the whole file again, so the two encodings never
    // mix in one text.
    if (utf8.hasError())
        text = CodePage1256::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pairs go first; replacing single CRs first would turn each CR LF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A closing line end leaves an empty piece after the split. Kept, it would add a blank line to
    // the file at every write.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[Name]" line, or nullopt for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// The key of a "Key=Value" line, or an empty text.
QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    // Covers both a line without "=" (-1) and one with nothing before it (0). Lines starting with
    // ";" are comments.
    if (eq <= 0 || line.trimmed().startsWith(u';'))
        return {};
    return line.left(eq).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(QString value)
{
    value = value.trimmed();
    // The length test keeps a lone quote from being taken as both its opening and its closing one.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

namespace {

std::optional<QString> valueIn(const QStringList &lines, const QString &section, const QString &key)
{
    // The search goes on past the section's end, so a section that appears twice is searched in
    // both places and the first match wins.
    bool inSection = false;
    for (const QString &line : lines) {
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (inSection && sameName(keyOf(line), key))
            return unquoted(line.mid(line.indexOf(u'=') + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> IniFile::readText(const QString &section, const QString &key) const
{
    QMutexLocker lock(&iniMutex());
    bool exists = false;
    return valueIn(readLines(m_path, &exists), section, key);
}

IniSnapshot::IniSnapshot(const QString &path)
{
    QMutexLocker lock(&iniMutex());
    bool exists = false;
    m_lines = readLines(path, &exists);
}

std::optional<QString> IniSnapshot::readText(const QString &section, const QString &key) const
{
    return valueIn(m_lines, section, key);
}

bool IniFile::writeText(const QString &section, const QString &key, const QString &value, QString *error)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return fail(error, QStringLiteral("Ini file: a section and a key are needed."));
    // Such text would read back as something else: a key "a=b" would return as key "a" with a
    // value starting "b=".
    if (section.contains(u']') || key.contains(u'=') || hasLineBreak(section) || hasLineBreak(key)
        || hasLineBreak(value))
        return fail(
            error,
            QStringLiteral("Ini file: [%1] %2 cannot be stored (line break, \"]\" or \"=\").").arg(section, key));

    QMutexLocker lock(&iniMutex());
    bool exists = false;
    QStringList lines = readLines(m_path, &exists);
    // The file is there but could not be opened. Going on would replace all its content with this
    // one entry.
    if (!exists && QFile::exists(m_path))
        return fail(error, QStringLiteral("Ini file %1 cannot be read; it is left as it is.").arg(m_path));
    const QString entry = key.trimmed() + u'=' + value;
    qsizetype sectionEnd = -1; // index after the last non-blank line of the section
    bool inSection = false;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        if (const auto name = sectionOf(lines[i])) {
            inSection = sameName(*name, section);
            // The heading itself counts, so a section without entries gets its first one directly
            // below.
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (sameName(keyOf(lines[i]), key)) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // Blank lines do not move the end. With "[A]", "x=1", a blank line and "[B]" at 0 to
            // 3, it stays 2, and a new entry lands above the blank line.
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        if (sectionEnd >= 0) {
            lines.insert(sectionEnd, entry);
        } else {
            lines << u'[' + section.trimmed() + u']' << entry;
        }
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Ini file %1: %2").arg(m_path, file.errorString()));
    // The result needs no check here: QSaveFile remembers a failed write and commit then returns
    // false. A file read as Windows-1256 becomes UTF-8 at this point.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        return fail(error, QStringLiteral("Ini file %1: %2").arg(m_path, file.errorString()));
    return true;
}

QString IniFile::valueText(const QVariant &value)
{
    // QVariant's own text for a Boolean is in lower case, hence the separate case.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

namespace Vel {

QVariant IniReadValue(const QString &section, const QString &key, const QVariant &defaultValue)
{
    const auto text = IniFile(IniFileName()).readText(section, key);
    return QVariant(text ? *text : IniFile::valueText(defaultValue));
}

bool IniWriteValue(const QString &section, const QString &key, const QVariant &value, QString *error)
{
    return IniFile(IniFileName()).writeText(section, key, IniFile::valueText(value), error);
}

} // namespace Vel
