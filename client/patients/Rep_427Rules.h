// The queries of the patient prints (Rep_427), without a window.
#pragma once

#include <QString>

namespace Rep427 {
// The card's data: the patient, his file type and his nationality's names.
QString CardSql(qint64 custId);
// The list's data.
QString ListSql();
} // namespace Rep427
