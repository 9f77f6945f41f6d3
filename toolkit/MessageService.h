// The one service every message box of both programs goes through. Screens
// call ShowMsg, ShowError, Sure, QalErrorBox and their kin; those build a
// MessageRequest and hand it to the installed service, which shows it (the
// widget service) or answers and records it (the test double).
#pragma once

#include <QList>
#include <QString>

enum class MessageIcon { Question, Error, Information };
enum class MessageButton { None, Ok, Cancel, Yes, No };
// The toolkit's own message form, or the plain system box of the Qal and Zep units.
enum class MessageStyle { VelForm, SystemBox };

struct MessageRequest
{
    MessageStyle style = MessageStyle::VelForm;
    MessageIcon icon = MessageIcon::Information;
    QString caption;
    QString text;
    bool rightToLeft = false;
    QList<MessageButton> buttons; // in screen order, left to right
    MessageButton defaultButton = MessageButton::Ok;
    bool systemModal = false;
};

class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows the box modally and answers the button pressed. A box closed by
    // the window's close command or Esc answers Cancel (No for Yes/No boxes).
    virtual MessageButton show(const MessageRequest &request) = 0;

    // The service in use: the installed one, else the widget service.
    static MessageService &current();
    // Installs a service (not owned); nullptr goes back to the widget service.
    // Answers the service that was installed before.
    static MessageService *install(MessageService *service);
};
