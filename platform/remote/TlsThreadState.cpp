// Freeing OpenSSL's state of a thread as the thread finishes.
#include "TlsThreadState.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariant>
#include <openssl/crypto.h>

namespace remote {

void freeTlsStateWithThread()
{
    thread_local bool watched = false;
    if (watched)
        return;
    watched = true;
    QThread *thread = QThread::currentThread();
    const QCoreApplication *app = QCoreApplication::instance();
    if (!thread || (app && thread == app->thread()))
        return;
    // A pool's thread is started again after it expired: one connection
    // per thread object.
    static const char *const Watched = "halvoranFreesTlsState";
    if (thread->property(Watched).toBool())
        return;
    thread->setProperty(Watched, true);
    QObject::connect(
        thread, &QThread::finished, thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

} // namespace remote
