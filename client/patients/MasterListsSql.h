// The SQL texts of the master lists of client/patients (clinics, services
// and their groups, insurance companies, diagnosis codes, classes and their
// discounts, contract service costs, technicians): each list's rows, the
// look-up tables beside them (the criteria of a key's row is the kit's
// KeyCriteria, client/core/MasterListRules.h). Keys are numbers; no text
// typed by a user enters these texts.
#pragma once

#include <QString>

namespace MasterListsSql {

// The clinics (List_Clinic) with their form types and department codes.
QString ClinicsSql();
QString ClinicFormTypesSql();
QString DepartmentCodesSql();

// The service groups (List_Proc_a, and the masters of the class discounts
// and the contract service costs), the clinics beside them, and the
// services' lines of the bills whose service is of a group.
QString ServiceGroupsSql();
QString GroupClinicsSql();
QString GroupServicesUsedCriteria(int groupId);

// The services (List_Proc_b): the groups above 0, a group's services; the
// services' names for the discount and cost lists.
QString NumberedServiceGroupsSql();
QString GroupServicesSql(int groupId);
QString ServiceNamesSql();

QString InsuranceCompaniesSql();
QString ClaimTypesSql();

QString DiagnosisCodesSql();
QString DiagnosisCodeTypesSql();

// The classes of the normal (not contracted) patients, and one class's
// discounts of one group.
QString NormalClassesSql();
QString ClassDiscountsSql(int groupId, int classId);

// One contract's service costs of one group.
QString ContractServiceCostsSql(int groupId, int contractId);

// The clinics as the technicians' list shows them, and a clinic's
// technicians.
QString TechnicianClinicsSql();
QString ClinicTechniciansSql(int clinicId);

} // namespace MasterListsSql
