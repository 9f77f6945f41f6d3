// Saving one patient's row with the numbers the server gives, as one
// WriteTransaction on the connection: a new patient's Cust_id, a File_id
// below 1, the check of a typed file number, and the row itself, all or
// nothing.
//
// A Cust_id is never given twice. Besides the rows of Customers the server
// keeps the largest Cust_id it ever gave (setting 1000, "LastCust_id", of
// table Settings); a new patient gets one more than the larger of that mark
// and the largest Cust_id in the table, and the mark moves up to it. So the
// number of a deleted patient, whose invoices, history and dental work may
// still be on file, does not come back.
#pragma once

#include "domain/patients/PatientRecord.h"
#include "server/core/SaveRequests.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace sql {
class SqlConnection;
}
class WriteTransaction;

class PatientStore
{
public:
    static constexpr int MarkSettingId = 1000;

    explicit PatientStore(sql::SqlConnection &connection) : m_conn(connection) {}

    struct Saved
    {
        qint64 custId = 0; // 0: not saved, see error()
        int fileId = 0;
    };

    // Inserts a new patient (Cust_id 0; created by `userId`) or replaces the
    // columns of an existing one (Debits, Credits, Reg_date, User_id and
    // iAdjust stay as they were). A File_id below 1 becomes the largest one
    // by `numbering` plus one; a File_id of 1 or more that is not the
    // patient's stored one must not belong to another patient of any file
    // type. Refused (Saved{} with error()): a number in use, a Cust_id that
    // no patient has, and any failure of the database. Under a request id
    // (SaveRequests) the save is made once: an id answered before gets the
    // numbers it was given then and writes nothing; an id used for another
    // request is refused.
    Saved Save(const patients::PatientRecord &record, patients::FileNumbering numbering, qint64 userId,
               const std::optional<SaveRequestKey> &key = std::nullopt);
    // A save's answer as its request id's record keeps it, and back.
    static QJsonObject AnswerOf(const Saved &saved);
    static Saved SavedOf(const QJsonObject &answer);

    // The same save as a step of a caller's transaction (a new company
    // patient is written with his contract in one): throws
    // WriteTransaction::Failure with the reason when refused.
    static Saved SaveIn(WriteTransaction &tx, const patients::PatientRecord &record, patients::FileNumbering numbering,
                        qint64 userId);

    // The numbers a save of a new patient of the file type would give now,
    // taking nothing: what the new-patient form shows until its save.
    // Saved{} with error() when the database fails.
    Saved NextNumbers(int fileType, patients::FileNumbering numbering);
    // Inside a caller's transaction: the mark moves up to `custId` when it is
    // below (a patient deleted keeps his number from coming back).
    static void RaiseMark(WriteTransaction &tx, qint64 custId);
    // The mark: the largest Cust_id given so far (0 when none was).
    qint64 HighWaterMark();

    QString error() const { return m_error; }

private:
    // Reads the first cell of a statement; throws WriteTransaction::Failure.
    using Reader = std::function<QVariant(const QString &tsql, const QVariantList &params)>;
    static qint64 mark(const Reader &read);
    static qint64 nextCustId(const Reader &read);
    static int nextFileId(const Reader &read, int fileType, patients::FileNumbering numbering);
    static qint64 takeCustId(WriteTransaction &tx);
    QVariant read(const QString &tsql, const QVariantList &params);

    sql::SqlConnection &m_conn;
    QString m_error;
};
