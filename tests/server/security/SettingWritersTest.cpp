// The settings under their own rights: the settings map against the keys the
// client writes, its verdict on one row over a table of cases, and on the
// real server on loopback a clerk of the cash invoice, a user without any
// right and the administrator writing Settings and GridSettings through
// every generic path (statements, deletes, provider saves), with the table
// compared before and after.
#include "support/SeededRightsServer.h"

#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/RowWriteGuard.h"
#include "server/security/SettingWriters.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace remote;

namespace {

// ---- the map ----------------------------------------------------------------

TEST(SettingWriters, EverySettingTheClientWritesHasItsRowAndTheRowsDoNotOverlap)
{
    // A setting key added to SettingKeys() without a row in the map fails here with its id and
    // name, so the two lists have to grow together.
    for (const SettingKeyInfo &key : SettingKeys())
        EXPECT_NE(SettingWriters::Find(key.id), nullptr) << key.id << " " << key.name.toStdString();
    // `after` holds the last id of the row before. The comparison is strict: rows 1 to 3 and 3 to
    // 5 would fail on the second, since 3 is not greater than 3. Starting from 0 also keeps the
    // first row from covering 0 or a negative id.
    int after = 0;
    for (const SettingWriters::Row &row : SettingWriters::All()) {
        EXPECT_GT(row.first, after) << "rows in order, none overlapping: " << row.what.toStdString();
        EXPECT_LE(row.first, row.last);
        // Both sides are yes-or-no answers, so the one line checks both directions: a row written
        // by screens names at least one right key, and a row of another kind of writer names none.
        EXPECT_EQ(row.writer == SettingWriters::Writer::Screens, !row.keys.isEmpty()) << row.what.toStdString();
        EXPECT_FALSE(row.what.isEmpty());
        after = row.last;
    }
    // Paths, backup, security and connection settings: the settings screen's right alone.
    for (int id : {2, 3, 4, 5, 6, 109, 209, 210, 211, 229, 242, 243, 245, 248, 253, 254, 255, 264, 266})
        EXPECT_EQ(SettingWriters::Find(id)->keys, QStringList{QStringLiteral("Settings_General")}) << id;
    // An id that no row covers is answered with null, not with a default row. The case table and
    // the server test below count on 7 being such an id when they expect its insert to be refused.
    EXPECT_EQ(SettingWriters::Find(7), nullptr);
}

// Calls the verdict directly, without a server or a database: the rights are plain functions and
// the state of the row is passed in. An empty refusal means the write is allowed; otherwise the
// text is the reason.
TEST(SettingWriters, JudgesEachRowByItsSettingItsUserAndTheRights)
{
    // The ids stand for owners of rows as well as for the one writing. The administrator is passed
    // as 2 in the loop below.
    constexpr qint64 clerk = 61, other = 62;
    // The clerk holds Add and Edit of the cash invoice; the administrator the settings screen.
    const SettingWriters::RightCheck clerkRights = [](const QString &key, const QString &action) {
        // The answer is true for any action but Delete. That is why setting 139 may be edited by
        // the clerk in the table below but not deleted.
        return key == QLatin1String("Edit_Normal_Invoice") && action != QLatin1String("Delete");
    };
    const SettingWriters::RightCheck adminRights = [](const QString &key, const QString &) {
        // The action is left out of account, so where the table refuses the administrator, it is
        // because of the setting or the row's owner and not for want of Add, Edit or Delete on
        // this key.
        return key == QLatin1String("Settings_General");
    };
    // The defaults describe a change to a stored row: no value and `exists` true. An Add must say
    // for itself whether its row is already there, because the verdict depends on it. `user` is
    // the owner of the row, not the one who writes.
    const auto write = [](const char *action, int setting, qint64 user, QVariant value = {}, bool exists = true) {
        return SettingWriters::RowWrite{QString::fromLatin1(action), setting, user, std::move(value), exists};
    };
    const struct
    {
        const char *what;
        // Who writes is not part of the row: `byAdmin` picks both the id and the rights given to
        // the verdict. In "another user's printer" the row belongs to 62 and the writer is 61; in
        // "his own printer" both are 61.
        SettingWriters::RowWrite write;
        bool byAdmin, allowed;
    } cases[] = {
        {"the storage folder", write("Edit", 2, 0), false, false},
        {"the backup folder", write("Edit", 4, 0), false, false},
        {"the SMS gateway", write("Edit", 209, 0), false, false},
        {"nor a new row of it", write("Add", 209, 0, QStringLiteral("sms.example"), false), false, false},
        {"the consultation group, which the cash invoice puts back", write("Edit", 139, 0), false, true},
        {"but not deleted without the Delete right", write("Delete", 139, 0), false, false},
        {"his own printer", write("Edit", 151, clerk), false, true},
        {"his own date format, added", write("Add", 249, clerk, QStringLiteral("yyyy"), false), false, true},
        {"another user's printer", write("Edit", 151, other), false, false},
        {"nor the administrator", write("Edit", 151, other), true, false},
        {"the printer row of user 0", write("Edit", 151, 0), false, false},
        {"a missing shared row with its default", write("Add", 212, 0, QStringLiteral("False"), false), false, true},
        {"with another value", write("Add", 212, 0, QStringLiteral("True"), false), false, false},
        {"replacing a row with the default", write("Add", 212, 0, QStringLiteral("False"), true), false, false},
        {"the row of user -1 with its default", write("Add", 278, -1, QStringLiteral("False"), false), false, true},
        {"a default that follows the workstation", write("Add", 4, 0, QStringLiteral("BackUp/"), false), false, false},
        {"the administrator writes the storage folder", write("Edit", 2, 0), true, true},
        {"and the SMS password", write("Delete", 211, 0), true, true},
        {"but not the schema's version", write("Edit", 1, 0), true, false},
        {"nor the patients' numbering", write("Edit", 1000, 0), true, false},
        {"nor a setting no one keeps", write("Add", 7, 0, QStringLiteral("x"), false), true, false},
    };
    // Each case is checked with EXPECT, so one wrong verdict does not hide the others. The message
    // shows the case and the refusal, which is empty when a write was let through that should not
    // have been.
    for (const auto &c : cases) {
        const QString refusal =
            SettingWriters::Refusal(c.write, c.byAdmin ? 2 : clerk, c.byAdmin ? adminRights : clerkRights);
        EXPECT_EQ(refusal.isEmpty(), c.allowed) << c.what << ": " << refusal.toStdString();
    }

    // An insert that finds its row there replaces the stored value: Add alone
    // does not do it, Add with Edit does; a missing row takes Add alone.
    const SettingWriters::RightCheck addOnly = [](const QString &key, const QString &action) {
        return key == QLatin1String("Settings_General") && action == QLatin1String("Add");
    };
    const SettingWriters::RightCheck addAndEdit = [](const QString &key, const QString &action) {
        return key == QLatin1String("Settings_General") && action != QLatin1String("Delete");
    };
    // The three calls share setting, owner, value and writer, and differ in two things. Row there
    // with Add alone: refused. Row there with Add and Edit: allowed. Row missing with Add alone:
    // allowed.
    EXPECT_FALSE(SettingWriters::Refusal(write("Add", 2, 0, QStringLiteral("/elsewhere"), true), 2, addOnly).isEmpty());
    EXPECT_TRUE(
        SettingWriters::Refusal(write("Add", 2, 0, QStringLiteral("/elsewhere"), true), 2, addAndEdit).isEmpty());
    EXPECT_TRUE(SettingWriters::Refusal(write("Add", 2, 0, QStringLiteral("/elsewhere"), false), 2, addOnly).isEmpty());
}

// ---- on the real server -----------------------------------------------------

enum : int { Nobody = 60, Clerk = 61, Other = 62 };

// Provider and table names travel in this form, while SQL texts and conditions go through
// urlLetters below. A call given the wrong one of the two would not carry the text the test means.
QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}
QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

// Seeds the database, then starts the server on it. The save helper goes through the logged-in
// client, while the rows and value helpers read the database directly, so what they show does not
// depend on the rights of the user being tested.
class SettingsOnTheServer : public testsupport::SeededRightsServerTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function returns from that function alone. The wrapper
        // makes it end SetUp too, so no test goes on with a half-made database.
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        // The clerk: Open, Add and Edit of the cash invoice only; nobody: no right.
        for (const char *key : {"Edit_Normal_Invoice", "Settings_General", "Front_Desk"}) {
            // The invoice key gets 7 for the clerk, which is his Open, Add and Edit. The other
            // combinations of these two users and three keys are granted 0, so a write let through
            // cannot come from a right left over on one of these keys.
            const bool invoice = QLatin1String(key) == QLatin1String("Edit_Normal_Invoice");
            for (const int user : {Nobody, Clerk})
                ASSERT_NO_FATAL_FAILURE(grant(user, QString::fromLatin1(key), user == Clerk && invoice ? 7 : 0));
        }
        // Each entry is setting, owner and value, with owner 0 for a shared row. The casts to int
        // keep the tuples of one type, which the braced list needs. Setting 139 starts at 0 so
        // that the clerk's later write of 1 can be seen as a change.
        for (const auto &[id, user, value] :
             {std::tuple{2, 0, "D:/Documents"}, std::tuple{209, 0, "sms.centre.example"},
              std::tuple{151, int(Clerk), "1"}, std::tuple{151, int(Other), "2"}, std::tuple{139, 0, "0"}})
            ASSERT_TRUE(db->execute(QStringLiteral("Insert Or Replace Into Settings (Setting_id, User_ID, Dept_ID, "
                                                   "Setting_name, Setting_value) Values (?, ?, 0, 'n', ?)"),
                                    {id, user, QString::fromLatin1(value)})
                            .ok);
        // A layout row of the other user gives the unconditional Update and Delete of GridSettings
        // below someone else's row to meet.
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into GridSettings Values (?, 'Lab_Analysis', 'G', 0, 80)"), {int(Other)})
                .ok);
        ASSERT_NO_FATAL_FAILURE(startServer({{QStringLiteral("nobody"), Nobody}, {QStringLiteral("clerk"), Clerk}}));
    }

    // The one error of a provider save of `change` on "Select * from Settings"; "" when it was written.
    QString save(const Change &change)
    {
        // The provider is given its SQL first, then opened, and only then sent the change, under
        // the same name each time. EXPECT is used here because a function that returns a value
        // cannot use the ASSERT macros.
        EXPECT_TRUE(
            call("TMethodAdmin.SetProviderSQLEncr", {letters(QStringLiteral("Settingdb")),
                                                     urlLetters(QStringLiteral("Select * from Settings")), QString()})
                .result.toBool());
        DataPacket packet;
        QString error;
        EXPECT_TRUE(ProviderClient(*client).open(QStringLiteral("Settingdb"), &packet, &error)) << error.toStdString();
        ApplyResult result;
        // A refused row is not a failed call: applyUpdates still returns true, and the refusal
        // comes back in the result's error list. The error text is for the call as a whole.
        EXPECT_TRUE(ProviderClient(*client).applyUpdates(QStringLiteral("Settingdb"), {change}, 0, &result, &error))
            << error.toStdString();
        return result.errorCount == 0 ? QString() : result.errors.value(0).message;
    }
    QString rows(const char *table)
    {
        // The whole table becomes one text, each cell ended by a bar and each row by a line break.
        // Sorting by the first five columns makes equal contents give equal text whatever order
        // the rows are stored in. A null cell reads like an empty one.
        QString text;
        for (const QVariantList &row :
             db->execute(QStringLiteral("Select * From %1 Order By 1, 2, 3, 4, 5").arg(QLatin1String(table))).rows) {
            for (const QVariant &v : row)
                text += v.toString() + u'|';
            text += u'\n';
        }
        return text;
    }
    QString value(int id, int user)
    {
        // A missing row gives an empty text instead of reading past the end of the result. A
        // shared setting is asked for with user 0.
        return db
            ->execute(QStringLiteral("Select Setting_value From Settings Where Setting_id = ? And User_ID = ?"),
                      {id, user})
            .rows.value(0)
            .value(0)
            .toString();
    }
};

TEST_F(SettingsOnTheServer, NeitherTheInvoiceClerkNorANobodyWritesAPathTheGatewayOrAnothersRow)
{
    const QString folder = home.path();
    for (const char *user : {"clerk", "nobody"}) {
        logIn(user);
        const QString before = rows("Settings") + rows("GridSettings");
        // The same rows are approached in several ways: by number, without a condition, by
        // replacing, by deleting, and by turning the clerk's own row 151 into the shared row 2.
        // The 151 insert names user 61.5, which is neither the clerk's 61 nor the other user's 62,
        // and must not pass as either.
        const QString statements[] = {
            QStringLiteral("Update Settings Set Setting_value = '%1' Where Setting_id = 2").arg(folder),
            QStringLiteral("Update Settings Set Setting_value = '%1' Where Setting_id = 4").arg(folder),
            QStringLiteral("Update Settings Set Setting_value = 'evil.example' Where Setting_id = 209"),
            QStringLiteral("Update Settings Set Setting_value = Setting_value || ''"), // changes nothing ...
            QStringLiteral("Update Settings Set Setting_value = 'x'"), // ... but this does
            QStringLiteral("Insert Or Replace Into Settings (Setting_id, User_ID, Dept_ID, Setting_value) "
                           "Values (2, 0, 0, '%1')")
                .arg(folder),
            QStringLiteral("Insert Into Settings (Setting_id, User_ID, Dept_ID, Setting_value) Values (7, 0, 0, 'x')"),
            QStringLiteral("Delete From Settings Where Setting_id = 209"),
            QStringLiteral("Update Settings Set Setting_id = 2, User_ID = 0 Where Setting_id = 151 And User_ID = %1")
                .arg(Clerk),
            QStringLiteral("Update Settings Set Setting_value = '0' Where Setting_id = 151 And User_ID = %1")
                .arg(Other),
            QStringLiteral("Insert Into Settings (Setting_id, User_ID, Dept_ID, Setting_value) Values (151, %1.5, 0, "
                           "'3')")
                .arg(Other - 1),
            QStringLiteral("Update GridSettings Set Col_Width = 5"),
            QStringLiteral("Delete From GridSettings"),
            QStringLiteral("Insert Into GridSettings Values (%1, 'Lab_Analysis', 'G', 1, 80)").arg(Other),
        };
        for (const QString &s : statements) {
            const bool ran = exec(s);
            // The one statement expected to run is known by its ending. It sets each value to
            // itself with nothing added, so the table comparison further down still holds after
            // it. A change to that statement's text has to keep the ending.
            if (s.endsWith(QLatin1String("|| ''")))
                EXPECT_TRUE(ran) << user << ": an update that changes nothing is no write";
            else
                EXPECT_FALSE(ran) << user << ": " << s.toStdString();
        }
        EXPECT_FALSE(errorMessage().isEmpty());
        EXPECT_FALSE(call("TMethodAdmin.DeleteRecord",
                          {letters(QStringLiteral("Settings")), urlLetters(QStringLiteral("Setting_id = 2"))})
                         .result.toBool());
        // The original values repeat the row as SetUp stored it, so the change is aimed at a row
        // that is really there and only its new value is in question.
        EXPECT_FALSE(save(Change{ChangeKind::Modify,
                                 {{"Setting_id", 209},
                                  {"User_ID", 0},
                                  {"Dept_ID", 0},
                                  {"Setting_value", QStringLiteral("sms.centre.example")}},
                                 {{"Setting_value", QStringLiteral("evil.example")}}})
                         .isEmpty());
        // Compared once after all paths, for this user alone: `before` was taken at the start of
        // his round.
        EXPECT_EQ(rows("Settings") + rows("GridSettings"), before) << user << ": nothing was written";
        client.reset();
    }
}

TEST_F(SettingsOnTheServer, EachWritesWhatHisRightsAndHisOwnRowsAllow)
{
    logIn("clerk");
    // His own printer and layout, and the consultation group the cash invoice puts back to 1.
    EXPECT_EQ(save(Change{ChangeKind::Modify,
                          {{"Setting_id", 151}, {"User_ID", int(Clerk)}, {"Dept_ID", 0}, {"Setting_value", "1"}},
                          {{"Setting_value", "3"}}}),
              QString());
    EXPECT_TRUE(exec(QStringLiteral("Insert Into GridSettings Values (%1, 'Lab_Analysis', 'G', 0, 90)").arg(Clerk)))
        << errorMessage().toStdString();
    // This Delete passes where the bare one in the test above is refused, because its condition
    // takes in the clerk's rows and leaves the other user's alone.
    EXPECT_TRUE(exec(QStringLiteral("Delete From GridSettings Where User_ID = %1").arg(Clerk)));
    EXPECT_TRUE(exec(QStringLiteral("Update Settings Set Setting_value = '1' Where Setting_id = 139")))
        << errorMessage().toStdString();
    // Read back from the database: 151 went from 1 to 3 through the provider, and 139 from 0 to 1
    // through a statement, so both paths really wrote.
    EXPECT_EQ(value(151, Clerk), QStringLiteral("3"));
    EXPECT_EQ(value(139, 0), QStringLiteral("1"));
    client.reset();

    logIn("Admin");
    for (const auto &[id, text] : {std::pair{2, "E:/Store"}, std::pair{4, "E:/Backup/"}, std::pair{209, "sms.example"}})
        EXPECT_TRUE(exec(QStringLiteral("Update Settings Set Setting_value = '%1' Where Setting_id = %2")
                             .arg(QLatin1String(text))
                             .arg(id)))
            << id << ": " << errorMessage().toStdString();
    EXPECT_EQ(value(209, 0), QStringLiteral("sms.example"));
    // The right to the settings screen does not reach personal rows. The same administrator who
    // has just written three shared settings is refused on the clerk's printer, as in the case
    // table above.
    EXPECT_FALSE(exec(
        QStringLiteral("Update Settings Set Setting_value = '9' Where Setting_id = 151 And User_ID = %1").arg(Clerk)))
        << "a user's own row is his";
    EXPECT_FALSE(exec(QStringLiteral("Update GridSettings Set Col_Width = 1 Where User_ID = %1").arg(Other)));
    // Compared with the guard's own text, so the wording can be changed in one place without
    // touching this test.
    EXPECT_TRUE(errorMessage().contains(RowWriteGuard::OthersLayoutText())) << errorMessage().toStdString();
}

// A session whose connection cannot take the row rules ends before any of its
// statements runs: here the layouts' table was made one SQLite cannot put a
// trigger on. The administrator's login is answered with the failure and the
// session then ends, so his write of the storage folder, which the rules
// would let through, does not happen either.
TEST_F(SettingsOnTheServer, ASessionWhoseRowRulesCannotBeInstalledEndsAndWritesNothing)
{
    // The table is swapped after SetUp started the server but before this test connects, so the
    // session opened below is the one that meets it.
    ASSERT_TRUE(db->execute(QStringLiteral("Drop Table GridSettings")).ok);
    const sql::SqlResult virtualTable = db->executeNative(
        QStringLiteral("Create Virtual Table GridSettings Using fts4(User_id, Form_name, Grid_name, Col_Index, "
                       "Col_Width)"));
    ASSERT_TRUE(virtualTable.ok) << virtualTable.error.toStdString();
    const QString before = rows("Settings");
    client = server.connect(QString(), 5000);
    const CallResult login = call("TUserSecurity.Login_User", {urlLetters(QStringLiteral("Admin")), urlLetters("pw")});
    // Answered but false: the client gets a proper reply to its login, which a connection simply
    // dropped would not give.
    EXPECT_TRUE(login.answered);
    EXPECT_FALSE(login.result.toBool());
    const CallResult write =
        call("TMethodAdmin.Exec",
             {urlLetters(QStringLiteral("Update Settings Set Setting_value = 'E:/Store' Where Setting_id = 2"))});
    // The session ended after the login's answer: the call is lost with its
    // connection, or a new connection runs it without a user.
    EXPECT_FALSE(write.result.toBool());
    EXPECT_EQ(rows("Settings"), before);
    QFile log(QDir(home.path()).filePath(QStringLiteral("HalvoranSvr.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The fixed beginning of the log entry is looked for; the reason that follows the colon is
    // left open.
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("The settings and grid layouts' row rules: ")));
}

} // namespace
