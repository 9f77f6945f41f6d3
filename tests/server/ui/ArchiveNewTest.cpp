// The setup wizard driven offscreen: the numbered message for each missing
// field, a new database with its settings file, and the structure check of an
// existing database.
#include "server/ui/Archive_New.h"
#include "server/database/ArchiveSelect.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Drives the setup wizard through its own fields and OkClick, then reads the outcome from the
// recorded messages, the dialog result, the files under a temporary home and the connection the
// wizard was given. SetUp builds a fresh wizard for each test, once a loopback socket is bound to
// take the discovery traffic. Tests of a new database go through fill. Those of an existing one
// switch ChooseExisting on and, where they need files, make them first with makeDatabase. ini
// reads back the settings that decide whether a choice was stored.
class ArchiveNewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Discovery goes to a loopback socket of the test, never a broadcast.
        ASSERT_TRUE(sink.bind(QHostAddress::LocalHost, 0));
        // Binding to port 0 lets the system pick a free port, so localPort() has the real number
        // only after the bind has succeeded.
        TArchiveNew::setDiscoveryTarget(QStringLiteral("127.0.0.1"), sink.localPort(), 30);
        QDir().mkpath(home.file("Data"));
        // The wizard gets the fixture's own connection, still closed, so a test can tell from conn
        // whether the wizard opened it.
        wizard = std::make_unique<TArchiveNew>(home.path(), conn);
    }
    void fill(const char *name, const char *group, const char *user, const char *p1, const char *p2)
    {
        wizard->ArchiveName->setText(QString::fromUtf8(name));
        wizard->AdminGroup->setText(QString::fromUtf8(group));
        wizard->UserName->setText(QString::fromUtf8(user));
        wizard->Password1->setText(QString::fromUtf8(p1));
        wizard->Password2->setText(QString::fromUtf8(p2));
    }
    // Each table gets a single Id column, so a database made here can pass the structure check by
    // its table names alone. A failed ASSERT leaves only this helper; the calling test goes on.
    void makeDatabase(const QString &name, const QStringList &tables)
    {
        QString error;
        auto db = sql::SqlConnection::open(home.file("Data/" + name + ".db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        for (const QString &t : tables)
            ASSERT_TRUE(db->execute(QStringLiteral("Create Table [%1] ([Id] Integer)").arg(t)).ok);
    }
    // The optional keeps a key that is absent apart from one that is present but empty.
    std::optional<QString> ini(const char *key)
    {
        return IniFile(home.file("HalvoranSvr.ini")).readText("Connection", key);
    }

    QUdpSocket sink;
    testsupport::TempHome home;
    TvelAdoConnection conn;
    RecordingMessageService boxes;
    // Declared last and so destroyed first, while the connection and the message recorder still
    // exist.
    std::unique_ptr<TArchiveNew> wizard;
};

TEST_F(ArchiveNewTest, OpensWithItsDefaults)
{
    EXPECT_EQ(wizard->ArchiveName->text(), "HalvoranDB");
    EXPECT_EQ(wizard->AdminGroup->text(), "Administrators الإدارة");
    EXPECT_EQ(wizard->UserName->text(), "Admin");
    EXPECT_TRUE(wizard->Password1->text().isEmpty());
    EXPECT_TRUE(wizard->LoginName->text().isEmpty());
    EXPECT_EQ(wizard->size(), QSize(456, 510));
}

TEST_F(ArchiveNewTest, EachMissingFieldGivesItsNumberedMessageAndNothingIsCreated)
{
    struct Row
    {
        const char *name, *group, *user, *p1, *p2, *message;
    };
    // Each row breaks one rule and satisfies the others. In the fourth row both passwords are
    // empty and therefore equal, so the comparison alone would let them through; in the fifth both
    // are given but differ.
    const Row rows[] = {
        {"", "G", "Admin", "pw", "pw", "Please enter Database name."},
        {"HalvoranDB", "", "Admin", "pw", "pw", "Please enter suggested administrators group name."},
        {"HalvoranDB", "G", "", "pw", "pw", "Please enter user name."},
        {"HalvoranDB", "G", "Admin", "", "", "Please enter password with confirmation."},
        {"HalvoranDB", "G", "Admin", "pw", "px", "Password mismatch. Please confirm password."},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.message);
        boxes.clear();
        fill(r.name, r.group, r.user, r.p1, r.p2);
        wizard->OkClick();
        // Exactly one message means that the first failed check ends the attempt.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(r.message));
        EXPECT_NE(wizard->result(), QDialog::Accepted);
    }
    // Looked at after all rows, so a file left behind by any one of the refused attempts would
    // show here.
    EXPECT_FALSE(QFile::exists(home.file("Data/HalvoranDB.db")));
    EXPECT_FALSE(QFile::exists(home.file("HalvoranSvr.ini")));
}

TEST_F(ArchiveNewTest, CreatingHalvoranDBGivesAWorkingDatabaseAndTheSettingsFile)
{
    fill("HalvoranDB", "Administrators الإدارة", "Admin", "s3cret", "s3cret");
    wizard->OkClick();
    EXPECT_EQ(boxes.lastText(), "New Database has been created successfuly and ready for use.");
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    ASSERT_TRUE(conn.Connected());
    EXPECT_TRUE(ArchiveSelect::CheckDatabaseStructure(conn.Connection()->tableNames()));
    EXPECT_EQ(conn.DCount("secUsers", "User_name = 'Admin'"), 1);
    EXPECT_EQ(ini("Data source").value_or(""), "HalvoranDB");
    EXPECT_EQ(ini("Host").value_or(""), "(local)");
    // The fallback "missing" differs from the expected empty text, so this passes only if the key
    // was written with an empty value.
    EXPECT_EQ(ini("User name").value_or("missing"), "");
    EXPECT_EQ(ini("Password").value_or("missing"), "");
}

TEST_F(ArchiveNewTest, ExistingDatabaseIsCheckedForItsThirteenTables)
{
    QStringList all = ArchiveSelect::RequiredTables();
    QStringList lowered;
    for (const QString &t : all)
        lowered << t.toLower();
    // Table names in lower case must be accepted too, so the structure check may not depend on
    // case.
    makeDatabase("Lower", lowered);
    // Only the first twelve required names are created, which leaves the database short of the
    // full structure.
    makeDatabase("Partial", all.mid(0, 12));

    // Both files were made after SetUp had built the wizard, so the list has to be read from the
    // folder when this option is switched on.
    wizard->ChooseExisting->setChecked(true);
    QStringList listed;
    for (int i = 0; i < wizard->ExistingSQLDbName->count(); ++i)
        listed << wizard->ExistingSQLDbName->itemText(i);
    // The order of the files in the list is not part of the test.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Lower", "Partial"}));

    struct Case
    {
        const char *database;
        const char *message;
        bool accepted;
    };
    // The accepted case has to come last: the wizard and the settings file are shared by all
    // cases, and the refused ones expect no "Data source" key yet.
    const Case cases[] = {
        {"", "Please enter Database name.", false},
        {"Partial", "Incorrect archive structure.Please select correct database .", false},
        {"Lower", "The database has been selected successfully.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.database);
        wizard->ExistingSQLDbName->setEditText(c.database);
        wizard->OkClick();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(wizard->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(ini("Data source").has_value(), c.accepted);
    }
    EXPECT_EQ(ini("Data source").value_or(""), "Lower");
    // Choosing an existing database only stores its name; unlike creating one, it leaves the
    // connection closed.
    EXPECT_FALSE(conn.Connected());
}

TEST_F(ArchiveNewTest, ExistingDatabaseNameCannotLeadOutOfTheDataFolder)
{
    wizard->ChooseExisting->setChecked(true);
    // This path would lead back into the Data folder, so the name is refused for holding a path at
    // all, not for where the path ends.
    wizard->ExistingSQLDbName->setEditText("../Data/Lower");
    wizard->OkClick();
    EXPECT_TRUE(boxes.lastText().contains("Invalid database name"));
    EXPECT_FALSE(ini("Data source").has_value());
}

TEST_F(ArchiveNewTest, ServerListShowsTheLocalHostAfterTheDiscoveryWait)
{
    wizard->FillServerList();
    ASSERT_GE(wizard->HostName->count(), 1);
    // Only the seven characters of "(local)" are compared, so the entry may carry more text after
    // them.
    EXPECT_EQ(wizard->HostName->itemText(0).left(7), "(local)");
    EXPECT_TRUE(wizard->WaitLabel->isHidden());
}

} // namespace
