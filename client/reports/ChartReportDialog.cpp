// The revenue charts' dialog.
#include "client/reports/ChartReportDialog.h"

#include "client/core/CommonClient.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"

// Prepares and checks the dialog in which the user ticks the entries a revenue chart will compare.
// A derived dialog must call addCheckList while it is being built, because beforeOpen and
// checkedCodes use the list without testing it for null. On opening, beforeOpen refills the list
// from its own provider; the check then counts the ticked items through checkedCodes. The message
// ids are fixed: the code here asks for 2, 3 and 4 by number.
ReportDialogSetup ChartDialogSetup(const QString &number, const QString &captionA, QSize size,
                                   const std::pair<QString, QString> &refusal, const std::pair<QString, QString> &empty)
{
    ReportDialogSetup s;
    s.number = number;
    s.captionA = captionA;
    s.size = size;
    s.provider = QStringLiteral("Rep_") + number;
    // Each entry gives Arabic before English. Message 3 is not shown to the user: it holds the
    // name of the column to read in each language.
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1),
                             {2, refusal.first, refusal.second},
                             {3, QStringLiteral("Name_a"), QStringLiteral("Name_e")},
                             {4, empty.first, empty.second}};
    return s;
}

TChartReportDialog::TChartReportDialog(ReportDialogSetup setup, QString listProvider, QString listSql, QWidget *parent)
    : TReportDialog(std::move(setup), parent), m_listProvider(std::move(listProvider)), m_listSql(std::move(listSql))
{}

void TChartReportDialog::addCheckList(const QString &captionE, const QString &captionA)
{
    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    addRow(Captioned<TvelLabel>(this, captionE, captionA), CheckList);
    addCheck([this] {
        // Refuses none or one checked item and puts the focus back on the list.
        if (checkedCodes().size() < 2)
            ShowErrorAbort(message(2), CheckList);
    });
}

std::vector<int> TChartReportDialog::checkedCodes() const
{
    std::vector<int> codes;
    for (int i = 0; i < CheckList->count(); ++i) {
        const QListWidgetItem *item = CheckList->item(i);
        if (item->checkState() == Qt::Checked)
            codes.push_back(item->data(Qt::UserRole).toInt());
    }
    return codes;
}

void TChartReportDialog::beforeOpen(bool &cancel)
{
    cancel = true;
    TReportDialog::beforeOpen(cancel);
    // The base method receives the flag by reference and may change it, so it is set again. From
    // here the dialog opens only if the end of this method is reached.
    cancel = true;
    // Emptied before the read, so opening again neither doubles the items nor leaves old ones
    // after a failure.
    CheckList->clear();
    ClientDataSet *list = &m_list;
    OpenRemoteDataSet(list, m_listProvider, m_listSql);
    if (!m_list.Active() || m_list.RecordCount() == 0) {
        ShowError(message(4));
        return;
    }
    // The first column is the code; the name is in the interface's language.
    const QString nameColumn = message(3);
    for (m_list.First(); !m_list.Eof(); m_list.Next()) {
        const Field *code = m_list.Fields(0);
        auto *item = new QListWidgetItem(
            code->AsString() + QStringLiteral(": ") + m_list.FieldByName(nameColumn).AsString(), CheckList);
        // checkedCodes returns this number, so the visible text can change without affecting the
        // result.
        item->setData(Qt::UserRole, code->AsInteger());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    // The items hold their own copies of code and name, so the dataset is no longer needed.
    m_list.Close();
    cancel = false;
}
