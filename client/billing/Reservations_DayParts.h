// What the files of the reservations screen (Reservations_Day.cpp, its day
// page Reservations_DayPage.cpp and its search page
// Reservations_DaySearch.cpp) share: the screen key, the provider and the
// numbers of the screen's messages.
#pragma once

#include <QString>

namespace reservationsday {

inline const QString screenKey = QStringLiteral("Reservations_Day");
// The screen a reservation turns into.
inline const QString invoiceScreenKey = QStringLiteral("Edit_Normal_Invoice");
inline const QString provider = QStringLiteral("Reservations_Day");

enum Msg {
    MsgDeleteQuestion = 5,
    MsgConvertQuestion = 6,
    MsgNoPermission = 9,
    MsgEmptySearch = 10,
};

inline QString field(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace reservationsday
