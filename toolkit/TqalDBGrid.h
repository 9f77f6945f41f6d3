// The Qal data grid of most client screens: list screens, pickers, front
// desks and invoice lines. A column without a field name in the grid's
// language shows no field; Space on a lookup column opens its list.
#pragma once

#include "GridEngine.h"

class TqalDBGrid : public GridEngine
{
    Q_OBJECT
public:
    explicit TqalDBGrid(QWidget *parent = nullptr);

protected:
    void applyBinding(GridColumn &column, bool rightToLeft) override;
    void hookKey(int &key, Qt::KeyboardModifiers shift) override;
};
