// The client's calls of the server class TMasterData: the saves of the
// master lists that change several rows in one transaction on the server
// (a doctor with his duty, the duty operations, service groups and services
// with their class, coverage and contract rows, normal classes with their
// discount rows). Each call raises RemoteCallError with the server's reason
// when the server refused it or it failed; nothing has changed then.
#pragma once

#include "domain/patients/MasterDataRules.h"
#include "platform/base/Currency.h"

#include <QString>

namespace MasterDataCalls {

// The number the doctor was saved under.
int SaveDoctor(int oldId, const DoctorRecord &doctor);
void DeleteDoctor(int doctorId);
// Whether any row (an invoice, a reservation, a report, a user ...) names the doctor.
bool DoctorReferred(int doctorId);
// Whether vouchers or invoices name the doctor (the server's rule); true when
// the server cannot tell.
bool DoctorUsed(int doctorId);
void RepeatDuty(int doctorId, int day);
// How many doctors got the duty; *unknown gets the listed numbers no doctor
// has ("9,11"), empty when every number matched.
int CopyDuty(int doctorId, const QString &idText, QString *unknown);
void DeleteAllDuty(int doctorId);
void SetHoliday(int doctorId, int day);

int SaveServiceGroup(int oldId, int id, const QString &nameA, const QString &nameE, int clinicId, Currency vat);
void DeleteServiceGroup(int groupId);
void DeleteServiceGroupAndServices(int groupId);
void ApplyGroupVat(int groupId);
int SaveService(int oldId, const ServiceRecord &service);
void DeleteService(int serviceId);
void ApplyServiceVat(int serviceId);

int SaveNormalClass(int classId, const QString &nameA, const QString &nameE);
void DeleteNormalClass(int classId);
void SetClassDiscount(int classId, int groupId, bool allServices, Currency percent);

} // namespace MasterDataCalls
