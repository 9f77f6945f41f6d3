// Report 426 (TRep426, screen key Rep_426, browser key "PrintRep426"): the
// doctors-clinics income table over the period of a date pair (both dates
// today at start): one row per doctor, one column per clinic, the first 27
// clinics by code, previewed from the two-pass template "426" with
// "DateFrom", "DateTo" and the column headers "Name_1" to "Name_27".
//
// The cells come from one grouped query (each doctor's income per clinic of
// the period), read before the report is prepared; a failure of that query
// ends the report with "[GetData]: " and the reason, so no figure is printed
// at all rather than stale ones. In the final pass each doctor row clears
// every column and fills it with that doctor's sums (dbAfterScroll), and the
// value callback answers "FF1" to "FF27" with them (RepGetValue; 0 outside
// the final pass). Other names are left to the report.
#pragma once

#include "client/reports/IncomeComparisonRules.h"
#include "client/reports/ReportDialog.h"

class TRep426 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep426(QWidget *parent = nullptr);

    // The cells' query (the numbered text 2, "@1" for the period's filter).
    QString cellsSqlText;

    const Rep426::ClinicColumns &columns() const { return m_columns; }

    // The main dataset moved to `row`; fills the doctor's sums in the final pass.
    void dbAfterScroll(int row, bool finalPass);
    std::optional<ReportValue> RepGetValue(const QString &name, bool finalPass) const;

protected:
    QString buildSql(const ReportPeriod &period) override;
    void setVariables(Report &report, const ReportPeriod &period) override;

private:
    // Reads the clinic columns and the period's cells; a failure shows
    // "[GetData]: " and its reason and ends the click.
    void BuildClinicColumns(Report &report);
    void readCells(const ReportPeriod &period);

    Rep426::ClinicColumns m_columns;
    Rep426::CellSums m_cells;
};

// The browser's entry: the dialog on the page when the user may open Rep_426.
void PrintRep426(TvelTabSheet *page);
