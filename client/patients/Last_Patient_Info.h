// The last-visit window: a patient's latest invoice by the caller's condition
// and order (his name, file number, the invoice's date in its own calendar,
// bill type and number, net cost, paid amount and doctor, its service lines)
// with the patient's balance. The invoice editors open it when they start an
// invoice for a patient, the analysis waiting list for a bill, the find
// result list for the picked patient.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TvelBitBtn;
class TvelForm;
class TvelLabel;

class TLastPatientInfo : public QDialog
{
public:
    explicit TLastPatientInfo(QWidget *parent = nullptr);
    ~TLastPatientInfo() override;

    // Fills the window from the invoice row (the last-visit query's columns)
    // and the patient's balance, and loads the invoice's lines.
    void Fill(const ClientDataSet &bill, Currency custId);
    ClientDataSet &lines() const { return *m_lines; }

    TvelForm *Fx = nullptr;
    TvelLabel *xPatientName = nullptr;
    TvelLabel *xFileId = nullptr;
    TvelLabel *xDate = nullptr;
    TvelLabel *xBillType = nullptr;
    TvelLabel *xBillNo = nullptr;
    TvelLabel *xTotalCost = nullptr;
    TvelLabel *xPaid = nullptr;
    TvelLabel *xDoctor = nullptr;
    TvelLabel *xBalance = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;

private:
    std::unique_ptr<ClientDataSet> m_lines;
    std::unique_ptr<DataSource> m_source;
};

// The window for the condition's latest invoice, filled and not yet shown;
// null when no invoice matches (the patient's name was then shown in "No
// transactions exist to <name>, this is first transaction.") or the query
// failed (shown too).
std::unique_ptr<TLastPatientInfo> LoadLastPatientInfo(const QString &where, const QString &order, Currency custId);
// Shows that window modally when there is an invoice.
void ShowLastPatientInfo(const QString &where, const QString &order, Currency custId);
