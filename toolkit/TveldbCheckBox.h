// The Vel data-aware check box: a TvelCheckBox bound to a field (see DataCheckBox).
#pragma once

#include "DataCheckBox.h"
#include "TvelCheckBox.h"

class TveldbCheckBox : public DataCheckBox<TvelCheckBox>
{
    Q_OBJECT
public:
    explicit TveldbCheckBox(QWidget *parent = nullptr);
};
