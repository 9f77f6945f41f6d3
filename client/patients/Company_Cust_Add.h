// The link dialog: the active patients not yet linked to a contract, a find
// by the patient picker's name, phone and file number boxes, and a card box.
// Add (Enter) or a double-click links the current patient to the contract's
// class with the card through the server (TPatientFiles.LinkPatient); a card
// another patient of the contract holds (message 2) and a patient already
// linked (message 3) are refused, checked again by the server inside the
// link. With `single` the dialog closes after the first link; otherwise the
// card box empties and it stays. Close (Esc) closes it.
#pragma once

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TvelEdit;
class TvelForm;
class TvelSpeedButton;

class TCompanyCustAdd : public QDialog
{
public:
    enum Message { MsgCardTaken = 2, MsgAlreadyLinked = 3 };

    TCompanyCustAdd(int contractId, int classId, bool single, QWidget *parent = nullptr);
    ~TCompanyCustAdd() override;

    void Load();
    void Find();
    void Clear();
    void Add();
    ClientDataSet &db() const { return *m_db; }
    // The last patient linked (0 when none) and his card.
    qint64 CustId() const { return m_custId; }
    QString Card() const { return m_card; }

    TvelForm *Fx = nullptr;
    TvelEdit *xName = nullptr;
    TvelEdit *xPhone = nullptr;
    TvelEdit *xFileNo = nullptr;
    TvelEdit *xCard = nullptr;
    TvelSpeedButton *btnFind = nullptr;
    TvelSpeedButton *btnClear = nullptr;
    TvelSpeedButton *btnAdd = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TqalDBGrid *G = nullptr;

private:
    void open(const QString &sql);

    int m_contractId;
    int m_classId;
    bool m_single;
    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    qint64 m_custId = 0;
    QString m_card;
};

// Shows the dialog for the contract and class; nothing when either is 0.
// Answers whether it was shown; custId and card then hold the last patient
// linked in it and his card (0 and empty when none).
bool AddCompanyCust(int contractId, int classId, bool single, qint64 &custId, QString &card);
