// The patient file's operations of several rows on a created database: a
// patient is deleted only while no table that names patients refers to him
// (one row in any of them refuses), and the next patient does not get his
// number back; a new company patient is written with his link in one
// transaction (a taken card or an unknown class leaves neither); links refuse
// a taken card and a second link; a move refuses an occupied place, the
// patient's own included. Over the wire: the browser's rights guard the move
// and the delete, two clients saving company patients at once get
// distinct numbers, each with his link, and a company patient's save sent
// again under its request id is made once.
#include "support/ContractRows.h"
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/patients/PatientFileRefusals.h"
#include "domain/patients/PatientRecord.h"
#include "server/services/patients/PatientFiles.h"
#include "server/core/WriteTransaction.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <thread>

namespace {

// The tests run PatientFiles on a database with a small known state: contract 3 with its one class
// 1, a link of patient 900 under card-900, and patient 523 in place 1/40 with no link. Expected
// numbers are counted from this seed, so a change to it moves them: the first patient saved is
// 524, because 900 is named by a link but has no row in Customers yet. Helpers write rows past
// PatientFiles and read them back with plain SQL, so a test does not rely on the code it checks.
// The server fixture further down adds sessions with rights on top of the same state.
class PatientFilesOps : public testsupport::SeededDatabaseCopy<PatientFilesOps>
{
protected:
    void SetUp() override
    {
        // The copy comes first, since the inserts after it need its tables. Patient 523 goes in
        // without any referring row; the delete and link tests both count on that.
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        run(testsupport::CompanySql(1, QStringLiteral("Acme")));
        run(testsupport::ContractSql(3, 1, 20250101, 20291231));
        run(testsupport::ContractDetailsSql(3, 1, 900)); // class 1 of contract 3, patient 900 with card-900
        patient(523, 1, 40, QStringLiteral("سالم عمر"));
    }

    // Writes the row directly, so the caller chooses number and place, and no number is taken
    // through the server. The name is pasted between quotes in the statement and therefore must
    // not hold an apostrophe.
    void patient(qint64 id, int fileType, int fileId, const QString &name)
    {
        // %4 stands twice and a single arg() fills both, giving the two name columns the same
        // text. The name is filled in last, so a percent sign in it is not taken for a marker.
        run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active, "
                           "Debits, Credits) Values (%1, %2, %3, '%4', '%4', 1, 0, 0)")
                .arg(id)
                .arg(fileType)
                .arg(fileId)
                .arg(name));
    }
    // Sets neither Cust_id nor File_id, which leaves both numbers to the save. File type 1 is the
    // type of patient 523, so the new file numbers are counted in the same range as his 40.
    static patients::PatientRecord newRow(const QString &name)
    {
        patients::PatientRecord r;
        r.File_type = 1;
        r.Cust_name = name;
        r.Cust_name_e = name;
        r.Is_active = true;
        r.Reg_date = 20250301;
        return r;
    }
    // Gives each link as contract/class/card, for example 3/1/K-7, or 3/1/ with an empty card.
    // Several links are joined with a semicolon, so a second one changes the text, and a patient
    // without a link gives an empty string.
    QString link(qint64 cust)
    {
        const sql::SqlResult r = db->execute(
            QStringLiteral("Select Contract_id, Contract_Class_id, Contract_Card_id From Customer_Contracts "
                           "Where Cust_id = ?"),
            {cust});
        QStringList rows;
        for (const auto &row : r.rows)
            rows << QStringLiteral("%1/%2/%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toString());
        return rows.join(QLatin1Char(';'));
    }
};

// One row of patient 523 in each table that names patients.
const struct
{
    // Compared with PatientFiles::ReferringTables() in order as well as by name, so a new table
    // goes in here at the same position as there.
    const char *table;
    // The patient's number is written out as 523, and a later test swaps that text for 901 in
    // entry 8, the Cust_Med_History row. Inserting an entry before it shifts that index.
    const char *insert;
} referringRows[] = {
    {"Vouchers", "Insert Into Vouchers (Trans_type, Trans_id, Cust_id) Values (0, 1, 523)"},
    {"Bills_a", "Insert Into Bills_a (Bill_type, Bill_id, Cust_id) Values (1, 1, 523)"},
    {"Cust_ledger", "Insert Into Cust_ledger (Cust_id, Year_id, Month_id) Values (523, 2025, 1)"},
    {"Reservations", "Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id) "
                     "Values (1, 1, 20250101, 600, 523)"},
    {"Analysis_a", "Insert Into Analysis_a (Trans_ID, Cust_ID) Values (1, 523)"},
    {"Customer_Contracts", "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, "
                           "Contract_Card_id) Values (523, 3, 1, '')"},
    {"UltraSoundTrans", "Insert Into UltraSoundTrans (Trans_Id, Cust_ID) Values (1, 523)"},
    {"XRays", "Insert Into XRays (Trans_Id, Cust_ID) Values (1, 523)"},
    {"Cust_Med_History", "Insert Into Cust_Med_History (Cust_id, TheDate, Row_id, Arthritis, PastMedical_1, "
                         "PastMedical_2, PastMedical_3, ResultLastTBTest, Symp_wor_1, Symp_wor_2, Mental_state) "
                         "Values (523, 20250101, 1, '0', '0', '0', '0', '0', '0', '0', '0')"},
    {"DentalLabTrans", "Insert Into DentalLabTrans (Trans_Id, Tooth_id, Cust_ID) Values (1, 11, 523)"},
    {"Wait_List", "Insert Into Wait_List (WaitingId, Cust_id) Values (1, 523)"},
    {"Forms_A", "Insert Into Forms_A (Form_Id, Form_Type, Row_ID, Proc_id, Cust_ID) Values (1, 1, 1, 1, 523)"},
    {"MessagesCenter", "Insert Into MessagesCenter (Trans_id, Trans_Type, IS_Request, Cust_id) Values (1, 1, 0, 523)"},
};

// Takes the tables one at a time: a row is added, the delete is refused, the row is removed again.
// At each attempt a single table refers to the patient, so a table that the check forgets shows up
// under its own name in the trace.
TEST_F(PatientFilesOps, APatientWithARowInAnyTableNamingPatientsIsNotDeleted)
{
    QStringList tables;
    for (const auto &row : referringRows) {
        SCOPED_TRACE(row.table);
        tables << QString::fromLatin1(row.table);
        run(QString::fromLatin1(row.insert));
        // A fresh object for each table, so the error text compared below cannot be left over from
        // the round before.
        PatientFiles op(*db);
        EXPECT_FALSE(op.DeletePatient(523));
        EXPECT_EQ(op.error(), patients::PatientInUseText());
        EXPECT_EQ(count("Customers", "Cust_id = 523"), 1);
        // Without this the row would go on refusing the delete in later rounds and hide a table
        // that is not checked.
        run(QStringLiteral("Delete From %1 Where Cust_id = 523").arg(QString::fromLatin1(row.table)));
    }
    // The list is every table with a patient column.
    EXPECT_EQ(PatientFiles::ReferringTables(), tables);

    // Nothing refers to him any more: he goes, and only he.
    const int before = count("Customers");
    PatientFiles op(*db);
    EXPECT_TRUE(op.DeletePatient(523)) << op.error().toStdString();
    EXPECT_EQ(count("Customers"), before - 1);
    EXPECT_EQ(count("Customers", "Cust_id = 523"), 0);
    // A number without a row is answered with false, so a second delete is not reported as done.
    EXPECT_FALSE(op.DeletePatient(523));
}

// A table added to the schema with a patient column is counted too.
TEST(PatientFilesTables, EveryTableOfTheSchemaWithAPatientColumnIsCounted)
{
    // Reads the schema script itself, so the list in PatientFiles is held against the table
    // definitions and not against a second list kept by hand.
    QFile schema(testsupport::sourcePath(QStringLiteral("server/database/schema/Tables.sql")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly | QIODevice::Text));
    // Matches only at the very start of a line, while the column pattern below asks for white
    // space before the name. That tells a table's first line from the lines of its columns.
    static const QRegularExpression create(QStringLiteral("^Create Table (\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The white space after the name keeps out longer names that begin with Cust_id. Case is
    // ignored because the tables spell the column both Cust_id and Cust_ID.
    static const QRegularExpression column(QStringLiteral("^\\s+Cust_id\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString table;
    QSet<QString> withPatients;
    // A column line belongs to the last Create Table line seen above it. Customers is left out,
    // since its Cust_id is the patient himself and not a reference to him.
    for (const QString &line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch m = create.match(line); m.hasMatch())
            table = m.captured(1);
        else if (column.match(line).hasMatch() && table != QLatin1String("Customers"))
            withPatients.insert(table);
    }
    // Compared as sets, because the order of the tables in the script need not be the order of the
    // list.
    const QStringList counted = PatientFiles::ReferringTables();
    EXPECT_EQ(withPatients, QSet<QString>(counted.begin(), counted.end()));
}

TEST_F(PatientFilesOps, TheNextPatientAfterADeleteGetsANewNumberAndNoHistory)
{
    // 900 is linked; 901 is the newest and has nothing.
    patient(900, 1, 41, QStringLiteral("هدى علي"));
    patient(901, 1, 42, QStringLiteral("منى سعد"));
    PatientFiles op(*db);
    // The delete has to come before the history row is written, as that row would make it refuse.
    ASSERT_TRUE(op.DeletePatient(901)) << op.error().toStdString();
    // A history row written for 901 meanwhile (by an old workstation).
    run(QString::fromLatin1(referringRows[8].insert).replace(QStringLiteral("523"), QStringLiteral("901")));
    const PatientStore::Saved saved = op.SaveCompanyPatient(newRow(QStringLiteral("نادر سالم")), 3, 1, QString(), 1);
    ASSERT_GT(saved.custId, 0) << op.error().toStdString();
    // The highest number left in Customers is 900, so counting from the rows alone would give 901
    // again, and the new patient would take over the history row just written for it.
    EXPECT_EQ(saved.custId, 902);
    EXPECT_EQ(count("Cust_Med_History", "Cust_id = 902"), 0);
}

TEST_F(PatientFilesOps, ANewCompanyPatientIsSavedWithHisLinkOrNotAtAll)
{
    PatientFiles op(*db);
    // The card is sent with spaces around it and is stored without them, as K-1. The refusal of
    // K-1 further down therefore compares with the trimmed text.
    const PatientStore::Saved first =
        op.SaveCompanyPatient(newRow(QStringLiteral("نادر سالم")), 3, 1, QStringLiteral(" K-1 "), 1);
    ASSERT_EQ(first.custId, 524) << op.error().toStdString(); // after 523
    EXPECT_EQ(link(first.custId), QStringLiteral("3/1/K-1"));
    EXPECT_GT(first.fileId, 40);

    // Two empty cards are fine.
    const PatientStore::Saved second = op.SaveCompanyPatient(newRow(QStringLiteral("عمر سالم")), 3, 1, QString(), 1);
    const PatientStore::Saved third = op.SaveCompanyPatient(newRow(QStringLiteral("علي سالم")), 3, 1, QString(), 1);
    EXPECT_EQ(second.custId, 525);
    EXPECT_EQ(third.custId, 526);
    EXPECT_EQ(link(526), QStringLiteral("3/1/"));

    // Taken after the three good saves, so every attempt from here on must leave both counts as
    // they are.
    const int patients = count("Customers");
    const int links = count("Customer_Contracts");
    const struct
    {
        // K-1 was taken earlier in this test and card-900 by the seed. Contract 3 has class 1
        // alone, and contract 4 does not exist; both cases get the same wording about the missing
        // class.
        int contract, classId;
        const char *card, *error;
    } refused[] = {
        {3, 1, "K-1", "Contract card id is duplicated."},
        {3, 1, "card-900", "Contract card id is duplicated."},
        {3, 2, "", "There is no class 2 in contract 3"},
        {4, 1, "", "There is no class 1 in contract 4"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.card);
        const PatientStore::Saved none = op.SaveCompanyPatient(newRow(QStringLiteral("نادر عمر")), r.contract,
                                                               r.classId, QString::fromLatin1(r.card), 1);
        EXPECT_EQ(none.custId, 0);
        EXPECT_EQ(op.error(), QString::fromLatin1(r.error));
    }
    // A failure after the patient was written takes him back too.
    WriteTransaction::SetFaultHook([](const QString &at) { return at == QLatin1String("company patient linked"); });
    // The hook answers true at the step reached once the link is written, which makes the
    // transaction fail there. Patient and link are both in place by then, so this tries the
    // rollback and not a check made beforehand.
    EXPECT_EQ(op.SaveCompanyPatient(newRow(QStringLiteral("نادر عمر")), 3, 1, QString(), 1).custId, 0);
    // The hook is set on the class and not on one object, so it would outlive this test and fail
    // later saves if it were not cleared.
    WriteTransaction::SetFaultHook(nullptr);
    EXPECT_EQ(count("Customers"), patients);
    EXPECT_EQ(count("Customer_Contracts"), links);
}

// The refused first attempt must leave no link, otherwise the good one after it would be refused
// as a second link.
TEST_F(PatientFilesOps, ALinkRefusesATakenCardAndASecondLink)
{
    PatientFiles op(*db);
    EXPECT_FALSE(op.LinkPatient(523, 3, 1, QStringLiteral("card-900")));
    EXPECT_EQ(op.error(), patients::CardTakenText());
    EXPECT_EQ(link(523), QString());
    EXPECT_TRUE(op.LinkPatient(523, 3, 1, QStringLiteral("K-7"))) << op.error().toStdString();
    EXPECT_EQ(link(523), QStringLiteral("3/1/K-7"));
    // Sent with an empty card, which clashes with no other, so the refusal can come only from the
    // link he already has.
    EXPECT_FALSE(op.LinkPatient(523, 3, 1, QString()));
    EXPECT_EQ(op.error(), patients::AlreadyLinkedText());
    EXPECT_FALSE(op.LinkPatient(77, 3, 1, QString()));
    EXPECT_EQ(op.error(), QStringLiteral("There is no patient with the number 77"));
}

TEST_F(PatientFilesOps, AMoveGoesOnlyToAFreePlace)
{
    patient(524, 2, 7, QStringLiteral("هدى علي"));
    PatientFiles op(*db);
    // A place is the pair of file type and file number. His own 1/40 counts as occupied like any
    // other, so a move to where he already is gets refused and does not pass as a change of
    // nothing.
    const struct
    {
        int fileType, fileId;
        const char *error;
    } refused[] = {
        {1, 40, "File number already exists."}, // his own place
        {2, 7, "File number already exists."},
        {2, 0, "Incorrect file number."},
        {99, 5, "Incorrect file type."},
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(op.MovePatient(523, r.fileType, r.fileId));
        EXPECT_EQ(op.error(), QString::fromLatin1(r.error));
    }
    // Packs the place into one number, type times 1000 plus file number: 1/40 reads 1040 and 2/40
    // reads 2040. This is unambiguous while the file numbers used here stay below 1000.
    EXPECT_EQ(value(QStringLiteral("Select File_type * 1000 + File_id From Customers Where Cust_id = 523")).toInt(),
              1040);
    // Number 40 is free in type 2 although he holds it in type 1, so the same number in another
    // type is no clash for a move.
    ASSERT_TRUE(op.MovePatient(523, 2, 40)) << op.error().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select File_type * 1000 + File_id From Customers Where Cust_id = 523")).toInt(),
              2040);
}

class PatientFilesOnServer : public PatientFilesOps
{
protected:
    void SetUp() override
    {
        PatientFilesOps::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked for here before the server is started on a database that may not be ready.
        if (HasFatalFailure())
            return;
        // The clerk may open, add and edit patients (bits 1 to 3) but not delete.
        run("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Cust_New', 7)");
        QString error;
        // Names are turned into user ids here: clerk is 7, with the rights row above, and any
        // other name is 8, for whom this fixture adds no rights row.
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 8; }, &error))
            << error.toStdString();
    }
    void TearDown() override { server.stop(); }
    std::unique_ptr<remote::RemoteConnection> connect(const char16_t *user)
    {
        return server.connect(QString::fromUtf16(user));
    }

    // Belongs to the derived class, so it is destroyed before the database members of the base.
    testsupport::RightsBoundServer server;
};

TEST_F(PatientFilesOnServer, TheBrowsersRightsGuardTheDeleteAndTheMove)
{
    const auto clerk = connect(u"clerk");
    // Patient numbers cross the wire as Currency, in both directions; units() gives back the whole
    // number.
    const QVariant cust = QVariant::fromValue(Currency::fromUnits(523));
    // A missing right fails the call itself here, so the text is read from the call's own error.
    // The clerk's move of the same patient then succeeds, which shows that the session is good and
    // just the delete is closed to him.
    const remote::CallResult refused = clerk->call(QStringLiteral("TPatientFiles.DeletePatient"), {cust});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("You do not have permission to do this task")));
    EXPECT_EQ(count("Customers", "Cust_id = 523"), 1);
    const remote::CallResult moved = clerk->call(QStringLiteral("TPatientFiles.MovePatient"), {cust, 2, 3});
    EXPECT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_EQ(count("Customers", "Cust_id = 523 And File_type = 2 And File_id = 3"), 1);

    const auto admin = connect(u"admin");
    const remote::CallResult deleted = admin->call(QStringLiteral("TPatientFiles.DeletePatient"), {cust});
    EXPECT_TRUE(deleted.ok) << deleted.error.toStdString();
    EXPECT_EQ(count("Customers", "Cust_id = 523"), 0);
}

TEST_F(PatientFilesOnServer, TwoClientsSavingCompanyPatientsAtOnceGetDistinctNumbersEachLinked)
{
    constexpr int perClient = 5;
    // One vector for each thread, so neither needs a lock; they are read after both threads have
    // been joined.
    std::vector<qint64> numbers[2];
    const auto work = [&](int side) {
        const auto c = connect(u"admin");
        for (int i = 0; i < perClient; ++i) {
            const QString name = QStringLiteral("مريض %1 %2").arg(side).arg(i);
            // Names and cards differ between the sides and the rounds (S0-0 up to S1-4), so no
            // save can be refused for a taken card and the patient numbers are what the two
            // clients compete for.
            const remote::CallResult r = c->call(QStringLiteral("TPatientFiles.SaveCompanyPatient"),
                                                 {patients::PatientRecordToJson(newRow(name)), 3, 1,
                                                  QStringLiteral("S%1-%2").arg(side).arg(i), QVariant()});
            // A failed call is noted as 0, which the check for numbers above 523 catches after the
            // join.
            numbers[side].push_back(r.ok ? r.result.value<Currency>().units() : 0);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    QSet<qint64> all;
    for (const auto &side : numbers)
        for (qint64 n : side) {
            EXPECT_GT(n, 523);
            all.insert(n);
            EXPECT_EQ(count("Customer_Contracts", QStringLiteral("Cust_id = %1 And Contract_id = 3").arg(n)), 1) << n;
        }
    // A number given twice would be held once in the set and leave fewer than 10.
    EXPECT_EQ(all.size(), 2 * perClient);
}

// The answer of a new company patient's save is lost and the save sent again
// under its request id: the same numbers, one patient, one link. The id sent
// with another card, contract class or row is refused and writes nothing.
TEST_F(PatientFilesOnServer, ACompanyPatientSentAgainUnderItsRequestIdIsSavedOnce)
{
    const auto admin = connect(u"admin");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The request id travels inside the row's JSON, next to the patient's fields. Every send of
    // this test uses the same id, so the calls differ in name, class and card alone.
    const auto send = [&](const QString &name, int classId, const QString &card) {
        QJsonObject row = QJsonDocument::fromJson(patients::PatientRecordToJson(newRow(name)).toUtf8()).object();
        row.insert(QStringLiteral("requestId"), id);
        return admin->call(QStringLiteral("TPatientFiles.SaveCompanyPatient"),
                           {QString::fromUtf8(QJsonDocument(row).toJson()), 3, classId, card, QVariant()});
    };
    const int patientsBefore = count("Customers");
    const remote::CallResult first = send(QStringLiteral("نادر سالم"), 1, QStringLiteral("K-7"));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const qint64 custId = first.result.value<Currency>().units();
    ASSERT_GT(custId, 523);
    const remote::CallResult again = send(QStringLiteral("نادر سالم"), 1, QStringLiteral("K-7"));
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.result.value<Currency>().units(), custId);
    EXPECT_EQ(again.out.value(0).toInt(), first.out.value(0).toInt());

    // Each case differs from the first save in one thing. Class 2 is not in contract 3 and K-7 is
    // already taken, yet the expected answer is that the id was used, so the id has to be judged
    // before class and card.
    const struct
    {
        const char *what;
        QString name;
        int classId;
        QString card;
    } refused[] = {
        {"another card", QStringLiteral("نادر سالم"), 1, QStringLiteral("K-8")},
        {"another class", QStringLiteral("نادر سالم"), 2, QStringLiteral("K-7")},
        {"another row", QStringLiteral("نادر سامي"), 1, QStringLiteral("K-7")},
    };
    for (const auto &r : refused) {
        const remote::CallResult a = send(r.name, r.classId, r.card);
        EXPECT_FALSE(a.ok) << r.what;
        EXPECT_TRUE(a.error.contains(QLatin1String("already used"))) << r.what << ": " << a.error.toStdString();
    }
    // Two accepted sends and three refused ones together add a single patient.
    EXPECT_EQ(count("Customers"), patientsBefore + 1);
    EXPECT_EQ(count("Customer_Contracts", QStringLiteral("Cust_id = %1").arg(custId)), 1);
    EXPECT_EQ(count("Customer_Contracts", QStringLiteral("Contract_Card_id = 'K-7'")), 1);
}

} // namespace
