// An edit with an ellipsis button inside it that opens a picker: the button
// sits at the right edge (the left edge while right-to-left) and the text never
// runs under it. A click runs OnButtonClick while the edit is enabled and
// then focuses the edit.
#pragma once

#include "TvelEdit.h"

class EditEmbeddedButton;
class TvelBitBtn;

class TvelEditButton : public TvelEdit
{
    Q_OBJECT
public:
    explicit TvelEditButton(QWidget *parent = nullptr);

    TvelBitBtn *button() const;
    // The embedded button's hot key (shortcut number), shown as its hint.
    void setHotKey(int shortCut);
    virtual void ButtonClick();

signals:
    void OnButtonClick(TvelEditButton *sender);

private:
    EditEmbeddedButton *m_button;
};
