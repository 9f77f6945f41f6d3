// The report browser (TRepGenric): a modal window with the tree of report
// groups and a page area. The page always belongs to the report selected:
// selecting a dialog report (a click, the arrow keys) shows its dialog on a
// new page at once, so its Ok runs that report and no other; selecting a
// group or a report without dialog removes the page. A double click runs a
// report without dialog (it prints at once; the design entries open the
// designer). Reports the user may not open are greyed and open nothing. The
// browser reads no data; each entry procedure checks its own right too.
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
    // Runs the pending key (the selected node's, when one is selected); the
    // dialog already shown for it stays.
    void tv1DblClick();
    // The selection moved: the page follows it.
    void SelectionChanged();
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
    // Whether the page shows the dialog of the report of `key`.
    bool shows(const QString &key) const;

    QString m_pendingKey;
    QString m_shownKey; // the report whose dialog the page holds
    TMyTreeNode *m_selected = nullptr;
};

// Opens the browser modally with the key as its pending key (the main window
// passes an empty text) and returns when it closes.
void ShowReportBrowser(const QString &key);
