// The teeth list's decisions without a window.
#include "TeethListRules.h"

#include "ToothPictures.h"

#include <QImageReader>

namespace TeethListRules {

bool ValidToothNumber(qint64 tooth)
{
    return tooth > 0 && tooth <= 32767;
}

void PictureEdit::Begin(const QString &savedName)
{
    m_savedName = savedName;
    m_picked.clear();
    m_cleared = false;
}

bool PictureEdit::Pick(const QString &file)
{
    QImageReader reader(file);
    if (file.isEmpty() || !reader.canRead())
        return false;
    m_picked = file;
    m_cleared = false;
    return true;
}

void PictureEdit::Clear()
{
    m_picked.clear();
    m_cleared = true;
}

QString PictureEdit::NameFor(int tooth) const
{
    if (!m_picked.isEmpty())
        return ToothPictures::StoredName(tooth, m_picked);
    return m_cleared ? QString() : m_savedName;
}

bool PictureEdit::Commit(int tooth, QString *error)
{
    const QString before = m_savedName;
    const QString rowName = NameFor(tooth);
    bool stored = true;
    if (!m_picked.isEmpty())
        stored = !ToothPictures::Store(tooth, m_picked, error).isEmpty();
    // A picture that could not be stored leaves the earlier one in place.
    if (stored && !before.trimmed().isEmpty() && before != rowName)
        ToothPictures::Remove(before); // a file that cannot go stays, unnamed
    Begin(rowName);
    return stored;
}

QString TeethSql()
{
    return QStringLiteral(" Select * From DentalTeeth Order By Tooth_ID;");
}

QString ToothCriteria(qint64 tooth)
{
    return QStringLiteral("Tooth_id=") + QString::number(tooth);
}

} // namespace TeethListRules
