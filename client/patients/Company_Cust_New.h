// The new company patient form: a new patient saved together with his link
// to a given contract and class and a medical card number, in one call of
// the server (TPatientFiles.SaveCompanyPatient), so no patient is left
// without his link and two workstations never save the same number. The form
// shows the contract's and the class's names, one name box (the Arabic name,
// copied into the English one), the card box and the details of the
// new-patient form without age and class. Save (F12) saves and closes,
// Close (Enter) saves a pending patient and closes, Cancel (Esc) drops the
// edit and puts the last saved card back. Right Open of Company_Cust_New
// guards it. The same form opens on a patient of the contract already saved
// (the company periodic invoice's "Edit patient record"): his row and his
// card under the contract, saved back the same way; his English name stays
// his own unless it is blank.
#pragma once

#include <QDialog>
#include <memory>

class ClientDataSet;
class PatientFile;
class TvelEdit;
class TvelForm;
class TvelLabel;
class TveldbFixedDropList;
class TveldbText;

class TCompanyCustNewForm : public QDialog
{
public:
    enum Message { MsgCardTaken = 9 };

    TCompanyCustNewForm(int contractId, int classId, QWidget *parent = nullptr);
    ~TCompanyCustNewForm() override;

    // Checks the right, fills the lists and starts the new patient's row;
    // false when it could not (the reason was shown).
    bool Open();
    // As Open, on the saved patient `custId` with his card under the
    // contract; false when he cannot be read (the reason was shown).
    bool OpenPatient(qint64 custId);

    PatientFile &file() const { return *m_file; }
    ClientDataSet &db() const;
    // The patient saved in the form (0 when none) and the card saved with him.
    qint64 SavedCustId() const;
    QString SavedCard() const { return m_savedCard; }

    void Save();
    void CancelPatient();
    void ClosePatient();

    TvelForm *Fx = nullptr;
    TvelLabel *lbContract = nullptr;
    TvelLabel *lbClass = nullptr;
    TveldbFixedDropList *xFile_type = nullptr;
    TveldbText *lbCust_id = nullptr;
    TvelEdit *xContract_Card = nullptr;

private:
    // The names, the lists and the right, before the row is read.
    void prepare();

    int m_contractId;
    int m_classId;
    std::unique_ptr<PatientFile> m_file;
    QString m_savedCard;
    bool m_existing = false;
};

// Shows the form for the contract and class; nothing when either is 0.
// Answers whether it was shown; custId and card then hold the patient saved
// in it and his card (0 and empty when none).
bool NewCompanyCust(int contractId, int classId, qint64 &custId, QString &card);
// Shows the form on the saved patient `custId` of the contract and class;
// nothing when any of the three is 0. Answers whether the patient was saved
// in it.
bool EditCompanyCust(int contractId, int classId, qint64 custId);
