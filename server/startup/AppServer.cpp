#include "server/startup/AppServer.h"

#include "server/services/contracts/CompanyClaimService.h"
#include "server/services/contracts/ContractDataService.h"
#include "server/services/diagnostics/DentalLabService.h"
#include "server/services/diagnostics/DiagnosticsService.h"
#include "server/services/contracts/EClaimStaging.h"
#include "server/services/masterdata/MasterDataService.h"
#include "server/services/MethodAdmin.h"
#include "server/money/MoneyService.h"
#include "server/services/patients/PatientFilesService.h"
#include "server/services/patients/PatientService.h"
#include "server/services/patients/ReservationService.h"
#include "server/security/UserSecurity.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteGate.h"
#include "server/core/ActivityLog.h"
#include "server/money/SaveBatches.h"

namespace {

// The rows of the users' activity go through the file's shared writer, in
// the transaction it shares with the saves of the moment: no write turn of
// their own, and the same guard of the file's writes (sql::WriteGate).
ActivityLog::Flusher::Writer ActivityWriter(const QString &databaseFile)
{
    struct Writer
    {
        std::shared_ptr<sql::SqlConnection> session;
        std::shared_ptr<SaveBatches> batches;
    };
    auto writer = std::make_shared<Writer>();
    return [databaseFile, writer](const std::function<void(sql::SqlConnection &)> &work) -> QString {
        QString error;
        if (!writer->batches) {
            writer->session = OpenSessionDatabase(databaseFile, &error);
            if (writer->session)
                writer->batches = SaveBatches::forConnection(*writer->session, &error);
            if (!writer->batches) {
                writer->session.reset();
                return error;
            }
        }
        const QString why = writer->batches->run(work, {});
        if (!why.isEmpty()) {
            // Opened anew at the next turn.
            writer->batches.reset();
            writer->session.reset();
        }
        return why;
    };
}

} // namespace

std::unique_ptr<remote::RemoteServer> MakeAppServer(const QString &databaseFile)
{
    auto classes = std::make_shared<remote::ServerClassRegistry>();
    TMethodAdmin::Publish(*classes);
    TUserSecurity::Publish(*classes);
    TMoneyService::Publish(*classes);
    TMasterData::Publish(*classes);
    TContractData::Publish(*classes);
    TPatientService::Publish(*classes);
    TPatientFiles::Publish(*classes);
    TDiagnosticsService::Publish(*classes);
    TDentalLabService::Publish(*classes);
    TCompanyClaimService::Publish(*classes);
    TEClaimService::Publish(*classes);
    TReservationService::Publish(*classes);
    // The users' activity goes into secLog once a second at most, and once
    // more when the server ends (its factory, which keeps the flusher, goes
    // with it).
    auto activity = std::make_shared<ActivityLog::Flusher>(ActivityWriter(databaseFile), 1000);
    return std::make_unique<remote::RemoteServer>(
        classes, [databaseFile, activity](QString *why) { return OpenSessionDatabase(databaseFile, why); });
}

std::shared_ptr<sql::SqlConnection> OpenSessionDatabase(const QString &databaseFile, QString *why)
{
    // Once the database's files failed the server, a new session is told so
    // (before its login, in both languages: its user's is not known yet),
    // rather than opening what is at the path now (nothing, another file, or
    // a file whose log is gone, which SQLite reads as "disk I/O error").
    if (const std::shared_ptr<sql::WriteGate> gate = sql::WriteGate::find(databaseFile); gate && gate->lostNow()) {
        const sql::WriteGate::Texts texts = sql::WriteGate::faultTexts(gate->fault());
        *why = texts.english + QLatin1Char('\n') + texts.arabic;
        return nullptr;
    }
    return sql::SqlConnection::open(databaseFile, why);
}
