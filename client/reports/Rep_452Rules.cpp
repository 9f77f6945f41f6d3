// Report 452's SQL text.
#include "client/reports/Rep_452Rules.h"

namespace Rep452 {

// Builds the query for one patient from a Currency number, so no typed text enters the SQL.
// Nationality and class come through left joins: a patient lacking either still gives a row, with
// Null names in its place.
QString Sql(Currency patient)
{
    return QStringLiteral("Select Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, Customers.Birth_date, "
                          "LNational.Name_a As NationalNameA, LNational.Name_e As NationalNameE, Customers.Phone, "
                          "Customers.Female, Customers.Reg_date As RegDate, Classes.Name_a As Class_NameA, "
                          "Classes.Name_e As Class_NameE From Customers "
                          "Left Join LNational On Customers.National_id = LNational.Item_id "
                          "Left Join Classes On Customers.Class_id = Classes.Class_id where (Customers.Cust_ID =")
           + patient.toPlainString() + u')';
}

} // namespace Rep452
