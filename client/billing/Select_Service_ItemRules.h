// The lists of the service and technician pickers as SQL: the active
// services (of the clinic's service group when it has one) and the active
// technicians of a clinic, optionally narrowed to names that hold the
// searched text (anywhere, as the drop lists match a typed name) and ordered
// by number or by name. The searched text enters
// the statement only as a quoted LIKE pattern whose wildcards match
// themselves, so an apostrophe or "%" finds the literal text.
#pragma once

#include <QString>

namespace PickerRules {

enum class Sort { None, Id, Name };

// `groupId` 0: services of every group.
QString ServiceListSql(int groupId, const QString &search, bool arabic, Sort sort);
// Technicians of exactly that clinic, clinic 0 included.
QString TechnicianListSql(int clinicId, const QString &search, bool arabic, Sort sort);
// The criteria of the service group of a clinic (the group the service
// picker opens on).
QString ClinicGroupCriteria(int clinicId);

} // namespace PickerRules
