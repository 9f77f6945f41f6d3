// The Ok and Cancel buttons that the client's dialogs share: bilingual
// captions, Enter and Esc as their keys, the key shown as the hint, and no
// default-button behaviour of their own (the form's hot keys decide).
#pragma once

class QWidget;
class TvelBitBtn;

// "Ok" / "موافق", key Enter, hint "[Enter]", named "btnOk".
TvelBitBtn *NewOkButton(QWidget *parent);
// "Cancel" / "إهمال", key Esc, hint "[Esc]", named "btnCancel".
TvelBitBtn *NewCancelButton(QWidget *parent);
