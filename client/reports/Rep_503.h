// The collecting receipt (screen key Rep_503): the receipt row of an invoice
// or of one collecting voucher ("db1", provider "Rep_503") with the
// invoice's service lines ("db2", provider "Rep_503db2", reopened whenever
// the receipt moves to another invoice), printed on the receipt printer
// (Printer[1]) and receipt paper with a QR code of the invoice. Deleted
// vouchers are never part of a receipt. Under the lines a "Rounding" line
// (variable Rounding, shown when not 0) holds what the rounding of the
// invoice's totals added to its net, so the lines and it add up to the net.
//
// The three print procedures check the Open right of Rep_503 with the shared
// refusal (a silent abort after it). A receipt whose invoice cannot be found
// prints nothing and says so. With `design` the receipt opens in the
// template designer (PreviewReceipt on) or shows nothing; without it the
// preview opens (PreviewReceipt on) or the receipt printer prints at once.
#pragma once

#include "client/reports/PrintUnit.h"

#include "platform/dataset/ClientDataSet.h"

#include <QHash>

// The normal invoice `billId` with its first collecting voucher, template "503".
void PrintRep503Normal(int voucherCount, int billId, bool design);
// The company invoice `billId`, one row per collecting voucher, template "503_2".
void PrintRep503Company(int voucherCount, int billId, int contract, bool design);
// The collecting voucher `voucherId`: template "503_2" with a contract, else
// "503" when it is the invoice's only voucher, else "503_1".
void PrintRep503Voucher(int voucherCount, int voucherId, int contract, bool design);
// The receipt templates in the designer over a sample receipt; no right applies.
void DesignRep503();
void DesignCompanyRep503();

class TRep503 : public TPrintUnit
{
public:
    explicit TRep503(int contract);

    // Opens the receipt row on `sql` and its lines; false (and said why)
    // when nothing can be printed.
    bool openReceipt(const QString &sql);
    // Loads `templateName` with the receipt paper and printer, sets the
    // receipt's variables and the QR code; false when the template did not load.
    bool loadReceipt(const QString &templateName, int voucherCount);
    // Prepares and sends the receipt where the receipt rule says.
    void output(bool design);

    // The QR text of the receipt row under the cursor.
    QString qrText();

    ClientDataSet db1;
    ClientDataSet db2;

private:
    void calcFields(ClientDataSet &ds);
    void openLines();
    Currency invoiceVat(int billType, int billId);
    // billing::NetRounding of the receipt's invoice: its lines (db2) and header (db1).
    Currency linesRounding();

    int m_contract = 0;
    int m_linesType = -1, m_linesId = -1;
    PrintRules::NameTable m_payMethods;
    std::pair<QString, QString> m_insurance;
    QHash<QString, Currency> m_vat;
};
