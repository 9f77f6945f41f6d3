// Tooth pictures in Photos/Teeth of the client's home.
#include "ToothPictures.h"

#include "platform/base/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace ToothPictures {

namespace {

// Stores, loads and deletes tooth pictures as files directly in one folder. Load (through FileOf)
// and Remove first test the name with IsBareName and then compare real paths in insideFolder,
// because a plain name can still be a link. Store makes its own name from the tooth number and
// completes the new file beside the old one before swapping them. Nothing is remembered between
// calls; the folder's path is asked for afresh each time.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Whether the existing file `file` lies inside the folder, links followed.
bool insideFolder(const QString &file)
{
    const QString folder = QFileInfo(Folder()).canonicalFilePath();
    const QString real = QFileInfo(file).canonicalFilePath();
    // The added slash keeps a neighbour such as Teeth2 from matching Teeth, and the last test
    // rejects files in subfolders. canonicalFilePath is empty for a missing file, so that counts
    // as outside too.
    return !folder.isEmpty() && !real.isEmpty() && real.startsWith(folder + QLatin1Char('/'))
           && !real.mid(folder.size() + 1).contains(QLatin1Char('/'));
}

} // namespace

QString Folder()
{
    return ProgramHome::file(QStringLiteral("Photos/Teeth"));
}

bool IsBareName(const QString &imagePath)
{
    const QString name = imagePath.trimmed();
    // A name with blanks around it is refused, not trimmed, since callers go on with the string as
    // given.
    return !name.isEmpty() && name == imagePath && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
           && !name.contains(QChar(0));
}

QString FileOf(const QString &imagePath)
{
    if (!IsBareName(imagePath))
        return {};
    const QString file = Folder() + QLatin1Char('/') + imagePath;
    return insideFolder(file) ? file : QString();
}

QString StoredName(int tooth, const QString &picked)
{
    // Only the part after the last dot counts: tooth 12 with Scan.Old.PNG gives 12.png, and with a
    // file without extension just 12.
    const QString suffix = QFileInfo(picked).suffix().toLower();
    return QString::number(tooth) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString Store(int tooth, const QString &picked, QString *error)
{
    if (tooth <= 0) {
        fail(error, QStringLiteral("A picture belongs to a tooth with a number above 0"));
        return {};
    }
    const QFileInfo source(picked);
    if (!source.isFile() || !source.isReadable()) {
        fail(error, QStringLiteral("The picture %1 cannot be read").arg(picked));
        return {};
    }
    const QString name = StoredName(tooth, picked);
    const QString folder = Folder();
    if (!QDir().mkpath(folder)) {
        fail(error, QStringLiteral("The folder %1 cannot be made").arg(folder));
        return {};
    }
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(target) && source.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return name; // that picture already
    // exists() follows links and is false for a broken one, so links are tested separately.
    if (QFileInfo(target).isSymLink() || (QFileInfo::exists(target) && !insideFolder(target))) {
        fail(error, QStringLiteral("%1 is not a file of the pictures' folder").arg(target));
        return {};
    }
    // Copied beside it first, so a failed copy leaves the old picture.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover .part file would make the copy fail.
    QFile::remove(part);
    if (!QFile::copy(picked, part)) {
        fail(error, QStringLiteral("The picture %1 cannot be copied to %2").arg(picked, folder));
        return {};
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    // QFile::rename does not overwrite either, so the old picture must go first; by now the new
    // one is complete in the .part file.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        fail(error, QStringLiteral("The picture %1 cannot be replaced").arg(target));
        return {};
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        fail(error, QStringLiteral("The picture %1 cannot be written").arg(target));
        return {};
    }
    return name;
}

QImage Load(const QString &imagePath)
{
    const QString file = FileOf(imagePath);
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

bool Remove(const QString &imagePath)
{
    if (!IsBareName(imagePath))
        return false;
    const QString file = Folder() + QLatin1Char('/') + imagePath;
    const QFileInfo info(file);
    // FileOf would not do here: it is empty both for a missing file, which counts as deleted, and
    // for one outside the folder, which is a failure.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !insideFolder(file))
        return false;
    return QFile::remove(file);
}

} // namespace ToothPictures
