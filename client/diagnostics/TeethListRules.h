// The teeth list's decisions without a window: which tooth numbers a row
// may take, the form's numbered messages, and the picture change of the
// row being edited, which touches the pictures' folder only once the row is
// saved.
//
// While a tooth is edited, "Browse" and "Del Photo" only note what the
// user chose (PictureEdit::Pick, PictureEdit::Clear); the row's Image_Path
// takes the name the picture will have. Once the server holds the row,
// Commit stores the picked file and removes the file the row named before
// when the row no longer names it. Cancel forgets the choice: the row and
// the folder stay as they were.
#pragma once

#include <QString>

namespace TeethListRules {

// The form's numbered messages.
enum Message {
    MsgRemovePicture = 1, // asked before a tooth's picture is taken off
    MsgDeleteQuestion = 2,
    MsgToothInUse = 3,
    MsgCloseQuestion = 4,
    MsgToothNumber = 5,
    MsgToothExists = 6, // "%1": the number
    MsgPictureUnreadable = 7,
    MsgPictureNotStored = 8, // followed by the reason
};

// Whether a tooth may carry the number (a small integer above 0).
bool ValidToothNumber(qint64 tooth);

// The picture change of the tooth row being edited.
class PictureEdit
{
public:
    // Starts over on a row whose saved Image_Path is `savedName`: no change.
    void Begin(const QString &savedName);
    // The picture file the user picked; false, with nothing noted, for a
    // file that is not a readable picture.
    bool Pick(const QString &file);
    // "Del Photo": the row is to name no picture.
    void Clear();

    bool Pending() const { return m_picked.size() > 0 || m_cleared; }
    QString SavedName() const { return m_savedName; }
    QString PickedFile() const { return m_picked; }
    // The Image_Path the row holds once saved as tooth `tooth`.
    QString NameFor(int tooth) const;

    // After the row was saved as tooth `tooth`: stores the picked file in
    // the folder under NameFor(tooth), then removes the file the row named
    // before when that is another name. False when the picked file could
    // not be stored (`error` says why); the earlier file is then kept. The
    // change is done with either way (Begin anew).
    bool Commit(int tooth, QString *error);

private:
    QString m_savedName;
    QString m_picked;
    bool m_cleared = false;
};

// The list's query, and the criteria of a tooth's rows in DentalTeeth and
// in DentalLabTrans.
QString TeethSql();
QString ToothCriteria(qint64 tooth);

} // namespace TeethListRules
