// The print of one voucher.
#include "client/reports/VoucherPrint.h"

#include "common/AmountWords.h"
#include "common/SetupData.h"
#include "platform/dataset/Field.h"

// Prints one voucher row with texts calculated on the client. The constructor adds the calculated
// fields, sets their handler and binds the dataset, all before run opens it. run then opens the
// row, loads the template, sets variables, prepares and previews, and a step that fails ends the
// print quietly.
TVoucherPrint::TVoucherPrint(bool debitWords) : m_debitWords(debitWords)
{
    addCalcText(db, QStringLiteral("TransTimeStr"));
    if (m_debitWords)
        addCalcText(db, QStringLiteral("DebitsToWords"), 250);
    db.OnCalcFields = [this](ClientDataSet &ds) {
        ds.FieldByName(QStringLiteral("TransTimeStr")).SetAsString(voucherTimeText(ds));
        if (m_debitWords) {
            const auto names = CurrencyWordsOf(CurrNames);
            ds.FieldByName(QStringLiteral("DebitsToWords"))
                .SetAsString(
                    PrintRules::AmountWords(ds.FieldByName(QStringLiteral("Debits")).AsCurrency(), arabic(), names));
        }
    };
    bind(QStringLiteral("db"), db);
}

void TVoucherPrint::run(const QString &provider, const QString &sql, const QString &templateName,
                        const std::function<void(Report &)> &variables)
{
    if (!open(db, provider, sql) || !load(templateName, printerOf(3)))
        return;
    // The callback comes after load, because it works on the loaded report, and before prepare,
    // which builds the pages.
    if (variables)
        variables(m_report);
    if (prepare())
        preview();
}
