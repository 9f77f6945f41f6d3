// The settings loader on an in-memory table: defaults stored for missing
// rows, scopes, empty values, values that do not convert, and store failures.
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// Stands in for the settings table. Rows are told apart by id, user and department, and the two
// switches make reading or inserting fail so that the loader's error paths can be run.
class MemoryStore : public SettingsStore
{
public:
    // On failure only the error text is set and the caller's vector is left as it was.
    bool ReadAll(QVector<SettingRow> *out, QString *error) override
    {
        if (unreadable) {
            *error = QStringLiteral("no table");
            return false;
        }
        *out = rows;
        return true;
    }
    // Adds a row for department 0 without looking for an existing one, so a loader that stored a
    // default twice would show up as a growing row count.
    bool Insert(int id, int user, const QString &name, const QString &value, QString *error) override
    {
        if (refuseInserts) {
            *error = QStringLiteral("disk full");
            return false;
        }
        rows.push_back({id, user, 0, value});
        names[{id, user}] = name;
        return true;
    }
    // Looks at department 0 only, so a row of another department is never returned. The pointer
    // leads into rows and must not be kept across a later insert, which may move them.
    const SettingRow *find(int id, int user) const
    {
        for (const SettingRow &r : rows)
            if (r.id == id && r.user == user && r.dept == 0)
                return &r;
        return nullptr;
    }

    QVector<SettingRow> rows;
    // The names given to Insert are kept beside the rows so that a test can check which name was
    // stored for which key.
    QMap<std::pair<int, int>, QString> names;
    bool unreadable = false;
    bool refuseInserts = false;
};

class SetupDataLoad : public ::testing::Test
{
protected:
    // The log file is found through ProgramHome, so it must point to the temporary folder before
    // the first load; each test then starts with its own log.
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr")); }
    // A log that was never created reads as empty text, so comparing with QString() checks that
    // nothing was logged.
    QString logText() const
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The folder is put in front of the default paths, giving "/srv/halvoran/" + "BackUp/", and
    // the 2 turns up as the default of the Printer settings.
    bool load(int user = 5) { return LoadSettings(store, user, data, names, {QStringLiteral("/srv/halvoran/"), 2}); }

    testsupport::TempHome home;
    MemoryStore store;
    TAppSetupDataRec data;
    TCurrNames names;
};

} // namespace

TEST_F(SetupDataLoad, AnEmptyTableGetsEveryRowWithItsDefault)
{
    ASSERT_TRUE(load());
    struct Case
    {
        int id;
        int user;
        const char *name;
        QString value;
    };
    // User 0 marks a shared row and user 5 a row of the user who loads. Each default is compared
    // as the text that is stored, so a Boolean is "False" and a number "10".
    const Case cases[] = {
        {1, 0, "Version", "5.0.23"},
        {3, 0, "DoBackup", "False"},
        {4, 0, "BackupPath", "/srv/halvoran/BackUp/"},
        {6, 0, "BackupCount", "10"},
        {100, 0, "SetupData.FirmInfo.FirmName", QStringLiteral("إسم المنشأة")},
        {107, 0, "CurrNames[4]", QStringLiteral("ريالاً")},
        {108, 5, "DesktopBackground", "/srv/halvoran/Graphics/Background/Back_01.jpg"},
        {125, 0, "ISHijri", "False"},
        {131, 0, "Audit_1[5]", ""},
        {139, 0, "ConsultID", "1"},
        {148, 5, "WarnDayInc", "10"},
        {149, 5, "PreviewReceipt", "True"},
        {153, 5, "Printer[3]", "2"},
        {159, 0, "RoundingInsuranceInvoice", "5"},
        {170, 0, "Cols[4]", "0"},
        {175, 0, "Short[4]", ""},
    };
    for (const Case &k : cases) {
        const SettingRow *row = store.find(k.id, k.user);
        // Has to be an ASSERT, as the next line dereferences the row.
        ASSERT_NE(row, nullptr) << k.id;
        EXPECT_EQ(row->value.toString(), k.value) << k.id;
        EXPECT_EQ(store.names.value({k.id, k.user}), QString::fromUtf8(k.name)) << k.id;
    }
    // Keys the server does not read are neither read nor written.
    for (int id : {2, 126, 138, 158, 166, 171, 176, 200, 278})
        EXPECT_EQ(store.find(id, 0), nullptr) << id;
    // The same defaults must also have reached the record and the currency names, not just the
    // table.
    EXPECT_EQ(data.Version, QStringLiteral("5.0.23"));
    EXPECT_EQ(data.BackupCount, 10);
    EXPECT_TRUE(data.PreviewReceipt);
    EXPECT_TRUE(data.RoundTotalCost);
    EXPECT_EQ(data.Printer[4], 2);
    EXPECT_EQ(names[2], QStringLiteral("ريالان"));
    EXPECT_EQ(logText(), QString());

    // A second load stores nothing more.
    const int count = store.rows.size();
    ASSERT_TRUE(load());
    EXPECT_EQ(store.rows.size(), count);
}

TEST_F(SetupDataLoad, StoredValuesConvertByTypeAndScope)
{
    store.rows = {{157, 0, 0, QStringLiteral("1")}, // a number read as a Boolean
                  {150, 0, 0, QStringLiteral("true")},
                  {148, 5, 0, QStringLiteral("30")}, // this user's row
                  {148, 0, 0, QStringLiteral("99")}, // the shared row is not this user's
                  {145, 5, 0, QString()}, // empty: the default, row kept empty
                  {100, 0, 0, QVariant()}, // null: the default
                  {101, 0, 3, QStringLiteral("other department")},
                  {138, 0, 0, QStringLiteral("True")}, // never read
                  {5, 0, 0, QStringLiteral("20240303")}};
    ASSERT_TRUE(load());
    // "1" and the small-letter "true" both count as true.
    EXPECT_TRUE(data.ShowTotalonFrontDesk);
    EXPECT_TRUE(data.ShowingPeriodics);
    EXPECT_EQ(data.WarnDayInc, 30);
    // The empty row is answered with the default in memory but is not overwritten, which the next
    // line checks.
    EXPECT_EQ(data.MainFormBackground, QStringLiteral("Background_02.jpg"));
    EXPECT_EQ(store.find(145, 5)->value.toString(), QString());
    EXPECT_EQ(data.FirmInfo.FirmName, QStringLiteral("إسم المنشأة"));
    // The only row for key 101 belongs to department 3, so it is passed over and the default is
    // used.
    EXPECT_EQ(data.FirmInfo.Address, QStringLiteral("العنوان"));
    EXPECT_FALSE(data.CheckBirthDate);
    EXPECT_EQ(data.BackupLastDate, 20240303);
}

TEST_F(SetupDataLoad, AValueThatDoesNotConvertGivesTheDefaultAndLoadingGoesOn)
{
    // Two keys hold text that cannot be converted: "ten" for a number and "maybe" for a Boolean.
    // Each gives its default and a log line with the key, its name and the text found, and the
    // load still returns true.
    store.rows = {{6, 0, 0, QStringLiteral("ten")},
                  {124, 0, 0, QStringLiteral("maybe")},
                  {147, 0, 0, QStringLiteral("3")},
                  {3, 0, 0, QStringLiteral("True")},
                  {4, 0, 0, QStringLiteral("  ")}};
    ASSERT_TRUE(load());
    EXPECT_EQ(data.BackupCount, 10);
    EXPECT_FALSE(data.TimeAM_PM);
    EXPECT_EQ(data.iHijriAdjust, 3) << "keys after the bad one still load";
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Setting 6 (BackupCount) holds 'ten'"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Setting 124 (TimeAM_PM) holds 'maybe'"))) << log.toStdString();
    // A blank backup path with backups on falls back to the program's folder.
    EXPECT_TRUE(data.DoBackup);
    EXPECT_EQ(data.BackupPath, QStringLiteral("/srv/halvoran/Backup/"));
}

TEST_F(SetupDataLoad, StoreFailuresAreLoggedAndTheDefaultsStay)
{
    // A default that cannot be stored does not fail the load: it is still used in memory, and the
    // store's message goes to the log.
    store.refuseInserts = true;
    ASSERT_TRUE(load());
    EXPECT_EQ(data.ConsultID, 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("CopyStreamToFile1:disk full")));

    store.unreadable = true;
    // 77 differs from the default, so finding 1 afterwards proves that a load whose table cannot
    // be read still resets the record before it returns false.
    data.ConsultID = 77;
    EXPECT_FALSE(load());
    EXPECT_EQ(data.ConsultID, 1);
}

namespace {

// The in-memory table, writable as the client's store is.
class WritableMemoryStore : public WritableSettingsStore
{
public:
    bool ReadAll(QVector<SettingRow> *out, QString *error) override { return inner.ReadAll(out, error); }
    bool Insert(int id, int user, const QString &name, const QString &value, QString *error) override
    {
        return inner.Insert(id, user, name, value, error);
    }
    // Changes the row for this id, user and department 0 in place, or inserts one when there is
    // none, so repeated writes never make a second row. The refusal message quotes the value on
    // purpose: the last test needs an error text that contains the secret.
    bool Write(int id, int user, const QString &name, const QString &value, QString *error) override
    {
        if (refuseKey == id) {
            *error = QStringLiteral("row too long: '%1'").arg(value);
            return false;
        }
        for (SettingRow &r : inner.rows) {
            if (r.id == id && r.user == user && r.dept == 0) {
                r.value = value;
                return true;
            }
        }
        return inner.Insert(id, user, name, value, error);
    }
    // Tests look at the stored rows through this member, past the store's interface.
    MemoryStore inner;
    // The one key whose write is refused; 0 refuses none of the keys these tests write.
    int refuseKey = 0;
};

class ClientSettings : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }
    bool load(int user = 7)
    {
        // The -1 becomes the default of the Printer settings, where the server fixture has 2. The
        // third option is switched on here and left out there, and the tests expect far more keys
        // to be read, 278 among them.
        LoadSettingsOptions o{QStringLiteral("/opt/halvoran/"), -1, true};
        return LoadSettings(store, user, data, names, o);
    }
    QString logText() const
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testsupport::TempHome home;
    WritableMemoryStore store;
    TAppSetupDataRec data;
    TCurrNames names;
};

} // namespace

TEST_F(ClientSettings, TheClientReadsEveryKeyUnderItsScope)
{
    ASSERT_TRUE(load());
    for (const SettingKeyInfo &key : SettingKeys()) {
        // Scope 1 means the row belongs to the user who loads, here 7. Other scopes are themselves
        // the user number of the row: 0 for shared settings, -1 for key 278.
        const int user = key.scope == 1 ? 7 : key.scope;
        // After loading an empty table every key has a row except 138, which the load neither
        // reads nor stores.
        EXPECT_EQ(store.inner.find(key.id, user) != nullptr, key.id != 138) << key.id;
    }
    EXPECT_EQ(store.inner.find(278, 0), nullptr);
    EXPECT_EQ(store.inner.find(249, 7)->value.toString(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(data.SMSLang, 1);
    EXPECT_TRUE(data.SMSSendDoctor);
    EXPECT_EQ(data.Mail.Port, 587);
    EXPECT_EQ(data.Printer[2], -1);

    struct Case
    {
        int id, user;
        QString text;
    };
    // Key 278 is written under user -1 as True and under user 0 as False, so the value loaded
    // shows which row was used. The quote in "pa'ss" must come back unchanged.
    const Case cases[] = {{277, 0, QStringLiteral("15.25")}, {251, 0, QStringLiteral("46000.75")},
                          {278, -1, QStringLiteral("True")}, {278, 0, QStringLiteral("False")},
                          {232, 0, QStringLiteral("x12")},   {233, 0, QStringLiteral("20250101")},
                          {211, 0, QStringLiteral("pa'ss")}};
    for (const Case &c : cases)
        store.Write(c.id, c.user, QString(), c.text, nullptr);
    ASSERT_TRUE(load());
    EXPECT_EQ(data.Tax_Ratio, *Currency::parse(u"15.25"));
    EXPECT_DOUBLE_EQ(data.AutoMailSendLastDate, 46000.75);
    EXPECT_TRUE(data.UseZakateRestriction) << "key 278 lives in the row of user -1";
    // "x12" is no number, so the field takes its default of 0 and the text is logged.
    EXPECT_EQ(data.WaseelInfo.MOHNumber, 0);
    EXPECT_EQ(data.WaseelInfo.MOHExpDate, 20250101) << "keys after a bad one still load";
    EXPECT_EQ(data.SMSPassword, QStringLiteral("pa'ss"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Setting 232 (WaseelInfo.MOHNumber) holds 'x12'")));
}

TEST_F(ClientSettings, SavingWritesEveryKeyAndTheNextLoadGivesTheValuesBack)
{
    // Loading first fills the record with defaults, so saving writes a complete set and not just
    // the fields changed below.
    ASSERT_TRUE(load());
    data.ShowingPeriodics = true;
    data.WarnDayInc = 21;
    data.Tax_Ratio = *Currency::parse(u"0.15");
    data.UseZakateRestriction = true;
    data.SMSPassword = QStringLiteral("gateway-secret");
    data.ConsultID = 9; // always stored as 1
    data.CheckBirthDate = true; // stored, but never read back
    names[3] = QStringLiteral("دراهم");
    ASSERT_TRUE(SaveSettings(store, 7, data, names));
    EXPECT_EQ(store.inner.find(139, 0)->value.toString(), QStringLiteral("1"));
    EXPECT_EQ(store.inner.find(138, 0)->value.toString(), QStringLiteral("True"));
    EXPECT_EQ(store.inner.find(148, 7)->value.toString(), QStringLiteral("21"));
    // Saving uses the same scopes as loading: 148 goes to user 7, 278 to user -1 and the shared
    // keys to user 0.
    EXPECT_EQ(store.inner.find(278, -1)->value.toString(), QStringLiteral("True"));
    EXPECT_EQ(store.inner.find(277, 0)->value.toString(), QStringLiteral("0.15"));

    TAppSetupDataRec before = data;
    // The record and the names are emptied so that whatever is found after the next load can only
    // have come from the store.
    data = TAppSetupDataRec();
    names = TCurrNames();
    ASSERT_TRUE(load());
    EXPECT_TRUE(data.ShowingPeriodics);
    EXPECT_EQ(data.WarnDayInc, 21);
    EXPECT_EQ(data.Tax_Ratio, before.Tax_Ratio);
    EXPECT_TRUE(data.UseZakateRestriction);
    EXPECT_EQ(data.SMSPassword, QStringLiteral("gateway-secret"));
    EXPECT_EQ(data.ConsultID, 1);
    // The row of key 138 holds True, yet the load skips it and the field keeps its default.
    EXPECT_FALSE(data.CheckBirthDate);
    EXPECT_EQ(names[3], QStringLiteral("دراهم"));
    EXPECT_EQ(logText(), QString());
}

TEST_F(ClientSettings, AKeyThatFailsIsLoggedWithoutItsSecretAndTheOthersAreStillWritten)
{
    ASSERT_TRUE(load());
    data.SMSPassword = QStringLiteral("gateway-secret");
    data.SMSUserName = QStringLiteral("clinic");
    // 211 is the key of SMSPassword. The load has already stored default rows, so finding "clinic"
    // under 210 shows that the save itself wrote that key although another one failed, while the
    // result is still false.
    store.refuseKey = 211;
    EXPECT_FALSE(SaveSettings(store, 7, data, names));
    EXPECT_EQ(store.inner.find(210, 0)->value.toString(), QStringLiteral("clinic"));
    EXPECT_EQ(store.inner.find(212, 0)->value.toString(), QStringLiteral("False"));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("CopyStreamToFile1:row too long"))) << log.toStdString();
    // The store's message was "row too long: 'gateway-secret'". The log must keep the reason but
    // not the value, so the saving code has to remove the secret from the error text before
    // logging it.
    EXPECT_FALSE(log.contains(QStringLiteral("gateway-secret"))) << log.toStdString();
}
