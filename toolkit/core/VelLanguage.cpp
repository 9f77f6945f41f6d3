// The process-wide right-to-left flag; read from any thread.
#include "VelLanguage.h"

#include <atomic>

namespace {
std::atomic<bool> rightToLeft{false};
}

namespace Vel {

bool AppRightToLeft()
{
    return rightToLeft.load(std::memory_order_relaxed);
}

void SetAppRightToLeft(bool value)
{
    rightToLeft.store(value, std::memory_order_relaxed);
}

QString LangText(const QString &arabic, const QString &english)
{
    return AppRightToLeft() ? arabic : english;
}

} // namespace Vel
