// The ellipsis button embedded in an edit that opens a picker, shared by the
// plain and the data-aware edit buttons: it sits at the right edge (the left
// edge while right-to-left), keeps the text clear of itself, and a click runs
// the owner's handler only while the edit is enabled, then focuses the edit.
#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class TvelBitBtn;

class EditEmbeddedButton : public QObject
{
public:
    // onClick is called on every click of the button; the owner decides what it does.
    EditEmbeddedButton(QLineEdit *edit, std::function<void()> onClick);

    TvelBitBtn *button() const { return m_button; }
    // Runs raiseClick while the edit is enabled, then focuses the edit.
    void click(const std::function<void()> &raiseClick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLineEdit *m_edit;
    TvelBitBtn *m_button;
};
