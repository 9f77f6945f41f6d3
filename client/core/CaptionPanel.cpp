// The caption panel of the screens.
#include "client/core/CaptionPanel.h"

#include "toolkit/Captioned.h"
#include "toolkit/TvelPanel.h"

QWidget *CaptionPanel(QWidget *parent, const QString &english, const QString &arabic)
{
    auto *panel = Captioned<TvelPanel>(parent, QStringLiteral("pnCaption"), english, arabic);
    // The fixed height keeps a layout from stretching or squeezing the strip when the screen is
    // resized.
    panel->setFixedHeight(28);
    return panel;
}
