// The way the voucher screens' "new" procedures choose an invoice: the
// patient picker (active patients only), then the bill picker for that
// patient in a mode of SelectBillMode.
#pragma once

// True with the chosen invoice; false when either picker was cancelled or
// had nothing to offer.
bool PickPatientBill(int mode, int &billType, int &billId);
