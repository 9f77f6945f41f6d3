// The service groups (Proc_a.Item_id) whose numbers the system itself gives a
// meaning, for both programs: the consultations, whose lines carry a
// follow-up, and the seeded group of medicines, priced and counted by hand on
// company invoices and neither edited nor deleted on the groups' list.
#pragma once

namespace billing {

inline constexpr int ConsultationGroup = 1;
inline constexpr int MedicineGroup = 15;

} // namespace billing
