// The Ok and Cancel buttons that the client's dialogs share: bilingual
// captions, Enter and Esc as their keys, the key shown as the hint, and no
// default-button behaviour of their own (the form's hot keys decide); and the
// row that holds a dialog's buttons at its trailing edge.
#pragma once

#include <initializer_list>

class QHBoxLayout;
class QWidget;
class TvelBitBtn;

// "Ok" / "موافق", key Enter, hint "[Enter]", named "btnOk".
TvelBitBtn *NewOkButton(QWidget *parent);
// "Cancel" / "إهمال", key Esc, hint "[Esc]", named "btnCancel".
TvelBitBtn *NewCancelButton(QWidget *parent);
// A new row with `buttons` in order after a stretch, so that they stand at
// the trailing edge (the right in English, the left in Arabic).
QHBoxLayout *TrailingButtons(std::initializer_list<QWidget *> buttons);
