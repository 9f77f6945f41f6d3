// The toolkit's tabbed pages, whose pages are always TvelTabSheets. Pages with
// a hidden tab stay in the list; Ctrl+Tab and Ctrl+Shift+Tab step through the
// pages whose tab is visible, wrapping around. Writing an ActivePageIndex out
// of range leaves no page active.
#pragma once

#include <QTabWidget>

class TvelTabSheet;

class TvelPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TvelPageControl(QWidget *parent = nullptr);

    int PageCount() const { return count(); }
    TvelTabSheet *Pages(int index) const;
    TvelTabSheet *ActivePage() const;
    void setActivePage(TvelTabSheet *page);
    int ActivePageIndex() const;
    void setActivePageIndex(int index);
    // Steps to the next (or previous) page with a visible tab; false when none.
    bool SelectNextPage(bool forward);

signals:
    // The pages changed by the user (tab click, Ctrl+Tab).
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TvelTabSheet;
    void addSheet(TvelTabSheet *sheet);
    void removeSheet(TvelTabSheet *sheet);
    void setSheetCaption(TvelTabSheet *sheet, const QString &caption);

    bool m_noActivePage = false;
};
