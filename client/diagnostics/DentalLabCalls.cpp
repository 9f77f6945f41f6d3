// TDentalLabService's calls over the data module's connection.
#include "client/diagnostics/DentalLabCalls.h"

#include "client/diagnostics/DiagnosticsCalls.h"

using namespace diagnostics;

namespace DentalLabCalls {

// Turns a transaction or its number into a named call on the remote service and hands the server's
// answer back unexamined, so the caller has to test ok() itself.
DiagnosticsAnswer SaveTransaction(const DentalLabTransaction &transaction)
{
    return DiagnosticsCalls::CallSave(QStringLiteral("TDentalLabService.SaveTransaction"),
                                      {DentalLabTransactionToJson(transaction)});
}

DiagnosticsAnswer DeleteTransaction(int transId)
{
    return DiagnosticsCalls::CallService(QStringLiteral("TDentalLabService.DeleteTransaction"), {transId});
}

} // namespace DentalLabCalls
