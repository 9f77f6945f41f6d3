// TDentalLabService: the session class of the dental laboratory's saves.
// A transaction (screen key Dental_Trans) is saved or deleted in one
// transaction after the rights the user logged in with are asked (a new one
// needs Add, a saved one Edit, a delete Delete). A new transaction takes its
// number inside the insert, so two workstations adding at once keep numbers
// of their own. The tooth, patient, laboratory, doctor and technician must
// be given and exist. Every method answers a DiagnosticsAnswer as JSON text
// (domain/diagnostics/DiagnosticsRefusal.h): the number saved under, or the
// refusal, or Failure with the database's reason (also logged as
// "<method>:<reason>"); nothing has changed unless it is ok. A request the
// server cannot read fails the call. Published for logged-in sessions only.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TDentalLabService : public remote::ServerClass
{
public:
    // Adds the class "TDentalLabService" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    // SaveTransaction takes the JSON of domain/diagnostics/DentalLabTransaction.h;
    // DeleteTransaction the transaction's number.
    void SaveTransaction(remote::Call &call);
    void DeleteTransaction(remote::Call &call);
};
