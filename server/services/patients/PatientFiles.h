// The patient file's saves that go beyond one patient's row, each one
// transaction (DataOperation): a new company patient written together with
// his contract's link, a link of a saved patient to a contract, a patient's
// move to another file type and number, and a patient's delete.
//
// A patient is in use while any table that names patients by Cust_id holds a
// row of his (ReferringTables); such a patient is never deleted, and the check
// runs inside the delete's own transaction, so a row another workstation adds
// meanwhile is seen. A deleted patient's number does not come back: the
// delete raises the patients' high-water mark (PatientStore) to it.
//
// Medical card numbers are unique within a contract when not blank; a card
// is stored trimmed. The refusals the screens show as their own messages are
// domain/patients/PatientFileRefusals.h's.
#pragma once

#include "server/services/DataOperation.h"
#include "server/services/patients/PatientStore.h"

#include <QStringList>

class PatientFiles : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Every table besides Customers with a Cust_id column.
    static const QStringList &ReferringTables();

    // Saves the patient (a new one takes his numbers as PatientStore gives
    // them) and his link to the contract's class with the card, in one
    // transaction: a saved patient's link keeps its class and takes the card.
    // Refused: a class the contract does not have, a card another patient of
    // the contract holds, and every refusal of the patient's save. Under a
    // request id (SaveRequests) the save is made once, as PatientStore::Save.
    PatientStore::Saved SaveCompanyPatient(const patients::PatientRecord &record, int contract, int classId,
                                           const QString &card, qint64 userId,
                                           const std::optional<SaveRequestKey> &key = std::nullopt);
    // Links a saved patient to the contract's class with the card. Refused:
    // an unknown patient or class, a taken card, a patient already linked.
    bool LinkPatient(qint64 custId, int contract, int classId, const QString &card);
    // Gives the patient another file type and file number. Refused: a number
    // below 1, an unknown file type or patient, a place a patient (him
    // included) holds.
    bool MovePatient(qint64 custId, int fileType, int fileId);
    // Deletes the patient's row while no other table refers to him.
    bool DeletePatient(qint64 custId);

private:
    void checkClass(int contract, int classId);
    void checkCard(int contract, const QString &card, qint64 custId);
};
