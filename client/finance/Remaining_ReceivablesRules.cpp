// The receivables list's query, orders, search and texts.
#include "client/finance/Remaining_ReceivablesRules.h"

#include "common/SqlText.h"
#include "platform/dataset/NumberFormat.h"

// Supplies the receivables list's SQL, sort orders and footer texts through functions that keep no
// changing state. The order texts of ReceivablesOrders are written to be appended unchanged to
// ReceivablesSql, so both must use the same column names. The search condition is stricter than
// the list: a patient in credit is listed, but a search by name does not find him.
QString ReceivablesSql(const QString &order)
{
    // Only patients with both sums at zero are left out; debits of 100 against credits of 100
    // still give a row, with Due 0.
    return QStringLiteral("Select Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a AS FileTypeNameA, "
                          "FileTypes.Name_e AS FileTypeNameE, Customers.File_id, [Debits]-[Credits] AS Due, "
                          "Customers.Cust_id From Customers Inner Join FileTypes On Customers.File_type = "
                          "FileTypes.Item_id where \r\n not( (  Debits =0) and (Credits=0)) order by   ")
           + order;
}

const QList<ReceivablesOrder> &ReceivablesOrders()
{
    // Cust_name ends every order, so patients with equal dues come by name. The first entry is the
    // one the list opens with.
    static const QList<ReceivablesOrder> orders{
        {QStringLiteral("mNames"), QStringLiteral("Sort by name"), QStringLiteral("ترتيب بالاسم"),
         QStringLiteral("Cust_name")},
        {QStringLiteral("mFiles"), QStringLiteral("Sort by file"), QStringLiteral("ترتيب بالملف"),
         QStringLiteral("File_type, File_id, Cust_name")},
        {QStringLiteral("mDuesAsc"), QStringLiteral("Sort by dues ascending"),
         QStringLiteral("ترتيب بالمستحقات تصاعدياً"), QStringLiteral("[Debits]-[Credits], Cust_name")},
        {QStringLiteral("mDuesDesc"), QStringLiteral("Sort by dues descending"),
         QStringLiteral("ترتيب بالمستحقات تنازلياً"), QStringLiteral("[Debits]-[Credits] Desc, Cust_name")},
    };
    return orders;
}

QString ReceivablesFindCriteria(const QString &typed, bool rightToLeft)
{
    const QString column = rightToLeft ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e");
    // Nothing is put before the typed text and "%" after it, so it matches from the start of the
    // name.
    return QStringLiteral("(") + column + QStringLiteral(" Like ")
           + SqlText::likeLiteral(typed, u"", u"%", SqlText::Star::AnyText)
           + QStringLiteral(") And (Debits > Credits)");
}

QString DuesTotalText(const QString &totalDues, Currency total)
{
    return totalDues + QStringLiteral(" ") + NumberFormat::formatCurrency(NumberFormat::MoneyPicture(), total)
           + QStringLiteral(" ");
}

QString RecordsText(const QString &totalRecords, int count)
{
    return totalRecords + QStringLiteral(" ") + NumberFormat::formatCurrency(QStringLiteral("#,#"), Currency(count));
}
