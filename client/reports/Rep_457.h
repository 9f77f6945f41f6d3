// Report 457 (TRep457, screen key Rep_457, browser key "PrintRep457"), the
// periodic procedures of a doctor: the sessions whose date lies in the
// date-range box's period (today at start), of the chosen doctor or of all;
// previewed from template "457" over "db" (provider Rep_457). The
// patient's names (CustNameA, CustNameE) are read per patient.
#pragma once

#include "client/reports/ReportDialog.h"
#include "platform/base/Currency.h"

#include <QHash>
#include <utility>

class TRep457 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep457(QWidget *parent = nullptr);

    TqalLookupCombo *Doctor_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;

private:
    // The patients' names read during one Ok, by patient number.
    QHash<qint64, std::pair<QString, QString>> m_names;
};

// The browser's entry: the dialog on the page when the user may open Rep_457.
void PrintRep457(TvelTabSheet *page);
