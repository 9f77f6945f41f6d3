// The data-aware edit with an ellipsis button inside it that opens a picker:
// the button sits at the right edge (the left edge while right-to-left) and
// the text never runs under it. A click runs OnButtonClick while the edit is
// enabled and then focuses the edit.
#pragma once

#include "TveldbEdit.h"

class EditEmbeddedButton;
class TvelBitBtn;

class TveldbEditButton : public TveldbEdit
{
    Q_OBJECT
public:
    explicit TveldbEditButton(QWidget *parent = nullptr);

    TvelBitBtn *button() const;
    void setHotKey(int shortCut);
    virtual void ButtonClick();

signals:
    void OnButtonClick(TveldbEditButton *sender);

private:
    EditEmbeddedButton *m_button;
};
