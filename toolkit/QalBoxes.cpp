// Builds the Qal and Zep system boxes.
#include "QalBoxes.h"

#include "MessageService.h"
#include "VelDialogs.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/core/QalUtils.h"
#include "toolkit/core/ZepUtils.h"

#include <QApplication>
#include <stdexcept>

namespace {

// Produces a complete one-button request, so callers change just what differs: QalAlertYesNo
// replaces the buttons and the default, ZepErrorBox sets the modality. Both captions are passed in
// because the choice waits until the text has been examined.
MessageRequest systemBox(const QString &text, MessageIcon icon, const QString &arabic, const QString &english)
{
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.icon = icon;
    request.text = text;
    request.rightToLeft = Qal::HasArabicLetters(text);
    request.caption = request.rightToLeft ? arabic : english;
    request.buttons = {MessageButton::Ok};
    request.defaultButton = MessageButton::Ok;
    return request;
}

MessageRequest errorBox(const QString &text)
{
    return systemBox(text, MessageIcon::Error, QStringLiteral(" خطأ "), QStringLiteral(" Error "));
}

} // namespace

void QalErrorBox(const QString &text)
{
    // The entry is logged before show() is called, so the log already holds the error while the
    // box waits for its answer.
    Qal::QalLogError(text);
    QApplication::beep();
    MessageService::current().show(errorBox(text));
}

void QalErrorAbort(const QString &text)
{
    QalErrorBox(text);
    // Runs once the box has been answered; the function must not return to its caller, as it is
    // declared noreturn.
    Abort();
}

bool QalAlertYesNo(const QString &text, bool defaultYes)
{
    MessageRequest request =
        systemBox(text, MessageIcon::Question, QStringLiteral(" تنبيه "), QStringLiteral(" Alert "));
    // Right-to-left reading reverses the order to No, Yes. The default below is named by its
    // value, not its position, so the swap cannot change it.
    request.buttons = request.rightToLeft ? QList<MessageButton>{MessageButton::No, MessageButton::Yes}
                                          : QList<MessageButton>{MessageButton::Yes, MessageButton::No};
    request.defaultButton = defaultYes ? MessageButton::Yes : MessageButton::No;
    QApplication::beep();
    // Any answer other than Yes counts as No.
    return MessageService::current().show(request) == MessageButton::Yes;
}

void ZepErrorBox(const QString &text, QObject *focus)
{
    MessageRequest request = errorBox(text);
    request.systemModal = true;
    QApplication::beep();
    MessageService::current().show(request);
    FocusAfterBox(focus);
}

void ZepRaiseError(const QString &text, QObject *focus)
{
    Zep::ZepLogException(text);
    // The focus has to move before the throw, since nothing after it runs.
    FocusAfterBox(focus);
    throw std::runtime_error(text.toStdString());
}
