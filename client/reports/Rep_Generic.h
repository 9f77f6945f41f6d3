// The report browser (TRepGenric): a modal window with the tree of report
// groups and a page area. A double click on a report runs its entry
// procedure: a dialog report shows its dialog on a new page, a report without
// dialog prints at once, the design entries open the designer. The browser
// holds at most one page: choosing another report replaces it, choosing a
// group or a report without dialog only removes it. It reads no data and
// checks no right; each entry procedure checks its own.
#pragma once

#include <QDialog>
#include <QTreeWidgetItem>

class QTreeWidget;
class TvelBitBtn;
class TvelForm;
class TvelPageControl;
class TvelPanel;
class TvelTabSheet;

// A node of the tree: a report's key, empty for a group.
class TMyTreeNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QString key;
};

class TRepGenric : public QDialog
{
    Q_OBJECT
public:
    explicit TRepGenric(const QString &pendingKey = QString(), QWidget *parent = nullptr);

    // Fills the tree from the catalogue in the interface language; reports
    // whose key has no registered entry procedure are left out.
    void BuildReportTree();
    // Runs the pending key (the selected node's, when one is selected).
    void tv1DblClick();
    // A new page of the page control, replacing the one it held.
    TvelTabSheet *NewReportPage();

    QString pendingKey() const { return m_pendingKey; }
    // The node of that key (compared without regard to case), nullptr when none.
    TMyTreeNode *nodeOf(const QString &key) const;

    TvelForm *Fx = nullptr;
    QTreeWidget *tv1 = nullptr;
    TvelPageControl *pgc1 = nullptr;
    TvelPanel *FormCap = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnPrint = nullptr;
    TvelBitBtn *btnDesign = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void removeFirstPage();

    QString m_pendingKey;
    TMyTreeNode *m_selected = nullptr;
};

// Opens the browser modally with the key as its pending key (the main window
// passes an empty text) and returns when it closes.
void ShowReportBrowser(const QString &key);
