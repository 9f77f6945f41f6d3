// The language pick of a text pair.
#include "common/PickLangText.h"

#include "toolkit/core/VelLanguage.h"

QString PickLangText(const QString &arabic, const QString &english)
{
    return Vel::LangText(arabic, english);
}
