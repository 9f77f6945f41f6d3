// TPatientFiles: the session class of the patient file's saves of several
// rows (PatientFiles): a new company patient with his contract's link, a
// link and an unlink of a saved patient, the patient files browser's move
// and delete. Each runs as one transaction; a refusal or failure answers the
// call's error with the reason (the client raises it) and writes
// "<method>:<reason>" to the log, and nothing has changed then. Published for
// logged-in sessions only.
//
// Rights asked again here: the new company patient needs Open of
// Company_Cust_New (the form's own key); the move needs Edit and the delete
// Delete of Cust_New, whose rights guard the browser's buttons. A link or an
// unlink needs a logged-in user only, as the pickers that offer them have no
// key of their own.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TPatientFiles : public remote::ServerClass
{
public:
    static void Publish(remote::ServerClassRegistry &registry);

    // SaveCompanyPatient (row: JSON text, contract, class: integer, card:
    // text, out file number: integer): the patient's Cust_id.
    void SaveCompanyPatient(remote::Call &call);
    // LinkPatient (Cust_id: currency, contract, class: integer, card: text).
    void LinkPatient(remote::Call &call);
    // UnlinkPatient (contract: integer, Cust_id: currency): refused while an
    // invoice of the patient names the contract.
    void UnlinkPatient(remote::Call &call);
    // MovePatient (Cust_id: currency, file type, file number: integer).
    void MovePatient(remote::Call &call);
    // DeletePatient (Cust_id: currency).
    void DeletePatient(remote::Call &call);
};
