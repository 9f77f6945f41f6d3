// The bilingual group box: its title switches with the language.
#pragma once

#include "BiLingualAccessors.h"

#include <QGroupBox>

class TvelGroupBox : public QGroupBox
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TvelGroupBox(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    BiLingual m_bi;
};
