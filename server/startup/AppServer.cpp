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
    return std::make_unique<remote::RemoteServer>(classes,
                                                  [databaseFile](QString *why) -> std::shared_ptr<sql::SqlConnection> {
                                                      return sql::SqlConnection::open(databaseFile, why);
                                                  });
}
