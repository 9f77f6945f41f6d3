// Filling the screens' drop-down lists from an SQL text: one item per row,
// the row's code as the item's value and "code: name" as its text, the name
// in the interface language (a Vel drop list gets both languages, so it
// shows the right one whichever way it runs). After a fill no item is
// selected. A failing SQL shows the open routine's "Error: " box and leaves
// the list empty. The SQL is the screen's own, never text typed by a user.
#pragma once

#include <QString>

class TqalLookupCombo;
class TveldbFixedDropList;

void FillComboFromProvider(TqalLookupCombo &combo, const QString &sql, const QString &codeField,
                           const QString &nameFieldE, const QString &nameFieldA);
void FillDropListFromProvider(TveldbFixedDropList &list, const QString &sql, const QString &codeField,
                              const QString &nameFieldE, const QString &nameFieldA);
// With addEmpty an empty item of value "0" comes first; without showCode the
// item texts are the names alone.
void FillDropListFromProviderEx(TveldbFixedDropList &list, const QString &sql, const QString &codeField, bool addEmpty,
                                bool showCode, const QString &nameFieldE, const QString &nameFieldA);
