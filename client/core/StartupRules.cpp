// The start-up's decisions as plain functions.
#include "StartupRules.h"

#include "domain/patients/ContractRules.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelDates.h"

namespace StartupRules {

namespace {

const QString GlobalSection = QStringLiteral("Global");
const QString GuiKey = QStringLiteral("GUI");

} // namespace

bool VersionMatches(const QString &serverVersion)
{
    return serverVersion == QLatin1String(ClientVersion);
}

// The section and key are those StoreInterfaceLanguage writes. A missing key reads as the default
// 0, and text that is no number clears ok, so both give English.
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

QString ExpiringContractsWhere(long long today, int warnDays)
{
    // The period counts today as its first day, hence the -1: with today 1000 and warnDays 30 the
    // range is 1000 to 1029, thirty days in all.
    return QStringLiteral("( ShowWarning=1) and ")
           + patients::ContractDateSql({}, QStringLiteral("Date_Stop"), {today, today + warnDays - 1});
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
    // The order decides for a user of several kinds: a radiology user who also has a Doctor_id
    // gets the analysis list, not the doctors' one.
    if (user.IS_Analyzes || user.IS_Radiology)
        return QStringLiteral("ShowAnalysisWaitingList");
    if (user.Doctor_id > 0)
        return QStringLiteral("ShowDoctorWaitingList");
    return QStringLiteral("ShowFrontDesk");
}

} // namespace StartupRules
