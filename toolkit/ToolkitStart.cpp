// Sets the toolkit's process-wide widget defaults.
#include "ToolkitStart.h"

#include "CoreNoticeBridge.h"
#include "KeyboardSwitcher.h"
#include "VelColor.h"
#include "VelFonts.h"
#include "platform/base/WinColor.h"
#include "platform/dataset/DatabaseError.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelText.h"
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
    // A field's refusal of a typed value speaks the interface language.
    DatabaseError::setLanguageSource(&Vel::AppRightToLeft);
    // System colours shade from the colours the controls are painted with.
    Vel::SetSystemColorResolver([](int index) {
        return WinColor::fromRgb(VelColor::fromWin(0xFF000000u | uint32_t(index)).rgb() & 0xFFFFFFu);
    });
    new KeyboardSwitcher(KeyboardLayouts::current(), qApp);
}

} // namespace ToolkitStart
