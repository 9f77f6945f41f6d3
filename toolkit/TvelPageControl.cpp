// Pages, active page and Ctrl+Tab of the page control.
#include "TvelPageControl.h"

#include "TvelTabSheet.h"

#include <QKeyEvent>
#include <QTabBar>

// Adds a state without an active page to QTabWidget, which itself keeps a current tab. While
// m_noActivePage is set, the getters answer nullptr and -1 although currentIndex() still names a
// page. Page changes made by code or by Ctrl+Tab all end in setActivePageIndex(), which updates
// the flag and the page's visibility together.
TvelPageControl::TvelPageControl(QWidget *parent) : QTabWidget(parent)
{
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int) { m_noActivePage = false; });
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (QWidget *page = currentWidget())
            page->setVisible(true);
        emit Change();
    });
}

TvelTabSheet *TvelPageControl::Pages(int index) const
{
    // An index out of range, or a page that is not a TvelTabSheet, gives nullptr.
    return qobject_cast<TvelTabSheet *>(widget(index));
}

void TvelPageControl::addSheet(TvelTabSheet *sheet)
{
    const int at = addTab(sheet, sheet->Caption());
    setTabVisible(at, sheet->TabVisible());
}

void TvelPageControl::removeSheet(TvelTabSheet *sheet)
{
    const int at = indexOf(sheet);
    if (at >= 0)
        removeTab(at);
}

void TvelPageControl::setSheetCaption(TvelTabSheet *sheet, const QString &caption)
{
    const int at = indexOf(sheet);
    if (at >= 0)
        setTabText(at, caption);
}

TvelTabSheet *TvelPageControl::ActivePage() const
{
    return m_noActivePage ? nullptr : Pages(currentIndex());
}

void TvelPageControl::setActivePage(TvelTabSheet *page)
{
    setActivePageIndex(page ? indexOf(page) : -1);
}

int TvelPageControl::ActivePageIndex() const
{
    return m_noActivePage ? -1 : currentIndex();
}

void TvelPageControl::setActivePageIndex(int index)
{
    if (index < 0 || index >= count()) {
        m_noActivePage = true;
        if (QWidget *page = currentWidget())
            page->setVisible(false);
        return;
    }
    m_noActivePage = false;
    setCurrentIndex(index);
    // setCurrentIndex() does nothing when the index is already current, so a page hidden by an
    // earlier -1 has to be shown here.
    currentWidget()->setVisible(true);
}

bool TvelPageControl::SelectNextPage(bool forward)
{
    const int n = count();
    if (n == 0)
        return false;
    int page = currentIndex();
    for (int step = 0; step < n; ++step) {
        // Adding n keeps the remainder from going negative: with 3 pages, stepping back from 0
        // gives (0 - 1 + 3) % 3 = 2. The last of the n steps returns to the starting page.
        page = (page + (forward ? 1 : -1) + n) % n;
        if (isTabVisible(page) && isTabEnabled(page)) {
            setActivePageIndex(page);
            return true;
        }
    }
    return false;
}

void TvelPageControl::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (event->modifiers() & Qt::ControlModifier)) {
        // Shift+Tab usually arrives as Key_Backtab, so both that key and Tab with Shift go
        // backwards.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        SelectNextPage(forward);
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
