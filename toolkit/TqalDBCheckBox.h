// The Qal data-aware check box: a TqalCheckBox bound to a field (see DataCheckBox).
#pragma once

#include "DataCheckBox.h"
#include "TqalCheckBox.h"

class TqalDBCheckBox : public DataCheckBox<TqalCheckBox>
{
    Q_OBJECT
public:
    explicit TqalDBCheckBox(QWidget *parent = nullptr);
};
