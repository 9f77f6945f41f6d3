// Reads and sets the application's direction.
#include "AppLanguage.h"

#include <QGuiApplication>

namespace AppLanguage {

// Qt's application object holds the one direction, and the language is worked out from it on each
// call, so no second setting here can fall out of step with it.
bool isRightToLeft()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

void setRightToLeft(bool rightToLeft)
{
    QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

QString pick(const QString &arabic, const QString &english)
{
    return isRightToLeft() ? arabic : english;
}

} // namespace AppLanguage
