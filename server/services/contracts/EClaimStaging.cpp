// TEClaimService's staging write.
#include "server/services/contracts/EClaimStaging.h"

#include "server/services/DataOperation.h"
#include "server/services/GuardedOperation.h"
#include "server/services/SaveOnce.h"
#include "server/core/ServerCalendar.h"
#include "server/core/SettingsRowsReader.h"
#include "common/ProgramLog.h"
#include "common/SetupData.h"
#include "domain/billing/EClaimBuilder.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDates.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

using namespace billing;
using remote::Call;

namespace {

// Copies one company invoice into the wsl_ staging tables as an electronic claim, within one
// transaction. StageClaim parses the JSON request and passes through SaveOnce and the rights guard
// to Stage, which has claimOf build the claim from the stored rows and write insert it. The
// outcome and the count of service rows gather in m_answer along the way. A step that turns the
// invoice down marks the answer Refused before it calls refuse(), which is how Stage tells a
// refusal from a database failure. Staging an invoice again adds only the service rows still
// lacking.
const QString screenKey = QStringLiteral("Waseel_Navigator");

class EClaimStaging : public DataOperation
{
public:
    using DataOperation::DataOperation;

    EClaimStageAnswer Stage(int billId)
    {
        // Cleared first, so an outcome or a count of an earlier run on the same object cannot leak
        // into this one.
        m_answer = {};
        // The claim is read inside the transaction too, so reading and writing succeed or fail as
        // one piece.
        const bool done = inTransaction([&] { write(claimOf(billId)); });
        if (done)
            return m_answer;
        // Anything not marked as a refusal is a failure, even if write had already set Staged and
        // the transaction then failed to complete.
        if (m_answer.outcome != EClaimStaged::Refused)
            m_answer.outcome = EClaimStaged::Failed;
        // The rows counted were undone with the transaction. If three services were inserted and a
        // diagnosis then failed, the answer must say 0, not 3.
        m_answer.servicesWritten = 0;
        m_answer.message = m_error;
        return m_answer;
    }

private:
    // The claim of a company invoice in force with a company share, built
    // from its stored rows as the navigator lists them.
    EClaim claimOf(int billId)
    {
        const sql::SqlResult r =
            run(EClaimLinesSql(QStringLiteral("(Bills_a.Bill_type = 2) And (Bills_a.Bill_id = ?) And "
                                              "(Bills_a.Deleted = 0) And (Bills_a.Co_disc > 0)"),
                               QStringLiteral("Bills_b.Row_id")),
                {billId});
        // Columns are found by lower-cased name, so the mixed spellings used below, such as "qTY"
        // or "DocNAme", match whatever case the database returns.
        QHash<QString, int> column;
        for (int i = 0; i < r.columns.size(); ++i)
            column.insert(r.columns[i].name.toLower(), i);
        const Adjustments adjust = adjustmentsOf(billId);
        QList<EClaimSourceLine> lines;
        // A name absent from the result gets index -1, for which value() gives an invalid
        // QVariant. It then reads like a NULL: empty text, zero or no value, without any error.
        for (const QVector<QVariant> &row : r.rows)
            lines.append(sourceLine(
                [&](const char *name) { return row.value(column.value(QString::fromLatin1(name).toLower(), -1)); },
                adjust));
        // A missing invoice, a deleted one, one of another type and one without a company share
        // all give no rows, so they share this refusal. The outcome is set first, and the code
        // below relies on refuse() not returning.
        if (lines.isEmpty()) {
            m_answer.outcome = EClaimStaged::Refused;
            refuse(QStringLiteral("Invoice %1 is no company invoice in force with a company share.").arg(billId));
        }
        const EClaimBuild built = EClaimBuilder(firmName(), servercalendar::Now().date()).build(lines);
        if (built.fault != EClaimBuildFault::None) {
            m_answer.outcome = EClaimStaged::Refused;
            refuse(EClaimBuilder::faultText(built.fault, false));
        }
        // One invoice was queried, so the first claim is the one wanted. value(0) gives an empty
        // claim instead of stopping the program if the list has none.
        return built.claims.value(0);
    }

    // The centre's name of the settings, the provider's identity.
    QString firmName()
    {
        // The reader gets this operation's own connection, so the settings are read within the
        // open transaction. LoadSettings fills whole records, of which just the firm name is used.
        SettingsRowsReader store([this](const QString &sql) { return m_conn.execute(sql); }, QStringLiteral("100"));
        TAppSetupDataRec data;
        TCurrNames names;
        LoadSettings(store, 0, data, names, LoadSettingsOptions{});
        return data.FirmInfo.FirmName;
    }

    // The adjustments the invoice's and its patient's Hijri dates were
    // written with.
    struct Adjustments
    {
        int bill = 0, patient = 0;
    };
    Adjustments adjustmentsOf(int billId)
    {
        // The left join keeps the invoice when its patient row is missing, and Coalesce turns a
        // missing adjustment into 0. An unknown invoice gives two zeros here and is refused
        // afterwards by claimOf, which finds no lines.
        const sql::SqlResult r =
            run(QStringLiteral("Select Coalesce(Bills_a.iAdjust, 0), Coalesce(Customers.iAdjust, 0) From Bills_a "
                               "Left Join Customers On Customers.Cust_id = Bills_a.Cust_id Where Bills_a.Bill_type = 2 "
                               "And Bills_a.Bill_id = ?"),
                {billId});
        return r.rows.isEmpty() ? Adjustments{} : Adjustments{r.rows[0].value(0).toInt(), r.rows[0].value(1).toInt()};
    }

    // One stored row as a claim line; days of either calendar become the
    // Gregorian days they name (a Hijri date read with the adjustment of its
    // row), NULL values none.
    static EClaimSourceLine sourceLine(const std::function<QVariant(const char *)> &cell, const Adjustments &adjust)
    {
        const auto text = [&](const char *name) { return cell(name).toString().trimmed(); };
        // An empty cell reads as 0. A date for which no positive Gregorian day comes back becomes
        // a null QDate, so later code sees no date instead of a wrong one.
        const auto day = [&](const char *name, int adjustment) {
            const int gregorian = Vel::GregorianDayOf(cell(name).toInt(), adjustment);
            return gregorian > 0 ? Vel::IntDateToQDate(gregorian) : QDate();
        };
        const auto amount = [&](const char *name) { return WriteTransaction::MoneyOf(cell(name)); };
        // Keeps a value never entered apart from a real 0: a NULL pulse stays unset, while a
        // stored 0 is passed on as 0.
        const auto number = [&](const char *name) -> std::optional<qint64> {
            const QVariant v = cell(name);
            if (!v.isValid() || v.isNull())
                return std::nullopt;
            return v.toLongLong();
        };
        const auto small = [&](const char *name) -> std::optional<int> {
            const std::optional<qint64> n = number(name);
            return n ? std::optional<int>(int(*n)) : std::nullopt;
        };
        EClaimSourceLine r;
        r.billId = cell("Bill_id").toInt();
        r.billDate = day("Bill_date", adjust.bill);
        r.clinicId = cell("Clinic_id").toInt();
        r.doctorId = cell("Doctor_id").toInt();
        r.totalCost = amount("Total_Cost");
        r.coDisc = amount("Co_disc");
        r.patDisc = amount("Pat_disc");
        r.diagnosisCode = text("DxCode");
        r.diagnosisDescription = text("Diagnosis_Description");
        r.mainSymptom = text("MAINSYMPTOM");
        r.significantSign = text("SIGNIFICANTSIGN");
        r.otherCond = text("OTHERCOND");
        r.bloodPressure = text("BLOODPRESSURE");
        r.durationOfIllness = number("DURATIONOFILLNESS");
        // The cell is tested first because amount() always yields a money value; without the test
        // a temperature never taken would look like a measured one.
        const QVariant temperature = cell("TEMPERATURE");
        if (temperature.isValid() && !temperature.isNull())
            r.temperature = amount("TEMPERATURE");
        r.pulse = small("PULSE");
        r.respiratoryRate = small("RESPIRATORYRATE");
        r.weigh = small("WEIGH");
        // This day belongs to the invoice and is read with the invoice's adjustment. The birth
        // date below belongs to the patient's row and needs the patient's, as the two may have
        // been written under different ones.
        r.lastMenstruationPeriod = day("LASTMENSTRUATIONPERIOD", adjust.bill);
        r.fileId = text("File_id");
        r.firstNameE = text("Cust_name_e");
        r.lastNameE = text("Family_nameE");
        r.fullNameE = text("Full_Cust_name_e");
        r.memberId = text("Insurance_id");
        r.nationality = text("Nationality");
        r.nationalId = cell("National_id").toInt();
        r.birthDate = day("Birth_date", adjust.patient);
        r.age = small("Cust_Age");
        r.female = cell("Female").toBool();
        r.policyNo = text("Policy_id");
        r.payerId = text("PAYERID");
        r.tpaId = text("TPACompany_id");
        r.doctorName = text("DocNAme");
        r.clinicName = text("ClinicNAme");
        r.departmentCode = text("WaseelDepartmentCode_id");
        r.procId = cell("Proc_id").toInt();
        r.procName = text("ProcName");
        r.toothNo = text("TOOTHNO");
        r.qty = cell("qTY").toInt();
        r.unitPrice = amount("Unit_price");
        // The PROC_ columns hold the shares of this line, while coDisc and patDisc above are the
        // invoice's and come back on every row.
        r.lineCoDisc = amount("PROC_CO_disc");
        r.linePatDisc = amount("PROC_Pat_disc");
        return r;
    }

    // Writes the claim's rows, the invoice first. Its presence in wsl_invoices is what decides on
    // a later run whether the claim counts as staged.
    void write(const EClaim &claim)
    {
        const QString invoiceNo = claim.invoice.invoiceNo;
        bool number = false;
        const int billId = invoiceNo.toInt(&number);
        // The tables are keyed in two ways, some by INVOICENO and others by PROVCLAIMNO, so both
        // numbers must be the same or one claim's rows would not belong together. The number is
        // tested first, so text that is no number never reaches the query as 0.
        if (!number || claim.claimNo() != invoiceNo
            || !exists(
                QStringLiteral("Select Bill_id From Bills_a Where Bill_type = 2 And Bill_id = ? And Deleted = 0"),
                {billId})) {
            m_answer.outcome = EClaimStaged::Refused;
            refuse(QStringLiteral("Invoice %1 is no company invoice in force.").arg(invoiceNo));
        }
        if (exists(QStringLiteral("Select INVOICENO From wsl_invoices Where INVOICENO = ?"), {invoiceNo})) {
            // Staged before: only the service lines it lacks.
            writeServices(claim);
            // With services A, B and C in the claim and A and B staged, C is inserted, the count
            // is 1 and the outcome LinesAdded. Run again, nothing is inserted and it is
            // NothingNew. Diagnoses, totals and illness are left as they were.
            m_answer.outcome = m_answer.servicesWritten > 0 ? EClaimStaged::LinesAdded : EClaimStaged::NothingNew;
            return;
        }
        insert(QStringLiteral("wsl_invoices"), claim.invoice.columns());
        WriteTransaction::checkpoint("e-claim invoice written");
        writeServices(claim);
        // Each code is looked up just before its insert, and the query sees rows written earlier
        // in this transaction, so a code listed twice is stored once.
        for (const EClaimDiagnosis &d : claim.diagnoses)
            if (!exists(QStringLiteral("Select PROVCLAIMNO From wsl_claim_diagnosis Where PROVCLAIMNO = ? And "
                                       "DIAGNOSISCODE = ?"),
                        {claim.claimNo(), d.code}))
                insert(QStringLiteral("wsl_claim_diagnosis"), d.columns(claim.claimNo()));
        WriteTransaction::checkpoint("e-claim lines written");
        // General information can exist although the invoice row did not. Then just the four
        // totals are brought up to date and its other columns keep their values.
        if (exists(QStringLiteral("Select PROVCLAIMNO From wsl_geninfo Where PROVCLAIMNO = ?"), {claim.claimNo()})) {
            const EClaimAmounts &t = claim.info.totals;
            run(QStringLiteral("Update wsl_geninfo Set TOTCLAIMGRSAMT = ?, TOTCLAIMDISC = ?, TOTCLAIMPATSHARE = ?, "
                               "TOTCLAIMNETAMT = ? Where PROVCLAIMNO = ?"),
                {QVariant::fromValue(t.gross), QVariant::fromValue(t.discount), QVariant::fromValue(t.patientShare),
                 QVariant::fromValue(t.net), claim.claimNo()});
        } else {
            insert(QStringLiteral("wsl_geninfo"), claim.info.columns(claim.claimNo()));
        }
        WriteTransaction::checkpoint("e-claim information written");
        // The substitute is chosen before the lookup, so the value searched for is the one stored
        // and a claim without an illness type does not get a second "N/A" row.
        const QString illness = claim.illnessType.isEmpty() ? QStringLiteral("N/A") : claim.illnessType;
        if (!exists(
                QStringLiteral("Select PROVCLAIMNO From wsl_claim_illness Where PROVCLAIMNO = ? And ILLNESSTYPE = ?"),
                {claim.claimNo(), illness}))
            run(QStringLiteral("Insert Into wsl_claim_illness (PROVCLAIMNO, ILLNESSTYPE) Values (?, ?)"),
                {claim.claimNo(), illness});
        m_answer.outcome = EClaimStaged::Staged;
    }

    void writeServices(const EClaim &claim)
    {
        for (const EClaimService &s : claim.services) {
            if (exists(
                    QStringLiteral("Select INVOICENO From wsl_service_details Where INVOICENO = ? And SERVICECODE = ?"),
                    {claim.invoice.invoiceNo, s.serviceCode}))
                continue;
            insert(QStringLiteral("wsl_service_details"), s.columns(claim.invoice.invoiceNo));
            // Counts inserted rows only, since write takes its outcome from this number when the
            // invoice was staged before.
            ++m_answer.servicesWritten;
        }
    }

    // One row of a staging table; the table and column names are this
    // file's own, every value a bound parameter.
    void insert(const QString &table, const EClaimColumns &columns)
    {
        // Names, marks and values grow together, so the nth mark belongs to the nth column.
        // Columns A and B give "(A,B) Values (?,?)" with two bound values.
        QStringList names, marks;
        QVariantList values;
        for (const auto &[name, value] : columns) {
            names.append(name);
            marks.append(QStringLiteral("?"));
            // A day is written as its midnight.
            values.append(value.metaType() == QMetaType::fromType<QDate>()
                              ? QVariant(QDateTime(value.toDate(), QTime(0, 0)))
                              : value);
        }
        run(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, names.join(u','), marks.join(u',')), values);
    }

    EClaimStageAnswer m_answer;
};

} // namespace

// How the staging answers what its guard refuses: Refused without the right,
// Failed when the database does not open.
template <>
struct GuardedAnswer<EClaimStageAnswer>
{
    // Has to look like a refusal made by Stage itself, so the client handles both alike by outcome
    // and message.
    static EClaimStageAnswer noRight()
    {
        EClaimStageAnswer a;
        a.outcome = EClaimStaged::Refused;
        a.message = QStringLiteral("You do not have permission to do this task");
        return a;
    }
    static EClaimStageAnswer failure(const QString &reason)
    {
        EClaimStageAnswer a;
        a.outcome = EClaimStaged::Failed;
        a.message = reason;
        return a;
    }
    // A refusal is not counted as a failure: it is a regular answer whose message tells the user
    // why.
    static bool failed(const EClaimStageAnswer &a) { return a.outcome == EClaimStaged::Failed; }
    static QString reason(const EClaimStageAnswer &a) { return a.message; }
    static QString toJson(const EClaimStageAnswer &a) { return EClaimStageAnswerToJson(a); }
};

// Runs the staging on a connection the caller already holds, with neither a rights check nor a
// once-id; a caller has to see to those itself.
EClaimStageAnswer StageEClaim(sql::SqlConnection &connection, int billId)
{
    return EClaimStaging(connection).Stage(billId);
}

void TEClaimService::StageClaim(Call &call)
{
    // The method has a single text argument, so the once-id is looked for in the row it carries
    // and not in a last argument of its own.
    SaveOnce::Serve(call, QStringLiteral("TEClaimService.StageClaim"), SaveOnce::IdIn::Row, {screenKey}, [&] {
        QString why;
        const QJsonDocument json = QJsonDocument::fromJson(call.argText(0).toUtf8());
        EClaimRequest request;
        // Text that cannot be parsed gives a null document, which is no object either, so broken
        // JSON and a JSON array get the same reason.
        if (!json.isObject())
            why = QStringLiteral("the request is no JSON object");
        else
            fromJson(json.object(), &request, &why);
        // A malformed request fails the call itself, before rights or database are touched. Later
        // refusals and failures travel inside the JSON answer.
        if (!why.isEmpty()) {
            call.fail(QStringLiteral("StageClaim: ") + why);
            return;
        }
        // Staging writes new rows for the outside service: the navigator's Add.
        AnswerGuardedOperation<EClaimStaging>(call, "StageClaim", screenKey, {QStringLiteral("Add")},
                                              [&](EClaimStaging &op) { return op.Stage(request.billId); });
    });
}

void TEClaimService::Publish(remote::ServerClassRegistry &registry)
{
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TEClaimService>(QStringLiteral("TEClaimService"));
    // Text in and text out: both the request and the answer are JSON, so a new field in either
    // leaves this signature unchanged.
    spec.method(QStringLiteral("StageClaim"), {remote::in(T)}, T, &TEClaimService::StageClaim);
    registry.add(std::move(spec));
}
