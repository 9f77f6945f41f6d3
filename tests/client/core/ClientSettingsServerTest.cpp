// The settings cache against the application server on loopback: the first
// load on an empty table stores every row with its default under its scope,
// a stored value that does not convert gives its default and a log line while
// later keys still load, and what SaveSettings writes the next load returns.
#include "SettingsServerClient.h"
#include "client/core/ClientSettings.h"
#include "client/core/ReportLoader.h"

#include <QRegularExpression>

namespace {

// Runs LoadSettings and SaveSettings against a running server and compares three places: the rows
// of the Settings table, the values in SetupData and CurrNames, and the client's log. Each test
// starts from an empty table and fresh structures, so its first load has to supply the defaults.
// It then changes memory or rows, saves or loads again, and checks that the other side followed.
// The last test carries the loaded values one step further, into the variables of a report.
class SettingsOnServer : public SettingsServerClient
{
protected:
    void SetUp() override
    {
        // Comes first, because the delete below already needs the connection to the server.
        SettingsServerClient::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp, so it has to be looked for
        // here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({QStringLiteral("Delete From Settings")}));
        // Both structures are global and would otherwise carry values over from the test before.
        SetupData = TAppSetupDataRec();
        CurrNames = TCurrNames();
    }
    // The logged-in administrator: a user's own rows are his alone to write.
    static constexpr int user = 2;
};

} // namespace

TEST_F(SettingsOnServer, TheFirstLoadOnAnEmptyTableStoresEveryRowWithItsDefault)
{
    ASSERT_TRUE(LoadSettings(user));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    const QVector<SettingKeyInfo> keys = SettingKeys();
    EXPECT_EQ(RemoteDCount(QStringLiteral("Settings"), QString()), keys.size() - 1) << "all but key 138";
    const struct
    {
        int id, user;
        QString value;
    } cases[] = {
        {1, 0, QStringLiteral("5.0.23")},
        {100, 0, QStringLiteral("إسم المنشأة")},
        {104, 0, QStringLiteral("ريال")},
        {108, user, QDir(home.path()).absolutePath() + QStringLiteral("/Graphics/Background/Back_01.jpg")},
        {138, 0, QStringLiteral("<none>")},
        {139, 0, QStringLiteral("1")},
        {148, user, QStringLiteral("10")},
        {148, 0, QStringLiteral("<none>")},
        {151, user, QString::number(DefaultPrinterIndex())},
        {201, 0, QStringLiteral("False")},
        {203, 0, QStringLiteral("True")},
        {211, 0, QString()},
        {213, 0, QStringLiteral("1")},
        {224, 0, QStringLiteral("المدينة ")},
        {249, user, QStringLiteral("dd/mm/yyyy")},
        {256, 0, QStringLiteral("587")},
        {261, user, QStringLiteral("00:00")},
        {277, 0, QStringLiteral("0")},
        {278, -1, QStringLiteral("False")},
        {278, 0, QStringLiteral("<none>")},
        {278, user, QStringLiteral("<none>")},
        {288, 0, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stored(c.id, c.user), c.value) << c.id << " of user " << c.user;
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Settings"), QStringLiteral("Setting_name"), QStringLiteral("Setting_id = 278"))
            .toString(),
        QStringLiteral("UseZakateRestriction"));

    EXPECT_EQ(SetupData.Version, QStringLiteral("5.0.23"));
    // The row holds the text "10"; the load also has to turn it into a number.
    EXPECT_EQ(SetupData.WarnDayInc, 10);
    EXPECT_TRUE(SetupData.PreviewReceipt);
    EXPECT_TRUE(SetupData.SMSSendReservations);
    EXPECT_EQ(CurrNames[4], QStringLiteral("ريالاً"));
    EXPECT_FALSE(clientLog().contains(QStringLiteral("LoadSettings:"))) << clientLog().toStdString();
    EXPECT_FALSE(clientLog().contains(QStringLiteral("CopyStreamToFile1:"))) << clientLog().toStdString();

    // A second load finds every row and adds none.
    const int rows = RemoteDCount(QStringLiteral("Settings"), QString());
    ASSERT_TRUE(LoadSettings(user));
    EXPECT_EQ(RemoteDCount(QStringLiteral("Settings"), QString()), rows);
}

TEST_F(SettingsOnServer, AValueThatDoesNotConvertGivesItsDefaultAndIsLoggedByKey)
{
    // Creates the rows first: the table is empty, and an Update changes only rows that exist.
    ASSERT_TRUE(LoadSettings(user));
    // The last statement aims at 277 + 1000 = 1277, so row 277 keeps the 12.5 that Tax_Ratio is
    // checked for below.
    const char *statements[] = {
        "Update Settings Set Setting_value = 'ten' Where Setting_id = 6",
        "Update Settings Set Setting_value = 'abc' Where Setting_id = 148",
        "Update Settings Set Setting_value = '1' Where Setting_id = 157",
        "Update Settings Set Setting_value = '12.5' Where Setting_id = 277",
        "Update Settings Set Setting_value = 'True' Where Setting_id = 278",
        "Update Settings Set Setting_value = 'x' Where Setting_id = 277 + 1000",
    };
    for (const char *s : statements)
        ASSERT_TRUE(RemoteExec(QString::fromLatin1(s))) << s;
    // A load that merely skipped the bad row would leave 99 here; the check for 10 shows that the
    // default is put in.
    SetupData.WarnDayInc = 99;
    ASSERT_TRUE(LoadSettings(user));
    EXPECT_EQ(SetupData.BackupCount, 10);
    EXPECT_EQ(SetupData.WarnDayInc, 10);
    // A yes/no setting accepts "1" as well as the "True" stored for key 278.
    EXPECT_TRUE(SetupData.ShowTotalonFrontDesk);
    EXPECT_EQ(SetupData.Tax_Ratio, *Currency::parse(u"12.5"));
    EXPECT_TRUE(SetupData.UseZakateRestriction);
    const QString log = clientLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Setting 6 (BackupCount) holds 'ten'"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Setting 148 (WarnDayInc) holds 'abc'"))) << log.toStdString();
    EXPECT_EQ(stored(148, user), QStringLiteral("abc")) << "the load leaves a stored value alone";
}

TEST_F(SettingsOnServer, WhatSaveSettingsWritesTheNextLoadReturns)
{
    ASSERT_TRUE(LoadSettings(user));
    SetupData.ShowingPeriodics = true;
    // The apostrophe would end a text in an SQL statement too early if it were not escaped. The
    // password below adds a percent sign and a plus, which an encoding on the way could change.
    SetupData.FirmInfo.FirmName = QStringLiteral("مستوصف O'Hara");
    SetupData.Printer[4] = -1;
    SetupData.SMSPassword = QStringLiteral("p@ss'word%+");
    SetupData.UseZakateRestriction = true;
    SetupData.Tax_Ratio = *Currency::parse(u"15");
    SetupData.ConsultID = 5;
    SetupData.CheckBirthDate = true;
    CurrNames[1] = QStringLiteral("درهم");
    ASSERT_TRUE(SaveSettings(user));
    EXPECT_EQ(stored(150, 0), QStringLiteral("True"));
    // Printer choices are stored for the user and not for everyone, and -1 must survive as a value
    // of its own.
    EXPECT_EQ(stored(154, user), QStringLiteral("-1"));
    EXPECT_EQ(stored(139, 0), QStringLiteral("1"));
    EXPECT_EQ(stored(138, 0), QStringLiteral("True"));
    // Key 278 keeps its scope of -1 on saving too; no second row appears under 0.
    EXPECT_EQ(stored(278, -1), QStringLiteral("True"));
    EXPECT_EQ(stored(278, 0), QStringLiteral("<none>"));
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Settings"), QStringLiteral("Setting_name"), QStringLiteral("Setting_id = 138"))
            .toString(),
        QStringLiteral("CheckBirthDate"));

    // Without this reset the checks below would pass on the values still in memory.
    SetupData = TAppSetupDataRec();
    CurrNames = TCurrNames();
    ASSERT_TRUE(LoadSettings(user));
    EXPECT_TRUE(SetupData.ShowingPeriodics);
    EXPECT_EQ(SetupData.FirmInfo.FirmName, QStringLiteral("مستوصف O'Hara"));
    EXPECT_EQ(SetupData.Printer[4], -1);
    EXPECT_EQ(SetupData.SMSPassword, QStringLiteral("p@ss'word%+"));
    EXPECT_TRUE(SetupData.UseZakateRestriction);
    EXPECT_EQ(SetupData.Tax_Ratio, Currency(15));
    // Two fields do not come back as they were set. ConsultID was 5, but row 139 holds 1 and 1 is
    // loaded. CheckBirthDate is written to row 138 as True, yet the load leaves it false, just as
    // the first load creates no row for that key.
    EXPECT_EQ(SetupData.ConsultID, 1);
    EXPECT_FALSE(SetupData.CheckBirthDate);
    EXPECT_EQ(CurrNames[1], QStringLiteral("درهم"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Looks for the part before the apostrophe, so a doubled quote in a logged statement could not
    // hide the password.
    EXPECT_FALSE(clientLog().contains(QStringLiteral("p@ss"))) << clientLog().toStdString();
}

TEST_F(SettingsOnServer, AValueTooLongForItsRowIsLoggedWithoutTheSecretAndTheRestIsSaved)
{
    ASSERT_TRUE(LoadSettings(user));
    // The column holds 128 characters: a longer password is refused by itself, never cut short.
    SetupData.SMSPassword = QString(200, QLatin1Char('k'));
    SetupData.SMSUserName = QStringLiteral("clinic-one");
    // False means that at least one row failed, not that nothing was written: the user name set
    // beside it is stored.
    EXPECT_FALSE(SaveSettings(user));
    const QString log = clientLog();
    EXPECT_TRUE(log.contains(QStringLiteral("CopyStreamToFile1:"))) << log.toStdString();
    // Searches for 20 letters and not all 200, so a shortened copy of the password in the log is
    // found as well.
    EXPECT_FALSE(log.contains(QString(20, QLatin1Char('k')))) << log.toStdString();
    EXPECT_EQ(stored(211, 0), QString()) << "the refused row keeps what it held";
    EXPECT_EQ(stored(210, 0), QStringLiteral("clinic-one"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(SettingsOnServer, AnUnreadableTableShowsTheErrorAndLeavesTheDefaultsInMemory)
{
    // The server goes away only after SetUp has connected, so it is the load itself that fails.
    server.reset();
    SetupData.WarnDayInc = 33;
    EXPECT_FALSE(LoadSettings(user));
    // The 33 set above is gone: the defaults are put in even when no row can be read.
    EXPECT_EQ(SetupData.WarnDayInc, 10);
    // One message for the whole load, not one for each key.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
}

TEST_F(SettingsOnServer, EveryLoadGivesTheReportsTheFirmDataAndClockOfTheSettings)
{
    // The report environment is global too, so it is emptied to show that the name comes from this
    // load.
    CurrentReportEnvironment().firm = ReportFirmData();
    ASSERT_TRUE(LoadSettings(user));
    EXPECT_EQ(CurrentReportEnvironment().firm.FirmName, QStringLiteral("إسم المنشأة"));

    SetupData.FirmInfo.FirmName = QStringLiteral("Halvoran Clinic");
    SetupData.FirmInfo.Address = QStringLiteral("Riyadh Road 5");
    SetupData.FirmInfo.Phone = QStringLiteral("011 555");
    SetupData.FirmInfo.Fax = QStringLiteral("012 777");
    SetupData.TimeAM_PM = true;
    SetupData.VatNumber = QStringLiteral("300123");
    SetupData.Tax_Ratio = *Currency::parse(u"15");
    ASSERT_TRUE(SaveSettings(user));
    SetupData = TAppSetupDataRec();
    ASSERT_TRUE(LoadSettings(user));

    // The loaders' own environment, as every report screen uses it.
    Report rep;
    SetReportVariables(rep);
    // The single quotes belong to the variable's value, and the number in Tax_Ratio gets them as
    // well.
    EXPECT_EQ(rep.variable(QStringLiteral("FirmName")), QStringLiteral("'Halvoran Clinic'"));
    EXPECT_EQ(rep.variable(QStringLiteral("_Address")), QStringLiteral("'Riyadh Road 5'"));
    // Phone and fax share one variable, each behind its label and with two blanks between them.
    EXPECT_EQ(rep.variable(QStringLiteral("Phone")), QStringLiteral("'Phone: 011 555  Fax: 012 777'"));
    EXPECT_EQ(rep.variable(QStringLiteral("VatNo")), QStringLiteral("'300123'"));
    EXPECT_EQ(rep.variable(QStringLiteral("Tax_Ratio")), QStringLiteral("'15'"));
    // The twelve-hour clock of the settings: the time ends in "a" or "p"
    // (an Arabic morning or evening word in Arabic).
    const QString printDate = rep.variable(QStringLiteral("PrintDate"));
    // The anchors take in the quotes, so nothing may follow the letter. It stands right after the
    // minutes, as in 09:07p.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^'\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(a|p|ص|م)'$"))
                    .match(printDate)
                    .hasMatch())
        << printDate.toStdString();
}
