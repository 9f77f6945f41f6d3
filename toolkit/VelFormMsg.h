// The toolkit's message form: an icon, the message and a bar of buttons, in the
// user's language, sized to its message (MessageBoxGeometry). The widget
// message service shows it modally; tests may open it and press its keys.
#pragma once

#include "MessageService.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QWidget;

class VelFormMsg : public QDialog
{
    Q_OBJECT
public:
    explicit VelFormMsg(const MessageRequest &request, QWidget *parent = nullptr);

    // The button pressed; Cancel or No when the box was closed otherwise.
    MessageButton answer() const { return m_answer; }
    QPushButton *button(MessageButton which) const { return m_buttons.value(which); }
    QLabel *info() const { return m_info; }

    static QString buttonCaption(MessageButton which, bool rightToLeft);

protected:
    void done(int result) override;

private:
    void buildButtons(const MessageRequest &request, QWidget *bar, int barWidth);
    QLabel *buildIcon(MessageIcon icon, QWidget *panel);

    QHash<MessageButton, QPushButton *> m_buttons;
    QLabel *m_info = nullptr;
    MessageButton m_answer = MessageButton::None;
    MessageButton m_closeAnswer = MessageButton::None;
};
