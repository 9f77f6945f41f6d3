// The base of the screens that keep, per user, the column widths of their Qal
// grids in table GridSettings (one row per column: user, form name, grid
// name, column index, width), so a user finds the columns as he left them on
// any workstation. Screens load the widths when they open and save them when
// they close. Grids are found by object name among the form's children.
#pragma once

#include <QWidget>

class TqalDBGrid;

class TSavingGridsForm : public QWidget
{
public:
    explicit TSavingGridsForm(QWidget *parent = nullptr);

    // Gives each column stored for the current user its width; a stored grid
    // that is no longer on the form, or a column index past its columns, is
    // skipped, and a user with no rows keeps the designed widths.
    void LoadGridSettings();
    // Replaces the current user's stored widths of this form by the present
    // ones, all in one save; false (the reason shown, the stored rows kept)
    // when the server refuses it.
    bool SaveGridSettings();

protected:
    QList<TqalDBGrid *> grids() const;
};
