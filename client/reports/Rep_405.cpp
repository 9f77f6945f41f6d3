// The outlay voucher's print.
#include "client/reports/Rep_405.h"

#include "client/core/CommonClient.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/VoucherPrint.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"

// Prints an outlay voucher through the shared TVoucherPrint. The pay method is looked up before
// the unit runs because it decides which template is loaded.
void PrintRep405(int voucherId)
{
    if (!HasPermission(u"Rep_405", u"Open"))
        return;
    const QString payMethod = RemoteDLookup(QStringLiteral("Vouchers"), QStringLiteral("Pay_method"),
                                            VoucherPrintQueries::OutlayCriteria(voucherId))
                                  .toString();
    TVoucherPrint unit(true);
    unit.run(QStringLiteral("Rep_405"), VoucherPrintQueries::WithPatientSql(1, voucherId),
             PrintRules::OutlayTemplate(payMethod), [](Report &report) {
                 // Names and indexes both start at 1, so Audit_5 takes Audit_2[5]; element 0 is
                 // skipped and index 5 must exist.
                 for (int i = 1; i <= 5; ++i)
                     report.setTextVariable(QStringLiteral("Audit_%1").arg(i), SetupData.Audit_2[size_t(i)]);
             });
}
