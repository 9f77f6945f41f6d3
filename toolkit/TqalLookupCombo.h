// The Qal lookup combo: items (as a rule a code, ": " and a name) over a
// parallel list of codes; Data "-1" or any unknown code shows none.
#pragma once

#include "LookupComboBase.h"

class TqalCustomLookupCombo : public LookupComboBase
{
    Q_OBJECT
public:
    explicit TqalCustomLookupCombo(QWidget *parent = nullptr);
};

class TqalLookupCombo : public TqalCustomLookupCombo
{
    Q_OBJECT
public:
    using TqalCustomLookupCombo::TqalCustomLookupCombo;
};
