// The client's calls of the server class TPatientFiles: a new company patient
// with his contract's link, a link and an unlink of a saved patient, the
// browser's move and delete, each one transaction on the server. Each call
// raises RemoteCallError with the server's reason when the server refused it
// or it failed; nothing has changed then.
#pragma once

#include "domain/patients/PatientFileRefusals.h"
#include "domain/patients/PatientRecord.h"

#include <QString>

namespace PatientFileCalls {

struct Saved
{
    qint64 custId = 0;
    int fileId = 0;
};
Saved SaveCompanyPatient(const patients::PatientRecord &record, int contract, int classId, const QString &card);
void LinkPatient(qint64 custId, int contract, int classId, const QString &card);
void UnlinkPatient(int contract, qint64 custId);
void MovePatient(qint64 custId, int fileType, int fileId);
void DeletePatient(qint64 custId);

} // namespace PatientFileCalls
