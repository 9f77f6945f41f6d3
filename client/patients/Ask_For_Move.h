// The move dialog of the patient files browser: a file type and a file
// number. Ok (Enter) refuses a missing file type (message 1), a number not
// above 0 (message 2) and a place a patient holds (message 3, the patient
// moved included); Cancel (Esc) closes it.
#pragma once

#include <QDialog>

class TveldbFixedDropList;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TAskForMove : public QDialog
{
public:
    enum Message { MsgNoFileType = 1, MsgBadNumber = 2, MsgPlaceTaken = 3 };

    explicit TAskForMove(QWidget *parent = nullptr);

    // Fills the file types and starts on the first one.
    void Load();
    void Ok();
    int FileType() const;
    int FileId() const;

    TvelForm *Fx = nullptr;
    TveldbFixedDropList *cbFileType = nullptr;
    TvelEdit *xFileId = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
};

// True with the chosen place on Ok, false (the values unchanged) on Cancel.
bool AskForMove(int &fileType, int &fileId);
