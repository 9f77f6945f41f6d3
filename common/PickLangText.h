// The text of the interface language out of an Arabic and English pair.
#pragma once

#include <QString>

// The Arabic text while the application runs right-to-left, else the English one.
QString PickLangText(const QString &arabic, const QString &english);
