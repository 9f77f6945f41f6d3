// What the diagnostics front desk and the analysis waiting list's lower list
// share over a day union of the four kinds: the grid's columns with the time
// and kind texts and voided rows greyed, opening a row's record in its form,
// creating a record of a kind, and voiding a row's record by its kind and
// number. The forms are reached by command name and need their own rights.
#pragma once

#include "domain/diagnostics/RadiologyReport.h"

#include <QString>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class QWidget;

// Adds the calculated TimeStr and Trans_Type to the closed dataset and the
// columns Time, Serial, (Patient name,) File no., File type, Ref. Doctor and
// Type to the grid, bound to `source`.
void SetUpDiagnosticsGrid(TqalDBGrid *grid, ClientDataSet &set, DataSource *source, bool withPatient);

// The row's record in its form, when the user has the Edit right of its kind
// (silent otherwise).
void OpenDiagnosticsRecord(ClientDataSet &set);
// A new record of the kind for the patient (0: none), with the Open right.
void NewDiagnosticsRecord(diagnostics::DiagnosticKind kind, qint64 patient);

// Voids the row's record: a voided one is refused with "This record is
// already deleted."; without the Delete right of its kind nothing happens;
// the user is asked first; an update the server refuses is reported. False when the user said No (no
// refresh is needed); true otherwise.
bool VoidDiagnosticsRecord(ClientDataSet &set, QWidget *parent);
