// The settings loader: one table of keys, each with its name, type, default,
// scope and the field it fills.
#include "SetupData.h"

#include "ProgramLog.h"

#include <QHash>
#include <functional>
#include <variant>

// Fills the settings record and the currency words from stored rows, driven by one table of keys.
// LoadSettings builds that table with pointers into the caller's record, reads the rows once,
// indexes them by id and user, and then walks the keys. Each field takes its default first and
// then the stored text if it converts; a missing row is inserted with the default. Failures are
// logged and do not stop the walk.
TAppSetupDataRec SetupData;
TCurrNames CurrNames;

namespace {

enum class Scope { Shared, User };

using Target = std::variant<QString *, int *, bool *>;

// The pointer type held in `field` decides how the text is converted. It points into the record
// given to keysOf, so a Key is usable only while that record lives.
struct Key {
    int id;
    QString name;
    Target field;
    QString defaultText;
    Scope scope = Scope::Shared;
};

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The value of `text` for the field's type; false when it does not convert.
bool assign(const Target &field, const QString &text)
{
    // Only the integer and Boolean conversions use the trimmed copy; a text setting keeps its
    // surrounding blanks.
    const QString t = text.trimmed();
    if (auto *s = std::get_if<QString *>(&field)) {
        **s = text;
        return true;
    }
    if (auto *i = std::get_if<int *>(&field)) {
        bool ok = false;
        // Converted into a local first, so a failed conversion leaves the field as it was.
        const int v = t.toInt(&ok);
        if (ok)
            **i = v;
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
    bool ok = false;
    // Other texts are tried as a number, where nonzero means true: "1" and "-1" give true, "0"
    // gives false, and "yes" fails.
    const double number = t.toDouble(&ok);
    if (ok)
        *b = number != 0;
    return ok;
}

QString typeName(const Target &field)
{
    if (std::holds_alternative<QString *>(field))
        return QStringLiteral("text");
    return std::holds_alternative<int *>(field) ? QStringLiteral("integer") : QStringLiteral("Boolean");
}

// The id is what finds a stored row, so changing one cuts a setting off from its saved value. The
// name only goes into inserted rows and log lines. Some defaults come from the options and so
// differ between workstations.
std::vector<Key> keysOf(TAppSetupDataRec &d, TCurrNames &names, const LoadSettingsOptions &o)
{
    const QString F = QStringLiteral("False"), T = QStringLiteral("True"), zero = QStringLiteral("0");
    const QString printer = QString::number(o.defaultPrinter);
    std::vector<Key> k = {
        {1, QStringLiteral("Version"), &d.Version, QStringLiteral("5.0.23")},
        {3, QStringLiteral("DoBackup"), &d.DoBackup, F},
        {4, QStringLiteral("BackupPath"), &d.BackupPath, o.appPath + QStringLiteral("BackUp/")},
        {5, QStringLiteral("BackupLastDate"), &d.BackupLastDate, zero},
        {6, QStringLiteral("BackupCount"), &d.BackupCount, QStringLiteral("10")},
        {100, QStringLiteral("SetupData.FirmInfo.FirmName"), &d.FirmInfo.FirmName, QStringLiteral("إسم المنشأة")},
        {101, QStringLiteral("SetupData.FirmInfo.Address"), &d.FirmInfo.Address, QStringLiteral("العنوان")},
        {102, QStringLiteral("SetupData.FirmInfo.Phone"), &d.FirmInfo.Phone, QStringLiteral("الهاتف")},
        {103, QStringLiteral("SetupData.FirmInfo.Fax"), &d.FirmInfo.Fax, QStringLiteral("الفاكس")},
        {104, QStringLiteral("CurrNames[1]"), &names[1], QStringLiteral("ريال")},
        {105, QStringLiteral("CurrNames[2]"), &names[2], QStringLiteral("ريالان")},
        {106, QStringLiteral("CurrNames[3]"), &names[3], QStringLiteral("ريالات")},
        {107, QStringLiteral("CurrNames[4]"), &names[4], QStringLiteral("ريالاً")},
        {108, QStringLiteral("DesktopBackground"), &d.DesktopBackground,
         o.appPath + QStringLiteral("Graphics/Background/Back_01.jpg"), Scope::User},
        {109, QStringLiteral("PhotosPath"), &d.PhotosPath, QString(), Scope::User},
        {124, QStringLiteral("TimeAM_PM"), &d.TimeAM_PM, F},
        {125, QStringLiteral("ISHijri"), &d.UseHijriDate, F},
    };
    // Audit_1 takes the ids 127 to 131 and Audit_2 the ids 133 to 137. Slot 0 of both arrays has
    // no key.
    for (int i = 1; i <= 5; ++i) {
        k.push_back({126 + i, QStringLiteral("Audit_1[%1]").arg(i), &d.Audit_1[size_t(i)], QString()});
        k.push_back({132 + i, QStringLiteral("Audit_2[%1]").arg(i), &d.Audit_2[size_t(i)], QString()});
    }
    const std::vector<Key> rest = {
        {139, QStringLiteral("ConsultID"), &d.ConsultID, QStringLiteral("1")},
        {140, QStringLiteral("ConsultVoucherID_allowed"), &d.ConsultVoucherID_allowed, F},
        {141, QStringLiteral("ReferalVoucherID_allowed"), &d.ReferalVoucherID_allowed, F},
        {142, QStringLiteral("InvoiceVoucherID_allowed"), &d.InvoiceVoucherID_allowed, F},
        {143, QStringLiteral("VoucherID_allowed"), &d.VoucherID_allowed, F},
        {144, QStringLiteral("DateTime_allowed"), &d.DateTime_allowed, F},
        {145, QStringLiteral("MainFormBackground"), &d.MainFormBackground, QStringLiteral("Background_02.jpg"),
         Scope::User},
        {146, QStringLiteral("UseHijri"), &d.UseHijri, F},
        {147, QStringLiteral("iHijriAdjust"), &d.iHijriAdjust, zero},
        {148, QStringLiteral("WarnDayInc"), &d.WarnDayInc, QStringLiteral("10"), Scope::User},
        {149, QStringLiteral("PreviewReceipt"), &d.PreviewReceipt, T, Scope::User},
        {150, QStringLiteral("ShowingPeriodics"), &d.ShowingPeriodics, F},
        {151, QStringLiteral("Printer[1]"), &d.Printer[1], printer, Scope::User},
        {152, QStringLiteral("Printer[2]"), &d.Printer[2], printer, Scope::User},
        {153, QStringLiteral("Printer[3]"), &d.Printer[3], printer, Scope::User},
        {154, QStringLiteral("Printer[4]"), &d.Printer[4], printer, Scope::User},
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
    k.insert(k.end(), rest.begin(), rest.end());
    // Cols takes the ids 167 to 170 and Short the ids 172 to 175.
    for (int i = 1; i <= 4; ++i) {
        k.push_back({166 + i, QStringLiteral("Cols[%1]").arg(i), &d.Cols[size_t(i)], zero});
        k.push_back({171 + i, QStringLiteral("Short[%1]").arg(i), &d.Short[size_t(i)], QString()});
    }
    return k;
}

struct RowKey {
    int id, user;
    bool operator==(const RowKey &o) const { return id == o.id && user == o.user; }
};
// Packs the id into the upper 32 bits and the user into the lower. The quint32 cast stops a
// negative user from spreading its sign bits over the id. The leading :: is needed to reach Qt's
// integer overload, which this function's own name would otherwise hide.
size_t qHash(const RowKey &k, size_t seed = 0) { return ::qHash(qint64(k.id) << 32 | quint32(k.user), seed); }

} // namespace

bool LoadSettings(SettingsStore &store, int userId, TAppSetupDataRec &data, TCurrNames &names,
                  const LoadSettingsOptions &options)
{
    const std::vector<Key> keys = keysOf(data, names, options);
    QVector<SettingRow> rows;
    QString error;
    const bool readable = store.ReadAll(&rows, &error);
    if (!readable)
        AppendLog(QStringLiteral("LoadSettings:") + error);
    QHash<RowKey, QVariant> stored;
    for (const SettingRow &row : rows) {
        // Rows of other departments are ignored, and if an id and user occur twice the first row
        // read wins.
        if (row.dept == 0 && !stored.contains({row.id, row.user}))
            stored.insert({row.id, row.user}, row.value);
    }
    for (const Key &key : keys) {
        // Set before the store is consulted, so an unreadable table, a missing row or an empty
        // value all leave the default in place.
        assign(key.field, key.defaultText);
        // Without this skip an unreadable table would look like an empty one, and the loop would
        // try to insert a row for every key.
        if (!readable)
            continue;
        // Shared settings are kept under user 0. For user 7, WarnDayInc is looked up as (148, 7)
        // but iHijriAdjust as (147, 0).
        const int user = key.scope == Scope::User ? userId : 0;
        const auto it = stored.constFind({key.id, user});
        if (it == stored.constEnd()) {
            // A failed insert costs only the stored row: the field already holds the default, and
            // the next load tries again.
            if (!store.Insert(key.id, user, key.name, key.defaultText, &error))
                AppendLog(QStringLiteral("CopyStreamToFile1:") + error);
            continue;
        }
        const QString text = it->isNull() ? QString() : it->toString();
        // An empty stored value counts as not set, so a text setting with a non-empty default
        // cannot be blanked by storing an empty text.
        if (text.isEmpty())
            continue;
        if (!assign(key.field, text)) {
            assign(key.field, key.defaultText);
            AppendLog(QStringLiteral("LoadSettings:Setting %1 (%2) holds '%3', which is not a %4 value")
                          .arg(key.id).arg(key.name, text, typeName(key.field)));
        }
    }
    // No key fills this field, so each load switches it off whatever it held before. Other fields
    // without a key, such as Language, keep their value.
    data.CheckBirthDate = false;
    // A path made only of blanks is not empty text, so it passes the check in the loop and
    // replaces the default; it is caught here, but only when backups are on.
    if (data.DoBackup && data.BackupPath.trimmed().isEmpty())
        data.BackupPath = options.appPath + QStringLiteral("Backup/");
    return readable;
}
