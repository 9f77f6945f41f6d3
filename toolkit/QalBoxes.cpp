// Builds the Qal and Zep system boxes.
#include "QalBoxes.h"

#include "MessageService.h"
#include "VelDialogs.h"
#include "platform/base/SilentAbort.h"

#include <QApplication>
#include <stdexcept>

namespace {

MessageRequest systemBox(const QString &text, MessageIcon icon, const QString &arabic, const QString &english)
{
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.icon = icon;
    request.text = text;
    request.rightToLeft = HasArabicLetters(text);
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

bool HasArabicLetters(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0621 && u <= 0x063A) || (u >= 0x0640 && u <= 0x064A) || u == 0x00D7)
            return true;
    }
    return false;
}

bool ZepHasArabicLetters(const QString &text)
{
    return HasArabicLetters(text);
}

void QalErrorBox(const QString &text)
{
    QApplication::beep();
    MessageService::current().show(errorBox(text));
}

void QalErrorAbort(const QString &text)
{
    QalErrorBox(text);
    Abort();
}

bool QalAlertYesNo(const QString &text, bool defaultYes)
{
    MessageRequest request =
        systemBox(text, MessageIcon::Question, QStringLiteral(" تنبيه "), QStringLiteral(" Alert "));
    request.buttons = request.rightToLeft ? QList<MessageButton>{MessageButton::No, MessageButton::Yes}
                                          : QList<MessageButton>{MessageButton::Yes, MessageButton::No};
    request.defaultButton = defaultYes ? MessageButton::Yes : MessageButton::No;
    QApplication::beep();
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
    FocusAfterBox(focus);
    throw std::runtime_error(text.toStdString());
}
