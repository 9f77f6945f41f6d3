// TPatientService: the session class that saves patients. Every client
// session gets its own instance; it is published for sessions with a logged-in
// user only. SavePatient takes the row and gives both of its numbers inside one
// transaction on the session's connection (PatientStore), so two workstations
// saving new patients at once both keep theirs, each with a number of its own.
//
// Error rule, as TMethodAdmin's: a failing save answers 0, keeps the reason
// for ErrorMessage and appends "SavePatient:<reason>" to the program's log.
#pragma once

#include "platform/remote/ServerClass.h"

#include <QString>

namespace remote {
class ServerClassRegistry;
}

class TPatientService : public remote::ServerClass
{
public:
    // Adds the class "TPatientService" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    // SavePatient (row: JSON text, numbering: integer, out file number:
    // integer): the patient's Cust_id, 0 when refused. The row may carry a
    // request id ("requestId", SaveRequests): a save sent again under it
    // gets the numbers of the first and writes nothing; the id sent with
    // another row or numbering is refused.
    void SavePatient(remote::Call &call);
    // NextNumbers (file type: integer, numbering: integer, out file number:
    // integer): the Cust_id and File_id a new patient would get now; nothing
    // is taken.
    void NextNumbers(remote::Call &call);
    // SaveMedHistory (record: JSON text of domain/patients/MedHistory.h): the
    // record's Row_id, 0 when refused (the Add right of Pat_History for a new
    // record, Edit for a saved one) or not saved; one transaction.
    void SaveMedHistory(remote::Call &call);
    void ErrorMessage(remote::Call &call);

private:
    QString m_errorMsg;
};
