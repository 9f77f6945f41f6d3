// The Qal check box: bilingual caption and font (the English font bold unless
// the form sets it), a linked control enabled by the box's state, Enter moving
// the focus on, and horizontal anchors mirrored at a language switch.
#pragma once

#include "BiLingualAccessors.h"

#include <QCheckBox>
#include <QPointer>

class TqalCheckBox : public QCheckBox
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TqalCheckBox(QWidget *parent = nullptr);

    QWidget *Control() const { return m_control; }
    void setControl(QWidget *control);
    bool ChangeAnchors() const { return m_changeAnchors; }
    void setChangeAnchors(bool change) { m_changeAnchors = change; }
    Qt::Edges Anchors() const { return m_anchors; }
    void setAnchors(Qt::Edges anchors) { m_anchors = anchors; }

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BiLingual m_bi;
    QPointer<QWidget> m_control;
    bool m_changeAnchors = true;
    Qt::Edges m_anchors = Qt::LeftEdge | Qt::TopEdge;
};
