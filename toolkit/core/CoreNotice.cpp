// The installed notice handlers; see CoreNotice.h.
#include "CoreNotice.h"

#include "platform/base/SilentAbort.h"

#include <QDebug>
#include <QMutex>

namespace {

// Keeps the two installed handlers behind one mutex and passes errors and questions on to them.
// error and ask copy the handler under the lock and call it after releasing it, so a handler may
// itself report, ask or install another without blocking on the non-recursive mutex. errorAbort
// reports first and then ends the operation.
struct Handlers
{
    QMutex mutex;
    CoreNotice::ErrorHandler error;
    CoreNotice::QuestionHandler question;
};

Handlers &handlers()
{
    // Built at first use, so a handler can be installed even during static initialisation.
    static Handlers h;
    return h;
}

} // namespace

namespace CoreNotice {

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    QMutexLocker lock(&handlers().mutex);
    // After the swap the parameter holds the former handler, which is then returned.
    std::swap(handlers().error, handler);
    return handler;
}

QuestionHandler setQuestionHandler(QuestionHandler handler)
{
    QMutexLocker lock(&handlers().mutex);
    std::swap(handlers().question, handler);
    return handler;
}

void error(const QString &text, Style style)
{
    ErrorHandler handler;
    {
        QMutexLocker lock(&handlers().mutex);
        handler = handlers().error;
    }
    if (handler)
        handler(text, style);
    else
        qWarning().noquote() << text;
}

bool canAsk()
{
    QMutexLocker lock(&handlers().mutex);
    return bool(handlers().question);
}

bool ask(const QString &text, bool defaultYes, Style style)
{
    QuestionHandler handler;
    {
        QMutexLocker lock(&handlers().mutex);
        handler = handlers().question;
    }
    return handler ? handler(text, defaultYes, style) : false;
}

void errorAbort(const QString &text, Style style)
{
    error(text, style);
    Abort();
}

} // namespace CoreNotice
