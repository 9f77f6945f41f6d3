// What the form manager needs of a dataset or data source on its form: its
// name, whether it holds unsaved changes (a changed record not yet posted, or a
// record being edited or inserted) and a refresh. The manager finds, among the
// form's children, the objects that implement it and the client datasets its
// data-aware controls show (DataBound), which it sees through this interface.
#pragma once

#include <QString>

class FormDataSet
{
public:
    virtual ~FormDataSet() = default;
    virtual QString dataSetName() const = 0;
    virtual bool hasUnsavedChanges() const = 0;
    // Reads the data again; may throw, the manager ignores its errors.
    virtual void refreshData() = 0;
};
