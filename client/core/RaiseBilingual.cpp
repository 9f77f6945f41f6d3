// The bilingual refusal.
#include "RaiseBilingual.h"

#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

// Swaps a known English text for its Arabic twin when the interface runs right to left, then
// leaves through ShowErrorAbort.
void RaiseBilingual(const QString &english)
{
    static const std::pair<const char *, const char *> twins[] = {
        {"Port already used by another program", "رقم البورت مشغول بواسطة برنامج اخر"},
        {"You have no premission to do this task", "ليس لديك الصلاحية لتنفيذ هذا الامر"},
        {"Select directory", "اختيار مجلد"},
        {"You do not have permission to do this task", "ليس لديك الصلاحية لعمل هذه الوظيفة"},
        {"Data Already used.It will not be deleted", "البيان مستخدم بالفعل . لن يتم حذف البيان"},
    };
    QString shown = english;
    if (Vel::AppRightToLeft()) {
        for (const auto &[e, a] : twins) {
            // Keys must match the callers' texts letter for letter, odd spellings included; one
            // changed letter leaves the message in English.
            if (english == QLatin1String(e)) {
                shown = QString::fromUtf8(a);
                break;
            }
        }
    }
    ShowErrorAbort(shown);
}
