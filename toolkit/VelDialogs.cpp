// Builds the Vel message requests by the application's language.
#include "VelDialogs.h"

#include "platform/dataset/Field.h"

#include "toolkit/core/VelLanguage.h"
#include "MessageService.h"
#include "platform/base/SilentAbort.h"

#include <QMetaObject>
#include <QWidget>

namespace {

// Fills message requests in the application's language, shows them through the current
// MessageService and then moves the focus. The notice boxes share okBox, and both questions share
// askYesNo, which returns the answer without touching the focus.
MessageRequest okBox(MessageIcon icon, const QString &arabic, const QString &english, const QString &text)
{
    MessageRequest request;
    request.icon = icon;
    request.rightToLeft = Vel::AppRightToLeft();
    request.caption = request.rightToLeft ? arabic : english;
    request.text = text;
    request.buttons = {MessageButton::Ok};
    request.defaultButton = MessageButton::Ok;
    return request;
}

bool askYesNo(const QString &text, bool defaultYes)
{
    MessageRequest request;
    request.icon = MessageIcon::Question;
    request.rightToLeft = Vel::AppRightToLeft();
    request.caption = request.rightToLeft ? QStringLiteral("تنبيه") : QStringLiteral("Alert");
    request.text = text;
    // Yes comes first in reading order: at the right of a right-to-left box.
    request.buttons = request.rightToLeft ? QList<MessageButton>{MessageButton::No, MessageButton::Yes}
                                          : QList<MessageButton>{MessageButton::Yes, MessageButton::No};
    request.defaultButton = defaultYes ? MessageButton::Yes : MessageButton::No;
    // Any answer other than Yes, including a box closed without a choice, counts as a refusal.
    return MessageService::current().show(request) == MessageButton::Yes;
}

} // namespace

// A field is tried before an object, and its exceptions are swallowed so that a failed focus move
// can't replace the message just shown. A disabled widget is left alone. Other objects are called
// by slot name, so they need no common base class.
void FocusAfterBox(FocusTarget target)
{
    if (Field *field = target.field()) {
        try {
            field->FocusControl();
        } catch (...) {
        }
        return;
    }
    QObject *focus = target.object();
    if (!focus)
        return;
    if (auto *widget = qobject_cast<QWidget *>(focus)) {
        if (widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    QMetaObject::invokeMethod(focus, "focusControl");
}

void ShowMsg(const QString &text, FocusTarget focus)
{
    MessageService::current().show(
        okBox(MessageIcon::Information, QStringLiteral("معلومات"), QStringLiteral("Information"), text));
    FocusAfterBox(focus);
}

void ShowError(const QString &text, FocusTarget focus)
{
    // An abort raised further down has already ended the operation on purpose, so its text brings
    // up no box and leaves the focus where it is.
    if (text.compare(QLatin1String(SilentAbort().what()), Qt::CaseInsensitive) == 0)
        return;
    MessageService::current().show(okBox(MessageIcon::Error, QStringLiteral("خطأ"), QStringLiteral("Error"), text));
    FocusAfterBox(focus);
}

// The abort follows even when ShowError suppressed the box, so callers can rely on not getting
// control back.
void ShowErrorAbort(const QString &text, FocusTarget focus)
{
    ShowError(text, focus);
    Abort();
}

bool Sure(const QString &text, bool defaultYes)
{
    const QString question = Vel::LangText(QStringLiteral("هل أنت متأكد؟"), QStringLiteral("Are you sure?"));
    // The text "Delete this record." becomes "Delete this record. Are you sure?".
    return askYesNo(text + QLatin1Char(' ') + question, defaultYes);
}

bool SelectYes(const QString &text, bool defaultYes)
{
    return askYesNo(text, defaultYes);
}
