// The document store methods over the wire on a created database: they need
// a login; a check-in stores the bytes under a new name in the storage folder
// (the folder Files beside the program while setting 2 is empty); documents
// are handed out and deleted only by plain names inside that folder; rows are
// found by a table and column that must exist; the second check-in needs the
// key of the server's settings file.
#include "CreatedDatabaseServer.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace remote;

namespace {

// Drives the document methods as a client would and checks the effects from the other side, in the
// storage folder and in the tables. Each test begins with the fixture's logged-in session, a
// Patient_Docs table and a file outside the storage folder that serves as bait. A refusal comes
// back as an empty or false result of a call that got through, and its reason is fetched by a
// second call, ErrorMessage. Table and column names travel in URL letters, which urlLetters makes.
QString urlLetters(const char *text) { return Vel::EncodeUrlLetters(QString::fromUtf8(text)); }

class DocumentStoreMethods : public CreatedDatabaseServer
{
protected:
    void SetUp() override
    {
        CreatedDatabaseServer::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; going on would use a
        // client or db that may be null.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
        ASSERT_TRUE(exec("Create Table Patient_Docs (Cust_id Integer, Doc_file VarChar(40))"));
        // A file beside the program that no caller may reach.
        QFile secret(home.file(QStringLiteral("secret.txt")));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        // The file is closed, and its text written out, when secret goes out of scope at the end
        // of SetUp, before a test body runs.
        secret.write("not a document");
    }

    QString checkIn(const QByteArray &data)
    {
        // The answer is the new document's name, or an empty string when the check-in is refused.
        return call("TMethodAdmin.DocCheckIn", {2, QString(), QString(), QString(), data, QVariant(), QString()})
            .result.toString();
    }
    // DocCopyOutForPreview_2: the bytes (null when refused) and the list index.
    std::pair<QVariant, int> copyOut(const QString &name)
    {
        const CallResult r = call("TMethodAdmin.DocCopyOutForPreview_2", {2, name, QVariant()});
        // A missing out value also reads as 0, the same as the first index, so a refusal is told
        // by the null bytes and not by the index.
        return {r.result, r.out.value(0).toInt()};
    }
    QString errorMessage() { return call("TMethodAdmin.ErrorMessage").result.toString(); }
};

TEST_F(DocumentStoreMethods, NothingBeforeLogin)
{
    // SetUp has logged in already; a new connection is a session without that login.
    reconnect();
    // Goes to the client directly, because the fixture's call would record the expected refusal as
    // a test failure.
    const CallResult r = client->call(QStringLiteral("TMethodAdmin.DocCheckIn"),
                                      {2, QString(), QString(), QString(), QByteArray("x"), QVariant(), QString()});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Login required"))) << r.error.toStdString();
    EXPECT_FALSE(client->call(QStringLiteral("TMethodAdmin.DocCopyOutForPreview_2"), {2, QStringLiteral("secret.txt"), QVariant()}).ok);
    // The folder is made by a check-in, so its absence shows that the refusal came before the disk
    // was touched.
    EXPECT_FALSE(QDir(home.file(QStringLiteral("Files"))).exists());
}

TEST_F(DocumentStoreMethods, CheckInStoresUnderANewNameAndCopyOutHandsItBack)
{
    QByteArray data(40000, '\0');
    // The multiplier is odd, so the low bytes run through all 256 values, zero included: i = 37
    // gives 259, stored as 3. A transfer that treats the data as text or stops at a zero byte
    // would change it.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    const QString name = checkIn(data);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(name).hasMatch()) << name.toStdString();
    QFile stored(home.file(QStringLiteral("Files/") + name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), data);
    const QString setting =
        db->execute(QStringLiteral("Select Setting_value From Settings Where Setting_id = 2")).rows.value(0).value(0).toString();
    // Both paths are cleaned first, since the setting may be written with native separators and
    // still mean the same folder.
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(setting)), QDir::cleanPath(home.file(QStringLiteral("Files"))))
        << "the folder used becomes the storage path";
    EXPECT_NE(checkIn(data), name) << "every check-in gets a name of its own";

    // The index counts up within the session: 0, then 1. Index 0 is freed, 5 was not handed out
    // and cannot be freed, and the next copy gets 2 instead of the free 0.
    EXPECT_EQ(copyOut(name), std::make_pair(QVariant(data), 0));
    EXPECT_EQ(copyOut(name).second, 1);
    EXPECT_TRUE(call("TMethodAdmin.FreeFileList", {0}).result.toBool());
    EXPECT_FALSE(call("TMethodAdmin.FreeFileList", {5}).result.toBool());
    EXPECT_EQ(copyOut(name).second, 2) << "indexes are never reused";

    EXPECT_TRUE(call("TMethodAdmin.DocCheckIn", {2, QString(), QString(), QString(), QVariant(), QVariant(), QString()})
                    .result.toString()
                    .isEmpty());
    EXPECT_FALSE(errorMessage().isEmpty()) << "a check-in without data is refused with a reason";
}

TEST_F(DocumentStoreMethods, NamesThatLeaveTheStorageFolderAreRefused)
{
    // This check-in is also what creates the folder Files, in which the link below is placed.
    const QString name = checkIn("document");
    ASSERT_FALSE(name.isEmpty());
    // LINKED is a plain name inside the folder, so a check of the name's text alone would let it
    // through to secret.txt.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("secret.txt")), home.file(QStringLiteral("Files/LINKED"))));
    // These are parent paths with either slash, an absolute path, the link, a drive prefix, and a
    // plain name with no file behind it.
    for (const char *path : {"../secret.txt", "..\\secret.txt", "..", "/etc/passwd", "LINKED", "C:secret.txt",
                             "MISSING"}) {
        const auto [bytes, index] = copyOut(QString::fromUtf8(path));
        EXPECT_TRUE(bytes.isNull()) << path;
        EXPECT_FALSE(errorMessage().isEmpty()) << path;
    }
    for (const char *path : {"../secret.txt", "LINKED"}) {
        EXPECT_FALSE(call("TMethodAdmin.DocDelete", {2, urlLetters("Patient_Docs"), urlLetters("Doc_file"), urlLetters(path),
                                                     QVariant(), QVariant(), QString()})
                         .result.toBool())
            << path;
    }
    // Both ends must survive the refused delete: the target outside the folder and the link
    // itself.
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("secret.txt"))));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Files/LINKED"))).isSymLink());
}

TEST_F(DocumentStoreMethods, RowsAreFoundByAnExistingColumnAndTheBoundName)
{
    const QString name = checkIn("x-ray report");
    const QString other = checkIn("second");
    // The second row and file are there to show later that deleting the first document leaves
    // others alone.
    ASSERT_TRUE(exec("Insert Into Patient_Docs Values (1, ?), (2, ?)", {name, other}));
    const auto preview = [&](const char *table, const char *field, const QString &file) {
        return call("TMethodAdmin.DocCopyOutForPreview",
                    {2, urlLetters(table), urlLetters(field), QString(), file, QVariant()})
            .result;
    };
    // Table and column are matched without regard to case, as the next call shows with the same
    // row.
    EXPECT_EQ(preview("Patient_Docs", "Doc_file", name).toByteArray(), QByteArray("x-ray report"));
    EXPECT_EQ(preview("patient_docs", "DOC_FILE", name).toByteArray(), QByteArray("x-ray report"));
    // The file stays on disk while its row is gone, so the refusal that follows comes from the
    // missing row.
    ASSERT_TRUE(exec("Delete From Patient_Docs Where Cust_id = 1"));
    EXPECT_TRUE(preview("Patient_Docs", "Doc_file", name).isNull());
    EXPECT_TRUE(errorMessage().contains(QStringLiteral("not found in database"))) << errorMessage().toStdString();
    // With the row back, a null answer in the loop below cannot be blamed on a missing document
    // row.
    ASSERT_TRUE(exec("Insert Into Patient_Docs Values (1, ?)", {name}));
    // Pasted into a statement as text, the first pair would add a second statement, and the second
    // would make the condition true for any row with a name in it. Both must fail as names that do
    // not exist.
    for (const auto &[table, field] : {std::pair{"Patient_Docs; Drop Table Patient_Docs", "Doc_file"},
                                       std::pair{"Patient_Docs", "Doc_file = Doc_file Or 1"}, std::pair{"secUsers", "User_pass"}})
        EXPECT_TRUE(preview(table, field, name).isNull()) << table << " " << field;

    EXPECT_TRUE(call("TMethodAdmin.DocDelete", {2, urlLetters("Patient_Docs"), urlLetters("Doc_file"),
                                                Vel::EncodeUrlLetters(name), QVariant(), QVariant(), urlLetters("Docs")})
                    .result.toBool());
    // One row left means the other document kept its row, and also that the table was not dropped
    // by the names tried above.
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Patient_Docs")).rows[0][0].toInt(), 1);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Files/") + name)));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Files/") + other)));
}

TEST_F(DocumentStoreMethods, SecondCheckInNeedsTheKeyOfTheSettingsFile)
{
    // The key ends in a semicolon, which has to come through the encoding and the settings file
    // unharmed.
    const QString key = QStringLiteral("0123456789abcdefghij;");
    const auto checkIn2 = [&](const QString &given) {
        return call("TMethodAdmin.DocCheckIn_2", {2, Vel::EncodeLetters(given).text, QByteArray("scan"), QVariant()})
            .result.toString();
    };
    // An empty key is offered while none is set: a bare comparison of the two would find them
    // equal and accept it.
    EXPECT_TRUE(checkIn2(QString()).isEmpty()) << "without a key in the settings file nothing is accepted";
    EXPECT_EQ(errorMessage().toStdString(), "Incorrect Login");
    QString error;
    // The key is written while the server runs, so the check-ins below also show that it is picked
    // up without a restart.
    ASSERT_TRUE(IniFile(ProgramHome::iniFile())
                    .writeText(QStringLiteral("Documents"), QStringLiteral("CheckInKey"), Vel::EncodeLetters(key).text, &error))
        << error.toStdString();
    // This differs from the key in the last character alone, a colon for the semicolon, so
    // comparing just the beginning would not do.
    EXPECT_TRUE(checkIn2(QStringLiteral("0123456789abcdefghij:")).isEmpty());
    EXPECT_EQ(errorMessage().toStdString(), "Incorrect Login");
    const QString name = checkIn2(key);
    EXPECT_EQ(name.size(), 32);
    // The name from the second check-in is good for the ordinary copy-out, so both check-ins share
    // one store.
    EXPECT_EQ(copyOut(name).first.toByteArray(), QByteArray("scan"));
}

} // namespace
