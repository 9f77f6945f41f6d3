// The bilingual radio button; a linked control is enabled exactly while the
// button is checked.
#pragma once

#include "BiLingualAccessors.h"

#include <QPointer>
#include <QRadioButton>

class TvelRadioButton : public QRadioButton
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TvelRadioButton(QWidget *parent = nullptr);

    QWidget *Control() const { return m_control; }
    void setControl(QWidget *control);

protected:
    void changeEvent(QEvent *event) override;

private:
    BiLingual m_bi;
    QPointer<QWidget> m_control;
};
