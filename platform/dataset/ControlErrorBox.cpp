/*
 * Keeps one process-wide handler for error texts and hands each message to it, or to Qt's warning
 * log while the handler is empty.
 */
#include "ControlErrorBox.h"

#include "DatabaseError.h"

#include <QDebug>

namespace {
std::function<void(const QString &)> &box()
{
    // Built on first use, so install can run even during another file's static initialisation.
    static std::function<void(const QString &)> b;
    return b;
}
} // namespace

void ControlErrorBox::install(std::function<void(const QString &)> b)
{
    box() = std::move(b);
}

void ControlErrorBox::show(const QString &english, const QString &arabic)
{
    const QString message = DatabaseError::bilingual(english, arabic);
    if (box())
        box()(message);
    else
        qWarning().noquote() << message;
}
