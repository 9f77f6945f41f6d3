// The patient prints' queries.
#include "client/patients/Rep_427Rules.h"

namespace Rep427 {

// The inner join means that a patient whose file type has no row in filetypes gives no card data
// at all. The left join keeps a patient without a known nationality, with empty nationality names.
QString CardSql(qint64 custId)
{
    return QStringLiteral(
               "Select customers.cust_id, customers.cust_name, customers.cust_name_e, customers.file_id, "
               "customers.Address, customers.phone, customers.National_id, filetypes.item_id, "
               "filetypes.name_a, filetypes.name_e, LNational.Name_a As NatName_a, LNational.Name_e As "
               "NatName_e From (customers Inner Join filetypes On customers.file_type = filetypes.item_id) "
               "Left Join LNational On customers.National_id = LNational.Item_id Where customers.Cust_id = %1")
        .arg(custId);
}

// Sorted by file type and then patient number, so the patients of one type stand together. The
// join makes file_type equal to item_id, so the third sort key changes nothing.
QString ListSql()
{
    return QStringLiteral("SELECT customers.cust_id, customers.cust_name, customers.Cust_name_e, customers.file_id, "
                          "customers.phone, customers.National_id, filetypes.item_id, filetypes.name_a, "
                          "filetypes.name_e FROM customers INNER JOIN filetypes ON customers.file_type = "
                          "filetypes.item_id ORDER BY item_id, cust_id, file_type");
}

} // namespace Rep427
