// The patient, then the invoice.
#include "client/finance/VoucherPickers.h"

#include "client/finance/Select_Bill.h"
#include "client/patients/Cust_Select.h"

// Asks for the patient first and stops on an id of zero or below, leaving the caller's bill type
// and id untouched.
bool PickPatientBill(int mode, int &billType, int &billId)
{
    const Currency custId = SelectPatient();
    if (custId <= Currency())
        return false;
    return SelectBill(billType, billId, mode, custId);
}
