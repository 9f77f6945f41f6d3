// Saving patients on the server: both numbers given inside the save (a
// failure after any step leaving nothing), a Cust_id never given twice (not
// even after the highest patient's row is deleted), file numbers within the file type or over all patients, a typed
// file number in use refused while the patient's own is not checked, an
// existing patient's ledger totals and creator kept, two clients saving
// at once each keeping their patients, and a save sent again under its
// request id made once.
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/services/patients/PatientStore.h"
#include "server/database/SchemaPieces.h"
#include "server/core/WriteTransaction.h"
#include "support/RightsBoundServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace remote;

namespace {

// These tests start from an empty database holding just these tables, so a statement on any other
// table fails, and a save that comes to need one has to have it added here. The first fixture
// calls PatientStore directly and sees its numbers and error text; the second puts a server over
// the same database file and sends the same records as JSON. Both check the outcome with their own
// SQL on the fixture's connection, independent of what the save answered.
const QStringList patientTables = {"Customers", "Settings", "secUsers", "secUsersList", "Save_Requests"};

// Leaves Cust_id unset, which makes the record a new patient; a test sets it to save an existing
// one. File number 0 asks the save to give one, and any other value counts as typed by the user
// and is checked for a clash.
patients::PatientRecord patient(const char *name, int fileType = 1, int fileId = 0)
{
    patients::PatientRecord r;
    r.Cust_name = QString::fromUtf8(name);
    r.Cust_name_e = r.Cust_name;
    r.File_type = fileType;
    r.File_id = fileId;
    r.Reg_date = 20260614;
    return r;
}

class PatientSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        file = home.file(QStringLiteral("Clinic.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->executeBatch(SchemaPieces().tablesBatch(patientTables)).ok);
    }

    // ASSERT returns from this helper only: a failed statement marks the test as failed, but the
    // test's next line still runs.
    void run(const QString &tsql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(tsql, params);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no row
    // the result is an empty QVariant, which reads as 0 or an empty string.
    QVariant value(const QString &tsql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(tsql, params);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).value(0);
    }
    // A number may come back as Currency or as a plain integer. Both are brought to a whole number
    // here, so the tests can compare with literals.
    qint64 whole(const QString &tsql, const QVariantList &params = {})
    {
        const QVariant v = value(tsql, params);
        return v.canConvert<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }

    // Each save has a store of its own, as separate calls would, so nothing but the database
    // carries over from one to the next. The error is copied out before the store goes. The 2 is
    // the user that new rows must show as their creator.
    PatientStore::Saved save(const patients::PatientRecord &r,
                             patients::FileNumbering numbering = patients::FileNumbering::WithinFileType)
    {
        PatientStore store(*db);
        const PatientStore::Saved saved = store.Save(r, numbering, 2);
        lastError = store.error();
        return saved;
    }

    // Declared before the connection, so it is destroyed after it and the database is closed while
    // its directory still exists.
    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    QString lastError;
};

TEST_F(PatientSaving, FileNumbersWithinTheTypeOrOverAllPatients)
{
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (1, 3, 41), (2, 1, 57)"));
    PatientStore peek(*db);
    // Type 3 goes up to 41 and all patients together up to 57, so the next number is 42 within the
    // type and 58 over all.
    EXPECT_EQ(peek.NextNumbers(3, patients::FileNumbering::WithinFileType).fileId, 42);
    EXPECT_EQ(peek.NextNumbers(3, patients::FileNumbering::OverAllPatients).fileId, 58);
    EXPECT_EQ(peek.NextNumbers(3, patients::FileNumbering::OverAllPatients).custId, 3);
    EXPECT_EQ(peek.NextNumbers(3, patients::FileNumbering::OverAllPatients).custId, 3) << "a look takes nothing";
    const PatientStore::Saved editor = save(patient("Salem Omar", 3), patients::FileNumbering::WithinFileType);
    EXPECT_EQ(editor.fileId, 42);
    // The 42 just saved does not change the overall highest, which is still 57, so this one gets
    // 58.
    const PatientStore::Saved form = save(patient("Huda Ali", 3), patients::FileNumbering::OverAllPatients);
    EXPECT_EQ(form.fileId, 58);
    // Type 9 has no patients yet, and its numbering begins at 1 whatever the other types hold.
    const PatientStore::Saved firstOfType = save(patient("Nour Adel", 9), patients::FileNumbering::WithinFileType);
    EXPECT_EQ(firstOfType.fileId, 1);
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_id = ?"), {editor.custId}), 42);
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 5);
}

TEST_F(PatientSaving, ACustIdIsNeverGivenTwice)
{
    const qint64 first = save(patient("Salem Omar")).custId;
    const qint64 second = save(patient("Huda Ali")).custId;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Deleted with plain SQL, so the store is not told. The highest row left is 1, and the next
    // number is 3 because the mark remembers that 2 was given.
    run(QStringLiteral("Delete From Customers Where Cust_id = 2"));
    EXPECT_EQ(save(patient("Nour Adel")).custId, 3) << "the deleted patient's number does not come back";
    EXPECT_EQ(PatientStore(*db).HighWaterMark(), 3);

    // Rows written past the server (an old database, another program) raise the start.
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (10, 1, 99)"));
    // The start is the higher of the mark and the highest row: the mark stands at 3 and the row at
    // 10, which gives 11. With 10 and 11 deleted afterwards the mark still holds 11, so the next
    // is 12.
    EXPECT_EQ(save(patient("Omar Saad")).custId, 11);
    run(QStringLiteral("Delete From Customers Where Cust_id >= 10"));
    EXPECT_EQ(save(patient("Reem Saad")).custId, 12);
}

// Makes the save fail at each of its named steps and compares the rows and the mark with their
// state before. The patient written past the server as 4 puts the first saved one at 5.
TEST_F(PatientSaving, AFailureAfterAnyStepLeavesNothing)
{
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (4, 1, 9, 'Huda Ali')"));
    ASSERT_EQ(save(patient("Salem Omar")).custId, 5);
    for (const char *step : {"patient numbers taken", "patient written"}) {
        WriteTransaction::SetFaultHook([step](const QString &at) { return at == QLatin1String(step); });
        EXPECT_EQ(save(patient("Nour Adel")).custId, 0) << step;
        // Read before the second save below, which would overwrite lastError.
        EXPECT_EQ(lastError, QStringLiteral("Injected failure at ") + QLatin1String(step));
        if (QLatin1String(step) == QLatin1String("patient written")) { // an existing patient's save passes it too
            // Keeps his own place 1/9, so no clash of file numbers can stop this save before it
            // reaches the step that is made to fail.
            patients::PatientRecord changed = patient("Huda Ali Changed", 1, 9);
            changed.Cust_id = 4;
            EXPECT_EQ(save(changed).custId, 0);
        }
        // Cleared before the checks, so that the last save of the test runs without it.
        WriteTransaction::SetFaultHook(nullptr);
        // Patients 4 and 5, and no third.
        EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 2) << step;
        EXPECT_EQ(PatientStore(*db).HighWaterMark(), 5) << step << ": the mark stays";
        EXPECT_EQ(value(QStringLiteral("Select Cust_name From Customers Where Cust_id = 4")).toString(),
                  QStringLiteral("Huda Ali"))
            << step;
    }
    // Three saves have failed by now, and the number is still the one right after 5. A number
    // taken in a save that is rolled back is free again, so failures leave no gaps.
    EXPECT_EQ(save(patient("Nour Adel")).custId, 6);
}

TEST_F(PatientSaving, TypedFileNumbersAndExistingPatients)
{
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Debits, Credits, User_id, Reg_date) "
                       "Values (5, 1, 42, 150.25, 20, 9, 20200101)"));
    // A typed number that a patient of another file type has is refused.
    EXPECT_EQ(save(patient("Salem Omar", 3, 42)).custId, 0);
    EXPECT_EQ(lastError, QStringLiteral("File number already exists."));

    // The patient's own unchanged number is no clash; the totals, creator
    // and registration date stay.
    patients::PatientRecord own = patient("Salem Omar Changed", 1, 42);
    // The record carries registration date 20260614 and is saved by user 2, while the row has
    // 20200101 and user 9. Those values must still be there afterwards, so they show that an edit
    // does not write these columns.
    own.Cust_id = 5;
    own.Phone = QStringLiteral("055 1");
    const PatientStore::Saved saved = save(own);
    EXPECT_EQ(saved.custId, 5) << lastError.toStdString();
    EXPECT_EQ(saved.fileId, 42);
    EXPECT_EQ(value(QStringLiteral("Select Cust_name From Customers Where Cust_id = 5")).toString(),
              QStringLiteral("Salem Omar Changed"));
    EXPECT_EQ(value(QStringLiteral("Select Debits From Customers Where Cust_id = 5")).value<Currency>(),
              Currency::parse(QStringLiteral("150.25")).value());
    EXPECT_EQ(whole(QStringLiteral("Select User_id From Customers Where Cust_id = 5")), 9);
    EXPECT_EQ(whole(QStringLiteral("Select Reg_date From Customers Where Cust_id = 5")), 20200101);

    // An existing patient whose row has gone is not written again.
    own.Cust_id = 6;
    // File number 42 belongs to patient 5, so this record would clash as well. The expected text
    // names the missing patient, which means his row is looked for before the file number is
    // judged.
    EXPECT_EQ(save(own).custId, 0);
    EXPECT_EQ(lastError, QStringLiteral("There is no patient with the number 6"));
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 1);
}

TEST_F(PatientSaving, ANewRowHasTheServersNumbersAndUser)
{
    // The apostrophe in the name has to arrive unchanged, which would fail if the save pasted
    // names into its SQL.
    patients::PatientRecord r = patient("O'Brien Smith", 2);
    r.Female = true;
    r.Birth_date = 19900615;
    r.Cust_Age = 35;
    r.Phone = QStringLiteral("+966 55");
    r.iAdjust = -1;
    const PatientStore::Saved saved = save(r);
    ASSERT_EQ(saved.custId, 1) << lastError.toStdString();
    const sql::SqlResult row = db->execute(QStringLiteral(
        "Select Cust_name, Female, Birth_date, Cust_Age, Phone, User_id, iAdjust, Debits, Credits, Is_active "
        "From Customers Where Cust_id = 1"));
    // Stops the test here if the row is missing, since the next line takes the first row without a
    // check.
    ASSERT_EQ(row.rows.size(), 1);
    // The indexes follow the column order of the Select above, so a column added there goes at the
    // end.
    const auto &v = row.rows[0];
    EXPECT_EQ(v[0].toString(), QStringLiteral("O'Brien Smith"));
    EXPECT_TRUE(v[1].toBool());
    EXPECT_EQ(v[2].toInt(), 19900615);
    EXPECT_EQ(v[3].toInt(), 35);
    EXPECT_EQ(v[4].toString(), QStringLiteral("+966 55"));
    EXPECT_EQ(v[5].toInt(), 2) << "the session's user, not the client's word";
    EXPECT_EQ(v[6].toInt(), -1);
    EXPECT_EQ(v[7].value<Currency>(), Currency());
    EXPECT_EQ(v[8].value<Currency>(), Currency());
    // patient() does not set Is_active, yet a new patient has to be stored as active.
    EXPECT_TRUE(v[9].toBool());
}

// Over the wire: a client logged in through the account check.
class PatientServiceOnServer : public PatientSaving
{
protected:
    void SetUp() override
    {
        PatientSaving::SetUp();
        // A failed ASSERT in the base SetUp does not stop this function, so it is asked for before
        // the server opens the file.
        if (HasFatalFailure())
            return;
        // "clerk" is user 4, with no rights rows (so every right); "limited" is
        // user 7, who may open the patient forms but neither add nor edit.
        run("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Cust_New', 1);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 2, 'Cust_Edit', 1)");
        QString error;
        // The name limited becomes user 7 and every other name user 4, so the default name of
        // connect() gets the user without rights rows.
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("limited") ? 7 : 4; }, &error))
            << error.toStdString();
    }
    void TearDown() override { server.stop(); }

    // A new session, logged in as `user` unless it is empty.
    std::unique_ptr<RemoteConnection> connect(const QString &user = QStringLiteral("clerk"))
    {
        return server.connect(user);
    }

    // Belongs to the derived class, so it is destroyed before the connection and the temporary
    // directory of the base.
    testsupport::RightsBoundServer server;
};

TEST_F(PatientServiceOnServer, SavesAnswersBothNumbersAndExplainsARefusal)
{
    // An empty name gives a connection without a login. Its save fails as a call, unlike the
    // refusals further down, which come back as answers.
    auto c = connect(QString());
    CallResult before = c->call(QStringLiteral("TPatientService.SavePatient"),
                                {patients::PatientRecordToJson(patient("Salem Omar")), 0, QVariant()});
    EXPECT_FALSE(before.ok);
    EXPECT_TRUE(before.error.startsWith(QStringLiteral("Login required"))) << before.error.toStdString();

    c = connect();
    CallResult r = c->call(QStringLiteral("TPatientService.SavePatient"),
                           {patients::PatientRecordToJson(patient("Salem Omar", 3)), 1, QVariant()});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The patient's number is the result, and the file number comes back as the first out value,
    // in the slot sent as an empty QVariant.
    EXPECT_EQ(r.result.value<Currency>(), Currency(1));
    EXPECT_EQ(r.out.value(0).toInt(), 1);
    EXPECT_EQ(whole(QStringLiteral("Select User_id From Customers Where Cust_id = 1")), 4);

    // Place 1/1 asks for file number 1, which the patient just saved holds in type 3. The call
    // still counts as ok: a refused save answers 0, and its reason is fetched with ErrorMessage on
    // the same connection.
    r = c->call(QStringLiteral("TPatientService.SavePatient"),
                {patients::PatientRecordToJson(patient("Huda Ali", 1, 1)), 0, QVariant()});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.result.value<Currency>(), Currency());
    EXPECT_EQ(c->call(QStringLiteral("TPatientService.ErrorMessage")).result.toString(),
              QStringLiteral("File number already exists."));

    // The numbering is refused although the row is empty too, so an unknown value is not silently
    // taken for one of the known ones.
    r = c->call(QStringLiteral("TPatientService.SavePatient"), {QStringLiteral("{}"), 7, QVariant()});
    EXPECT_EQ(r.result.value<Currency>(), Currency());
    EXPECT_EQ(c->call(QStringLiteral("TPatientService.ErrorMessage")).result.toString(),
              QStringLiteral("Unknown file numbering 7"));
}

// Each case is sent twice with the same arguments, first by the user without the right and then by
// the one who has it. The second save succeeding shows that the first was refused for the right
// and not for something in the record.
TEST_F(PatientServiceOnServer, TheFormsRightsAreAskedAgainAndARefusalWritesNothing)
{
    run("Insert Into Customers (Cust_id, Cust_name, Cust_name_e, File_type, File_id) Values (5, 'Huda Ali', 'Huda Ali', 1, 9)");
    patients::PatientRecord existing = patient("Huda Salem", 1, 9);
    existing.Cust_id = 5;
    struct Case
    {
        const char *what;
        patients::PatientRecord record;
        // Decides, together with the record's Cust_id, which right is asked for: 1 comes from the
        // new-patient form and 0 from the editor, where a record with a number needs Edit and one
        // without needs Add.
        int numbering;
    } cases[] = {
        {"a new patient from the new-patient form (Add of Cust_New)", patient("Salem Omar"), 1},
        {"a new patient from the editor (Add of Cust_Edit)", patient("Salem Omar"), 0},
        {"a saved patient from the editor (Edit of Cust_Edit)", existing, 0},
    };
    auto limited = connect(QStringLiteral("limited"));
    auto clerk = connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantList args = {patients::PatientRecordToJson(c.record), c.numbering, QVariant()};
        const CallResult refused = limited->call(QStringLiteral("TPatientService.SavePatient"), args);
        // The call itself is ok; the refusal lies in the 0 and in the text of ErrorMessage.
        ASSERT_TRUE(refused.ok) << refused.error.toStdString();
        EXPECT_EQ(refused.result.value<Currency>(), Currency());
        EXPECT_EQ(limited->call(QStringLiteral("TPatientService.ErrorMessage")).result.toString(),
                  QStringLiteral("You do not have permission to do this task"));
        // Patient 5 alone, still under his old name: the first two cases would show in the count,
        // the third in the name.
        EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 1);
        EXPECT_EQ(value(QStringLiteral("Select Cust_name From Customers Where Cust_id = 5")).toString(),
                  QStringLiteral("Huda Ali"));

        const CallResult saved = clerk->call(QStringLiteral("TPatientService.SavePatient"), args);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        EXPECT_GT(saved.result.value<Currency>(), Currency())
            << clerk->call(QStringLiteral("TPatientService.ErrorMessage")).result.toString().toStdString();
        // Puts the table back for the next case, whose checks expect one patient with the old
        // name. The clerk's save has added a row or renamed patient 5.
        run("Delete From Customers Where Cust_id <> 5");
        run("Update Customers Set Cust_name = 'Huda Ali' Where Cust_id = 5");
    }
}

TEST_F(PatientServiceOnServer, TwoClientsSavingAtOnceKeepEveryPatient)
{
    constexpr int perClient = 15;
    // One vector of each kind per thread, so the threads share nothing but the server; both are
    // read after the joins.
    std::vector<qint64> ids[2];
    std::vector<int> fileIds[2];
    // Each client has a connection, and so a session, of its own, made on its thread.
    const auto work = [&](int side) {
        const auto c = connect();
        for (int i = 0; i < perClient; ++i) {
            // All 30 patients go into file type 1 with the same numbering, so the clients compete
            // for file numbers as well as for patient numbers.
            const patients::PatientRecord r = patient(side == 0 ? "Salem Omar" : "Huda Ali", 1);
            const CallResult answer = c->call(QStringLiteral("TPatientService.SavePatient"),
                                              {patients::PatientRecordToJson(r), 1, QVariant()});
            // A failed call is noted as 0 and found after the join by the check for ids above 0.
            ids[side].push_back(answer.ok ? answer.result.value<Currency>().units() : 0);
            fileIds[side].push_back(answer.out.value(0).toInt());
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();

    std::set<qint64> distinct;
    std::set<int> distinctFiles;
    for (int side = 0; side < 2; ++side) {
        for (qint64 id : ids[side])
            EXPECT_GT(id, 0);
        distinct.insert(ids[side].begin(), ids[side].end());
        distinctFiles.insert(fileIds[side].begin(), fileIds[side].end());
    }
    // 2 * 15 = 30 answers, and a number given twice would make a set smaller. The queries below
    // hold the same count against the table, so an answer without a row is found too.
    EXPECT_EQ(distinct.size(), size_t(2 * perClient));
    EXPECT_EQ(distinctFiles.size(), size_t(2 * perClient));
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 2 * perClient);
    EXPECT_EQ(whole(QStringLiteral("Select Count(Distinct Cust_id) From Customers")), 2 * perClient);
}

// A new patient's save sent again under its request id (its answer was lost)
// gets the numbers of the first and makes no second patient, also from
// another connection of the same user and from two at once; the id sent with
// another row, another numbering or by another user, or an id that is no
// UUID, is refused and writes nothing.
TEST_F(PatientServiceOnServer, ASaveSentAgainUnderItsRequestIdIsMadeOnce)
{
    struct Answer
    {
        qint64 custId;
        int fileId;
        QString error;
        // Lets a whole answer be compared at once, so a repeated save has to agree in patient
        // number, file number and error.
        bool operator==(const Answer &) const = default;
    };
    // The row with the id in it, as the client sends it.
    const auto send = [](RemoteConnection &c, const patients::PatientRecord &r, int numbering, const QJsonValue &id) {
        QJsonObject row = QJsonDocument::fromJson(patients::PatientRecordToJson(r).toUtf8()).object();
        row.insert(QStringLiteral("requestId"), id);
        const CallResult a = c.call(QStringLiteral("TPatientService.SavePatient"),
                                    {QString::fromUtf8(QJsonDocument(row).toJson()), numbering, QVariant()});
        EXPECT_TRUE(a.ok) << a.error.toStdString();
        const qint64 custId = a.result.value<Currency>().units();
        return Answer{custId, a.out.value(0).toInt(),
                      custId > 0 ? QString()
                                 : c.call(QStringLiteral("TPatientService.ErrorMessage")).result.toString()};
    };
    run("Insert Into Customers (Cust_id, Cust_name, Cust_name_e, File_type, File_id) Values (5, 'Huda Ali', 'Huda Ali', 1, 9)");
    // A user without rights rows has every right. Without this the other user's save would be
    // refused for his rights before it could show anything about the id.
    run("Delete From secUsersList Where User_id = 7"); // "limited" may add too
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto first = connect();
    auto again = connect();
    const patients::PatientRecord salem = patient("Salem Omar", 1);
    const Answer made = send(*first, salem, 1, id);
    // Patient 5 in place 1/9 is the highest on both counts, so the first save gets 6 and file
    // number 10.
    ASSERT_EQ(made, (Answer{6, 10, QString()}));
    EXPECT_EQ(send(*first, salem, 1, id), made);
    EXPECT_EQ(send(*again, salem, 1, id), made) << "another connection of the same user";
    Answer atOnce[2];
    // Each thread makes its own connection, which lives until its send has returned, and writes
    // its own element of the array.
    std::thread a([&] { atOnce[0] = send(*connect(), salem, 1, id); });
    std::thread b([&] { atOnce[1] = send(*connect(), salem, 1, id); });
    a.join();
    b.join();
    EXPECT_EQ(atOnce[0], made);
    EXPECT_EQ(atOnce[1], made);

    // Differs from the saved row in the second name alone, so a change in any place but the main
    // name must be noticed as well.
    patients::PatientRecord renamed = salem;
    renamed.Cust_name_e = QStringLiteral("Salem Omar Saad");
    auto limited = connect(QStringLiteral("limited"));
    // Against the first save each of the first three cases changes one thing: row, numbering or
    // user. The capitals case sends the changed row under the same id in other letters; if case
    // counted, it would pass as a new id and write a third patient. The last two must be refused
    // for the form of the id.
    const struct
    {
        const char *what;
        RemoteConnection *by;
        patients::PatientRecord row;
        int numbering;
        QJsonValue id;
        const char *refusal;
    } refused[] = {
        {"another row", first.get(), renamed, 1, id, "already used"},
        {"another numbering", first.get(), salem, 0, id, "already used"},
        {"another user", limited.get(), salem, 1, id, "already used"},
        {"the id in capitals is the same id", first.get(), renamed, 1, id.toUpper(), "already used"},
        {"no UUID", first.get(), salem, 1, QStringLiteral("twice"), "requestId"},
        {"a number for an id", first.get(), salem, 1, 42, "requestId"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        const Answer answer = send(*r.by, r.row, r.numbering, r.id);
        EXPECT_EQ(answer.custId, 0);
        EXPECT_TRUE(answer.error.contains(QLatin1String(r.refusal))) << answer.error.toStdString();
    }
    // Patients 5 and 6: none of the repeats and refusals has added a row.
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers")), 2);
    EXPECT_EQ(value(QStringLiteral("Select Cust_name_e From Customers Where Cust_id = 6")).toString(),
              QStringLiteral("Salem Omar"));
    // One record for the one save made so far; neither the repeats nor the refused sends leave a
    // record of their own.
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Save_Requests")), 1);

    // A new id is a new patient.
    EXPECT_EQ(send(*first, salem, 1, QUuid::createUuid().toString(QUuid::WithoutBraces)), (Answer{7, 11, QString()}));
}

} // namespace
