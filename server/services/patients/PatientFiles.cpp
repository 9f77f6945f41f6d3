// The patient file's operations of several rows.
#include "server/services/patients/PatientFiles.h"

#include "domain/patients/PatientFileRefusals.h"
#include "platform/base/Currency.h"

namespace {

// Turns a whole patient number into the Currency value that this class's own statements bind for
// Cust_id.
QVariant money(qint64 units)
{
    return QVariant::fromValue(Currency::fromUnits(units));
}

} // namespace

// Built on the first call and shared afterwards. DeletePatient walks this list, so a new table
// with a Cust_id column has to be added here; otherwise a patient with rows in it could still be
// deleted.
const QStringList &PatientFiles::ReferringTables()
{
    static const QStringList tables{
        QStringLiteral("Vouchers"),        QStringLiteral("Bills_a"),    QStringLiteral("Cust_ledger"),
        QStringLiteral("Reservations"),    QStringLiteral("Analysis_a"), QStringLiteral("Customer_Contracts"),
        QStringLiteral("UltraSoundTrans"), QStringLiteral("XRays"),      QStringLiteral("Cust_Med_History"),
        QStringLiteral("DentalLabTrans"),  QStringLiteral("Wait_List"),  QStringLiteral("Forms_A"),
        QStringLiteral("MessagesCenter")};
    return tables;
}

// Looks for the pair, so a class of another contract does not pass. It reports through refuse and
// therefore belongs inside a transaction's work function.
void PatientFiles::checkClass(int contract, int classId)
{
    if (!exists(QStringLiteral("Select Top 1 1 From Contract_Classes Where Contract_id = ? And Class_id = ?"),
                {contract, classId}))
        refuse(QStringLiteral("There is no class %2 in contract %1").arg(contract).arg(classId));
}

// Expects the card already trimmed. The patient's own link is left out of the search, so saving
// his card again is no conflict; a new patient comes with an id of 0 or below, so each holder of
// the card counts against him.
void PatientFiles::checkCard(int contract, const QString &card, qint64 custId)
{
    // Blank cards may repeat within a contract.
    if (card.isEmpty())
        return;
    if (exists(QStringLiteral("Select Top 1 1 From Customer_Contracts Where Contract_id = ? And "
                              "Contract_Card_id = ? And Cust_id <> ?"),
               {contract, card, money(custId)}))
        refuse(patients::CardTakenText());
}

PatientStore::Saved PatientFiles::SaveCompanyPatient(const patients::PatientRecord &record, int contract, int classId,
                                                     const QString &card, qint64 userId,
                                                     const std::optional<SaveRequestKey> &key)
{
    m_error.clear();
    const QString cardNo = card.trimmed();
    PatientStore::Saved saved;
    // The work function returns false for a repeated request as well as for nothing written, so
    // this flag is what tells a replay from a failure.
    bool replayed = false;
    const bool done = RunWriteTransaction(
        m_conn,
        [&](WriteTransaction &tx) {
            // Has to come before the checks. Suppose the first save created patient 501 with card
            // 77: the repeat still carries Cust_id 0, so checkCard would find 501 holding the card
            // and refuse a request that had succeeded.
            if (const std::optional<QJsonObject> stored = key ? SaveRequests::Answered(tx, *key) : std::nullopt) {
                saved = PatientStore::SavedOf(*stored);
                replayed = true;
                return false; // answered before: write nothing
            }
            checkClass(contract, classId);
            checkCard(contract, cardNo, record.Cust_id);
            // Joins this transaction, so a failure in the link below also undoes the patient's row
            // and numbers. A new patient's Cust_id is known from here on, which is why the link
            // uses saved.custId and not the record's.
            saved = PatientStore::SaveIn(tx, record, patients::FileNumbering::OverAllPatients, userId);
            const QVariant cust = money(saved.custId);
            // For an existing link classId is checked above but not stored, and a blank card
            // replaces the stored one.
            if (exists(QStringLiteral("Select Top 1 1 From Customer_Contracts Where Cust_id = ? And Contract_id = ?"),
                       {cust, contract}))
                run(QStringLiteral("Update Customer_Contracts Set Contract_Card_id = ? Where Cust_id = ? And "
                                   "Contract_id = ?"),
                    {cardNo, cust, contract});
            else
                run(QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, "
                                   "Contract_Card_id) Values (?, ?, ?, ?)"),
                    {cust, contract, classId, cardNo});
            WriteTransaction::checkpoint("company patient linked");
            // Recorded in the same transaction as the rows, so an answer cannot exist without its
            // save, nor a save under a key without its answer.
            if (key)
                SaveRequests::Record(tx, *key, PatientStore::AnswerOf(saved));
            return true;
        },
        &m_error);
    // saved may hold numbers from SaveIn although the link failed afterwards; those were rolled
    // back and must not reach the caller.
    return done || replayed ? saved : PatientStore::Saved{};
}

bool PatientFiles::LinkPatient(qint64 custId, int contract, int classId, const QString &card)
{
    const QString cardNo = card.trimmed();
    return inTransaction([&] {
        const QVariant cust = money(custId);
        if (!exists(QStringLiteral("Select Top 1 1 From Customers Where Cust_id = ?"), {cust}))
            refuse(QStringLiteral("There is no patient with the number %1").arg(custId));
        checkClass(contract, classId);
        checkCard(contract, cardNo, custId);
        // Unlike SaveCompanyPatient, which updates the card of an existing link, this refuses a
        // second link and leaves the first as it was.
        if (exists(QStringLiteral("Select Top 1 1 From Customer_Contracts Where Cust_id = ? And Contract_id = ?"),
                   {cust, contract}))
            refuse(patients::AlreadyLinkedText());
        run(QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, "
                           "Contract_Card_id) Values (?, ?, ?, ?)"),
            {cust, contract, classId, cardNo});
    });
}

bool PatientFiles::MovePatient(qint64 custId, int fileType, int fileId)
{
    return inTransaction([&] {
        if (fileId < 1)
            refuse(QStringLiteral("Incorrect file number."));
        if (!exists(QStringLiteral("Select Top 1 1 From FileTypes Where Item_id = ?"), {fileType}))
            refuse(QStringLiteral("Incorrect file type."));
        const QVariant cust = money(custId);
        if (!exists(QStringLiteral("Select Top 1 1 From Customers Where Cust_id = ?"), {cust}))
            refuse(QStringLiteral("There is no patient with the number %1").arg(custId));
        // A place is the pair of type and number: number 12 in type 1 does not block 12 in type 2.
        // The patient himself is not excluded, so a move to his present place is refused too.
        if (exists(QStringLiteral("Select Top 1 1 From Customers Where File_type = ? And File_id = ?"),
                   {fileType, fileId}))
            refuse(patients::PlaceTakenText());
        run(QStringLiteral("Update Customers Set File_type = ?, File_id = ? Where Cust_id = ?"),
            {fileType, fileId, cust});
    });
}

bool PatientFiles::DeletePatient(qint64 custId)
{
    m_error.clear();
    return RunWriteTransaction(
        m_conn,
        [&](WriteTransaction &tx) {
            const QVariant cust = money(custId);
            // Besides giving a clear message, this keeps an unknown number away from RaiseMark,
            // which would otherwise lift the mark to it and make later patient numbers jump.
            if (!exists(QStringLiteral("Select Top 1 1 From Customers Where Cust_id = ?"), {cust}))
                refuse(QStringLiteral("There is no patient with the number %1").arg(custId));
            // Stops at the first table holding a row of the patient, before anything is written.
            for (const QString &table : ReferringTables()) {
                // The table names are this file's own.
                if (exists(QStringLiteral("Select Top 1 1 From ") + table + QStringLiteral(" Where Cust_id = ?"),
                           {cust}))
                    refuse(patients::PatientInUseText());
            }
            // With patient 500 the largest, 499 next and the mark at 480, deleting 500 alone would
            // let the next new patient become 500 again. Raising the mark to 500 makes him 501.
            // Both writes share the transaction, so a failed delete leaves the mark alone.
            PatientStore::RaiseMark(tx, custId);
            run(QStringLiteral("Delete From Customers Where Cust_id = ?"), {cust});
            WriteTransaction::checkpoint("patient deleted");
            return true;
        },
        &m_error);
}
