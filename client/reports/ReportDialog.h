// What every numbered report dialog shares: a form of fixed size with its
// form manager, its numbered messages and its numbered SQL texts; the common
// inputs (date-range box, date pair, lookup boxes, check boxes bound to a
// control, patient box, patient-kind radios), each placed on the next row of
// the dialog's input grid; the Ok flow; Cancel, which frees the dialog; and
// the embedding on the report browser's page.
//
// The Ok flow: the checks the dialog registered, in their order (a failed
// check shows its message, focuses its control and ends the click); the
// period of the date input; the SQL text of the dialog's query builder; the
// dataset opened under the report's provider (a failure is shown by the open
// routine and ends the click: nothing is previewed); the report dataset bound
// afresh; the template loaded with the report printer (Printer[3]); the title
// variable in the report's title form and the dialog's own variables; the
// report prepared anew and previewed; the focus back on the date input.
// A report that previews without its template shows its built-in layout.
//
// A member report gives its number (its provider, template, report dataset,
// title variable and form come from the catalogue), its captions, size and
// messages, adds its inputs and checks in its constructor, and builds its SQL
// text in buildSql() from the inputs through a window-free query builder.
#pragma once

#include "client/reports/ReportInputs.h"
#include "client/reports/ReportTitles.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetSource.h"
#include "platform/report/Report.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/core/TxBiStrings.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class TqalLookupCombo;
class TvelBitBtn;
class TvelCheckBox;
class TvelForm;

struct ReportDialogSetup
{
    QString number; // the report's number ("436") or name ("VAT_TAX")
    QString captionE;
    QString captionA;
    QSize size{440, 260};
    TxBiStrings messages;
    std::vector<std::pair<int, QString>> sqlTexts; // the numbered SQL texts
    // Filled from the catalogue for a member's number; set here otherwise.
    QString provider;
    QString templateName;
    QString reportDataset = QStringLiteral("db");
    QString titleVariable;
    TitleForm titleForm = TitleForm::None;
    bool previewsWithoutTemplate = false;
    // A template (JSON) shown when the template file did not load and the
    // report previews without it.
    QByteArray builtInLayout;
};

// The numbered messages the dialogs share, each under the number a dialog
// gives it, with its Arabic twin.
namespace ReportMessages {
TxBilingualItem DateRange(int id); // "Please enter date range."
TxBilingualItem DateOrRange(int id); // "Please enter date or date range."
TxBilingualItem User(int id); // "Please specify user."
TxBilingualItem Doctor(int id); // "Please specify doctor."
TxBilingualItem Clinic(int id); // "Please specify the clinic."
TxBilingualItem InvalidUser(int id); // "Invalid User Name"
} // namespace ReportMessages

class TReportDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TReportDialog(ReportDialogSetup setup, QWidget *parent = nullptr);
    ~TReportDialog() override;

    const ReportDialogSetup &setup() const { return m_setup; }
    QString caption() const;

    TvelForm *Fx = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    TReportDateRange *DateRange = nullptr;
    TReportDatePair *DatePair = nullptr;
    TReportPatientKind *PatientKindRadios = nullptr;
    ClientDataSet db;
    Report report;

    // The Ok flow and Cancel (which closes and frees the dialog).
    void Buttonclick(QObject *sender);
    void runOk();

protected:
    // Inputs, each on the next row of the input grid with its caption.
    TReportDateRange *addDateRange(const QString &captionE = QStringLiteral("Date"),
                                   const QString &captionA = QStringLiteral("التاريخ"));
    // `today`: both dates start at today and are shown.
    TReportDatePair *addDatePair(int messageId, bool today);
    TqalLookupCombo *addLookup(const QString &name, const QString &captionE, const QString &captionA,
                               const QString &sql, const QString &codeField, const QString &nameFieldE,
                               const QString &nameFieldA);
    TvelCheckBox *addCheckBox(const QString &name, const QString &captionE, const QString &captionA,
                              QWidget *boundControl = nullptr);
    TReportPatientBox *addPatientBox(const QString &captionE, const QString &captionA);
    // The clinic list, filled from LClinic.
    TqalLookupCombo *addClinicList();
    // The doctor list "Doctor_id", filled from Doctors.
    TqalLookupCombo *addDoctorList();
    // A check box bound to the clinic list in its caption's place, unchecked
    // (the list disabled); while it is checked a clinic must be chosen, else
    // message `messageId`.
    TvelCheckBox *addClinicCheckBox(TqalLookupCombo *clinics, int messageId);
    // The same for any lookup box: the box `name` in its caption's place.
    TvelCheckBox *addLookupCheckBox(const QString &name, const QString &captionE, const QString &captionA,
                                    TqalLookupCombo *lookup, int messageId);
    TReportPatientKind *addPatientKind();

    // Checks, run in the order added.
    void checkDateNotEmpty(int messageId);
    void checkLookupChosen(TqalLookupCombo *lookup, int messageId);
    void checkLookupChosenWhenChecked(TvelCheckBox *box, TqalLookupCombo *lookup, int messageId);
    void addCheck(std::function<void()> check) { m_checks.push_back(std::move(check)); }

    // The period of the date input: the box's, the pair's, or none.
    virtual ReportPeriod readPeriod();
    virtual QString buildSql(const ReportPeriod &period) = 0;
    // The text of the lookup box T4 and T5 titles name; empty by default.
    virtual QString titleBoxText() const { return {}; }
    // Variables of the dialog's own, after the title.
    virtual void setVariables(Report &, const ReportPeriod &) {}
    // True while Cancel is to be ignored (a dialog whose list is dropped down).
    virtual bool cancelIgnored() const { return false; }
    // Sets the defaults before the dialog shows (fills the lists, today's
    // date); `cancel` closes it at once.
    virtual void beforeOpen(bool &cancel);

    // Puts a caption (or none) and an input of the dialog's own on the next
    // row of the input grid.
    void addRow(QWidget *caption, QWidget *input);
    // A dialog with two layouts names the provider, template, report dataset
    // and built-in layout of the chosen one here before its dataset opens
    // (in buildSql).
    void chooseLayout(const QString &provider, const QString &templateName, const QString &reportDataset,
                      const QByteArray &builtInLayout = {});
    // Moves the focus to `control` as Ok starts, before its checks, so that
    // a pending edit of the control is finished. (Moved as the mouse button
    // went down, it took the press from Ok, whose click then never came.)
    void focusOnOkPress(QWidget *control) { m_focusOnOk = control; }
    // The control the focus returns to after Ok (the date input by default).
    void setFocusAfterOk(QWidget *control) { m_firstInput = control; }

    QString message(int id) const;
    // The numbered SQL text of the setup; empty when the number has none.
    QString sqlText(int id) const;
    QGridLayout *inputs() const { return m_inputs; }

    void showEvent(QShowEvent *event) override;

private:
    bool loadTemplate();

    ReportDialogSetup m_setup;
    QGridLayout *m_inputs = nullptr;
    int m_rows = 0;
    std::vector<std::function<void()>> m_checks;
    std::vector<std::pair<TqalLookupCombo *, std::function<void()>>> m_fills;
    std::unique_ptr<ClientDataSetSource> m_source;
    QWidget *m_firstInput = nullptr;
    QWidget *m_focusOnOk = nullptr;
};

// Puts the dialog on the browser's page: the page becomes its parent, it
// stands at the page's right edge in a right-to-left application and at its
// left otherwise, without border, shown, and the page takes its caption.
void EmbedReportDialog(TvelTabSheet *page, TReportDialog *dialog);

// The entry procedure of a dialog report: the Open right of the screen key
// is checked without a message (nothing happens when refused); otherwise the
// dialog is made and embedded on the page.
template <class Dialog>
void OpenReportDialog(TvelTabSheet *page, const QString &screenKey);

bool ReportOpenAllowed(const QString &screenKey);

template <class Dialog>
void OpenReportDialog(TvelTabSheet *page, const QString &screenKey)
{
    if (!page || !ReportOpenAllowed(screenKey))
        return;
    EmbedReportDialog(page, new Dialog(page));
}
