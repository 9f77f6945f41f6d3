// The settings loader and writer: one table of keys, each with its name,
// type, default, scope and the field it fills.
#include "SetupData.h"

#include "HalvoranVersion.h"
#include "ProgramLog.h"
#include "domain/finance/AmountInWords.h"

#include <QHash>
#include <variant>

// Reads and writes the program's settings through a store whose rows are found by key id and user
// number. keysOf builds a table that ties each id to a name, a default, a scope and a pointer to
// the field it fills. LoadSettings, SaveSettings and SettingKeys all walk that table, so a setting
// is described in one place. assign turns text into a field's value and textOf turns the field
// into text. The pointers lead into the record and names passed in, which have to outlive the
// table.
TAppSetupDataRec SetupData;
// The riyal until the settings are loaded.
TCurrNames CurrNames = [] {
    const AmountInWords::CurrencyNames riyal = AmountInWords::CurrencyNames::initial();
    // Slot 0 stays empty because the names are counted from 1, as in the keys CurrNames[1] to
    // CurrNames[4].
    return TCurrNames{QString(), riyal.single, riyal.dual, riyal.plural, riyal.accusative};
}();

namespace {

// Says under which user number a setting's row lies. The 1 of User is only a mark and not a user
// number; rowUser puts the real one in its place.
enum class Scope { Shared = 0, User = 1, MinusOne = -1 };

using Target = std::variant<QString *, int *, bool *, Currency *, double *>;

// One line of the settings table. Copies of a Key still point to the same field, so assigning
// through any of them changes the caller's record.
struct Key
{
    // Finds the row together with the user number. A changed id would lose sight of the value
    // stored under the old one, while the name is only passed along to the store.
    int id;
    QString name;
    Target field;
    // Kept as text so that it goes through assign like a stored value and can be inserted into the
    // store as it stands.
    QString defaultText;
    Scope scope = Scope::Shared;
    // Marks a value that log lines have to mask. Loading and saving treat it like the others.
    bool secret = false;
};

// The keys the server's build reads end here.
constexpr int lastServerKey = 175;
// Never read; the writer stores CheckBirthDate under it.
constexpr int checkBirthDateKey = 138;
// Always written as 1.
constexpr int consultIdKey = 139;

// These are the two words that assign accepts for a Boolean, so a saved switch reads back.
QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The value of `text` for the field's type; false when it does not convert.
bool assign(const Target &field, const QString &text)
{
    // Numbers and Booleans are read without surrounding blanks, but a text setting below takes the
    // text with its blanks.
    const QString t = text.trimmed();
    // The variant holds a pointer to the field and get_if answers a pointer to that, hence the two
    // stars in the assignments.
    if (auto *s = std::get_if<QString *>(&field)) {
        **s = text;
        return true;
    }
    if (auto *i = std::get_if<int *>(&field)) {
        bool ok = false;
        const int v = t.toInt(&ok);
        // A text that does not convert leaves the field untouched, here and in the other branches.
        if (ok)
            **i = v;
        return ok;
    }
    if (auto *c = std::get_if<Currency *>(&field)) {
        const std::optional<Currency> v = Currency::parse(t);
        if (v)
            **c = *v;
        return v.has_value();
    }
    if (auto *d = std::get_if<double *>(&field)) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok)
            **d = v;
        return ok;
    }
    bool *b = std::get<bool *>(field);
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *b = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *b = false;
        return true;
    }
    // A Boolean may also be held as a number: 0 gives false, while 1 or -1 gives true. Other
    // words, such as yes, are refused.
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        *b = number != 0;
    return ok;
}

// Picks the text form by the field's type, as the counterpart of assign. SaveSettings stores what
// this returns.
QString textOf(const Target &field)
{
    if (auto *s = std::get_if<QString *>(&field))
        return **s;
    if (auto *i = std::get_if<int *>(&field))
        return QString::number(**i);
    if (auto *c = std::get_if<Currency *>(&field))
        return (*c)->toPlainString();
    // With 17 significant digits a double comes back from its text unchanged; fewer could shift a
    // date-time slightly.
    if (auto *d = std::get_if<double *>(&field))
        return QString::number(**d, 'g', 17);
    return boolText(*std::get<bool *>(field));
}

QString typeName(const Target &field)
{
    // The case numbers are the positions of the types in Target, so reordering that variant means
    // reordering these. The double at position 4 falls to the default.
    switch (field.index()) {
    case 0:
        return QStringLiteral("text");
    case 1:
        return QStringLiteral("integer");
    case 2:
        return QStringLiteral("Boolean");
    case 3:
        return QStringLiteral("currency");
    default:
        return QStringLiteral("date-time");
    }
}

// Keys of every scope share these defaults.
const QString F = QStringLiteral("False"), T = QStringLiteral("True"), zero = QStringLiteral("0");
const QString empty;
constexpr Scope S = Scope::Shared, U = Scope::User;
constexpr bool secret = true;

// The firm, its backup, its currency's names, the desktop and the audit lines.
std::vector<Key> firmKeys(TAppSetupDataRec &d, TCurrNames &names, const LoadSettingsOptions &o)
{
    // The same names that CurrNames starts with, so loading from a store without these rows leaves
    // the currency as it was at start.
    const AmountInWords::CurrencyNames riyal = AmountInWords::CurrencyNames::initial();
    std::vector<Key> k = {
        {1, QStringLiteral("Version"), &d.Version, QString::fromLatin1(HalvoranVersion)},
        {3, QStringLiteral("DoBackup"), &d.DoBackup, F},
        {4, QStringLiteral("BackupPath"), &d.BackupPath, o.appPath + QStringLiteral("BackUp/")},
        {5, QStringLiteral("BackupLastDate"), &d.BackupLastDate, zero},
        {6, QStringLiteral("BackupCount"), &d.BackupCount, QStringLiteral("10")},
        {100, QStringLiteral("SetupData.FirmInfo.FirmName"), &d.FirmInfo.FirmName, QStringLiteral("إسم المنشأة")},
        {101, QStringLiteral("SetupData.FirmInfo.Address"), &d.FirmInfo.Address, QStringLiteral("العنوان")},
        {102, QStringLiteral("SetupData.FirmInfo.Phone"), &d.FirmInfo.Phone, QStringLiteral("الهاتف")},
        {103, QStringLiteral("SetupData.FirmInfo.Fax"), &d.FirmInfo.Fax, QStringLiteral("الفاكس")},
        {104, QStringLiteral("CurrNames[1]"), &names[1], riyal.single},
        {105, QStringLiteral("CurrNames[2]"), &names[2], riyal.dual},
        {106, QStringLiteral("CurrNames[3]"), &names[3], riyal.plural},
        {107, QStringLiteral("CurrNames[4]"), &names[4], riyal.accusative},
        {108, QStringLiteral("DesktopBackground"), &d.DesktopBackground,
         o.appPath + QStringLiteral("Graphics/Background/Back_01.jpg"), U},
        {109, QStringLiteral("PhotosPath"), &d.PhotosPath, empty, U},
        {124, QStringLiteral("TimeAM_PM"), &d.TimeAM_PM, F},
        {125, QStringLiteral("ISHijri"), &d.UseHijriDate, F},
    };
    // The arrays are filled from index 1. i = 1 gives the ids 127 and 133, i = 5 gives 131 and
    // 137, and 132 is left unused between the two runs.
    for (int i = 1; i <= 5; ++i) {
        k.push_back({126 + i, QStringLiteral("Audit_1[%1]").arg(i), &d.Audit_1[size_t(i)], empty});
        k.push_back({132 + i, QStringLiteral("Audit_2[%1]").arg(i), &d.Audit_2[size_t(i)], empty});
    }
    return k;
}

// How invoices, vouchers and dates work, the printers and the invoice columns.
std::vector<Key> workingKeys(TAppSetupDataRec &d, const LoadSettingsOptions &o)
{
    // One default serves all four printers. It comes from the caller's options, so it can differ
    // from one workstation to another.
    const QString printer = QString::number(o.defaultPrinter);
    std::vector<Key> k = {
        {checkBirthDateKey, QStringLiteral("CheckBirthDate"), &d.CheckBirthDate, F},
        {consultIdKey, QStringLiteral("ConsultID"), &d.ConsultID, QStringLiteral("1")},
        {140, QStringLiteral("ConsultVoucherID_allowed"), &d.ConsultVoucherID_allowed, F},
        {141, QStringLiteral("ReferalVoucherID_allowed"), &d.ReferalVoucherID_allowed, F},
        {142, QStringLiteral("InvoiceVoucherID_allowed"), &d.InvoiceVoucherID_allowed, F},
        {143, QStringLiteral("VoucherID_allowed"), &d.VoucherID_allowed, F},
        {144, QStringLiteral("DateTime_allowed"), &d.DateTime_allowed, F},
        {145, QStringLiteral("MainFormBackground"), &d.MainFormBackground, QStringLiteral("Background_02.jpg"), U},
        {146, QStringLiteral("UseHijri"), &d.UseHijri, F},
        {147, QStringLiteral("iHijriAdjust"), &d.iHijriAdjust, zero},
        {148, QStringLiteral("WarnDayInc"), &d.WarnDayInc, QStringLiteral("10"), U},
        {149, QStringLiteral("PreviewReceipt"), &d.PreviewReceipt, T, U},
        {150, QStringLiteral("ShowingPeriodics"), &d.ShowingPeriodics, F},
        {151, QStringLiteral("Printer[1]"), &d.Printer[1], printer, U},
        {152, QStringLiteral("Printer[2]"), &d.Printer[2], printer, U},
        {153, QStringLiteral("Printer[3]"), &d.Printer[3], printer, U},
        {154, QStringLiteral("Printer[4]"), &d.Printer[4], printer, U},
        {155, QStringLiteral("RoundTotalCost"), &d.RoundTotalCost, T},
        {156, QStringLiteral("RoundingNormalInvoice"), &d.RoundingNormalInvoice, zero},
        {157, QStringLiteral("ShowTotalonFrontDesk"), &d.ShowTotalonFrontDesk, F},
        {159, QStringLiteral("RoundingInsuranceInvoice"), &d.RoundingInsuranceInvoice, QStringLiteral("5")},
        {160, QStringLiteral("RoundToNearestTwoDecimalPoint"), &d.RoundToNearestTwoDecimalPoint, T},
        {161, QStringLiteral("Provider_id"), &d.Provider_id, zero},
        {162, QStringLiteral("Normal_Inv_width"), &d.Normal_Inv_width, zero},
        {163, QStringLiteral("Normal_Inv_height"), &d.Normal_Inv_height, zero},
        {164, QStringLiteral("Company_Inv_width"), &d.Company_Inv_width, zero},
        {165, QStringLiteral("Company_Inv_height"), &d.Company_Inv_height, zero},
    };
    // i = 1 gives the ids 167 and 172, i = 4 gives 170 and 175. The last one is lastServerKey, so
    // a key added to this group must not go beyond it.
    for (int i = 1; i <= 4; ++i) {
        k.push_back({166 + i, QStringLiteral("Cols[%1]").arg(i), &d.Cols[size_t(i)], zero});
        k.push_back({171 + i, QStringLiteral("Short[%1]").arg(i), &d.Short[size_t(i)], empty});
    }
    return k;
}

// The patient history, the SMS gateway and the e-claims switch (the client's own).
std::vector<Key> messagingAndClaimsKeys(TAppSetupDataRec &d)
{
    // Has to be a reference: the keys take the addresses of its fields, and those of a local copy
    // would be dead once the function returns.
    TWFirmInfo &w = d.WaseelInfo;
    return {
        {200, QStringLiteral("ShowPatientHistory"), &d.ShowPatientHistory, T},
        {201, QStringLiteral("SMSSendHeader"), &d.SMSSendHeader, F},
        {202, QStringLiteral("SMSSendPatient"), &d.SMSSendPatient, F},
        {203, QStringLiteral("SMSSendDoctor"), &d.SMSSendDoctor, T},
        {204, QStringLiteral("SMSSendClinic"), &d.SMSSendClinic, T},
        {205, QStringLiteral("SMSSendReservations"), &d.SMSSendReservations, T},
        {206, QStringLiteral("SMSSendFooter"), &d.SMSSendFooter, F},
        {207, QStringLiteral("SMSHeaderStr"), &d.SMSHeaderStr, empty},
        {208, QStringLiteral("SMSfooterStr"), &d.SMSfooterStr, empty},
        // No gateway is assumed: messages go nowhere until a host is set.
        {209, QStringLiteral("SMSDomainName"), &d.SMSDomainName, empty},
        {210, QStringLiteral("SMSUserName"), &d.SMSUserName, empty},
        {211, QStringLiteral("SMSPassword"), &d.SMSPassword, empty, S, secret},
        {212, QStringLiteral("SMSAllow"), &d.SMSAllow, F},
        {213, QStringLiteral("SMSLang"), &d.SMSLang, QStringLiteral("1")},
        {214, QStringLiteral("smsUniFormat"), &d.smsUniFormat, F},
        {215, QStringLiteral("ForceChangeServiceCostinNoraml"), &d.ForceChangeServiceCostinNoraml, T},
        {220, QStringLiteral("WaseelSwitchActive"), &d.WaseelSwitchActive, F},
        {221, QStringLiteral("WaseelInfo.Name"), &w.FirmName, QStringLiteral("اسم المنشاة")},
        {222, QStringLiteral("WaseelInfo.Address"), &w.Address, QStringLiteral("العنوان")},
        {223, QStringLiteral("WaseelInfo.Address_2"), &w.Address_2, QStringLiteral("العنوان 2")},
        {224, QStringLiteral("WaseelInfo.City"), &w.City, QStringLiteral("المدينة ")},
        {225, QStringLiteral("WaseelInfo.PostalCode"), &w.PostalCode, QStringLiteral("الكود البريدى")},
        {226, QStringLiteral("WaseelInfo.Phone"), &w.Phone, QStringLiteral("الهاتف")},
        {227, QStringLiteral("WaseelInfo.Fax"), &w.Fax, QStringLiteral("الفاكس")},
        {228, QStringLiteral("WaseelInfo.SourceID"), &w.SourceID, empty},
        {229, QStringLiteral("WaseelInfo.Password"), &w.Password, empty, S, secret},
        {230, QStringLiteral("WaseelInfo.SwitchFormatVer"), &w.SwitchFormatVer, empty},
        {231, QStringLiteral("WaseelInfo.PMAVer"), &w.PMAVer, empty},
        {232, QStringLiteral("WaseelInfo.MOHNumber"), &w.MOHNumber, zero},
        {233, QStringLiteral("WaseelInfo.MOHExpDate"), &w.MOHExpDate, zero},
        {234, QStringLiteral("WaseelInfo.CCHINumber"), &w.CCHINumber, zero},
        {235, QStringLiteral("WaseelInfo.CCHIExpDate"), &w.CCHIExpDate, zero},
        {236, QStringLiteral("WaseelInfo.CRNumber"), &w.CRNumber, zero},
        {237, QStringLiteral("WaseelInfo.CRExpDate"), &w.CRExpDate, zero},
        {238, QStringLiteral("WaseelInfo.BankName"), &w.BankName, empty},
        {239, QStringLiteral("WaseelInfo.BankBranch"), &w.BankBranch, empty},
        {240, QStringLiteral("WaseelInfo.IBANNumber"), &w.IBANNumber, empty},
        {241, QStringLiteral("WaseelInfo.RequestPackage"), &w.RequestPackage, empty},
    };
}

// The connection, dates' form, mail, document sharing and tax (the client's own).
std::vector<Key> connectionMailAndTaxKeys(TAppSetupDataRec &d)
{
    // The tax switches are separate keys, and loading does not tie them to one another, so several
    // may be on together.
    return {
        {242, QStringLiteral("ServerIPAddress"), &d.ServerIPAddress, empty},
        {243, QStringLiteral("Port"), &d.Port, zero},
        {244, QStringLiteral("FeedbackInterval"), &d.FeedbackInterval, zero},
        {245, QStringLiteral("FeedBackFolder"), &d.FeedBackFolder, empty},
        {246, QStringLiteral("DHSwitchActive"), &d.DHSwitchActive, F},
        {247, QStringLiteral("SMSSenderName"), &d.SMSSenderName, empty},
        {248, QStringLiteral("LogoPath"), &d.LogoPath, empty},
        {249, QStringLiteral("DateFormat"), &d.DateFormat, QStringLiteral("dd/mm/yyyy"), U},
        {250, QStringLiteral("DateSeparator"), &d.DateSeparator, QStringLiteral("-"), U},
        {251, QStringLiteral("AutoMailSendLastDate"), &d.AutoMailSendLastDate, zero},
        {252, QStringLiteral("AllowMailSender"), &d.AllowMailSender, F},
        {253, QStringLiteral("Mail.SenderAdress"), &d.Mail.SenderAdress, zero},
        {254, QStringLiteral("Mail.SenderPassword"), &d.Mail.SenderPassword, zero, S, secret},
        // No mail server is assumed either.
        {255, QStringLiteral("Mail.Host"), &d.Mail.Host, empty},
        {256, QStringLiteral("Mail.Port"), &d.Mail.Port, QStringLiteral("587")},
        {257, QStringLiteral("Mail.ExpireDay"), &d.Mail.ExpireDay, QStringLiteral("3")},
        {258, QStringLiteral("Mail.BCC"), &d.Mail.BCC, empty},
        {259, QStringLiteral("Mail.CC"), &d.Mail.CC, empty},
        {260, QStringLiteral("Mail.Automatic"), &d.Mail.Automatic, F},
        {261, QStringLiteral("Mail.sendTime"), &d.Mail.sendTime, QStringLiteral("00:00"), U},
        {262, QStringLiteral("Mail.IsSentEmail"), &d.Mail.IsSentEmail, F},
        {263, QStringLiteral("AllowSharePoint"), &d.AllowSharePoint, F},
        {264, QStringLiteral("SP_MainSiteUrl"), &d.SP_MainSiteUrl, empty},
        {265, QStringLiteral("SP_USERNAME"), &d.SP_USERNAME, empty},
        {266, QStringLiteral("SP_PASSWORD"), &d.SP_PASSWORD, empty, S, secret},
        {267, QStringLiteral("SpUser_DOMAIN"), &d.SpUser_DOMAIN, empty},
        {268, QStringLiteral("Upload_File_FolderName"), &d.Upload_File_FolderName, empty},
        {269, QStringLiteral("UseTax"), &d.UseTax, F},
        {270, QStringLiteral("Calculate_the_tax_on_the_price_before_deduction"),
         &d.Calculate_the_tax_on_the_price_before_deduction, F},
        {271, QStringLiteral("Calculate_the_tax_on_the_price_after_deduction"),
         &d.Calculate_the_tax_on_the_price_after_deduction, F},
        {272, QStringLiteral("Calculating_the_tax_on_bear"), &d.Calculating_the_tax_on_bear, F},
        {273, QStringLiteral("Each_Service_has_its_own_ratio"), &d.Each_Service_has_its_own_ratio, F},
        {274, QStringLiteral("Each_group_is_subject_to_its_own_ratio"), &d.Each_group_is_subject_to_its_own_ratio, F},
        {275, QStringLiteral("One_ratio_for_all_services"), &d.One_ratio_for_all_services, F},
        {276, QStringLiteral("Avoid_Saudian_of_tax"), &d.Avoid_Saudian_of_tax, F},
        {277, QStringLiteral("Tax_Ratio"), &d.Tax_Ratio, zero},
        {278, QStringLiteral("UseZakateRestriction"), &d.UseZakateRestriction, F, Scope::MinusOne},
        {279, QStringLiteral("VatNumber"), &d.VatNumber, empty},
        {280, QStringLiteral("AddTaxNoForCustomer"), &d.AddTaxNoForCustomer, F},
        {281, QStringLiteral("Build_No"), &d.Build_No, empty},
        {282, QStringLiteral("street_Name"), &d.street_Name, empty},
        {283, QStringLiteral("District"), &d.District, empty},
        {284, QStringLiteral("City"), &d.City, empty},
        {285, QStringLiteral("Country"), &d.Country, empty},
        {286, QStringLiteral("Postal_code"), &d.Postal_code, empty},
        {287, QStringLiteral("Aditional_No"), &d.Aditional_No, empty},
        {288, QStringLiteral("CommCertificate"), &d.CommCertificate, empty},
    };
}

// Every key in ascending order of id (the paired arrays run pairwise per index).
std::vector<Key> keysOf(TAppSetupDataRec &d, TCurrNames &names, const LoadSettingsOptions &o)
{
    // The groups are joined in the order of their ids: 1 to 137, 138 to 175, then 200 to 241 and
    // 242 to 288. Without allKeys the last two are left out and the table ends at 175.
    std::vector<Key> k = firmKeys(d, names, o);
    for (const std::vector<Key> &part : {workingKeys(d, o), o.allKeys ? messagingAndClaimsKeys(d) : std::vector<Key>(),
                                         o.allKeys ? connectionMailAndTaxKeys(d) : std::vector<Key>()})
        k.insert(k.end(), part.begin(), part.end());
    return k;
}

// Gives the user number a key's row is stored under. For user 7 a Shared key lies under 0 and a
// User key under 7. Loading and saving both ask here, so they agree on the row.
int rowUser(Scope scope, int userId)
{
    switch (scope) {
    case Scope::User:
        return userId;
    // UseZakateRestriction is the one key with this scope, so its row lies apart from the shared
    // rows under 0.
    case Scope::MinusOne:
        return -1;
    default:
        return 0;
    }
}

// A store's failure text with a secret value taken out of it.
QString logSafe(const Key &key, QString text, const QString &value)
{
    // A blank value is not replaced, because an empty search text matches at every position and
    // would scatter stars through the whole message.
    if (key.secret && !value.trimmed().isEmpty())
        text.replace(value, QStringLiteral("***"));
    return text;
}

// The pair by which LoadSettings finds a stored row. The department is not part of it, as only
// rows of department 0 are taken in.
struct RowKey
{
    int id, user;
    bool operator==(const RowKey &o) const { return id == o.id && user == o.user; }
};
// QHash finds a RowKey through this together with the equality above, so both have to use the same
// two fields.
size_t qHash(const RowKey &k, size_t seed = 0)
{
    // Packs the id into the upper 32 bits and the user into the lower. Without quint32 a user of
    // -1 would extend its sign and cover the id with ones. Id 278 with user -1 gives
    // 0x116FFFFFFFF.
    return ::qHash(qint64(k.id) << 32 | quint32(k.user), seed);
}

} // namespace

// Goes through the table key by key: the default first, then the stored value where a filled row
// exists, so one bad row costs only its own setting. Keys without a row are inserted with their
// default, which completes the store on a first load. The answer is false only when the store
// could not be read; failed inserts and wrong values are logged and do not change it.
bool LoadSettings(SettingsStore &store, int userId, TAppSetupDataRec &data, TCurrNames &names,
                  const LoadSettingsOptions &options)
{
    const std::vector<Key> keys = keysOf(data, names, options);
    QVector<SettingRow> rows;
    QString error;
    // One read fetches all rows, and the loop below looks them up in memory instead of asking the
    // store once per key.
    const bool readable = store.ReadAll(&rows, &error);
    if (!readable)
        AppendLog(QStringLiteral("LoadSettings:") + error);
    QHash<RowKey, QVariant> stored;
    for (const SettingRow &row : rows) {
        // Of several rows with the same id and user the first one counts. Without the contains
        // test, insert would replace it with the later one.
        if (row.dept == 0 && !stored.contains({row.id, row.user}))
            stored.insert({row.id, row.user}, row.value);
    }
    for (const Key &key : keys) {
        // Neither filled nor inserted here. The field is set after the loop, whatever a row with
        // this id holds.
        if (key.id == checkBirthDateKey)
            continue;
        // Comes before the look-up, so that each continue below leaves the field with a usable
        // value.
        assign(key.field, key.defaultText);
        // After a failed read a missing row cannot be told from an unread one, so nothing may be
        // inserted and the default stands.
        if (!readable)
            continue;
        const int user = rowUser(key.scope, userId);
        const auto it = stored.constFind({key.id, user});
        if (it == stored.constEnd()) {
            // The first load of user 7 adds rows of that user's own for the User keys, while
            // Shared rows from an earlier load are found. When the insert fails, the field still
            // holds the default.
            if (!store.Insert(key.id, user, key.name, key.defaultText, &error))
                AppendLog(QStringLiteral("CopyStreamToFile1:") + logSafe(key, error, key.defaultText));
            continue;
        }
        const QString text = it->isNull() ? QString() : it->toString();
        // A null or empty row counts as not filled: the default stays and the row is left alone. A
        // text setting saved as empty therefore loads as its default. Blanks alone are not empty
        // and go on to assign.
        if (text.isEmpty())
            continue;
        // For example, yes stored under DoBackup does not convert, so the field is False and the
        // log names setting 3 and the type Boolean. The row is not rewritten, so the line comes
        // back at the next load.
        if (!assign(key.field, text)) {
            assign(key.field, key.defaultText);
            // A secret shows only as the words a value. Others stand in quotes, which makes stray
            // blanks visible.
            const QString shown = key.secret ? QStringLiteral("a value") : QLatin1Char('\'') + text + QLatin1Char('\'');
            // The id goes in first and the three texts together in one call, so a %4 inside a
            // stored value is not taken for a place to fill.
            AppendLog(QStringLiteral("LoadSettings:Setting %1 (%2) holds %3, which is not a %4 value")
                          .arg(key.id)
                          .arg(key.name, shown, typeName(key.field)));
        }
    }
    // The loop passed this key over, and the caller's record may still carry an older value.
    data.CheckBirthDate = false;
    // An empty row already got the default path above, but one of blanks alone was assigned as it
    // stood and is caught here. With DoBackup off the path is left as it is.
    if (data.DoBackup && data.BackupPath.trimmed().isEmpty())
        data.BackupPath = options.appPath + QStringLiteral("Backup/");
    return readable;
}

// Writes the keys of all groups, each under the user its scope names. A failed write is logged and
// the loop goes on, so false means at least one row was not written, while others may already hold
// their new values.
bool SaveSettings(WritableSettingsStore &store, int userId, const TAppSetupDataRec &data, const TCurrNames &names)
{
    // The key table points into the record; the writer only reads through it.
    TAppSetupDataRec copy = data;
    TCurrNames namesCopy = names;
    // The folder and printer stay at their initial values, as they feed only the defaults, which
    // the writer does not use.
    LoadSettingsOptions all;
    // Without this the keys from 200 on would be left out, and the answer could still be true.
    all.allKeys = true;
    bool allWritten = true;
    for (const Key &key : keysOf(copy, namesCopy, all)) {
        const QString value = key.id == consultIdKey ? QStringLiteral("1") : textOf(key.field);
        QString error;
        if (!store.Write(key.id, rowUser(key.scope, userId), key.name, value, &error)) {
            // The store's message may repeat the value, so a secret has to be masked with the very
            // text just written.
            AppendLog(QStringLiteral("CopyStreamToFile1:") + logSafe(key, error, value));
            allWritten = false;
        }
    }
    return allWritten;
}

// Describes the keys without needing a store. It builds the table twice over records of its own,
// with different workstation options, and compares the defaults. Only texts, numbers and flags are
// handed out, because the field pointers end with those records.
QVector<SettingKeyInfo> SettingKeys()
{
    TAppSetupDataRec data;
    TCurrNames names;
    LoadSettingsOptions one, other;
    one.allKeys = other.allKeys = true;
    // Each option that feeds a default has to differ here. One that is forgotten would make its
    // settings look the same on all workstations.
    other.appPath = QStringLiteral("/elsewhere/");
    other.defaultPrinter = one.defaultPrinter + 1;
    // A default that differs between two workstations follows the workstation.
    const std::vector<Key> keys = keysOf(data, names, one);
    const std::vector<Key> elsewhere = keysOf(data, names, other);
    QVector<SettingKeyInfo> out;
    // Both tables come from the same functions with allKeys set, so index i means the same key in
    // each.
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key &key = keys[i];
        // The last value is true for BackupPath and the four printers, whose defaults follow the
        // options, and false for Version, whose default is the same in both tables.
        out.push_back({key.id, key.name, int(key.scope), key.secret, key.defaultText,
                       key.defaultText != elsewhere[i].defaultText});
    }
    return out;
}
