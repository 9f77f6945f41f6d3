// The handlers that show the core units' notices.
#include "CoreNoticeBridge.h"

#include "QalBoxes.h"
#include "VelDialogs.h"
#include "toolkit/core/CoreNotice.h"

namespace CoreNoticeBridge {

// Connects the notices raised by non-visual code to the boxes that show them, choosing the box by
// the style passed with each notice. The static flag makes repeated calls harmless, so the
// handlers are set a single time. Both handlers capture nothing and so depend on no object's
// lifetime.
void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    CoreNotice::setErrorHandler([](const QString &text, CoreNotice::Style style) {
        switch (style) {
        case CoreNotice::Style::Vel:
            ShowError(text);
            break;
        case CoreNotice::Style::Qal:
            QalErrorBox(text);
            break;
        case CoreNotice::Style::Zep:
            ZepErrorBox(text);
            break;
        }
    });
    CoreNotice::setQuestionHandler([](const QString &text, bool defaultYes, CoreNotice::Style style) {
        // Questions have two kinds of box where errors have three: Qal and Zep styles share
        // QalAlertYesNo(). The answer goes back to the unit that asked.
        return style == CoreNotice::Style::Vel ? SelectYes(text, defaultYes) : QalAlertYesNo(text, defaultYes);
    });
}

} // namespace CoreNoticeBridge
