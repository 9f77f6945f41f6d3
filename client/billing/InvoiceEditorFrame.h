// What tells the invoice editors apart, for the editors and the panels that
// stand in them: the frame of an editor (see Edit_Normal_Invoice.h).
#pragma once

#include "client/billing/Edit_Normal_InvoiceRules.h"

#include <QKeyCombination>
#include <QString>
#include <QVector>

// What tells the invoice editors apart (cash, cash periodic, company,
// company periodic): bill type, screen key (rights), the prefix of the
// provider names, captions, whether its invoices are periodic, the lines
// grid's columns and the keys and pickers that differ.
struct InvoiceEditorFrame
{
    struct Column
    {
        const char *fieldE, *fieldA, *english, *arabic;
        int width;
    };
    int billType = billing::CashBill;
    QString screenKey;
    QString objectName;
    QString providerPrefix; // + "db1", "db2", "db3", "Procs", "Tech", "xDutyQuery"
    QString captionE, captionA;
    bool periodic = false;
    QVector<Column> columns;
    QKeyCombination visitCardKey{Qt::Key_F7};
    bool offerPrices = true; // the service picker shows its offer column
    bool newLineAfterSave = true; // a saved line starts the next one with its picker open
    TxBiStrings (*messages)() = &NormalInvoiceMessages;
};
InvoiceEditorFrame CashInvoiceFrame();
