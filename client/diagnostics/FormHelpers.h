// What the laboratory, radiology and dental screens share beside their
// rules: the call of a diagnostics save that shows its refusal and aborts,
// the patient's name a screen shows (read once per patient), the toolbar's
// data buttons, the question before closing over an edit, opening a screen
// once, and letting the data-aware controls of a form go of their data
// sources before the form's datasets go.
#pragma once

#include "domain/diagnostics/DiagnosticsRefusal.h"
#include "toolkit/DataActions.h"
#include "toolkit/core/TxBiStrings.h"

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <functional>

class ClientDataSet;
class DataSource;
class Field;
class QCloseEvent;
class QHBoxLayout;
class QWidget;
class TvelSpeedButton;
class TvelLabel;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;

// Runs the call; a refusal shows its message in the interface language, a
// call that did not come back "Error: " and the reason, each with the focus
// on `focus`, and aborts silently. Answers the answer of a save that was done.
diagnostics::DiagnosticsAnswer ServedOrAbort(const std::function<diagnostics::DiagnosticsAnswer()> &call,
                                             QWidget *focus);

// The patient's Cust_name, read from the server once per patient; empty for
// patient 0, an unknown one, or when it cannot be read (read again next time).
class PatientNameCache
{
public:
    QString nameOf(qint64 custId);

private:
    qint64 m_custId = -1;
    QString m_name;
};

// The events a report or analysis window gives its one record: the screen
// key's Add right before an insert ("You do not have permission to do this
// task"); after a post the change log taken as applied (the server saved the
// record already) and `afterPost`; the window closed after a cancel that
// leaves the record set empty (a new record never saved); and, at every data
// change, the boxes of calculated fields shown anew when a column changed,
// then `changed`.
void HookRecordWindow(QWidget *window, ClientDataSet &record, DataSource &source, const QString &screenKey,
                      const QList<TveldbEdit *> &calculatedBoxes, std::function<void()> afterPost,
                      std::function<void()> changed);

// A time column (IntTime) as the settings write times; empty for Null.
QString TimeFieldText(const Field &time);

// Detaches every data-aware control, button and grid of the form from its data source.
void DetachDataControls(QWidget *form);

// A data button of the form's bar (NewDataButton) with its data action,
// enabling rule, hot key (none when empty) and width.
TveldbSpeedButton *NewDataActionButton(QWidget *form, DataSource &source, const char *name, const char *english,
                                       const char *arabic, TxActionType action, TxEnabledWhenType when,
                                       QKeyCombination key = {}, int minimumWidth = 64);

// The bar's Close button (Esc) that closes the form.
TvelSpeedButton *NewCloseButton(QWidget *form, int minimumWidth = 64);
// A box of the record's `column`; a read-only one takes no focus.
TveldbEdit *NewRecordEdit(QWidget *form, DataSource &source, const char *name, const char *column, bool readOnly,
                          int minimumWidth);
// The "..." button beside a box that opens a picker.
TvelSpeedButton *NewPickerButton(QWidget *form, const char *name);
// A row of a box stretched and its button.
QHBoxLayout *BoxWithButton(QWidget *box, QWidget *button);

// The message table's item `id` that CloseOverEditAsked asks with: "The
// changes are not saved. Close and cancel them?" and its Arabic twin.
TxBilingualItem CloseQuestionItem(qint32 id);
// A drop list of the record's header (a doctor, a laboratory), 240 wide.
TveldbFixedDropList *NewRecordDropList(QWidget *form, DataSource &source, const char *name, const char *field);
// The red "deleted" label beside a voided record's header, hidden at first;
// ShowDeletedStatus shows `text` on it while the record is voided.
TvelLabel *NewDeletedStatusLabel(QWidget *form);
void ShowDeletedStatus(TvelLabel *label, bool voided, const QString &text);
// Marks the record voided (its Deleted column) and posts it, editing it
// first when it is browsed; a post that fails (the server refused the void)
// cancels that edit, leaving the record as it was, and is thrown on.
void PostRecordVoided(ClientDataSet &record);

// A window closing while its record is edited asks `question` first: No
// keeps it open and editing (the event ignored), Yes cancels the edit.
// True when the close goes on.
bool CloseOverEditAsked(QCloseEvent *event, ClientDataSet &record, const QString &question);

// The open procedure of a screen that exists once: without the Open right of
// `screenKey` the shared refusal and nothing opens; a window named
// `objectName` is brought forward; else a new Form shows in the main window
// when its Open() lets it.
void ShowScreenOnce(const QString &screenKey, const QString &objectName, const std::function<QWidget *()> &make,
                    const std::function<bool(QWidget *)> &open);
template <class Form>
void ShowScreenOnce(const QString &screenKey, const QString &objectName)
{
    ShowScreenOnce(
        screenKey, objectName, [] { return new Form; },
        [](QWidget *form) { return static_cast<Form *>(form)->Open(); });
}
