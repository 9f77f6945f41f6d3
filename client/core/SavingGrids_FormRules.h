// The SQL of the saved grid layouts (table GridSettings), without a window.
#pragma once

#include <QString>

// The stored layout of one form for one user, in SQL; the form name is quoted.
QString GridSettingsSql(int userId, const QString &formName);
