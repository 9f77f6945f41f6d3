// The print of one voucher (outlay, adjustment, deposit, draw): the voucher
// row ("db") under the unit's provider with its calculated time text and,
// where the unit asks for it, its debits in words, previewed on the report
// printer (Printer[3]). Shared by Rep_405, Rep_406, Rep_407 and Rep_408.
#pragma once

#include "client/reports/PrintUnit.h"

#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <functional>

class TVoucherPrint : public TPrintUnit
{
public:
    // `debitWords` adds DebitsToWords.
    explicit TVoucherPrint(bool debitWords);

    // Opens `sql` under `provider`, loads `templateName`, lets `variables`
    // set the unit's own variables, prepares and previews.
    void run(const QString &provider, const QString &sql, const QString &templateName,
             const std::function<void(Report &)> &variables = {});

    ClientDataSet db;

private:
    bool m_debitWords;
};
