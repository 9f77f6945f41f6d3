// What a data-aware control tells the form it sits on: the data source it
// shows. The form manager finds a form's client datasets through them.
#pragma once

#include <QWidget>

class DataSource;

class DataBound
{
public:
    virtual ~DataBound() = default;
    virtual DataSource *boundDataSource() const = 0;
};

// A field's request for the focus, answered by a control bound to it: the
// control takes the focus when it can (enabled and shown on its window).
inline bool TakeFieldFocus(QWidget *control)
{
    if (!control->isEnabled() || !control->isVisibleTo(control->window()))
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}
