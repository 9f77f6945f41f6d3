// The parts the patient picker and the find result list share: the grid's
// columns (patient name, file number, file type, patient number) with the
// name in the interface language, the detail strip under the grid
// (registration date, birth date, class, nationality) and the display of
// the dates as "####-##-##".
#pragma once

#include <functional>
#include <initializer_list>

class ClientDataSet;
class DataSource;
class QGridLayout;
class QWidget;
class TqalDBGrid;
class TvelEdit;

// The Arabic and English columns of one bilingual value.
struct BiColumns
{
    const char *arabic;
    const char *english;
};

// One read-only grid column: its field in each language, its title in each
// language and its width.
struct ListColumn
{
    const char *fieldA, *fieldE, *english, *arabic;
    int width;
};

// Adds the columns to a grid that only shows rows, a whole row selected.
void AddReadOnlyColumns(TqalDBGrid &grid, std::initializer_list<ListColumn> columns);
// Adds the four columns; `fileType` names the file type's columns.
void AddPatientColumns(TqalDBGrid &grid, BiColumns fileType);
// A picker's list of patients: a grid named "G" on `form` with the four
// columns over `source`; a double click on a row runs `pick` guarded.
TqalDBGrid *NewPatientPickerGrid(QWidget *form, DataSource &source, BiColumns fileType, std::function<void()> pick);
// The strip of the current row's details, captions and values; a class of
// null columns is left out, and with `cardId` the contract's card number
// (Contract_Card_ID) comes last.
QWidget *PatientDetailStrip(QWidget *parent, DataSource &source, BiColumns className, BiColumns nationality,
                            bool cardId = false);
// Shows Cust_id of the source's dataset as a whole number (Reg_date and
// Birth_date are dates of the database's list); called after every open, it
// has the source's controls show them so.
void FormatPatientDates(DataSource &source);

// A search box ("x" + name) with its caption ("lb" + name) before it, in the
// grid at the row and column.
TvelEdit *PatientSearchBox(QWidget *parent, QGridLayout &grid, const char *name, const char *english,
                           const char *arabic, int row, int column);
