// Tooth pictures: files in the folder Photos/Teeth of the client's home,
// each named by its tooth number and the picked picture's extension
// ("12.png"); DentalTeeth.Image_Path holds that bare file name.
//
// Image_Path comes from the shared database, so it is trusted as nothing but
// a name: a path ("../x", "/etc/passwd", "a\b") is neither read nor deleted,
// and a file is acted on only when its real path lies inside the folder (a
// link leading out of it counts as outside).
#pragma once

#include <QImage>
#include <QString>

namespace ToothPictures {

// The pictures' folder (it may not exist yet).
QString Folder();
// Whether `imagePath` is a bare file name a tooth's picture may have.
bool IsBareName(const QString &imagePath);
// The picture file that `imagePath` names inside the folder; empty when it
// is not a bare name or the file lies outside the folder.
QString FileOf(const QString &imagePath);
// The name tooth `tooth`'s picture gets when `picked` is chosen for it: the
// number and the picked file's extension in lower case.
QString StoredName(int tooth, const QString &picked);
// Copies `picked` into the folder (made when missing) as tooth `tooth`'s
// picture, replacing a file of that name; a picked file that is already
// that picture is kept as it is. The stored name, or empty (and `error`
// says why) when nothing could be stored; then the folder is as it was.
QString Store(int tooth, const QString &picked, QString *error = nullptr);
// The picture `imagePath` names; a null image when it is not a bare name,
// lies outside the folder, is missing or cannot be read.
QImage Load(const QString &imagePath);
// Deletes the picture `imagePath` names; true when no such file is left
// inside the folder (a missing file counts as deleted), false for a name
// that is not a bare one, a file outside the folder or a failed delete.
bool Remove(const QString &imagePath);

} // namespace ToothPictures
