#include "AppServer.h"

#include "CompanyClaimService.h"
#include "ContractDataService.h"
#include "DentalLabService.h"
#include "DiagnosticsService.h"
#include "EClaimStaging.h"
#include "MasterDataService.h"
#include "MethodAdmin.h"
#include "MoneyService.h"
#include "PatientFilesService.h"
#include "PatientService.h"
#include "ReservationService.h"
#include "UserSecurity.h"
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
