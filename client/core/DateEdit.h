// The one date editor of the screens: a data-aware edit with its "..."
// button over an Integer date field. It shows and takes the date in the
// working calendar's form ("dd/mm/yyyy"), refuses a typed date that is no
// real day with the field's message in the interface language, and its
// button opens the calendar picker of the working calendar on the date it
// holds (today when empty); a picked day is written into the field.
#pragma once

#include <QString>

class DataSource;
class QWidget;
class TveldbEditButton;

// The field is given the date look too, for a column the database list does
// not name (an alias of a query). A screen with its own pick (a picker it
// opens otherwise) passes pickOnButton false and connects the button itself.
TveldbEditButton *NewDateEdit(QWidget *parent, DataSource *source, const QString &field, bool pickOnButton = true);

// Opens the picker for the edit's field and writes the picked day; nothing
// when the field is read only, the dataset refuses to edit or the pick is
// cancelled.
void PickDateInto(TveldbEditButton &edit);
