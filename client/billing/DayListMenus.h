// The menus the day lists share: the search menu ("By patient name", "By
// file no.") whose items ask for the text and hand it on, the patient a typed
// name or file number finds (the name quoted, the number parsed), and the
// menu of waiting states read from Wait_Status.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;
class TvelForm;
class TvelSpeedButton;

// The search menu under `button`: each item asks for a name or a file number
// and calls `find`. Its items follow the form's language through `Fx`.
QMenu *AddPatientFindMenu(QWidget *form, TvelForm *Fx, TvelSpeedButton *button,
                          std::function<void(bool byFile, const QString &typed)> find);
// The patient whose name (in the interface language's column) begins with
// the typed text, or whose file number is the typed whole number; 0 when none
// is found or the number is no whole number.
Currency FindDayListPatient(bool byFile, const QString &typed);

// Fills `menu` with the states `sql` reads (status_ID, Name_a, Name_e) in the
// interface language; each item runs `pick` with its state. False when the
// states could not be read (shown).
bool FillWaitStateMenu(QMenu *menu, const QString &sql, std::function<void(int state)> pick);

// Opens another screen by command name as every menu does (OpenFromMenu: the
// refusal said when the user may not open `screenKey`); an editor's command
// with no argument opens with "0" (no record).
void RunDayListOpen(const QString &screenKey, const QString &command, const QString &argument = QString());
