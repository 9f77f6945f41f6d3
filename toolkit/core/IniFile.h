// Single values of an ini file ("[Section]" lines and "Key=Value" lines), read
// and written the way the Windows profile functions do it: sections and keys
// compared without regard to case, values trimmed and freed of one pair of
// surrounding quotes when read, a missing file, section or key giving the
// default. Every call opens, reads or rewrites and closes the file; nothing is
// cached. Writes replace the file as a whole (never half-written) under one
// process-wide lock, so session threads may write at the same time. Files are
// written in UTF-8 with CR LF; a file that is not UTF-8 is read in Windows-1256.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // The text under the key, or nullopt when the file, section or key is missing.
    std::optional<QString> readText(const QString &section, const QString &key) const;
    // Stores the text under the key, creating the file or section as needed.
    // Refuses (false, reason in `error`) an empty section or key, a section
    // with "]", a key with "=", line breaks anywhere, and a file it cannot write.
    bool writeText(const QString &section, const QString &key, const QString &value, QString *error = nullptr);

    // The text of a value as it is stored: a Boolean as "True" or "False".
    static QString valueText(const QVariant &value);

private:
    QString m_path;
};

// One ini file's values as they were when it was read, for a reader that
// asks for many at once: the file is read and decoded once, where IniFile
// reads it at every call. Read as IniFile reads it.
class IniSnapshot
{
public:
    explicit IniSnapshot(const QString &path);

    // As IniFile::readText, from the file as it was.
    std::optional<QString> readText(const QString &section, const QString &key) const;

private:
    QStringList m_lines;
};

namespace Vel {

// The text stored under the key in the program's ini file (IniFileName()), or
// the default's text when there is none; a variant holding text either way.
QVariant IniReadValue(const QString &section, const QString &key, const QVariant &defaultValue);
// Stores the value's text (IniFile::valueText) under the key; false when refused.
bool IniWriteValue(const QString &section, const QString &key, const QVariant &value, QString *error = nullptr);

} // namespace Vel
