// The text a screen shows for a save whose answer was lost.
#include "SaveUnanswered.h"

QString UnansweredSaveText(bool arabic)
{
    return arabic ? QStringLiteral("تعذر الاتصال بالخادم، وقد لا يكون الحفظ قد تم. البيانات المدخلة باقية: اضغط حفظ "
                                   "مرة أخرى عند عودة الاتصال، ولن تُحفظ مرتين.")
                  : QStringLiteral("The server cannot be reached, so the save may not have been made. Your input is "
                                   "kept: press Save again when the connection is back; it will not be saved twice.");
}
