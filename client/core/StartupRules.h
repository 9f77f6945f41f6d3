// The decisions of the client's start-up that need neither a window nor a
// server: the interface language of section Global, the version the client
// requires, the contracts notice's where text and texts, and the command of
// the first screen by the user's kind. The main window runs them.
#pragma once

#include "HalvoranVersion.h"
#include "common/SecurityTypes.h"

#include <QString>

namespace StartupRules {

// The server version this client speaks.
inline constexpr auto &ClientVersion = HalvoranVersion;
// True only for exactly the client's version.
bool VersionMatches(const QString &serverVersion);

// Key GUI of section Global: 1 gives an Arabic (right-to-left) interface,
// anything else, a missing key or a missing file included, English.
bool IniWantsArabic();
// Stores the language for the next start; false and *error when refused.
bool StoreInterfaceLanguage(bool arabic, QString *error = nullptr);

// The condition on Company_Contracts of the contracts marked for warning
// whose stop date lies from today (a real day, domain/dates/RealDays.h) up
// to before the end of the period of `warnDays` days, each contract's dates
// read as the days they name in either calendar.
QString ExpiringContractsWhere(long long today, int warnDays);
// The notice with the count, in Arabic or English.
QString ContractsNoticeText(int count, bool arabic);

// The open procedure of the user's first screen: laboratory and radiology
// users get the analysis waiting list, users linked to a doctor the doctors'
// waiting list, everybody else the front desk.
QString FirstScreenCommand(const TzSecUserInfo &user);

} // namespace StartupRules
