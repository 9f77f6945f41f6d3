// The one date editor of the screens: a data-aware edit with its "..."
// button over an Integer date field. It shows and takes the date in the
// working calendar's form ("dd/mm/yyyy"), and a typed date that is no real
// day is refused with the field's message in the interface language, the
// text kept for the user to mend. The screen connects the button to its
// calendar picker.
#pragma once

#include <QString>

class DataSource;
class QWidget;
class TveldbEditButton;

// The field is given the date look too, for a column the database list does
// not name (an alias of a query).
TveldbEditButton *NewDateEdit(QWidget *parent, DataSource *source, const QString &field);
