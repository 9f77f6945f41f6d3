// The reservations' time box: a time edit whose arrows step the time, and
// which also takes a time typed as the doctors' duty times are typed:
// "1130", "0915", "13" (an hour alone), "11:30" or "11.30". The digits typed
// show in the box as they are typed; four digits, Enter, Tab or leaving the
// box make them the time (timeChanged); an arrow, or Backspace over the last
// digit, drops them (Esc stays the form's: it closes the window). A typed
// text that is no time of day is refused with a message saying how to type
// it, and the box shows the time it had.
#pragma once

#include <QTimeEdit>

class ReservationTimeBox : public QTimeEdit
{
public:
    explicit ReservationTimeBox(QWidget *parent = nullptr);

    // The digits typed and not yet taken; empty when none.
    QString typed() const { return m_typed; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Takes the typed text as the time; false (having said why) when it is
    // no time of day.
    bool takeTyped();
    void dropTyped();
    void showTyped();

    QString m_typed;
};
