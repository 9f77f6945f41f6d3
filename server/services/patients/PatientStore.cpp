// Saving a patient's row with its numbers in one write transaction. Every
// statement binds its values.
#include "server/services/patients/PatientStore.h"

#include "platform/sql/SqlConnection.h"
#include "server/core/WriteTransaction.h"

namespace {

// A whole number from a money, integer, float or text cell; 0 for NULL.
qint64 wholeNumber(const QVariant &cell)
{
    // The mark is written as text, so it comes back through this branch: " 501 " gives 501, and
    // text that does not parse counts as 0.
    if (cell.metaType().id() == QMetaType::QString)
        return Currency::parse(cell.toString().trimmed()).value_or(Currency()).units();
    return WriteTransaction::MoneyOf(cell).units();
}

// Stored beside the mark for readers of the table; the row is found by MarkSettingId with
// department and user 0, not by this name.
const QString markName = QStringLiteral("LastCust_id");
const QString markSql =
    QStringLiteral("Select Setting_value From Settings Where Setting_id = ? And Dept_ID = 0 And User_ID = 0");

} // namespace

// The reader for use outside a write transaction. It reports a failed query by the same Failure
// that a transaction's work uses, so its callers here need a catch. A result without rows gives an
// invalid QVariant, which wholeNumber counts as 0.
QVariant PatientStore::read(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok)
        WriteTransaction::fail(r.error);
    return r.rows.value(0).value(0);
}

// The Reader parameter lets one calculation serve both the preview on the plain connection and the
// real save inside a transaction.
qint64 PatientStore::mark(const Reader &read)
{
    return wholeNumber(read(markSql, {MarkSettingId}));
}

qint64 PatientStore::nextCustId(const Reader &read)
{
    const qint64 largest = wholeNumber(read(QStringLiteral("Select Max(Cust_id) From Customers"), {}));
    // Both sources are needed. Mark 500 with 480 as the largest row gives 501, so deleted numbers
    // stay retired; mark 480 with 499 as the largest gives 500, so a mark that lags behind does no
    // harm.
    return std::max(mark(read), largest) + 1;
}

int PatientStore::nextFileId(const Reader &read, int fileType, patients::FileNumbering numbering)
{
    const QVariant largest =
        numbering == patients::FileNumbering::WithinFileType
            ? read(QStringLiteral("Select Max(File_id) From Customers Where File_type = ?"), {fileType})
            : read(QStringLiteral("Select Max(File_id) From Customers"), {});
    // No patients, or a largest number below zero, gives 1; a largest of 40 gives 41. File numbers
    // have no mark, so the highest one can be given again once its patient is deleted or moved.
    return int(std::max<qint64>(wholeNumber(largest), 0) + 1);
}

void PatientStore::RaiseMark(WriteTransaction &tx, qint64 custId)
{
    // The mark only moves up: with 500 stored, a call with 480 or 500 writes nothing. A missing
    // row reads as 0.
    if (custId <= wholeNumber(tx.value(markSql, {MarkSettingId})))
        return;
    // One list serves both statements, so value, name and id must keep this order in each.
    const QVariantList params{QString::number(custId), markName, MarkSettingId};
    const sql::SqlResult updated =
        tx.exec(QStringLiteral("Update Settings Set Setting_value = ?, Setting_name = ? Where Setting_id = ? "
                               "And Dept_ID = 0 And User_ID = 0"),
                params);
    // No row matched, so the setting does not exist yet and is created.
    if (updated.rowsAffected == 0)
        tx.exec(QStringLiteral("Insert Into Settings (Setting_value, Setting_name, Setting_id, Dept_ID, User_ID) "
                               "Values (?, ?, ?, 0, 0)"),
                params);
}

// Raises the mark in the transaction that inserts the patient, so a rollback gives the number
// back.
qint64 PatientStore::takeCustId(WriteTransaction &tx)
{
    const qint64 next =
        nextCustId([&tx](const QString &tsql, const QVariantList &params) { return tx.value(tsql, params); });
    RaiseMark(tx, next);
    return next;
}

PatientStore::Saved PatientStore::NextNumbers(int fileType, patients::FileNumbering numbering)
{
    m_error.clear();
    const Reader reader = [this](const QString &tsql, const QVariantList &params) { return read(tsql, params); };
    try {
        return {nextCustId(reader), nextFileId(reader, fileType, numbering)};
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return {};
    }
}

// 0 means either no mark yet or a failed read; error() tells the two apart, being empty in the
// first case.
qint64 PatientStore::HighWaterMark()
{
    m_error.clear();
    try {
        return mark([this](const QString &tsql, const QVariantList &params) { return read(tsql, params); });
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return 0;
    }
}

// Runs in the caller's transaction and reports failure by WriteTransaction::fail, not by its
// return value. Save and PatientFiles::SaveCompanyPatient both build on it and leave the commit to
// RunWriteTransaction.
PatientStore::Saved PatientStore::SaveIn(WriteTransaction &tx, const patients::PatientRecord &record,
                                         patients::FileNumbering numbering, qint64 userId)
{
    const Reader reader = [&tx](const QString &tsql, const QVariantList &params) { return tx.value(tsql, params); };
    const bool isNew = record.Cust_id <= 0;
    int storedFileId = 0;
    if (!isNew) {
        const sql::SqlResult stored =
            tx.exec(QStringLiteral("Select File_id From Customers Where Cust_id = ?"), {record.Cust_id});
        if (stored.rows.isEmpty())
            WriteTransaction::fail(QStringLiteral("There is no patient with the number %1").arg(record.Cust_id));
        storedFileId = int(wholeNumber(stored.rows[0].value(0)));
    }
    int fileId = record.File_id;
    // Below 1 asks for a number to be given, for a saved patient as well as a new one.
    if (fileId < 1) {
        fileId = nextFileId(reader, record.File_type, numbering);
    } else if (isNew || fileId != storedFileId) {
        // Asked for a new patient or a changed number. A saved patient who keeps his number skips
        // it, so editing his other details is not held up by another holder of that number.
        const qint64 holders =
            wholeNumber(tx.value(QStringLiteral("Select Count(*) From Customers Where File_id = ? And Cust_id <> ?"),
                                 {fileId, record.Cust_id}));
        if (holders > 0)
            WriteTransaction::fail(QStringLiteral("File number already exists."));
    }
    // Fourteen values in the order in which both statements list their columns; the branches
    // append their own values after these.
    const QVariantList columns{
        record.File_type,  fileId,          record.Cust_name,   record.Cust_name_e,   record.National_id,
        record.Birth_date, record.Cust_Age, int(record.Female), record.Phone,         record.Class_id,
        record.Card_id,    record.Address,  record.Remarks,     int(record.Is_active)};
    qint64 custId = record.Cust_id;
    if (isNew) {
        custId = takeCustId(tx);
        WriteTransaction::checkpoint("patient numbers taken");
        QVariantList params = columns;
        // Registration date, user and iAdjust are written at the insert alone, so an edit leaves
        // them as they were; Debits and Credits start at 0 in the statement itself.
        params << custId << record.Reg_date << userId << record.iAdjust;
        tx.exec(QStringLiteral("Insert Into Customers (File_type, File_id, Cust_name, Cust_name_e, "
                               "National_id, Birth_date, Cust_Age, Female, Phone, Class_id, Card_id, "
                               "Address, Remarks, Is_active, Cust_id, Reg_date, User_id, iAdjust, Debits, "
                               "Credits) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                params);
    } else {
        QVariantList params = columns;
        params << custId;
        tx.exec(QStringLiteral("Update Customers Set File_type = ?, File_id = ?, Cust_name = ?, "
                               "Cust_name_e = ?, National_id = ?, Birth_date = ?, Cust_Age = ?, Female = ?, "
                               "Phone = ?, Class_id = ?, Card_id = ?, Address = ?, Remarks = ?, "
                               "Is_active = ? Where Cust_id = ?"),
                params);
    }
    WriteTransaction::checkpoint("patient written");
    return {custId, fileId};
}

// JSON numbers are doubles, exact for whole numbers up to 2 to the power of 53. SavedOf reads the
// same two names, and answers already stored use them, so renaming one would make old answers read
// as 0.
QJsonObject PatientStore::AnswerOf(const Saved &saved)
{
    return {{QStringLiteral("custId"), double(saved.custId)}, {QStringLiteral("fileId"), saved.fileId}};
}

PatientStore::Saved PatientStore::SavedOf(const QJsonObject &answer)
{
    return {qint64(answer.value(QLatin1String("custId")).toDouble()), answer.value(QLatin1String("fileId")).toInt()};
}

PatientStore::Saved PatientStore::Save(const patients::PatientRecord &record, patients::FileNumbering numbering,
                                       qint64 userId, const std::optional<SaveRequestKey> &key)
{
    m_error.clear();
    Saved saved;
    bool replayed = false;
    const bool done = RunWriteTransaction(
        m_conn,
        [&](WriteTransaction &tx) {
            // A repeat of a new patient's save still carries no Cust_id, so without this lookup it
            // would insert him a second time under another number.
            if (const std::optional<QJsonObject> stored = key ? SaveRequests::Answered(tx, *key) : std::nullopt) {
                saved = SavedOf(*stored);
                replayed = true;
                return false; // answered before: write nothing
            }
            saved = SaveIn(tx, record, numbering, userId);
            if (key)
                SaveRequests::Record(tx, *key, AnswerOf(saved));
            return true;
        },
        &m_error);
    // A replay answers the first save's numbers although done is false; a failure answers an empty
    // Saved, even if SaveIn had already given numbers.
    return done || replayed ? saved : Saved{};
}
