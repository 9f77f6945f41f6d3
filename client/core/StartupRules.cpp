// The start-up's decisions as plain functions.
#include "StartupRules.h"

#include "toolkit/core/IniFile.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"

#include <QDate>

namespace StartupRules {

namespace {

const QString GlobalSection = QStringLiteral("Global");
const QString GuiKey = QStringLiteral("GUI");

} // namespace

bool VersionMatches(const QString &serverVersion) { return serverVersion == QLatin1String(ClientVersion); }

bool IniWantsArabic()
{
    bool ok = false;
    const int gui = Vel::IniReadValue(GlobalSection, GuiKey, 0).toString().trimmed().toInt(&ok);
    return ok && gui == 1;
}

bool StoreInterfaceLanguage(bool arabic, QString *error)
{
    return Vel::IniWriteValue(GlobalSection, GuiKey, arabic ? 1 : 0, error);
}

int WarningEnd(int today, int warnDays)
{
    const bool hijri = Vel::IsHijriIntDate(today);
    const int gregorian = hijri ? Vel::SwapCalendar(today) : today;
    const QDate day = Vel::IntDateToQDate(gregorian);
    if (!day.isValid())
        return today;
    const int end = Vel::QDateToIntDate(day.addDays(warnDays));
    return hijri ? Vel::SwapCalendar(end) : end;
}

QString ExpiringContractsWhere(int today, int warnDays)
{
    return QStringLiteral("( ShowWarning=1) and ") + QStringLiteral("(Date_Stop>=") + QString::number(today)
           + QStringLiteral(")and(Date_Stop< ") + QString::number(WarningEnd(today, warnDays)) + QStringLiteral(")");
}

QString ContractsNoticeText(int count, bool arabic)
{
    QString text = arabic ? QStringLiteral("يوجد (@1) عقود شارفت على الانتهاء برجاء اتخاذ اللازم")
                          : QStringLiteral("There are( @1) contracts of  Companies approach to end Please Take a "
                                           "suitable action.");
    return text.replace(QStringLiteral("@1"), QString::number(count));
}

QString FirstScreenCommand(const TzSecUserInfo &user)
{
    if (user.IS_Analyzes || user.IS_Radiology)
        return QStringLiteral("ShowAnalysisWaitingList");
    if (user.Doctor_id > 0)
        return QStringLiteral("ShowDoctorWaitingList");
    return QStringLiteral("ShowFrontDesk");
}

} // namespace StartupRules
