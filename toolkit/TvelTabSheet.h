// A bilingual page of a TvelPageControl: its tab shows the caption of the
// page's language (a blank caption leaves the tab's text); its tab can be
// hidden while the page stays in the page control's list.
#pragma once

#include "BiLingualAccessors.h"

#include <QPointer>
#include <QWidget>

class TvelPageControl;

class TvelTabSheet : public QWidget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TvelTabSheet(QWidget *parent = nullptr);

    TvelPageControl *PageControl() const { return m_pageControl; }
    // Leaves the former page control and joins the end of the new one's pages.
    void setPageControl(TvelPageControl *pageControl);
    int PageIndex() const;
    // Moves the page (and its tab); a position beyond the last raises an error.
    void setPageIndex(int index);
    bool TabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible);
    bool Highlighted() const { return m_highlighted; }
    // A page without page control raises "PageControl must first be assigned".
    void setHighlighted(bool highlighted);
    QString Caption() const { return m_caption; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showCaption(const QString &caption);

    BiLingual m_bi;
    QPointer<TvelPageControl> m_pageControl;
    QString m_caption;
    bool m_tabVisible = true;
    bool m_highlighted = false;
};
