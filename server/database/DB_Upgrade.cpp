/*
 * Brings an older database up to the current version through a chain of steps that create tables,
 * add or alter columns and refill lookup rows. RunDatabaseUpgrade opens the file, and
 * UpgradeDatabase reads the stored version, runs steps1to8, step9 and step10 in that order and
 * saves the version reached. The steps share m_version: each block runs only at its starting
 * version, then moves it on for the next. A failing strict statement throws Failed, with its text
 * in m_error, before the version is saved. The steps may therefore run again on a half-upgraded
 * database, so they test for tables and columns before adding them.
 */
#include "server/database/DB_Upgrade.h"

#include "server/database/SchemaPieces.h"
#include "server/database/StripSqlComments.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// One holder for the whole program, because RunDatabaseUpgrade builds its own chain and has to
// find the factory installed earlier through setWindowFactory. While it is empty the upgrade runs
// without a window.
UpgradeWindowFactory &windowFactory()
{
    static UpgradeWindowFactory factory;
    return factory;
}

// Constructed on the first call and then reused, so a start that needs no layout or rows does not
// construct it at all.
const SchemaPieces &pieces()
{
    static const SchemaPieces p;
    return p;
}

// The table script's layout of `table` with the column lines of `drop` left
// out and `replace` pairs applied (the chain's own layouts of a few tables).
QString chainLayout(const QString &table, const QString &name, const QStringList &drop,
                    const QList<QPair<QString, QString>> &replace = {})
{
    // Works on the script's text line by line, so it relies on each column standing on its own
    // line. The first word of a line is taken as the column name and compared with case: with Cost
    // in the drop list, a line starting "Cost Money" goes and one starting "cost" stays.
    QStringList lines = pieces().createTable(table).split(u'\n');
    QStringList kept;
    for (const QString &line : lines) {
        const QString first = line.trimmed().section(u' ', 0, 0);
        if (!drop.contains(first))
            kept << line;
    }
    QString text = kept.join(u'\n');
    // Only the opening "Create Table X (" is rewritten, whatever its case and spacing, so the
    // table can be given another name or spelling than the script's.
    text.replace(QRegularExpression(QStringLiteral("^Create\\s+Table\\s+\\S+\\s*\\("),
                                    QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("Create Table %1 (").arg(name));
    // The pairs are regular expressions, matched with case, so brackets in a type must be escaped.
    // A \1 in the replacement keeps the captured spacing: "Item_id   VarChar(5)" becomes "Item_id
    // Smallint".
    for (const auto &[from, to] : replace)
        text.replace(QRegularExpression(from), to);
    return text;
}

// The columns that MSVRequest and MSVResponse have in common. The text ends in a comma and a
// space, so it must be followed by at least one more column when it is put into a Create Table.
const char *MSVCommon =
    "Trans_id Integer not null, Trans_Date Integer, Trans_Time Integer, DHSSW_Version VarChar(10), "
    "PMA_Version VarChar(30), Destination_Code VarChar(8), Cust_id Money not null, Clinic_id Smallint, "
    "Source_id VarChar(30), UserPassword VarChar(30), ";

} // namespace

TDBUpgradeChain::TDBUpgradeChain(TvelAdoConnection &connection) : m_conn(connection) {}

// Has to be called before the upgrade starts, since UpgradeDatabase asks for the factory once,
// just before its first step.
void TDBUpgradeChain::setWindowFactory(UpgradeWindowFactory factory)
{
    windowFactory() = std::move(factory);
}

QString TDBUpgradeChain::completionMessage()
{
    return Vel::AppRightToLeft() ? QStringLiteral("تم تحديث البرنامج الى الاصدار :")
                                 : QStringLiteral("Program upgrade completed to Version:");
}

// The name is compared with case, here and in the two checks below, so a caller must use the
// spelling the database reports. Without a connection the answer is false, the same as for a
// missing column.
bool TDBUpgradeChain::UpgradeFieldExists(const QString &table, const QString &field)
{
    sql::SqlConnection *c = m_conn.Connection();
    return c && c->fieldNames(table).contains(field, Qt::CaseSensitive);
}

bool TDBUpgradeChain::UpgradeIndexExists(const QString &table, const QString &index)
{
    sql::SqlConnection *c = m_conn.Connection();
    return c && c->indexNames(table).contains(index, Qt::CaseSensitive);
}

bool TDBUpgradeChain::UpgradeTableExists(const QString &table)
{
    sql::SqlConnection *c = m_conn.Connection();
    return c && c->tableNames().contains(table, Qt::CaseSensitive);
}

// Appends to one file per day, so several runs on a day share it. The text is written as UTF-8
// with a line end added; callers that end their text with one of their own get a blank line
// between entries.
bool TDBUpgradeChain::WriteUpgradeLog(const QString &text, QString *error)
{
    const QString folder = ProgramHome::path() + QStringLiteral("/Data/Upgrade");
    // mkdir makes only the last folder of the path, so Data must already be there or the log
    // cannot be written.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile f(folder + QStringLiteral("/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral(".txt"));
    if (!f.open(QIODevice::Append) || f.write((text + QStringLiteral("\r\n")).toUtf8()) < 0) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
        return false;
    }
    return true;
}

// Runs a script of statements separated by semicolons as one transaction and logs it. It returns
// false when a statement, the commit or an early log write fails. The connection is passed in, but
// log errors go to this chain's m_error and m_logFailed.
bool TDBUpgradeChain::ExecUpgradeScript(TvelAdoConnection &connection, const QString &script, const QString &title)
{
    sql::SqlConnection *c = connection.Connection();
    if (!c)
        return false;
    const QString crlf = QStringLiteral("\r\n");
    // m_logFailed is never reset here, so after one failed write this helper keeps returning
    // false, even if a later write succeeds. The caller can therefore test the flag after the
    // script is done.
    auto log = [this](const QString &text) {
        QString error;
        if (!WriteUpgradeLog(text, &error)) {
            m_error = error;
            m_logFailed = true;
        }
        return !m_logFailed;
    };
    if (!log(QStringLiteral("/*Begin Tr :%1*/").arg(title) + crlf))
        return false;
    // Comments go before the split, since a semicolon inside one would otherwise cut it into false
    // statements. A script with nothing left after that is logged as begun and ended without a
    // transaction.
    const QString stripped = StripSqlComments(script);
    bool ok = true;
    if (!stripped.trimmed().isEmpty()) {
        QString failed;
        sql::SqlResult r;
        if (!c->beginTransaction(&r.error)) {
            r.ok = false;
        } else {
            // The split takes each semicolon, also one inside a quoted value, so the rows passed
            // in must not contain any.
            for (const QString &part : stripped.split(u';')) {
                const QString statement = part.trimmed();
                if (statement.isEmpty())
                    continue;
                // Logged before it runs, so the log already holds the statement if execution does
                // not come back. If it cannot be logged it is not run, and the transaction is
                // rolled back.
                if (!log(statement + QLatin1Char(';') + crlf)) {
                    r.ok = false;
                    break;
                }
                r = c->execute(statement);
                if (!r.ok) {
                    failed = statement;
                    break;
                }
            }
            if (r.ok)
                r.ok = c->commit(&r.error);
        }
        // Reached for a failed begin, log write, statement or commit alike. The text in failed is
        // filled only for a failed statement, so in the other cases the error line ends without
        // one.
        if (!r.ok) {
            c->rollback();
            ok = false;
            log(QStringLiteral("/* Err in  Tr :(%1%2)%3*/").arg(title).arg(r.errorCode).arg(r.error) + crlf + failed);
        }
    }
    log(QStringLiteral("/* End Tr :%1*/").arg(title) + crlf);
    return ok;
}

// The strict way to run a statement: a failure keeps the connection's message in m_error and
// throws, which leaves the whole chain of steps. Only UpgradeDatabase and addLaterIndexes catch
// Failed, and they hand m_error to their caller.
void TDBUpgradeChain::exec(const QString &statement)
{
    if (!m_conn.Exec(statement)) {
        m_error = m_conn.ErrorMessage();
        throw Failed{};
    }
}

// The lenient counterpart of exec: a statement that fails is passed over and the next one still
// runs, with m_error left as it was. It suits rows and changes that the chain can go on without.
void TDBUpgradeChain::tolerant(const QStringList &statements)
{
    for (const QString &s : statements)
        m_conn.Exec(s);
}

// Leaves an existing column alone, even when its type differs from the definition; a change of
// type needs an Alter Column of its own, as step9Forms does.
void TDBUpgradeChain::addColumn(const QString &table, const QString &column, const QString &definition)
{
    if (!UpgradeFieldExists(table, column))
        exec(QStringLiteral("Alter Table [%1] add %2 %3").arg(table, column, definition));
}

void TDBUpgradeChain::addZeroColumn(const QString &table, const QString &column, const QString &type)
{
    if (UpgradeFieldExists(table, column))
        return;
    // The default serves rows inserted later, and the Update sets the rows already in the table to
    // 0. Both are skipped when the column exists, so a repeated run does not wipe amounts entered
    // since.
    exec(QStringLiteral("Alter Table %1 add  %2 %3 default 0").arg(table, column, type));
    exec(QStringLiteral("Update   %1 set   %2 =0").arg(table, column));
}

// Table and indexes are checked apart, so a table that exists but lacks an index still gets it.
// The layout of an existing table is not compared with the statement.
void TDBUpgradeChain::createTable(const QString &table, const QString &statement, const QStringList &indexes)
{
    if (!UpgradeTableExists(table))
        exec(statement);
    // The index name is read out of its own statement: "Create Index technical_b_Key_1 On
    // technical_b(Clinic_id)" gives technical_b_Key_1. The statements must have this form for the
    // check to find an index that is already there.
    static const QRegularExpression indexName(QStringLiteral("^Create\\s+(?:Unique\\s+)?Index\\s+(\\S+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &index : indexes) {
        const QString name = indexName.match(index).captured(1);
        if (!UpgradeIndexExists(table, name))
            exec(index);
    }
}

void TDBUpgradeChain::createFromScript(const QString &table)
{
    createTable(table, pieces().createTable(table), pieces().createIndexes(table));
}

// Empties the table and puts the script's rows back, so rows that were added or edited in it are
// lost. Use it only for lists whose content the script owns. An insert that fails leaves its row
// out and does not stop the rest.
void TDBUpgradeChain::refillRows(const QString &table, const QString &deleteStatement)
{
    tolerant(QStringList{deleteStatement} + pieces().inserts(table));
}

// Compares whole strings, with no notion of older or newer, so each version a step accepts has to
// be listed by name.
bool TDBUpgradeChain::at(std::initializer_list<const char *> versions) const
{
    for (const char *v : versions)
        if (m_version == QLatin1String(v))
            return true;
    return false;
}

// The blocks are tested one after another, and each sets the version the next one looks for, so
// they must stay in ascending order. A database at 5.0.12 passes through 5.0.13, 5.0.14 and on to
// 5.0.20 in a single call.
void TDBUpgradeChain::steps1to8()
{
    // These versions need no change to the tables and simply join the chain at 5.0.9.
    if (at({"1.0.0", "5.0.0", "5.0.1", "5.0.2", "5.0.3", "5.0.4", "5.0.5", "5.0.6", "5.0.7", "5.0.8", "1.0.9"}))
        m_version = QStringLiteral("5.0.9");
    if (at({"5.0.9", "5.0.10"})) {
        addColumn(QStringLiteral("secUsers"), QStringLiteral("Doctor_id"), QStringLiteral("Smallint default 0"));
        addColumn(QStringLiteral("Cust_Med_History"), QStringLiteral("Doctor_id"),
                  QStringLiteral("Smallint default 0"));
        addColumn(QStringLiteral("Cust_Med_History"), QStringLiteral("User_id"), QStringLiteral("  integer default 0"));
        m_version = QStringLiteral("5.0.11");
    }
    if (at({"5.0.11"}))
        m_version = QStringLiteral("5.0.12");
    if (at({"5.0.12"})) {
        addColumn(QStringLiteral("Bills_b"), QStringLiteral("Tech_id"), QStringLiteral("Smallint  Default 0"));
        // The table layout comes from the script, while the two indexes are spelled out here.
        createTable(QStringLiteral("technical_b"), pieces().createTable(QStringLiteral("technical_b")),
                    {QStringLiteral("Create Index technical_b_Key_1 On technical_b(Clinic_id)"),
                     QStringLiteral("Create Index technical_b_Key_2 On technical_b(Proc_id)")});
        m_version = QStringLiteral("5.0.13");
    }
    if (at({"5.0.13"})) {
        addColumn(QStringLiteral("Proc_a"), QStringLiteral("Clinic_id"), QStringLiteral("Smallint  Default 0"));
        m_version = QStringLiteral("5.0.14");
    }
    // Three versions share one change. For "5.0.15" the third part is 15, less 1 is 14, so the
    // pass runs only at 5.0.14. A database at 5.0.14 goes through all three passes but gets
    // Offer_cost in the first, and one that starts at 5.0.16 gets it in the last.
    for (const char *next : {"5.0.15", "5.0.16", "5.0.17"}) {
        const QString from = QStringLiteral("5.0.%1").arg(QString::fromLatin1(next).section(u'.', 2).toInt() - 1);
        if (m_version != from)
            continue;
        if (!UpgradeFieldExists(QStringLiteral("Proc_b"), QStringLiteral("Offer_cost"))) {
            exec(QStringLiteral("Alter Table [Proc_b] add Offer_cost Smallint  Default 0"));
            exec(QStringLiteral("Update [Proc_b] set Offer_cost = 0"));
        }
        m_version = QString::fromLatin1(next);
    }
    if (at({"5.0.17"}))
        m_version = QStringLiteral("5.0.18");
    if (at({"5.0.18", "5.0.19"})) {
        for (const char *column : {"IS_Analyzes", "IS_Radiology"}) {
            if (UpgradeFieldExists(QStringLiteral("secUsers"), QString::fromLatin1(column)))
                continue;
            exec(QStringLiteral("Alter Table [secUsers] add %1 Tinyint Default 0").arg(QString::fromLatin1(column)));
            exec(QStringLiteral("Update [secUsers] set %1 = 0").arg(QString::fromLatin1(column)));
        }
        // The rebuild has to come before Booking_Id is added, because it carries over only the
        // columns it names and would drop any other.
        rebuildReservations();
        addColumn(QStringLiteral("Reservations"), QStringLiteral("Booking_Id"), QStringLiteral("Money Default 0"));
        // Only the table is made here. Its index Wait_List_Key_1 is added by addLaterIndexes once
        // the database is at the current version.
        if (!UpgradeTableExists(QStringLiteral("Wait_List")))
            exec(pieces().createTable(QStringLiteral("Wait_List")));
        if (!UpgradeTableExists(QStringLiteral("Wait_Status"))) {
            exec(pieces().createTable(QStringLiteral("Wait_Status")));
            // The rows go in together or not at all, and only when the table has just been
            // created. The result is not looked at: a rejected row undoes them all and the chain
            // goes on, whereas a log that cannot be written stops it.
            ExecUpgradeScript(m_conn, pieces().inserts(QStringLiteral("Wait_Status")).join(QStringLiteral(";\n")),
                              QString());
            if (m_logFailed)
                throw Failed{};
        }
        m_version = QStringLiteral("5.0.20");
    }
}

// Puts Clinic_id in front of the primary key, so that two clinics can hold the same doctor, date
// and time. The table is built anew by way of Reservations2, and the presence of Clinic_id tells
// that this was already done.
void TDBUpgradeChain::rebuildReservations()
{
    if (UpgradeFieldExists(QStringLiteral("Reservations"), QStringLiteral("Clinic_id")))
        return;
    const QString columns = QStringLiteral("Doctor_id, Trans_date, Trans_time, Cust_id, Status_id, iAdjust");
    const QString layout = QStringLiteral("Doctor_id Smallint Default 0, Trans_date Integer Default 0, "
                                          "Trans_time Smallint Default 0, Cust_id Money Default 0, "
                                          "Status_id Smallint Default 0, iAdjust Smallint Default 0");
    // A Reservations2 that is already there would make the Create below fail.
    if (UpgradeTableExists(QStringLiteral("Reservations2")))
        exec(QStringLiteral("Drop Table Reservations2"));
    exec(
        QStringLiteral("Create Table Reservations2 (%1, Primary Key (Doctor_id, Trans_date, Trans_time))").arg(layout));
    // The rows must be in Reservations2 before Reservations is dropped, as from then until the
    // second Insert it is the only table that holds them.
    exec(QStringLiteral("Insert Into Reservations2 (%1) Select %1 From Reservations").arg(columns));
    exec(QStringLiteral("Drop Table Reservations"));
    exec(QStringLiteral("Create Table Reservations (Clinic_id Smallint Default 0, %1, "
                        "Primary Key (Clinic_id, Doctor_id, Trans_date, Trans_time))")
             .arg(layout));
    // Existing reservations get clinic 0. The old key was already unique without the clinic, so no
    // two of them can clash under the new one.
    exec(QStringLiteral("Insert Into Reservations (Clinic_id, %1) Select 0, %1 From Reservations2").arg(columns));
    exec(QStringLiteral("Drop Table Reservations2"));
}

void TDBUpgradeChain::step9Claims()
{
    const QString customers = QStringLiteral("Customers");
    // Title stands for all nine columns of this statement: a table that has it is taken to have
    // the others too. They are added in one statement, whose failure is passed over.
    if (!UpgradeFieldExists(customers, QStringLiteral("Title")))
        tolerant({QStringLiteral(
            "alter table Customers add Title VarChar(5),Insurance_id VarChar(20) ,Address_2 VarChar(35) ,"
            "City VarChar(35),Passport_id VarChar(15) ,Postal_Code Integer ,Mobile VarChar(12) ,"
            "Parent_id Money ,Relation_id VarChar(3)")});
    addColumn(QStringLiteral("Bills_a"), QStringLiteral("MSVCheck"), QStringLiteral("Bit default 0"));
    addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("SwitchContracted"), QStringLiteral("Bit default 0"));
    if (!UpgradeTableExists(QStringLiteral("Relations"))) {
        createFromScript(QStringLiteral("Relations"));
    }
    // Runs whether or not the table was just created, so an older Relations ends up with the
    // script's rows as well.
    refillRows(QStringLiteral("Relations"), QStringLiteral("Delete from Relations"));

    createTable(
        QStringLiteral("MSVRequest"),
        QStringLiteral(
            "Create Table MSVRequest (%1MSVReqCount Smallint default 1, User_ID Smallint, Primary Key (Trans_Id))")
            .arg(QLatin1String(MSVCommon)),
        {QStringLiteral("Create Index MSVRequest_Key_1 On MSVRequest (Trans_Id)"),
         QStringLiteral("Create Index MSVRequest_Key_2 On MSVRequest (Trans_date)")});
    createTable(QStringLiteral("MSVResponse"),
                QStringLiteral(
                    "Create Table MSVResponse (%1Result_Code VarChar(30), StatusDescription Text, SW_Ref VarChar(30), "
                    "User_Ref VarChar(30), ValidityCertificate Bit, User_ID Smallint, SpecialConditions Text, "
                    "Comments Text, UniqueMFCode VarChar(30), Primary Key (Trans_Id))")
                    .arg(QLatin1String(MSVCommon)),
                {QStringLiteral("Create Index MSVResponse_Key_1 On MSVResponse (Trans_Id)"),
                 QStringLiteral("Create Index MSVResponse_Key_2 On MSVResponse (Trans_date)")});
    createTable(
        QStringLiteral("DHSActivator"),
        QStringLiteral("Create Table DHSActivator (Item_id Smallint not null, IC_id Smallint not null, "
                       "SDestination_Code VarChar(8), MSV Bit default 0, Approval Bit default 0, Claim Bit default 0, "
                       "EachVisit Bit default 0, InitialVisitFollowup Bit default 0, FollowupDays Smallint default 0, "
                       "User_ID Smallint, Primary Key (Item_id))"),
        {QStringLiteral("Create Index DHSActivator_Key_1 On DHSActivator (Item_id)"),
         QStringLiteral("Create Index DHSActivator_Key_2 On DHSActivator (IC_id)")});

    // Added as Integer here and turned into VARCHAR(20) in step9Forms, which must therefore run
    // later. On a repeated run the column exists and keeps the wider type.
    addColumn(customers, QStringLiteral("Id_No"), QStringLiteral("Integer"));
    addColumn(customers, QStringLiteral("Has_Insurance"), QStringLiteral("Bit default 0"));
    const QString bills = QStringLiteral("Bills_b");
    addColumn(bills, QStringLiteral("TreatmentType_id"), QStringLiteral("Smallint default 0"));
    for (const char *c : {"TreatmentNumber", "TStartDate", "TStartTime", "TEndDate", "TEndTime"})
        addColumn(bills, QString::fromLatin1(c), QStringLiteral("Integer default 0"));
    // None of these has a default, so existing bill lines hold null in them until they are filled.
    const QPair<const char *, const char *> claimColumns[] = {
        {"AuthorizNumber", "VarChar(20)"}, {"EpisodeNumber", "Smallint"},      {"PMAClaimNumber", "VarChar(10)"},
        {"BenefitType_id", "Smallint"},    {"ReSubmission_Code", "Smallint"},  {"OriginalClaimNumber", "VarChar(10)"},
        {"ToothSurface", "Varchar(7)"},    {"BToothNoLetter", "Varchar(2)"},   {"OriginalClaimTime", "Integer"},
        {"OriginalClaimDate", "Integer"},  {"MedicineRegCode", "Varchar(16)"}, {"Description", "Varchar(50)"},
        {"DailyDosage", "Integer"},        {"TherapyDays", "Integer"}};
    for (const auto &[c, type] : claimColumns)
        addColumn(bills, QString::fromLatin1(c), QString::fromLatin1(type));
    addColumn(customers, QStringLiteral("Family_nameA"), QStringLiteral("VarChar(30)"));
    addColumn(customers, QStringLiteral("Family_nameE"), QStringLiteral("VarChar(30)"));
    addColumn(customers, QStringLiteral("CardRevision"), QStringLiteral("Smallint default 1"));

    createTable(QStringLiteral("TPACompany"),
                QStringLiteral("Create Table TPACompany (Item_id Smallint not null, Name_a VarChar(50) not null, "
                               "Name_e VarChar(50) not null, Primary Key (Item_id))"),
                {QStringLiteral("Create Index TPACompany_Key_1 On TPACompany (Item_id)")});
    addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("DestinationCode"), QStringLiteral("VarChar(8)"));
    if (!UpgradeTableExists(QStringLiteral("DHSDepartmentCodes")))
        createFromScript(QStringLiteral("DHSDepartmentCodes"));
    refillRows(QStringLiteral("DHSDepartmentCodes"), QStringLiteral("Delete from DHSDepartmentCodes"));
    addColumn(QStringLiteral("LClinic"), QStringLiteral("DHSDepartmentCode_id"), QStringLiteral("varchar(5)"));
}

void TDBUpgradeChain::step9Lists()
{
    // The script gives these lists a text key of five characters, and this chain creates them with
    // a Smallint key instead. The pair is used for IllnessTypes, TreatmentTypes,
    // LensSpecifications and LensTypes.
    const QList<QPair<QString, QString>> smallintKey = {
        {QStringLiteral("Item_id(\\s+)VarChar\\(5\\)"), QStringLiteral("Item_id\\1Smallint")}};
    if (!UpgradeTableExists(QStringLiteral("VisitTypes")))
        exec(pieces().createTable(QStringLiteral("VisitTypes")));
    for (const char *t : {"IllnessTypes", "TreatmentTypes"}) {
        const QString table = QString::fromLatin1(t);
        if (!UpgradeTableExists(table))
            exec(chainLayout(table, table, {}, smallintKey));
        refillRows(table, QStringLiteral("Delete from %1").arg(table));
    }
    createTable(
        QStringLiteral("DiagnosisCodeTypes"),
        QStringLiteral("Create Table DiagnosisCodeTypes (Item_id Smallint not null, Name_a VarChar(50) not null, "
                       "Diagnosis_Name VarChar(50), Name_e VarChar(50) not null)"));
    // Name_e does not last: step9Dental drops it and adds Diagnosis_Description in its place,
    // without copying its content.
    createTable(QStringLiteral("DiagnosisCodes"),
                QStringLiteral("Create Table DiagnosisCodes (Item_id Smallint not null, Name_a VarChar(70) not null, "
                               "DxCodeType_id VarChar(2), DxCode VarChar(10), Name_e VarChar(70))"));
    createTable(QStringLiteral("ResponseResultCodes"),
                QStringLiteral("Create Table ResponseResultCodes (Item_id Smallint not null, Trans_Type Smallint, "
                               "Name_a VarChar(50) not null, Name_e VarChar(50) not null)"));
    {
        if (!UpgradeTableExists(QStringLiteral("LensSpecifications")))
            exec(chainLayout(QStringLiteral("LensSpecifications"), QStringLiteral("LensSpecifications"), {},
                             smallintKey));
        // The same refill as refillRows, except that the script's row with key '01' is left out;
        // for LensTypes below it is the row with key '00'.
        QStringList rows = pieces().inserts(QStringLiteral("LensSpecifications"));
        rows.removeIf([](const QString &s) { return s.contains(QLatin1String("Values ('01'")); });
        tolerant(QStringList{QStringLiteral("Delete from LensSpecifications")} + rows);
    }
    {
        if (!UpgradeTableExists(QStringLiteral("LensTypes")))
            exec(chainLayout(QStringLiteral("LensTypes"), QStringLiteral("LensTypes"), {}, smallintKey));
        QStringList rows = pieces().inserts(QStringLiteral("LensTypes"));
        rows.removeIf([](const QString &s) { return s.contains(QLatin1String("Values ('00'")); });
        tolerant(QStringList{QStringLiteral("Delete From  LensTypes")} + rows);
    }
}

void TDBUpgradeChain::step9Forms()
{
    const QString forms = QStringLiteral("Forms_a");
    // The layout is asked for as Forms_A but created as Forms_a, the spelling that the
    // case-sensitive checks in this method use. Of the five columns left out, Left_eye_Distance_PD
    // is added back further down, so new and older tables get it from the same statement.
    createTable(
        forms,
        chainLayout(
            QStringLiteral("Forms_A"), forms,
            {QStringLiteral("Row_ID"), QStringLiteral("Proc_id"), QStringLiteral("Diagnosis"),
             QStringLiteral("Right_eye_Distance_PD"), QStringLiteral("Left_eye_Distance_PD")},
            {{QStringLiteral("InPatient(\\s+)VarChar\\(2\\)"), QStringLiteral("InPatient\\1Bit Default 0")},
             {QStringLiteral("ExtendDxType(\\s+)VarChar\\(2\\)"), QStringLiteral("ExtendDxType\\1Smallint")},
             {QStringLiteral("IllnessType_id(\\s+)VarChar\\(2\\)"), QStringLiteral("IllnessType_id\\1Smallint")}}),
        {QStringLiteral("Create Index Forms_a_Key_1 On Forms_a (Form_Id, Form_Type)")});
    createTable(
        QStringLiteral("RequestMessages"),
        QStringLiteral(
            "Create Table RequestMessages (Trans_id Integer not null, Trans_Date Integer, Trans_Time Integer, "
            "Trans_Type Smallint, DHSSW_Version VarChar(10), PMA_Version VarChar(30), Destination_Code VarChar(8), "
            "Contract_id Smallint, Cust_id Money not null, Clinic_id Smallint, Source_id VarChar(30), "
            "UserPassword VarChar(30), User_ID Smallint, VisitType_id Smallint, PMARefNumber VarChar(12), "
            "BillingStart Integer, BillingEnd Integer, BatchRefNumber VarChar(20), UniqueMSVCode VarChar(30), "
            "AuthorizNumber VarChar(30), EpisodeCode Integer default 01, Form_id Smallint, Form_Type Smallint, "
            "Primary Key (Trans_Id))"),
        {QStringLiteral("Create Index RequestMessages_Key_1 On RequestMessages (Trans_Id)"),
         QStringLiteral("Create Index RequestMessages_Key_2 On RequestMessages (Trans_date)")});
    createTable(
        QStringLiteral("ResponseMessages"),
        QStringLiteral(
            "Create Table ResponseMessages (Trans_id Integer not null, Trans_Date Integer, Trans_Time Integer, "
            "Trans_Type Smallint, DHSSW_Version VarChar(10), PMA_Version VarChar(30), Destination_Code VarChar(8), "
            "Contract_id Smallint, Cust_id Money not null, Clinic_id Smallint, Result_Code VarChar(30), "
            "RespondingParty Smallint, SW_Ref VarChar(30), File_date Integer, Start_date Integer, End_date Integer, "
            "Max_Benefit Money, Used_Benefit Money, Available_Benefit Money, Source_id VarChar(30), "
            "UserPassword VarChar(30), StatusDescription Text, UniqueMSVCode VarChar(30), User_ID Smallint, "
            "Conditions Text, GeneralComments Text, Primary Key (Trans_Id))"),
        {QStringLiteral("Create Index ResponseMessages_Key_1 On ResponseMessages (Trans_Id)"),
         QStringLiteral("Create Index ResponseMessages_Key_2 On ResponseMessages (Trans_date)")});

    if (UpgradeFieldExists(QStringLiteral("Customers"), QStringLiteral("Id_No")))
        exec(QStringLiteral("Alter Table Customers ALTER COLUMN Id_No VARCHAR(20) ;"));
    if (!UpgradeFieldExists(forms, QStringLiteral("Left_eye_Distance_PD")))
        exec(QStringLiteral("Alter Table Forms_a add  Left_eye_Distance_PD varchar(5);"));
    // Changes the types on a table just created as well as on an older one; a column that is
    // absent is skipped rather than added.
    for (const char *c : {"LensSpecification_id", "LensType_id", "VisitType_id"})
        if (UpgradeFieldExists(forms, QString::fromLatin1(c)))
            exec(QStringLiteral("Alter Table Forms_a ALTER COLUMN %1 varchar(5);").arg(QString::fromLatin1(c)));
    // step9Lists has already created the table if it was missing, so it is replaced here by the
    // script's layout and rows. Whatever an older VisitTypes held is dropped with it.
    if (UpgradeTableExists(QStringLiteral("VisitTypes")))
        tolerant(
            QStringList{QStringLiteral("Drop Table VisitTypes"), pieces().createTable(QStringLiteral("VisitTypes"))}
            + pieces().inserts(QStringLiteral("VisitTypes")));
    for (const char *t : {"wsl_service_details", "wsl_invoices", "wsl_geninfo", "wsl_claim_diagnosis",
                          "wsl_claim_illness", "wsl_lab_result", "wsl_lab_component"})
        createFromScript(QString::fromLatin1(t));

    addColumn(QStringLiteral("Bills_a"), QStringLiteral("DIAGNOSISCODE"), QStringLiteral(" Varchar(30) "));
    addColumn(QStringLiteral("Bills_b"), QStringLiteral("TOOTHNO"), QStringLiteral("Varchar(30) "));
    if (UpgradeFieldExists(QStringLiteral("DiagnosisCodes"), QStringLiteral("DxCodeType_id")))
        exec(QStringLiteral("Alter Table DiagnosisCodes ALTER COLUMN DxCodeType_id VarChar(2);"));
    addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("PAYERID"), QStringLiteral("Varchar(20)"));
    const QPair<const char *, const char *> vitals[] = {
        {"MAINSYMPTOM", "Varchar(1000)"},     {"SIGNIFICANTSIGN", "Varchar(200)"},
        {"OTHERCOND", "Varchar(1000)"},       {"DURATIONOFILLNESS", "Decimal(10,0)"},
        {"UNITOFDURATION", "Varchar(20)"},    {"TEMPERATURE", "Decimal(4,1)"},
        {"BLOODPRESSURE", "Varchar(10)"},     {"PULSE", "integer"},
        {"RESPIRATORYRATE", "integer"},       {"WEIGH", "integer"},
        {"LASTMENSTRUATIONPERIOD", "integer"}};
    for (const auto &[c, type] : vitals)
        addColumn(QStringLiteral("Bills_a"), QString::fromLatin1(c), QString::fromLatin1(type));
    addColumn(QStringLiteral("LClinic"), QStringLiteral("WaseelDepartmentCode_id"), QStringLiteral("varchar(60)"));
}

void TDBUpgradeChain::step9Dental()
{
    // The three rows are inserted only along with the table, so a repeated run does not add them
    // twice. Id 0 is 'Paper', the same number that the Claim_Type columns below have as their
    // default.
    if (!UpgradeTableExists(QStringLiteral("TCliamType"))) {
        createFromScript(QStringLiteral("TCliamType"));
        exec(QStringLiteral("Insert Into TCliamType (Item_id, Name_e) Values (0, 'Paper')"));
        exec(QStringLiteral("Insert Into TCliamType (Item_id, Name_e) Values (1, 'DHS')"));
        exec(QStringLiteral("Insert Into TCliamType (Item_id, Name_e) Values (2, 'Waseel')"));
    }
    for (const char *t : {"Company_Claims", "Bills_A", "InsuranceCompany"})
        addColumn(QString::fromLatin1(t), QStringLiteral("Claim_Type"), QStringLiteral("SmallInt default 0"));
    createFromScript(QStringLiteral("DentalTeeth"));
    createFromScript(QStringLiteral("Technicians"));
    createFromScript(QStringLiteral("DentalLab"));
    // Created without Cost, which the addColumn below supplies to a new and an existing table
    // alike.
    createTable(
        QStringLiteral("DentalLabTrans"),
        chainLayout(QStringLiteral("DentalLabTrans"), QStringLiteral("DentalLabTrans"), {QStringLiteral("Cost")}),
        pieces().createIndexes(QStringLiteral("DentalLabTrans")));
    // Nothing is deleted first, so teeth already in the table stay, and an insert the database
    // refuses is passed over.
    tolerant(pieces().inserts(QStringLiteral("DentalTeeth")));
    addColumn(QStringLiteral("DentalLabTrans"), QStringLiteral("Cost"), QStringLiteral("Money default 0"));
    addColumn(QStringLiteral("Customers"), QStringLiteral("Marital_Status"), QStringLiteral("Varchar(1)"));
    addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("TPACompany_id"), QStringLiteral("SmallInt"));
    addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("Billing_Period"), QStringLiteral("INTEGER"));
    if (UpgradeFieldExists(QStringLiteral("DiagnosisCodes"), QStringLiteral("Name_e")))
        exec(QStringLiteral("Alter Table DiagnosisCodes drop  COLUMN Name_e ;"));
    if (!UpgradeFieldExists(QStringLiteral("DiagnosisCodes"), QStringLiteral("Diagnosis_Description")))
        exec(QStringLiteral("Alter Table DiagnosisCodes add Diagnosis_Description VarChar(70) ;"));
    // Unlike the refilled lists, these rows are inserted strictly: one failure ends the upgrade.
    // An existing FormTypes is left as it is.
    if (!UpgradeTableExists(QStringLiteral("FormTypes"))) {
        exec(pieces().createTable(QStringLiteral("FormTypes")));
        for (const QString &row : pieces().inserts(QStringLiteral("FormTypes")))
            exec(row);
    }
    addColumn(QStringLiteral("LClinic"), QStringLiteral("Form_type"), QStringLiteral("smallint default 0"));
    addColumn(QStringLiteral("DiagnosisCodeTypes"), QStringLiteral("Diagnosis_Name"), QStringLiteral("VarChar(50)"));
}

// The four parts form one step with a single version change at the end, so a failure in the last
// part makes the next run repeat all four. Their order matters, since later parts alter columns
// and tables that earlier ones create.
void TDBUpgradeChain::step9()
{
    if (!at({"5.0.20"}))
        return;
    step9Claims();
    step9Lists();
    step9Forms();
    step9Dental();
    m_version = QStringLiteral("5.0.21");
}

void TDBUpgradeChain::step10()
{
    if (!at({"5.0.21"}))
        return;
    // Existing rows get 0 in these amounts rather than null; in SQL a sum of two columns is null
    // as soon as one of them is.
    const QPair<const char *, const char *> columns[] = {{"Classes_Service_Info", "VAT"},
                                                         {"Classes_Group_Info", "VAT"},
                                                         {"Classes_cost", "VAT"},
                                                         {"Classes_cost", "GrVAT"},
                                                         {"Contract_Service_Cost", "VAT"},
                                                         {"Proc_a", "VAT"},
                                                         {"Proc_b", "VAT"},
                                                         {"Bills_a", "VAT_B"},
                                                         {"Bills_b", "VAT_Ratio"},
                                                         {"Bills_b", "VAT_B"}};
    for (const auto &[table, column] : columns)
        addZeroColumn(QString::fromLatin1(table), QString::fromLatin1(column), QStringLiteral("Money"));
    // The chain goes from 5.0.21 straight to 5.0.23.
    m_version = QStringLiteral("5.0.23");
}

// The tables, indexes and columns the table script gained after its version
// was released (the record of answered saves; the record of the stored
// documents' owners; the front desk's join of each
// invoice to its waiting row; the adjustment the dates of a contract, of a
// claim and of a diagnostic record are read with): a database at the current version gets those it lacks
// at its next start. They are named here so that a database that has them
// starts without the script being read.
bool TDBUpgradeChain::addLaterIndexes(QString *error)
{
    // A table with the index that shows it whole; then the indexes added to older tables.
    const QPair<const char *, const char *> laterTables[] = {{"Save_Requests", "Save_Requests_Key_1"},
                                                             {"Stored_Documents", "Stored_Documents_Key_1"}};
    const QPair<const char *, const char *> later[] = {{"Wait_List", "Wait_List_Key_1"}};
    const QPair<const char *, const char *> laterColumns[] = {{"company_Contracts", "iAdjust"},
                                                              {"Company_Claims", "iAdjust"},
                                                              {"Analysis_a", "iAdjust"},
                                                              {"XRays", "iAdjust"},
                                                              {"UltraSoundTrans", "iAdjust"}};
    try {
        // A missing table is passed over rather than created, as the column belongs to tables that
        // the script or an earlier step has to provide.
        for (const auto &[table, column] : laterColumns)
            if (UpgradeTableExists(QString::fromLatin1(table)))
                addColumn(QString::fromLatin1(table), QString::fromLatin1(column),
                          QStringLiteral("Smallint Default 0"));
        // The index is made after the table, so its presence shows that the creation got to that
        // point. A table left without it goes through createFromScript again, which then adds only
        // the missing indexes.
        for (const auto &[table, index] : laterTables)
            if (!UpgradeTableExists(QString::fromLatin1(table))
                || !UpgradeIndexExists(QString::fromLatin1(table), QString::fromLatin1(index)))
                createFromScript(QString::fromLatin1(table));
        // Here the table must already exist, so createFromScript adds indexes and never the table
        // itself.
        for (const auto &[table, index] : later)
            if (UpgradeTableExists(QString::fromLatin1(table))
                && !UpgradeIndexExists(QString::fromLatin1(table), QString::fromLatin1(index)))
                createFromScript(QString::fromLatin1(table));
    } catch (const Failed &) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// Returns true when the database needed nothing or the steps went through, and false with the
// reason in error otherwise. The caller may pass null for error.
bool TDBUpgradeChain::UpgradeDatabase(QString *error)
{
    const QString current = QString::fromLatin1(CurrentVersion);
    m_version = m_conn.ReadSetting(1, current).toString();
    // The usual start: no window and no steps, only the check for later additions, which do not
    // change the version.
    if (m_version == current)
        return addLaterIndexes(error);
    std::unique_ptr<UpgradeWindow> window = windowFactory() ? windowFactory()() : nullptr;
    if (window)
        window->showWindow();
    // m_version moves on in memory only. When a step throws, the stored version is still the old
    // one, and the next start begins again from there, with the tables and columns already added
    // found by the checks.
    try {
        steps1to8();
        step9();
        step10();
    } catch (const Failed &) {
        if (error)
            *error = m_error;
        return false;
    }
    QString saveError;
    // Saved before the later additions are made. If those fail, the next start finds the current
    // version and tries them again by the short way above, without repeating the steps.
    if (!m_conn.SaveSetting(1, QStringLiteral("Version"), m_version, &saveError)) {
        if (error)
            *error = saveError;
        return false;
    }
    // The later additions assume the layout of the current version, so they are made only when the
    // chain has arrived there.
    if (m_version == current && !addLaterIndexes(error))
        return false;
    if (window)
        window->showCompleted(completionMessage() + current);
    return true;
}

// Opens the file on a connection of its own, which is closed again whether the upgrade succeeded
// or not. A false result means that either the opening or the upgrade failed, with the message in
// error.
bool RunDatabaseUpgrade(const QString &databaseFile, QString *error)
{
    TvelAdoConnection connection;
    if (!connection.Open(databaseFile)) {
        if (error)
            *error = connection.ErrorMessage();
        return false;
    }
    TDBUpgradeChain chain(connection);
    const bool ok = chain.UpgradeDatabase(error);
    connection.Close();
    return ok;
}
