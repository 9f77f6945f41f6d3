// Catches what a guarded operation throws.
#include "Guard.h"

#include "VelDialogs.h"
#include "platform/base/SilentAbort.h"

#include <exception>

bool RunGuarded(const std::function<void()> &operation) noexcept
{
    try {
        operation();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &error) {
        // Showing the message may throw as well. Out of a noexcept function that would end the
        // program, so a second failure is swallowed and the result is still false.
        try {
            ShowError(QString::fromUtf8(error.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            ShowError(QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
    return false;
}
