// Sets the toolkit's process-wide widget defaults.
#include "ToolkitStart.h"

#include "CoreNoticeBridge.h"
#include "KeyboardSwitcher.h"
#include "VelFonts.h"
#include "platform/os/KeyboardLayouts.h"

#include <QApplication>
#include <QStyleFactory>

namespace ToolkitStart {

void run()
{
    static bool started = false;
    if (started || !qApp)
        return;
    started = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    VelFonts::installSubstitutions();
    CoreNoticeBridge::install();
    new KeyboardSwitcher(KeyboardLayouts::current(), qApp);
}

} // namespace ToolkitStart
