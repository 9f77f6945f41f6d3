// The client's calls of the server class TDentalLabService: a laboratory
// transaction saved or deleted, each one transaction on the server. Each
// answers the service's DiagnosticsAnswer: ok() with the number saved under,
// or the refusal to show (DiagnosticsAnswerText). A call that does not come
// back raises RemoteCallError.
#pragma once

#include "domain/diagnostics/DentalLabTransaction.h"

namespace DentalLabCalls {

diagnostics::DiagnosticsAnswer SaveTransaction(const diagnostics::DentalLabTransaction &transaction);
diagnostics::DiagnosticsAnswer DeleteTransaction(int transId);

} // namespace DentalLabCalls
