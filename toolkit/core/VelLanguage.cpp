// The right-to-left switch; see VelLanguage.h.
#include "VelLanguage.h"

#include <QCoreApplication>
#include <QVariant>
#include <atomic>

namespace {

// Answers the running direction and picks Arabic or English text by it. The application object's
// layoutDirection property decides where it exists, else the atomic flag; the setter serves both.
std::atomic<bool> headlessRightToLeft{false};

QVariant applicationDirection()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property("layoutDirection") : QVariant();
}

} // namespace

namespace Vel {

bool AppRightToLeft()
{
    const QVariant direction = applicationDirection();
    // Invalid means no application object, or one without this property.
    if (direction.isValid())
        return direction.toInt() == Qt::RightToLeft;
    return headlessRightToLeft.load(std::memory_order_relaxed);
}

void SetAppRightToLeft(bool rightToLeft)
{
    headlessRightToLeft.store(rightToLeft, std::memory_order_relaxed);
    // Without the isValid test, setProperty would create a dynamic property on a non-GUI
    // application, and later reads would take it for the real one.
    if (QCoreApplication *app = QCoreApplication::instance(); app && applicationDirection().isValid())
        app->setProperty("layoutDirection", QVariant::fromValue(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight));
}

QString LangText(const QString &arabic, const QString &english)
{
    return AppRightToLeft() ? arabic : english;
}

} // namespace Vel
