// Saving a patient's row with its numbers in one transaction. Every
// statement binds its values.
#include "server/PatientStore.h"

#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"

namespace {

// A whole number from a money, integer, float or text value; 0 for NULL.
qint64 wholeNumber(const QVariant &v)
{
    // An invalid value is what value() returns when there is no row, so a missing setting counts
    // as 0 just as Max over an empty table does.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().units();
    // Text is trimmed first, so " 125 " gives 125; text that is not a number gives 0.
    if (v.metaType().id() == QMetaType::QString)
        return Currency::parse(v.toString().trimmed()).value_or(Currency()).units();
    // The cast drops the fraction: 12.9 gives 12.
    if (v.metaType().id() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

// Written beside the mark for the row's name; the mark is looked up by MarkSettingId, never by
// this text.
const QString markName = QStringLiteral("LastCust_id");

} // namespace

// Gives the first column of the first row, or an invalid QVariant when no row came back. A failed
// statement throws Failure, which the public methods catch and turn into m_error.
QVariant PatientStore::value(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok)
        throw Failure{r.error};
    return r.rows.value(0).value(0);
}

void PatientStore::run(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok)
        throw Failure{r.error};
}

qint64 PatientStore::mark()
{
    return wholeNumber(value(
        QStringLiteral("Select Setting_value From Settings Where Setting_id = ? And Dept_ID = 0 And User_ID = 0"),
        {MarkSettingId}));
}

// One above the larger of the stored mark and the highest number in the table. With a mark of 120
// and a highest row of 115 the next is 121, so the numbers of deleted patients are not handed out
// again; with neither, it is 1.
qint64 PatientStore::nextCustId()
{
    const qint64 largest = wholeNumber(value(QStringLiteral("Select Max(Cust_id) From Customers")));
    return std::max(mark(), largest) + 1;
}

// Raises the mark to the number it returns. Save calls it inside its transaction, so the new mark
// and the new patient row are committed together.
qint64 PatientStore::takeCustId()
{
    const qint64 next = nextCustId();
    // The order serves both statements below: the Update's placeholders and the Insert's column
    // list each run value, name, id.
    const QVariantList params{QString::number(next), markName, MarkSettingId};
    const sql::SqlResult updated = m_conn.execute(
        QStringLiteral("Update Settings Set Setting_value = ?, Setting_name = ? Where Setting_id = ? And Dept_ID = 0 "
                       "And User_ID = 0"),
        params);
    if (!updated.ok)
        throw Failure{updated.error};
    // No row touched means the mark has never been stored, so it is created here.
    if (updated.rowsAffected == 0)
        run(QStringLiteral("Insert Into Settings (Setting_value, Setting_name, Setting_id, Dept_ID, User_ID) "
                           "Values (?, ?, ?, 0, 0)"),
            params);
    return next;
}

// Takes the highest file number, among one file type or among all patients, and adds one: 41 gives
// 42. The floor of 0 makes an empty table or a negative maximum start at 1.
int PatientStore::nextFileId(int fileType, FileNumbering numbering)
{
    const QVariant largest = numbering == FileNumbering::WithinFileType
                                 ? value(QStringLiteral("Select Max(File_id) From Customers Where File_type = ?"),
                                         {fileType})
                                 : value(QStringLiteral("Select Max(File_id) From Customers"));
    return int(std::max<qint64>(wholeNumber(largest), 0) + 1);
}

// Only reads and reserves nothing: Save works the numbers out again, so they can differ if another
// patient is saved in between.
PatientStore::Saved PatientStore::NextNumbers(int fileType, FileNumbering numbering)
{
    m_error.clear();
    try {
        return {nextCustId(), nextFileId(fileType, numbering)};
    } catch (const Failure &f) {
        m_error = f.message;
        return {};
    }
}

// 0 stands both for a mark not stored yet and for a failed read; m_error tells the two apart.
qint64 PatientStore::HighWaterMark()
{
    m_error.clear();
    try {
        return mark();
    } catch (const Failure &f) {
        m_error = f.message;
        return 0;
    }
}

// A Cust_id of 0 or less inserts a patient, a positive one updates that patient. The checks, the
// numbering and the write share one transaction, and a Failure from any helper ends in the catch
// below, which sets m_error and returns an empty Saved.
PatientStore::Saved PatientStore::Save(const PatientRecord &record, FileNumbering numbering, qint64 userId)
{
    m_error.clear();
    sql::SqlTransaction transaction(m_conn);
    if (!transaction.ok()) {
        m_error = m_conn.lastError();
        return {};
    }
    try {
        const bool isNew = record.Cust_id <= 0;
        int storedFileId = 0;
        if (!isNew) {
            // This read proves that the patient exists, since an Update matching no row would pass
            // run() without an error. It also fetches the file number that decides whether the
            // duplicate check is needed.
            const sql::SqlResult stored =
                m_conn.execute(QStringLiteral("Select File_id From Customers Where Cust_id = ?"), {record.Cust_id});
            if (!stored.ok)
                throw Failure{stored.error};
            if (stored.rows.isEmpty())
                throw Failure{QStringLiteral("There is no patient with the number %1").arg(record.Cust_id)};
            storedFileId = int(wholeNumber(stored.rows[0].value(0)));
        }
        int fileId = record.File_id;
        // A file number below 1 asks for the next one, for an existing patient as well as a new
        // one.
        if (fileId < 1) {
            fileId = nextFileId(record.File_type, numbering);
        } else if (isNew || fileId != storedFileId) {
            // Checked only for a new patient or a changed number, so saving other fields is not
            // blocked by the number already stored. The patient's own row is left out of the
            // count.
            const qint64 holders = wholeNumber(
                value(QStringLiteral("Select Count(*) From Customers Where File_id = ? And Cust_id <> ?"),
                      {fileId, record.Cust_id}));
            if (holders > 0)
                throw Failure{QStringLiteral("File number already exists.")};
        }
        // The fourteen values stand in the order of the names below and of the Update's Set list;
        // a new column has to be added at the same place in all three.
        const QVariantList columns{record.File_type, fileId,           record.Cust_name,    record.Cust_name_e,
                                   record.National_id, record.Birth_date, record.Cust_Age,   int(record.Female),
                                   record.Phone,      record.Class_id,  record.Card_id,      record.Address,
                                   record.Remarks,    int(record.Is_active)};
        const QString names = QStringLiteral("File_type, File_id, Cust_name, Cust_name_e, National_id, Birth_date, "
                                             "Cust_Age, Female, Phone, Class_id, Card_id, Address, Remarks, "
                                             "Is_active");
        qint64 custId = record.Cust_id;
        if (isNew) {
            // The number is taken after the checks, so a save refused by them never touches the
            // mark.
            custId = takeCustId();
            QVariantList params = columns;
            // Registration date, user, iAdjust and the zero Debits and Credits are written at
            // insertion only; the Update branch leaves them as stored.
            params << custId << record.Reg_date << userId << record.iAdjust;
            run(QStringLiteral("Insert Into Customers (") + names
                    + QStringLiteral(", Cust_id, Reg_date, User_id, iAdjust, Debits, Credits) "
                                     "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                params);
        } else {
            QVariantList params = columns;
            params << custId;
            run(QStringLiteral("Update Customers Set File_type = ?, File_id = ?, Cust_name = ?, Cust_name_e = ?, "
                               "National_id = ?, Birth_date = ?, Cust_Age = ?, Female = ?, Phone = ?, Class_id = ?, "
                               "Card_id = ?, Address = ?, Remarks = ?, Is_active = ? Where Cust_id = ?"),
                params);
        }
        QString error;
        // A failed commit takes the same way out as a failed statement, so the caller gets no
        // numbers for a row that was not stored.
        if (!transaction.commit(&error))
            throw Failure{error};
        return {custId, fileId};
    } catch (const Failure &f) {
        m_error = f.message;
        return {};
    }
}
