// The document store methods over the wire on a created database: they need
// a login; a check-in stores the bytes under a new name in the storage folder
// (the folder Files beside the program while setting 2 is empty); documents
// are handed out and deleted only by the names the server makes, inside that
// folder; rows are found by a table and column that must exist; the second
// check-in needs the key of the server's settings file. Under the users'
// rights on the seeded database: wherever the folder points, no file but a
// stored document is read or removed, and a stored file goes only with the
// rows that a delete the user may make removes from a table a right guards.
#include "tests/server/CreatedDatabaseServer.h"
#include "platform/base/ProgramHome.h"
#include "support/DatabaseSnapshot.h"
#include "support/SeededRightsServer.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

using namespace remote;

namespace {

QString urlLetters(const char *text)
{
    return Vel::EncodeUrlLetters(QString::fromUtf8(text));
}

class DocumentStoreMethods : public CreatedDatabaseServer
{
protected:
    void SetUp() override
    {
        CreatedDatabaseServer::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
        ASSERT_TRUE(exec("Create Table Patient_Docs (Cust_id Integer, Doc_file VarChar(40))"));
        // A file beside the program that no caller may reach.
        QFile secret(home.file(QStringLiteral("secret.txt")));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("not a document");
    }

    QString checkIn(const QByteArray &data)
    {
        return call("TMethodAdmin.DocCheckIn", {2, QString(), QString(), QString(), data, QVariant(), QString()})
            .result.toString();
    }
    // DocCopyOutForPreview_2: the bytes (null when refused) and the list index.
    std::pair<QVariant, int> copyOut(const QString &name)
    {
        const CallResult r = call("TMethodAdmin.DocCopyOutForPreview_2", {2, name, QVariant()});
        return {r.result, r.out.value(0).toInt()};
    }
    QString errorMessage() { return call("TMethodAdmin.ErrorMessage").result.toString(); }
};

TEST_F(DocumentStoreMethods, NothingBeforeLogin)
{
    reconnect();
    const CallResult r = client->call(QStringLiteral("TMethodAdmin.DocCheckIn"),
                                      {2, QString(), QString(), QString(), QByteArray("x"), QVariant(), QString()});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Login required"))) << r.error.toStdString();
    EXPECT_FALSE(
        client
            ->call(QStringLiteral("TMethodAdmin.DocCopyOutForPreview_2"), {2, QStringLiteral("secret.txt"), QVariant()})
            .ok);
    EXPECT_FALSE(QDir(home.file(QStringLiteral("Files"))).exists());
}

TEST_F(DocumentStoreMethods, CheckInStoresUnderANewNameAndCopyOutHandsItBack)
{
    QByteArray data(40000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    const QString name = checkIn(data);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(name).hasMatch()) << name.toStdString();
    QFile stored(home.file(QStringLiteral("Files/") + name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), data);
    const QString setting = db->execute(QStringLiteral("Select Setting_value From Settings Where Setting_id = 2"))
                                .rows.value(0)
                                .value(0)
                                .toString();
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(setting)), QDir::cleanPath(home.file(QStringLiteral("Files"))))
        << "the folder used becomes the storage path";
    EXPECT_NE(checkIn(data), name) << "every check-in gets a name of its own";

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
    const QString name = checkIn("document");
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("secret.txt")), home.file(QStringLiteral("Files/LINKED"))));
    for (const char *path :
         {"../secret.txt", "..\\secret.txt", "..", "/etc/passwd", "LINKED", "C:secret.txt", "MISSING"}) {
        const auto [bytes, index] = copyOut(QString::fromUtf8(path));
        EXPECT_TRUE(bytes.isNull()) << path;
        EXPECT_FALSE(errorMessage().isEmpty()) << path;
    }
    for (const char *path : {"../secret.txt", "LINKED"}) {
        EXPECT_FALSE(call("TMethodAdmin.DocDelete", {2, urlLetters("Patient_Docs"), urlLetters("Doc_file"),
                                                     urlLetters(path), QVariant(), QVariant(), QString()})
                         .result.toBool())
            << path;
    }
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("secret.txt"))));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Files/LINKED"))).isSymLink());
}

TEST_F(DocumentStoreMethods, RowsAreFoundByAnExistingColumnAndTheBoundName)
{
    const QString name = checkIn("x-ray report");
    const QString other = checkIn("second");
    ASSERT_TRUE(exec("Insert Into Patient_Docs Values (1, ?), (2, ?)", {name, other}));
    const auto preview = [&](const char *table, const char *field, const QString &file) {
        return call("TMethodAdmin.DocCopyOutForPreview",
                    {2, urlLetters(table), urlLetters(field), QString(), file, QVariant()})
            .result;
    };
    EXPECT_EQ(preview("Patient_Docs", "Doc_file", name).toByteArray(), QByteArray("x-ray report"));
    EXPECT_EQ(preview("patient_docs", "DOC_FILE", name).toByteArray(), QByteArray("x-ray report"));
    ASSERT_TRUE(exec("Delete From Patient_Docs Where Cust_id = 1"));
    EXPECT_TRUE(preview("Patient_Docs", "Doc_file", name).isNull());
    EXPECT_TRUE(errorMessage().contains(QStringLiteral("not found in database"))) << errorMessage().toStdString();
    ASSERT_TRUE(exec("Insert Into Patient_Docs Values (1, ?)", {name}));
    for (const auto &[table, field] :
         {std::pair{"Patient_Docs; Drop Table Patient_Docs", "Doc_file"},
          std::pair{"Patient_Docs", "Doc_file = Doc_file Or 1"}, std::pair{"secUsers", "User_pass"}})
        EXPECT_TRUE(preview(table, field, name).isNull()) << table << " " << field;

    EXPECT_TRUE(
        call("TMethodAdmin.DocDelete", {2, urlLetters("Patient_Docs"), urlLetters("Doc_file"),
                                        Vel::EncodeUrlLetters(name), QVariant(), QVariant(), urlLetters("Docs")})
            .result.toBool());
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Patient_Docs")).rows[0][0].toInt(), 1);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Files/") + name)));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Files/") + other)));
}

TEST_F(DocumentStoreMethods, SecondCheckInNeedsTheKeyOfTheSettingsFile)
{
    const QString key = QStringLiteral("0123456789abcdefghij;");
    const auto checkIn2 = [&](const QString &given) {
        return call("TMethodAdmin.DocCheckIn_2", {2, Vel::EncodeLetters(given).text, QByteArray("scan"), QVariant()})
            .result.toString();
    };
    EXPECT_TRUE(checkIn2(QString()).isEmpty()) << "without a key in the settings file nothing is accepted";
    EXPECT_EQ(errorMessage().toStdString(), "Incorrect Login");
    QString error;
    ASSERT_TRUE(
        IniFile(ProgramHome::iniFile())
            .writeText(QStringLiteral("Documents"), QStringLiteral("CheckInKey"), Vel::EncodeLetters(key).text, &error))
        << error.toStdString();
    EXPECT_TRUE(checkIn2(QStringLiteral("0123456789abcdefghij:")).isEmpty());
    EXPECT_EQ(errorMessage().toStdString(), "Incorrect Login");
    const QString name = checkIn2(key);
    EXPECT_EQ(name.size(), 32);
    EXPECT_EQ(copyOut(name).first.toByteArray(), QByteArray("scan"));
}

} // namespace

// ---- under the users' rights, on the seeded database ------------------------

namespace {

enum : int { Nobody = 60, Clerk = 61, Keeper = 62, Viewer = 63, Cards = 64 };

// The server's own files beside the documents, and what they hold.
struct ServerFiles
{
    QMap<QString, QByteArray> bytes;

    static ServerFiles of(const QStringList &paths)
    {
        ServerFiles f;
        for (const QString &p : paths) {
            QFile file(p);
            f.bytes.insert(p, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
        }
        return f;
    }
    bool operator==(const ServerFiles &o) const { return bytes == o.bytes; }
};

class DocumentsUnderRights : public testsupport::SeededRightsServerTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        // The documents of the clinics: a table of the administrator's making.
        ASSERT_TRUE(
            db->execute(QStringLiteral("Create Table Clinic_Docs (Clinic_id Integer, Doc_file VarChar(40))")).ok);
        // Nobody holds nothing; the clerk the cash invoice's Open, Add and
        // Edit; the keeper every right of the clinics list; the viewer its
        // Open alone; the cards clerk Open, Add and Delete of the credit cards.
        for (const char *key :
             {"Edit_Normal_Invoice", "List_Clinic", "Settings_General", "List_Doctors", "List_Credit_Card"}) {
            const QString k = QString::fromLatin1(key);
            ASSERT_NO_FATAL_FAILURE(grant(Nobody, k, 0));
            ASSERT_NO_FATAL_FAILURE(grant(Clerk, k, k == QLatin1String("Edit_Normal_Invoice") ? 7 : 0));
            ASSERT_NO_FATAL_FAILURE(grant(Keeper, k, k == QLatin1String("List_Clinic") ? 15 : 0));
            ASSERT_NO_FATAL_FAILURE(grant(Viewer, k, k == QLatin1String("List_Clinic") ? 1 : 0));
            ASSERT_NO_FATAL_FAILURE(grant(Cards, k, k == QLatin1String("List_Credit_Card") ? 11 : 0));
        }
        QFile key(home.file(QStringLiteral("server.key")));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN PRIVATE KEY-----\nsecret\n");
        key.close();
        QString error;
        ASSERT_TRUE(IniFile(ProgramHome::iniFile())
                        .writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QStringLiteral("2013"), &error));
        ASSERT_NO_FATAL_FAILURE(startServer({{QStringLiteral("nobody"), Nobody},
                                             {QStringLiteral("clerk"), Clerk},
                                             {QStringLiteral("keeper"), Keeper},
                                             {QStringLiteral("viewer"), Viewer},
                                             {QStringLiteral("cards"), Cards}}));
    }

    // DocCheckIn for the record of `table` and `field`.
    QString checkInFor(const char *table, const char *field, const QByteArray &data)
    {
        return call("TMethodAdmin.DocCheckIn",
                    {0, QString::fromLatin1(table), QString::fromLatin1(field), QString(), data, QVariant(), QString()})
            .result.toString();
    }
    QVariant previewIn(const char *table, const char *field, const QString &name)
    {
        return call("TMethodAdmin.DocCopyOutForPreview",
                    {0, urlLetters(table), urlLetters(field), QString(), name, QVariant()})
            .result;
    }
    // Every row of every table of the map and every file of the storage folder.
    QString everything()
    {
        QString text = testsupport::DatabaseSnapshot(*db) + u'\n';
        const QDir folder(home.file(QStringLiteral("Files")));
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(name));
            text += name + u'=' + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString())
                    + u'\n';
        }
        return text;
    }

    QString checkIn(const QByteArray &data)
    {
        return call("TMethodAdmin.DocCheckIn", {0, QString(), QString(), QString(), data, QVariant(), QString()})
            .result.toString();
    }
    QVariant copyOut(const QString &name)
    {
        return call("TMethodAdmin.DocCopyOutForPreview_2", {0, name, QVariant()}).result;
    }
    QVariant preview(const QString &name)
    {
        return call("TMethodAdmin.DocCopyOutForPreview",
                    {0, urlLetters("Clinic_Docs"), urlLetters("Doc_file"), QString(), name, QVariant()})
            .result;
    }
    bool docDelete(const char *table, const char *field, const QString &name)
    {
        return call("TMethodAdmin.DocDelete", {0, urlLetters(table), urlLetters(field), Vel::EncodeUrlLetters(name),
                                               QVariant(), QVariant(), QString()})
            .result.toBool();
    }
    QString storedFile(const QString &name) const { return home.file(QStringLiteral("Files/") + name); }
    void setStorage(const QString &folder)
    {
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Or Replace Into Settings (Setting_id, User_ID, Dept_ID, "
                                               "Setting_name, Setting_value) Values (2, 0, 0, 'Storage path', ?)"),
                                {folder})
                        .ok);
    }
    QStringList serverFiles() const { return {home.file(QStringLiteral("server.key")), ProgramHome::iniFile(), file}; }
};

TEST_F(DocumentsUnderRights, NoFileButAStoredDocumentIsReadOrRemovedWhereverTheFolderPoints)
{
    logIn("Admin");
    const QString document = checkIn("a clinic's referral");
    ASSERT_EQ(document.size(), 32);
    client.reset();
    for (const QString &folder : {home.path(), home.file(QStringLiteral("Data"))}) {
        setStorage(folder);
        const ServerFiles before = ServerFiles::of(serverFiles());
        logIn("nobody");
        for (const char *name : {"server.key", "HalvoranSvr.ini", "HalvoranDB.db", "Data/HalvoranDB.db",
                                 "../server.key", "server.key/", "0123456789abcdef0123456789abcdef"}) {
            EXPECT_TRUE(copyOut(QString::fromLatin1(name)).isNull()) << name << " from " << folder.toStdString();
            EXPECT_FALSE(errorMessage().isEmpty()) << name;
            EXPECT_FALSE(docDelete("LClinic", "Name_e", QString::fromLatin1(name))) << name;
        }
        // A check-in lands in the folder under a name of its own, and nothing else changes.
        const QString added = checkIn("scan");
        EXPECT_EQ(added.size(), 32);
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(added)));
        EXPECT_TRUE(ServerFiles::of(serverFiles()) == before) << folder.toStdString();
        client.reset();
    }
    EXPECT_TRUE(QFile::exists(storedFile(document)));
}

TEST_F(DocumentsUnderRights, AStoredFileGoesOnlyWithTheRowsOfItsTableThatADeleteRemoves)
{
    logIn("Admin");
    const QString document = checkIn("x-ray of the clinic");
    ASSERT_EQ(document.size(), 32);
    ASSERT_TRUE(call("TMethodAdmin.Exec",
                     {Vel::EncodeUrlLetters(QStringLiteral("Insert Into Clinic_Docs Values (1, '%1')").arg(document))})
                    .result.toBool());
    client.reset();

    const struct
    {
        const char *user, *table, *field;
    } refused[] = {
        {"nobody", "GridSettings", "Form_name"}, // each user's own rows: no right guards them
        {"nobody", "Settings", "Setting_value"},
        {"nobody", "Clinic_Docs", "Doc_file"}, // the administrator's table
        {"keeper", "Clinic_Docs", "Doc_file"},
        {"keeper", "LClinic", "Name_e"}, // his table, but no row of it names the document
        {"clerk", "Vouchers", "Remarks"}, // the server's own table
    };
    for (const auto &r : refused) {
        logIn(r.user);
        EXPECT_FALSE(docDelete(r.table, r.field, document)) << r.user << " " << r.table;
        EXPECT_FALSE(errorMessage().isEmpty()) << r.user << " " << r.table;
        EXPECT_TRUE(QFile::exists(storedFile(document))) << r.user << " " << r.table;
        client.reset();
    }
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Clinic_Docs")).rows[0][0].toInt(), 1);

    // The clinic's document as before: previewed and deleted with its row.
    logIn("Admin");
    EXPECT_EQ(preview(document).toByteArray(), QByteArray("x-ray of the clinic"));
    EXPECT_TRUE(docDelete("Clinic_Docs", "Doc_file", document)) << errorMessage().toStdString();
    EXPECT_FALSE(QFile::exists(storedFile(document)));
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Clinic_Docs")).rows[0][0].toInt(), 0);
    EXPECT_TRUE(preview(document).isNull());
}

// A document belongs to the record it was checked in for. The keeper checks
// one in for the clinics' names and lists it on a clinic; a clerk of the
// credit cards who names it in a card of his is handed nothing and deletes
// nothing; the viewer of the clinics previews it but deletes nothing; the
// keeper deletes it with its rows, and the file stays while a row of another
// column holding documents still names it. The refusals change no row and no
// file.
TEST_F(DocumentsUnderRights, ADocumentIsReachedOnlyThroughTheRightsOfItsRecord)
{
    const QString noPermission = QStringLiteral("You do not have permission to do this task");
    logIn("keeper");
    const QString document = checkInFor("LClinic", "Name_e", "the clinic's licence");
    ASSERT_EQ(document.size(), 32) << errorMessage().toStdString();
    ASSERT_TRUE(
        exec(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (90, 'ع', '%1')").arg(document)))
        << errorMessage().toStdString();
    EXPECT_EQ(db->execute(QStringLiteral("Select Table_name || '.' || Field_name || '/' || User_id From "
                                         "Stored_Documents Where Doc_name = ?"),
                          {document})
                  .rows.value(0)
                  .value(0),
              QVariant(QStringLiteral("LClinic.Name_e/%1").arg(Keeper)));
    EXPECT_FALSE(exec(QStringLiteral("Select * From Stored_Documents"))) << "the record is the server's own";

    // A check-in for a record the caller may not write, or that holds none.
    const struct
    {
        const char *user, *table, *field;
    } refusedCheckIns[] = {
        {"nobody", "LClinic", "Name_e"},         {"viewer", "LClinic", "Name_e"},     {"keeper", "Vouchers", "Remarks"},
        {"keeper", "LClinic", "No_such_column"}, {"keeper", "secUsers", "User_name"},
    };
    for (const auto &c : refusedCheckIns) {
        logIn(c.user);
        const QString before = everything();
        EXPECT_TRUE(checkInFor(c.table, c.field, "refused").isEmpty()) << c.user << " " << c.table;
        EXPECT_FALSE(errorMessage().isEmpty()) << c.user << " " << c.table;
        EXPECT_EQ(everything(), before) << c.user << " " << c.table;
    }

    // The cards clerk names it in a card of his: handed nothing, deletes nothing.
    logIn("cards");
    ASSERT_TRUE(
        exec(QStringLiteral("Insert Into LCreditCard (Item_id, Name_a, Name_e) Values (501, '%1', 'c')").arg(document)))
        << errorMessage().toStdString();
    QString before = everything();
    EXPECT_TRUE(copyOut(document).isNull());
    EXPECT_EQ(errorMessage(), noPermission);
    EXPECT_TRUE(previewIn("LCreditCard", "Name_a", document).isNull());
    EXPECT_EQ(errorMessage(), noPermission);
    EXPECT_FALSE(docDelete("LCreditCard", "Name_a", document));
    EXPECT_FALSE(errorMessage().isEmpty());
    EXPECT_FALSE(docDelete("LClinic", "Name_e", document));
    EXPECT_EQ(everything(), before) << "no row and no file changed";

    // The viewer of the clinics previews it, and deletes nothing.
    logIn("viewer");
    EXPECT_EQ(copyOut(document).toByteArray(), QByteArray("the clinic's licence"));
    EXPECT_EQ(previewIn("LClinic", "Name_e", document).toByteArray(), QByteArray("the clinic's licence"));
    before = everything();
    EXPECT_FALSE(docDelete("LClinic", "Name_e", document));
    EXPECT_EQ(everything(), before);

    // The keeper: a second column holding documents names it too.
    logIn("keeper");
    ASSERT_EQ(checkInFor("LClinic", "Name_a", "another").size(), 32) << errorMessage().toStdString();
    ASSERT_TRUE(
        exec(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (91, '%1', 'n')").arg(document)))
        << errorMessage().toStdString();
    const auto clinics = [&] {
        return db->execute(QStringLiteral("Select Count(*) From LClinic Where Item_id In (90, 91)")).rows[0][0].toInt();
    };
    EXPECT_TRUE(docDelete("LClinic", "Name_e", document)) << errorMessage().toStdString();
    EXPECT_EQ(clinics(), 1);
    EXPECT_TRUE(QFile::exists(storedFile(document))) << "clinic 91 still names it";
    EXPECT_EQ(copyOut(document).toByteArray(), QByteArray("the clinic's licence"));
    EXPECT_TRUE(docDelete("LClinic", "Name_a", document)) << errorMessage().toStdString();
    EXPECT_EQ(clinics(), 0);
    EXPECT_FALSE(QFile::exists(storedFile(document))) << "no row of a column holding documents names it";
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Stored_Documents Where Doc_name = ?"), {document})
                  .rows[0][0]
                  .toInt(),
              0);
    EXPECT_TRUE(copyOut(document).isNull());
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From LCreditCard Where Item_id = 501")).rows[0][0].toInt(), 1)
        << "the card is no record of the document";
}

// A document checked in for no record is its user's alone: another user,
// even one with every right of the clinics, is neither handed it nor
// removes it; and once no row of a column holding documents names a stored
// file, only one with the Delete right of its record removes it, so a
// delete that would take it from a user without that right changes nothing.
TEST_F(DocumentsUnderRights, ADocumentOfNoRecordIsItsUsersAndAFileGoesOnlyWithItsRecordsRight)
{
    logIn("cards");
    const QString own = checkIn("the clerk's own scan");
    ASSERT_EQ(own.size(), 32);
    EXPECT_EQ(copyOut(own).toByteArray(), QByteArray("the clerk's own scan"));
    logIn("keeper");
    EXPECT_TRUE(copyOut(own).isNull());
    ASSERT_TRUE(exec(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (92, 'ع', '%1')").arg(own)));
    QString before = everything();
    EXPECT_FALSE(docDelete("LClinic", "Name_e", own)) << "the file is the clerk's";
    EXPECT_EQ(everything(), before);

    // The keeper's document, its clinic row gone by a plain delete: the cards
    // clerk's card is the last row naming it, in a column he made a document
    // column by a check-in of his own; deleting the card would take the file.
    const QString document = checkInFor("LClinic", "Name_e", "licence");
    ASSERT_EQ(document.size(), 32);
    logIn("cards");
    ASSERT_EQ(checkInFor("LCreditCard", "Name_a", "card scan").size(), 32) << errorMessage().toStdString();
    ASSERT_TRUE(exec(
        QStringLiteral("Insert Into LCreditCard (Item_id, Name_a, Name_e) Values (502, '%1', 'c')").arg(document)));
    before = everything();
    EXPECT_FALSE(docDelete("LCreditCard", "Name_a", document));
    EXPECT_TRUE(errorMessage().contains(QStringLiteral("belongs to a record you may not delete")))
        << errorMessage().toStdString();
    EXPECT_EQ(everything(), before) << "the card stays with the file";
}

} // namespace
