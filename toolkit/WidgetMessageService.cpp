// Shows message requests as modal dialogs.
#include "WidgetMessageService.h"

#include "VelFormMsg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// Shows a message request modally over the active window and returns the button chosen. Without a
// QApplication no widget can exist, so the text goes to the warning log and the request's default
// button counts as the answer. A SystemBox request goes on to a QMessageBox in showSystemBox;
// other styles get a VelFormMsg, whose answer is read once exec has returned.
MessageButton WidgetMessageService::show(const MessageRequest &request)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("message box without a screen: %s", qUtf8Printable(request.text));
        return request.defaultButton;
    }
    if (request.style == MessageStyle::SystemBox)
        return showSystemBox(request);
    VelFormMsg form(request, QApplication::activeWindow());
    form.exec();
    return form.answer();
}

MessageButton WidgetMessageService::showSystemBox(const MessageRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setLayoutDirection(request.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    box.setIcon(request.icon == MessageIcon::Error      ? QMessageBox::Critical
                : request.icon == MessageIcon::Question ? QMessageBox::Question
                                                        : QMessageBox::Information);
    box.setWindowModality(Qt::ApplicationModal);
    // Leads from the button the box reports as clicked back to the request's own value, since
    // buttons added by caption and role carry no standard button code.
    QHash<QAbstractButton *, MessageButton> answers;
    for (MessageButton which : request.buttons) {
        QPushButton *button =
            box.addButton(VelFormMsg::buttonCaption(which, request.rightToLeft),
                          which == MessageButton::Yes || which == MessageButton::Ok ? QMessageBox::AcceptRole
                                                                                    : QMessageBox::RejectRole);
        answers.insert(button, which);
        if (which == request.defaultButton)
            box.setDefaultButton(button);
    }
    box.exec();
    const MessageButton answer = answers.value(box.clickedButton(), MessageButton::None);
    if (answer != MessageButton::None)
        return answer;
    // Escape counts as a click when the box has a single reject button, and is then answered
    // above. Other closings end here.
    return request.buttons.contains(MessageButton::No) ? MessageButton::No : MessageButton::Ok;
}
