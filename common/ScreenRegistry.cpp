// The screen registry and the client's one instance of it.
#include "common/ScreenRegistry.h"

#include "toolkit/core/VelLanguage.h"

#include <utility>

// Keeps the registered screens with their titles and finds a caption by scanning the list from the
// front. The free functions work on the single registry inside ScreenList, whose contents
// ScreenRegistryScope exchanges for a while.
void ScreenRegistry::addScreen(const QString &key, const QString &titleE, const QString &titleA)
{
    m_entries.append(TScreen_List{key, titleE, titleA});
}

QString ScreenRegistry::caption(QStringView key, bool rightToLeft) const
{
    for (const TScreen_List &entry : m_entries) {
        if (entry.Key == key)
            return rightToLeft ? entry.ScreenNameA : entry.ScreenNameE;
    }
    return {};
}

ScreenRegistry &ScreenList()
{
    // Built on the first call, so a unit may register during static initialisation whatever the
    // order of units.
    static ScreenRegistry registry;
    return registry;
}

void AddScreen(const QString &key, const QString &titleE, const QString &titleA)
{
    ScreenList().addScreen(key, titleE, titleA);
}

QString ScreenCaption(QStringView key, bool rightToLeft)
{
    return ScreenList().caption(key, rightToLeft);
}

QString ScreenCaption(QStringView key)
{
    return ScreenList().caption(key, Vel::AppRightToLeft());
}

ScreenRegistryScope::ScreenRegistryScope()
{
    // m_saved starts empty, so the swap empties the registry and keeps its contents for the
    // destructor.
    std::swap(m_saved, ScreenList());
}

ScreenRegistryScope::~ScreenRegistryScope()
{
    std::swap(m_saved, ScreenList());
}
