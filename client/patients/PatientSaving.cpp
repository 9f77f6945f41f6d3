// Saving a patient through the server's patient service.
#include "client/patients/PatientSaving.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"
#include "client/core/SaveUnanswered.h"
#include "platform/base/Currency.h"

namespace {

// Calls a method of the patient service that answers a Cust_id and, in its
// last parameter, a file number; on 0 the service's reason is fetched. A
// save goes under a request id, so a save whose answer was lost and is sent
// again is made once.
PatientSaveAnswer callService(const QString &method, const QVariantList &params, bool save = false)
{
    PatientSaveAnswer answer;
    if (!DM || !DM->Conn()) {
        answer.error = QStringLiteral("There is no connection to the server");
        return answer;
    }
    try {
        const QString name = QStringLiteral("TPatientService.") + method;
        const remote::CallResult saved =
            save ? proxy::invokeSaveOnce(*DM->Conn(), name, params) : proxy::invoke(*DM->Conn(), name, params);
        answer.custId = saved.result.value<Currency>().units();
        answer.fileId = saved.out.value(0).toInt();
        if (answer.custId <= 0) {
            answer.custId = 0;
            answer.error = proxy::invoke(*DM->Conn(), QStringLiteral("TPatientService.ErrorMessage")).result.toString();
        }
    } catch (const RemoteCallError &e) {
        answer.custId = 0;
        answer.error = e.message();
    }
    return answer;
}

} // namespace

PatientSaveAnswer SavePatientOnServer(const patients::PatientRecord &record, patients::FileNumbering numbering)
{
    return callService(QStringLiteral("SavePatient"),
                       {patients::PatientRecordToJson(record), int(numbering), QVariant()}, true);
}

PatientSaveAnswer PatientNextNumbers(int fileType, patients::FileNumbering numbering)
{
    return callService(QStringLiteral("NextNumbers"), {fileType, int(numbering), QVariant()});
}

MedHistorySaveAnswer SaveMedHistoryOnServer(const patients::MedHistoryRecord &record)
{
    MedHistorySaveAnswer answer;
    if (!DM || !DM->Conn()) {
        answer.error = QStringLiteral("There is no connection to the server");
        return answer;
    }
    try {
        answer.rowId = proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TPatientService.SaveMedHistory"),
                                             {patients::MedHistoryToJson(record)})
                           .result.toInt();
        if (answer.rowId <= 0) {
            answer.rowId = 0;
            answer.error = proxy::invoke(*DM->Conn(), QStringLiteral("TPatientService.ErrorMessage")).result.toString();
        }
    } catch (const RemoteCallError &e) {
        answer.rowId = 0;
        answer.error = e.message();
        answer.unanswered = dynamic_cast<const SaveUnanswered *>(&e) != nullptr;
    }
    return answer;
}
