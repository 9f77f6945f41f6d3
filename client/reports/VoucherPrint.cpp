// The print of one voucher.
#include "client/reports/VoucherPrint.h"

#include "common/AmountWords.h"
#include "common/SetupData.h"
#include "platform/dataset/Field.h"

QString TVoucherPrint::VoucherWithPatientSql(int type, int id)
{
    return QStringLiteral(
               "Select Vouchers.*, Customers.Cust_name, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "Customers.File_id, secUsers.User_name, BillTypes.Name_a AS BillTypeA, BillTypes.Name_e AS BillTypeE\r\n"
               "From (((Vouchers Left Join Customers On Vouchers.Cust_id = Customers.Cust_id)"
               " Left Join FileTypes On Customers.File_type = FileTypes.Item_id)"
               " Left Join secUsers On Vouchers.User_id = secUsers.User_id)"
               " Left Join BillTypes On Vouchers.Bill_type = BillTypes.Item_id\r\n"
               "Where (Vouchers.Trans_type=%1) And (Vouchers.Trans_id=%2)")
        .arg(type)
        .arg(id);
}

QString TVoucherPrint::VoucherWithUserSql(int type, int id)
{
    return QStringLiteral("Select Vouchers.*, secUsers.User_name\r\n"
                          "From Vouchers Left Join secUsers On Vouchers.User_id = secUsers.User_id\r\n"
                          "Where (Vouchers.Trans_type=%1) And (Vouchers.Trans_id=%2)")
        .arg(type)
        .arg(id);
}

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
    if (variables)
        variables(m_report);
    if (prepare())
        preview();
}
