// Bilingual tab page.
#include "TvelTabSheet.h"

#include "TvelPageControl.h"
#include "VelFonts.h"

#include <QEvent>
#include <QTabBar>
#include <stdexcept>

TvelTabSheet::TvelTabSheet(QWidget *parent)
    : QWidget(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { showCaption(c); })
{
    setFont(VelFonts::winFont(QStringLiteral("Microsoft Sans Serif"), 11));
}

// The text is kept even without a page control, so Caption answers for a loose page too.
void TvelTabSheet::showCaption(const QString &caption)
{
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->setSheetCaption(this, caption);
}

void TvelTabSheet::setPageControl(TvelPageControl *pageControl)
{
    // Without this test, setting the same page control again would remove the page and put it back
    // at the end.
    if (m_pageControl == pageControl)
        return;
    // The former control must drop the page while it is still the page's own; only then is the
    // pointer changed.
    if (m_pageControl)
        m_pageControl->removeSheet(this);
    m_pageControl = pageControl;
    if (pageControl)
        pageControl->addSheet(this);
}

int TvelTabSheet::PageIndex() const
{
    // A page without a page control has the index -1.
    return m_pageControl ? m_pageControl->indexOf(const_cast<TvelTabSheet *>(this)) : -1;
}

void TvelTabSheet::setPageIndex(int index)
{
    if (!m_pageControl)
        return;
    const int last = m_pageControl->count() - 1;
    // Pages with hidden tabs count here. With three pages 0 to 2 are accepted, and 3 raises the
    // error naming 0 and 2 as the limits. A page without a page control returns earlier, without
    // an error.
    if (index < 0 || index > last)
        throw std::out_of_range(QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be between 0 and %2")
                                    .arg(index)
                                    .arg(last)
                                    .toStdString());
    // Moving the tab is enough, because QTabWidget reorders its pages to follow its tab bar.
    m_pageControl->tabBar()->moveTab(PageIndex(), index);
}

void TvelTabSheet::setTabVisible(bool visible)
{
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->setTabVisible(PageIndex(), visible);
}

void TvelTabSheet::setHighlighted(bool highlighted)
{
    // Thrown before the flag is stored, so a failed call leaves Highlighted as it was.
    if (!m_pageControl)
        throw std::logic_error("PageControl must first be assigned");
    m_highlighted = highlighted;
    m_pageControl->tabBar()->setTabTextColor(PageIndex(), highlighted
                                                              ? m_pageControl->palette().color(QPalette::Highlight)
                                                              : m_pageControl->palette().color(QPalette::WindowText));
}

void TvelTabSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}
