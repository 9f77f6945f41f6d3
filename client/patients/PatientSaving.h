// The client's call of the server's TPatientService.SavePatient: the patient
// forms hand it their row and get back the patient's numbers, both given by
// the server inside the save.
#pragma once

#include "domain/patients/MedHistory.h"
#include "domain/patients/PatientRecord.h"

#include <QString>

struct PatientSaveAnswer
{
    qint64 custId = 0; // 0: refused, see error
    int fileId = 0;
    QString error; // the server's reason, or the failed call's

    bool ok() const { return custId > 0; }
};

// Saves the row through the data module's connection. Shows nothing and
// never raises: a refusal or a failed call comes back with its reason.
PatientSaveAnswer SavePatientOnServer(const patients::PatientRecord &record, patients::FileNumbering numbering);

// The numbers a new patient of the file type would get if saved now (the
// new-patient form shows them until its save); nothing is taken. A failed
// call comes back with its reason.
PatientSaveAnswer PatientNextNumbers(int fileType, patients::FileNumbering numbering);

// Saves one medical history record (TPatientService.SaveMedHistory, one
// transaction on the server, under a request id): the record's Row_id, or 0
// with the reason. Never raises.
struct MedHistorySaveAnswer
{
    int rowId = 0;
    QString error;
    bool unanswered = false; // no answer came back: `error` is SaveUnanswered's text

    bool ok() const { return rowId > 0; }
};
MedHistorySaveAnswer SaveMedHistoryOnServer(const patients::MedHistoryRecord &record);
