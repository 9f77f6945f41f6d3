// The settings cache: the record SetupData (TAppSetupDataRec) and the
// currency words CurrNames, filled from table Settings by LoadSettings and
// written back by SaveSettings. Each key has one name, type, default and
// scope: the shared row (user 0), the logged-in user's row, or the row of
// user -1 (key 278). The server's build reads the keys 1 and 3 to 175, the
// client's every key. Every row the loader misses is stored with its default,
// and a stored value that does not convert to its field's type gives the
// default and a log line naming the key, after which loading carries on with
// the next key. The passwords among the settings never reach a log line.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <array>

struct TCreditFooter
{
    QString Footer1, Footer2, Footer3, Footer4, Footer5;
};
struct TDebitsFooter
{
    QString Footer1, Footer2, Footer3, Footer4, Footer5;
};

struct TFirmInfo
{
    QString FirmName, Address, Phone, Fax;
    TCreditFooter CRFooter;
    TDebitsFooter DebFoorer;
};

// The e-claims (Waseel) provider data.
struct TWFirmInfo
{
    QString FirmName, Address, Address_2, City, PostalCode, Phone, Fax, SwitchFormatVer, PMAVer, SourceID, Password;
    int MOHNumber = 0, CCHINumber = 0, CRNumber = 0, MOHExpDate = 0, CCHIExpDate = 0, CRExpDate = 0;
    QString BankName, BankBranch, IBANNumber, RequestPackage;
};

// Place and size of one item of the barcode label.
struct TBarcodeLabelItem
{
    QString Hz, Ver, Width, Height;
};
struct TBarcodeLabel
{
    QString LabelWidth, LabelHeight;
    TBarcodeLabelItem CenterName, DoctorName, PatientName, PatientHeader, Barcode, OrderNo;
};

struct TMail
{
    QString SenderAdress, SenderPassword, Host;
    int Port = 0;
    QString BCC;
    int ExpireDay = 0;
    QString CC;
    bool Automatic = false;
    QString sendTime;
    bool IsSentEmail = false;
    int LastSendDate = 0;
};

struct TAppSetupDataRec
{
    QString Version;
    TFirmInfo FirmInfo;
    TWFirmInfo WaseelInfo;
    QString ServerIPAddress, Port;
    int FeedbackInterval = 0;
    QString FeedBackFolder;
    bool DHSwitchActive = false, WaseelSwitchActive = false;
    TBarcodeLabel BarcodeLabel;
    int BarCodePrinter = 0, DefaultPrinter = 0;
    QString PhotosPath, DesktopBackground;
    qint16 Language = 0;
    int EarlyDaysCount = 0, EarlyDayCost = 0;
    bool TimeAM_PM = false, UseHijriDate = false, ShowHijriInReport = false, DoBackup = false;
    int BackupCount = 0;
    QString BackupPath;
    bool BackupOnExit = false, BackupOnceDaily = false;
    int BackupLastDate = 0;
    QString LogoPath;
    std::array<QString, 5> CurrNames; // indexed 1 to 4; the global CurrNames is the one in use
    bool ShowTotalonFrontDesk = false, ShowPatientHistory = false;
    int RoundingNormalInvoice = 0, RoundingInsuranceInvoice = 0;
    QString MainFormBackground;
    std::array<QString, 6> Audit_1, Audit_2; // indexed 1 to 5
    bool CheckBirthDate = false;
    int ConsultID = 0;
    bool ConsultVoucherID_allowed = false, ReferalVoucherID_allowed = false, InvoiceVoucherID_allowed = false,
         VoucherID_allowed = false, DateTime_allowed = false, PreviewReceipt = false, ShowingPeriodics = false,
         UseHijri = false;
    int iHijriAdjust = 0, WarnDayInc = 0;
    std::array<int, 5> Printer{}; // indexed 1 to 4
    bool RoundTotalCost = false, RoundToNearestTwoDecimalPoint = false;
    int Provider_id = 0;
    std::array<int, 5> Cols{}; // indexed 1 to 4
    std::array<QString, 5> Short; // indexed 1 to 4
    int Normal_Inv_width = 0, Normal_Inv_height = 0, Company_Inv_width = 0, Company_Inv_height = 0;
    bool SMSAllow = false, SMSSendHeader = false, SMSSendPatient = false, SMSSendDoctor = false, SMSSendClinic = false,
         SMSSendReservations = false, SMSSendFooter = false;
    QString SMSHeaderStr, SMSfooterStr, SMSDomainName, SMSUserName, SMSPassword;
    int SMSLang = 0;
    bool smsUniFormat = false;
    QString SMSSenderName, DateFormat, DateSeparator;
    bool ForceChangeServiceCostinNoraml = false, UseTax = false,
         Calculate_the_tax_on_the_price_before_deduction = false,
         Calculate_the_tax_on_the_price_after_deduction = false, Calculating_the_tax_on_bear = false,
         Each_Service_has_its_own_ratio = false, Each_group_is_subject_to_its_own_ratio = false,
         One_ratio_for_all_services = false, Avoid_Saudian_of_tax = false;
    Currency Tax_Ratio;
    double AutoMailSendLastDate = 0; // days since 30 December 1899, the fraction the time of day
    TMail Mail;
    bool AllowSharePoint = false;
    QString SP_MainSiteUrl, SP_USERNAME, SP_PASSWORD, SpUser_DOMAIN, Upload_File_FolderName;
    bool ISOverShar2010 = false, AllowMailSender = false;
    QString VatNumber;
    bool UseZakateRestriction = false, AddTaxNoForCustomer = false;
    QString Build_No, street_Name, District, City, Country, Postal_code, Aditional_No, CommCertificate;
};

// The Arabic currency words for one, two, the plural and the accusative (1 to 4).
using TCurrNames = std::array<QString, 5>;

// The program's settings cache.
extern TAppSetupDataRec SetupData;
extern TCurrNames CurrNames;

struct LoadSettingsOptions
{
    // The program's folder with a trailing separator (the backup and picture defaults).
    QString appPath;
    // The index of the workstation's default printer (the printer keys' default).
    int defaultPrinter = 0;
    // Every key (the client); otherwise the keys 1 and 3 to 175 (the server).
    bool allKeys = false;
};

// One row of table Settings.
struct SettingRow
{
    int id = 0;
    int user = 0;
    int dept = 0;
    QVariant value;
};

// Where the loader reads and stores the rows: the server's database
// connection, or the client's remote provider.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // Every row of the table; false and *error when it cannot be read.
    virtual bool ReadAll(QVector<SettingRow> *rows, QString *error) = 0;
    // Adds the row (id, user, department 0, name, value); false and *error on failure.
    virtual bool Insert(int id, int user, const QString &name, const QString &value, QString *error) = 0;
};

// A store that can also change rows: the writer's.
class WritableSettingsStore : public SettingsStore
{
public:
    // Sets the value of the row (id, user, department 0), adding the row
    // when it is missing and writing the name when the row has none; each
    // call is saved by itself. False and *error on failure.
    virtual bool Write(int id, int user, const QString &name, const QString &value, QString *error) = 0;
};

// Fills `data` and `names` for the user from the store's rows. False when the
// table cannot be read: every field then holds its default and nothing is stored.
bool LoadSettings(SettingsStore &store, int userId, TAppSetupDataRec &data, TCurrNames &names,
                  const LoadSettingsOptions &options);

// Writes every key from `data` and `names` (always all keys), the per-user
// keys under `userId`; key 139 (ConsultID) is always written as 1. A key that
// fails is logged and the next one follows; false when any key failed.
bool SaveSettings(WritableSettingsStore &store, int userId, const TAppSetupDataRec &data, const TCurrNames &names);

// The keys of the settings table as the client reads them: id, name, scope
// and the default the loader stores for a missing row.
struct SettingKeyInfo
{
    int id;
    QString name;
    // 0 shared, 1 the user's, -1 the row of user -1.
    int scope;
    bool secret;
    QString defaultText;
    // The default follows the workstation (its folder, its printer).
    bool workstationDefault;
};
QVector<SettingKeyInfo> SettingKeys();
