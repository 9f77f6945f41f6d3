// The settings cache: the record SetupData (TAppSetupDataRec) and the
// currency words CurrNames, filled from table Settings by LoadSettings. The
// server's build reads the keys 1 and 3 to 175: every row it misses is
// stored with its default, and a stored value that does not convert to its
// field's type gives the default and a log line naming the key, after which
// loading carries on with the next key.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <array>

struct TCreditFooter { QString Footer1, Footer2, Footer3, Footer4, Footer5; };
struct TDebitsFooter { QString Footer1, Footer2, Footer3, Footer4, Footer5; };

struct TFirmInfo {
    QString FirmName, Address, Phone, Fax;
    TCreditFooter CRFooter;
    TDebitsFooter DebFoorer;
};

struct TAppSetupDataRec {
    QString Version;
    TFirmInfo FirmInfo;
    QString PhotosPath, DesktopBackground;
    qint16 Language = 0;
    bool TimeAM_PM = false, UseHijriDate = false, ShowHijriInReport = false, DoBackup = false;
    int BackupCount = 0;
    QString BackupPath;
    bool BackupOnExit = false, BackupOnceDaily = false;
    int BackupLastDate = 0;
    bool ShowTotalonFrontDesk = false;
    int RoundingNormalInvoice = 0, RoundingInsuranceInvoice = 0;
    QString MainFormBackground;
    std::array<QString, 6> Audit_1, Audit_2; // indexed 1 to 5
    bool CheckBirthDate = false;
    int ConsultID = 0;
    bool ConsultVoucherID_allowed = false, ReferalVoucherID_allowed = false, InvoiceVoucherID_allowed = false,
         VoucherID_allowed = false, DateTime_allowed = false, PreviewReceipt = false, ShowingPeriodics = false,
         UseHijri = false;
    int iHijriAdjust = 0, WarnDayInc = 0;
    std::array<int, 5> Printer{};              // indexed 1 to 4
    bool RoundTotalCost = false, RoundToNearestTwoDecimalPoint = false;
    int Provider_id = 0;
    std::array<int, 5> Cols{};                 // indexed 1 to 4
    std::array<QString, 5> Short;              // indexed 1 to 4
    int Normal_Inv_width = 0, Normal_Inv_height = 0, Company_Inv_width = 0, Company_Inv_height = 0;
};

// The Arabic currency words for one, two, the plural and the accusative (1 to 4).
using TCurrNames = std::array<QString, 5>;

// The program's settings cache.
extern TAppSetupDataRec SetupData;
extern TCurrNames CurrNames;

struct LoadSettingsOptions {
    // The program's folder with a trailing separator (the backup and picture defaults).
    QString appPath;
    // The index of the workstation's default printer (the printer keys' default).
    int defaultPrinter = 0;
};

// One row of table Settings.
struct SettingRow {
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

// Fills `data` and `names` for the user from the store's rows. False when the
// table cannot be read: every field then holds its default and nothing is stored.
bool LoadSettings(SettingsStore &store, int userId, TAppSetupDataRec &data, TCurrNames &names,
                  const LoadSettingsOptions &options);
