// The settings map: for every setting the system keeps in Settings (the keys
// of the settings cache, in their order, and the server's own rows) who may
// write it through the generic paths.
#include "server/security/SettingWriters.h"

#include "common/SetupData.h"
#include "domain/dates/StoredAdjust.h"

#include <QHash>

namespace SettingWriters {

namespace {

const char SettingsScreen[] = "Settings_General";

Row screens(int first, int last, std::initializer_list<const char *> keys, const char *what)
{
    Row row{first, last, Writer::Screens, {}, QString::fromLatin1(what)};
    for (const char *key : keys)
        row.keys << QString::fromLatin1(key);
    return row;
}

Row settingsScreen(int first, int last, const char *what)
{
    return screens(first, last, {SettingsScreen}, what);
}

Row server(int first, int last, const char *what)
{
    return Row{first, last, Writer::ServerMethods, {}, QString::fromLatin1(what)};
}

QList<Row> makeRows()
{
    return {
        server(1, 1, "the schema's version, kept by the upgrade"),
        settingsScreen(2, 2, "the document storage folder"),
        settingsScreen(3, 6, "the daily backup: on or off, its folder, the last date, the copies kept"),
        settingsScreen(100, 107, "the firm's name, address, phone and fax; the currency words"),
        settingsScreen(108, 109, "the desktop background and the photos folder"),
        settingsScreen(124, 125, "the time format and Hijri dates"),
        settingsScreen(127, 131, "the first audit texts"),
        settingsScreen(133, 137, "the second audit texts"),
        settingsScreen(138, 138, "the birth date check"),
        // The cash invoice puts the consultation group back to 1 when it is below.
        screens(139, 139, {SettingsScreen, "Edit_Normal_Invoice"}, "the consultation group"),
        settingsScreen(140, 147,
                       "serial numbers and dates entered, the main window's background, the Hijri "
                       "calendar and its adjustment"),
        settingsScreen(148, 149, "the contract warning days and the receipt preview"),
        settingsScreen(150, 150, "the periodic bills shown"),
        settingsScreen(151, 154, "the printers of receipts, cards, reports and invoices"),
        settingsScreen(155, 157, "the rounding of totals and of cash invoices, the front desk's total"),
        settingsScreen(159, 165, "the rounding of insurance invoices, the provider number, the receipt sizes"),
        settingsScreen(167, 170, "the report columns"),
        settingsScreen(172, 175, "the short texts"),
        settingsScreen(200, 215,
                       "the patient history screen; the SMS texts, gateway host, user name and "
                       "password; the service price change"),
        settingsScreen(220, 241, "the e-claims (Waseel) switch and provider data"),
        settingsScreen(242, 248,
                       "the switch server's address and port, the feedback folder and interval, the "
                       "switch, the SMS sender, the logo"),
        settingsScreen(249, 250, "the date format and separator"),
        settingsScreen(251, 262, "the mail sender: address, password, host, port and times"),
        settingsScreen(263, 268, "the document library: address, user, password, domain and folder"),
        settingsScreen(269, 288, "the tax and its rules, the VAT number, the firm's address and certificate"),
        server(1000, 1000, "the last patient number the patients' numbering has given"),
    };
}

const char *NoPermission = "You do not have permission to change setting %1";

} // namespace

const QList<Row> &All()
{
    static const QList<Row> rows = makeRows();
    return rows;
}

const Row *Find(int setting)
{
    for (const Row &row : All()) {
        if (setting >= row.first && setting <= row.last)
            return &row;
    }
    return nullptr;
}

namespace {

struct KeyFacts
{
    int scope = 0; // 0 shared, 1 the user's, -1 the row of user -1
    QString defaultText;
    bool fixedDefault = false;
};

const KeyFacts *factsOf(int setting)
{
    static const QHash<int, KeyFacts> facts = [] {
        QHash<int, KeyFacts> h;
        for (const SettingKeyInfo &k : SettingKeys())
            h.insert(k.id, {k.scope, k.defaultText, !k.workstationDefault});
        return h;
    }();
    const auto it = facts.constFind(setting);
    return it == facts.constEnd() ? nullptr : &*it;
}

// A missing shared row stored with the value every reader takes in its place.
bool storesTheDefault(const RowWrite &w, const KeyFacts &k)
{
    const qint64 scopeUser = k.scope == -1 ? -1 : 0;
    return w.action == QLatin1String("Add") && !w.rowExists && k.scope != 1 && w.rowUser == scopeUser && k.fixedDefault
           && !w.value.isNull() && w.value.toString() == k.defaultText;
}

// The setting of the working calendar's adjustment: every dated row written
// after takes it, so a value outside the rows' range would leave every save
// refused.
int adjustSetting()
{
    static const int id = [] {
        for (const SettingKeyInfo &k : SettingKeys())
            if (k.name == QLatin1String("iHijriAdjust"))
                return k.id;
        return -1;
    }();
    return id;
}

// "" when the value written is one its setting may hold.
QString valueRefusal(const RowWrite &w)
{
    if (w.setting == adjustSetting() && w.action != QLatin1String("Delete") && !days::IsAdjustSetting(w.value))
        return days::StoredAdjustRefusal(QStringLiteral("Settings"), w.value, QStringLiteral("iHijriAdjust"));
    return {};
}

} // namespace

QString Refusal(const RowWrite &write, qint64 user, const RightCheck &allows)
{
    const QString refusal = QString::fromLatin1(NoPermission).arg(write.setting);
    if (const KeyFacts *k = factsOf(write.setting)) {
        if (k->scope == 1 && user > 0 && write.rowUser == user)
            return {}; // his own row of a per-user setting
        if (k->scope == 1 && write.rowUser != 0)
            return QStringLiteral("Setting %1 of user %2 is that user's own").arg(write.setting).arg(write.rowUser);
        if (storesTheDefault(write, *k))
            return {};
    }
    const Row *row = Find(write.setting);
    if (!row || row->writer != Writer::Screens)
        return QStringLiteral("Setting %1 is written only by the server's own methods").arg(write.setting);
    // An insert that finds its row there writes only by replacing it (a
    // REPLACE drops the stored row unseen by the delete's judge): it changes
    // the stored value, so it takes the Edit right beside Add.
    const bool replaces = write.action == QLatin1String("Add") && write.rowExists;
    for (const QString &key : row->keys) {
        if (allows(key, write.action) && (!replaces || allows(key, QStringLiteral("Edit"))))
            return valueRefusal(write);
    }
    return refusal;
}

} // namespace SettingWriters
