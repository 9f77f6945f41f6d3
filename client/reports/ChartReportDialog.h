// The revenue charts' dialog (reports 417 and 416): the common dialog with a
// check list of clinics or doctors. Before the dialog shows, the list is read
// from its source under its provider; an empty source shows message 4 and
// the dialog closes at once; otherwise every row becomes an item "code: name"
// (the name column of the interface language, message 3), checked. Ok needs
// at least two checked items (message 2, the focus on the list).
#pragma once

#include "client/reports/ReportDialog.h"

#include <QListWidget>
#include <vector>

// The setup of a chart report `number` ("417"): its Arabic caption and size,
// its own provider ("Rep_" + number; the list has another), and the
// messages 1 (date), 2 `refusal` (one item checked), 3 the name column of
// the interface language and 4 `empty` (no rows in the list), each given
// as Arabic and English.
ReportDialogSetup ChartDialogSetup(const QString &number, const QString &captionA, QSize size,
                                   const std::pair<QString, QString> &refusal,
                                   const std::pair<QString, QString> &empty);

class TChartReportDialog : public TReportDialog
{
    Q_OBJECT
public:
    QListWidget *CheckList = nullptr;

    // The codes of the checked items, in the list's order.
    std::vector<int> checkedCodes() const;

protected:
    TChartReportDialog(ReportDialogSetup setup, QString listProvider, QString listSql, QWidget *parent);

    // The check list on the next row with its caption, and the check that
    // at least two of its items are checked.
    void addCheckList(const QString &captionE, const QString &captionA);
    void beforeOpen(bool &cancel) override;

private:
    QString m_listProvider;
    QString m_listSql;
    ClientDataSet m_list;
};
