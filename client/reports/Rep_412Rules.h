// The SQL texts of the receipts reports without a window: report 412 (the
// vouchers of normal patients) and, in Rep_430Rules.h, report 430 (those of
// contracted patients). Both take the period, the checked voucher types
// (none checked: no type condition), a picked patient's number or else a
// typed name ("*" for any text; quoted), a file type and a list of file
// numbers ("1-5, 7"; anything else is refused before a query is sent).
// Deleted vouchers are selected too; the templates show them only with
// "_ShowDeleted", greyed and out of their totals.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"
#include "platform/base/Currency.h"

#include <QList>
#include <QString>

struct ReceiptsInputs
{
    ReportPeriod period;
    QList<int> voucherTypes; // the checked voucher types
    Currency patient; // a picked patient's number; 0 for none
    QString patientName; // a typed name, used when no patient is picked
    bool rightToLeft = false; // the interface's direction: which name is searched
    QString fileType; // the file type list's code
    QString fileNumbers; // the file numbers typed
    QString classCode; // 412: the normal class list's code
    QString companyCode; // 430: the contract list's code
    QString contractClassCode; // 430: the contract class list's code
};

namespace ReceiptsQuery {

// The period, type, patient, file type and file number conditions both
// reports add first. A file number list that cannot be read shows why and
// aborts silently.
void AddPatientConditions(ReportFilter &filter, const ReceiptsInputs &inputs);

} // namespace ReceiptsQuery

namespace Rep412 {

QString Filter(const ReceiptsInputs &inputs);
QString Sql(const ReceiptsInputs &inputs);

} // namespace Rep412
