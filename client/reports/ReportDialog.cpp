// What every numbered report dialog shares.
#include "client/reports/ReportDialog.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/ReportLoader.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportDialogRules.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/report/ReportLanguage.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Fills what the catalogue tells of a member and the setup leaves open.
ReportDialogSetup completed(ReportDialogSetup setup)
{
    // The member is looked up by number; a setup whose number the catalogue lacks comes back
    // unchanged, so it must bring its own provider, template and title.
    const ReportCatalogue::Member *member = ReportCatalogue::FindMember(setup.number);
    if (!member)
        return setup;
    if (setup.captionE.isEmpty())
        setup.captionE = member->title;
    if (setup.provider.isEmpty() && !member->datasets.empty())
        setup.provider = member->datasets.front().provider;
    if (setup.templateName.isEmpty() && !member->templates.isEmpty())
        setup.templateName = member->templates.front();
    // The first dataset with a report name wins, and it replaces whatever the setup held, since
    // the default "db" cannot be told from a chosen value. With names "" and "db2" the result is
    // "db2"; when no dataset has a name, the setup's value stays.
    for (const ReportCatalogue::ReportDataset &d : member->datasets) {
        if (!d.reportName.isEmpty()) {
            setup.reportDataset = d.reportName;
            break;
        }
    }
    // Variable and form travel as a pair: a setup that names no variable also has its form
    // replaced by the catalogue's.
    if (setup.titleVariable.isEmpty()) {
        setup.titleVariable = member->titleVariable;
        setup.titleForm = member->titleForm;
    }
    // Either side can switch this on; a setup cannot switch off what the catalogue grants.
    setup.previewsWithoutTemplate = setup.previewsWithoutTemplate || member->previewsWithoutTemplate;
    return setup;
}

// Read afresh at each call, so a title follows the calendar settings in force when Ok is pressed.
WorkingCalendar workingCalendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

} // namespace

namespace ReportMessages {

// The Arabic text stands before the English one in these items; a new message must keep that order
// or the languages are swapped.
TxBilingualItem DateRange(int id)
{
    return {id, QStringLiteral("من فضلك أدخل فترة التاريخ."), QStringLiteral("Please enter date range.")};
}

TxBilingualItem DateOrRange(int id)
{
    return {id, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."),
            QStringLiteral("Please enter date or date range.")};
}

TxBilingualItem User(int id)
{
    return {id, QStringLiteral("من فضلك حدد المستخدم."), QStringLiteral("Please specify user.")};
}

TxBilingualItem Doctor(int id)
{
    return {id, QStringLiteral("من فضلك حدد الطبيب."), QStringLiteral("Please specify doctor.")};
}

TxBilingualItem Clinic(int id)
{
    return {id, QStringLiteral("من فضلك حدد العيادة."), QStringLiteral("Please specify the clinic.")};
}

TxBilingualItem InvalidUser(int id)
{
    return {id, QStringLiteral("اسم المستخدم غير صحيح"), QStringLiteral("Invalid User Name")};
}

} // namespace ReportMessages

// The setup is completed in the initializer list, before the body reads captions, size and
// messages from m_setup. Derived constructors add their inputs and checks after this one has built
// the grid.
TReportDialog::TReportDialog(ReportDialogSetup setup, QWidget *parent)
    : QWidget(parent), m_setup(completed(std::move(setup)))
{
    setObjectName(QStringLiteral("Rep_") + m_setup.number);
    setWindowFlags(Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(CaptionPanel(this, m_setup.captionE, m_setup.captionA));
    auto *body = new QWidget(this);
    m_inputs = new QGridLayout(body);
    m_inputs->setContentsMargins(12, 8, 12, 0);
    m_inputs->setColumnStretch(1, 1);
    layout->addWidget(body);
    // The stretch takes the spare height, which keeps the button row at the bottom however few
    // input rows a dialog adds.
    layout->addStretch();
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    auto *buttons = TrailingButtons({btnOk, btnCancel});
    buttons->setContentsMargins(12, 0, 12, 0);
    layout->addLayout(buttons);
    // Equal minimum and maximum fix the size, so a layout or a larger page cannot stretch the
    // dialog.
    setMinimumSize(m_setup.size);
    setMaximumSize(m_setup.size);
    resize(m_setup.size);

    Fx = new TvelForm(this);
    Fx->setCaption_e(m_setup.captionE);
    Fx->setCaption_a(m_setup.captionA);
    Fx->setOptions(TvelForm::FoAutoFree);
    Fx->setBiStrings(m_setup.messages);
    // The virtual beforeOpen is reached through the form manager, not called from this
    // constructor, so a derived override and the fills added by a derived constructor are in place
    // when it runs.
    Fx->setBeforeOpen([this](QObject *, bool &cancel) { beforeOpen(cancel); });
    // The guard is where a failed check ends: the abort leaves runOk from inside a check and stops
    // here, with the dialog still open.
    connect(btnOk, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { Buttonclick(btnOk); }); });
    connect(btnCancel, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { Buttonclick(btnCancel); }); });
}

TReportDialog::~TReportDialog()
{
    // The report refers to m_source, which is declared after it and therefore destroyed before it;
    // unbinding first leaves the report no dangling dataset.
    report.clearDatasets();
}

QString TReportDialog::caption() const
{
    return Vel::LangText(m_setup.captionA, m_setup.captionE);
}

QString TReportDialog::message(int id) const
{
    return Fx->GetBiString(id);
}

QString TReportDialog::sqlText(int id) const
{
    // The first entry with the number wins if a number occurs twice.
    for (const auto &[number, text] : m_setup.sqlTexts) {
        if (number == id)
            return text;
    }
    return {};
}

void TReportDialog::addRow(QWidget *caption, QWidget *input)
{
    if (caption)
        m_inputs->addWidget(caption, m_rows, 0);
    // Without a caption the input starts in column 0 and spans both columns; with one it takes
    // column 1, the column that stretches.
    m_inputs->addWidget(input, m_rows, caption ? 1 : 0, 1, caption ? 1 : 2);
    ++m_rows;
    if (!m_firstInput)
        m_firstInput = input;
}

// Takes effect in the current Ok click because runOk calls buildSql before it reads these fields.
// All four are replaced together, so leaving out the built-in layout clears an earlier one.
void TReportDialog::chooseLayout(const QString &provider, const QString &templateName, const QString &reportDataset,
                                 const QByteArray &builtInLayout)
{
    m_setup.provider = provider;
    m_setup.templateName = templateName;
    m_setup.reportDataset = reportDataset;
    m_setup.builtInLayout = builtInLayout;
}

TReportDateRange *TReportDialog::addDateRange(const QString &captionE, const QString &captionA)
{
    DateRange = new TReportDateRange(this);
    // Wide enough for two dates.
    DateRange->setMinimumWidth(DateRange->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000  00/00/0000"))
                               + 48);
    addRow(Captioned<TvelLabel>(this, captionE, captionA), DateRange);
    // Set outright, because addRow keeps the first input added: a date range placed below a clinic
    // list still gets the focus after Ok. A dialog that wants another control calls
    // setFocusAfterOk after this.
    m_firstInput = DateRange;
    return DateRange;
}

TReportDatePair *TReportDialog::addDatePair(int messageId, bool today)
{
    DatePair = new TReportDatePair(this, m_setup.messages.GetString(messageId, false),
                                   m_setup.messages.GetString(messageId, true));
    addRow(Captioned<TvelLabel>(this, QStringLiteral("From"), QStringLiteral("من")), DatePair->DateFrom);
    addRow(Captioned<TvelLabel>(this, QStringLiteral("To"), QStringLiteral("إلى")), DatePair->DateTo);
    // The From box takes the focus after Ok even when other inputs were added earlier.
    m_firstInput = DatePair->DateFrom;
    if (today)
        DatePair->setToday();
    return DatePair;
}

TqalLookupCombo *TReportDialog::addLookup(const QString &name, const QString &captionE, const QString &captionA,
                                          const QString &sql, const QString &codeField, const QString &nameFieldE,
                                          const QString &nameFieldA)
{
    auto *lookup = new TqalLookupCombo(this);
    lookup->setObjectName(name);
    lookup->setLimitToList(true);
    addRow(Captioned<TvelLabel>(this, captionE, captionA), lookup);
    if (sql.isEmpty())
        return lookup; // filled by the dialog when another input changes
    // The query is held back until beforeOpen. The texts are captured by value because the
    // caller's strings may be gone by then; the combo is a child of the dialog and lives as long
    // as it.
    m_fills.emplace_back(lookup, [lookup, sql, codeField, nameFieldE, nameFieldA] {
        FillComboFromProvider(*lookup, sql, codeField, nameFieldE, nameFieldA);
    });
    return lookup;
}

TvelCheckBox *TReportDialog::addCheckBox(const QString &name, const QString &captionE, const QString &captionA,
                                         QWidget *boundControl)
{
    auto *box = Captioned<TvelCheckBox>(this, name, captionE, captionA);
    if (boundControl) {
        // The box stands in the caption's place of its control's row.
        const int index = m_inputs->indexOf(boundControl);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_inputs->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // A control added without a caption also occupies column 0, so the item found there can be
        // the control itself, which must not be removed.
        if (QLayoutItem *caption = m_inputs->itemAtPosition(row, 0); caption && caption->widget() != boundControl) {
            QWidget *old = caption->widget();
            m_inputs->removeWidget(old);
            // Deletion waits for the event loop, so the old caption is hidden at once to keep it
            // from showing under the box.
            old->hide();
            old->deleteLater();
        }
        m_inputs->addWidget(box, row, 0);
        box->setControl(boundControl);
    } else {
        addRow(nullptr, box);
    }
    return box;
}

TReportPatientBox *TReportDialog::addPatientBox(const QString &captionE, const QString &captionA)
{
    auto *box = new TReportPatientBox(this);
    addRow(Captioned<TvelLabel>(this, captionE, captionA), box);
    return box;
}

TqalLookupCombo *TReportDialog::addClinicList()
{
    return addLookup(QStringLiteral("Clinic_id"), QStringLiteral("Clinic"), QStringLiteral("العيادة"),
                     ReportDialogRules::ClinicsSql(), QStringLiteral("Item_id"), QStringLiteral("Name_e"),
                     QStringLiteral("Name_a"));
}

TqalLookupCombo *TReportDialog::addDoctorList()
{
    return addLookup(QStringLiteral("Doctor_id"), QStringLiteral("Doctor"), QStringLiteral("الطبيب"), DoctorListSql(),
                     QStringLiteral("Doctor_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
}

TvelCheckBox *TReportDialog::addClinicCheckBox(TqalLookupCombo *clinics, int messageId)
{
    return addLookupCheckBox(QStringLiteral("cbClinic"), QStringLiteral("Clinic"), QStringLiteral("العيادة"), clinics,
                             messageId);
}

// The lookup must have been added first. Its check joins the end of the list, so at Ok it runs
// after the checks registered before this call.
TvelCheckBox *TReportDialog::addLookupCheckBox(const QString &name, const QString &captionE, const QString &captionA,
                                               TqalLookupCombo *lookup, int messageId)
{
    TvelCheckBox *box = addCheckBox(name, captionE, captionA, lookup);
    box->setChecked(false);
    lookup->setEnabled(false);
    checkLookupChosenWhenChecked(box, lookup, messageId);
    return box;
}

TReportPatientKind *TReportDialog::addPatientKind()
{
    PatientKindRadios = new TReportPatientKind(this);
    addRow(nullptr, PatientKindRadios);
    return PatientKindRadios;
}

// The range box is looked up when the check runs, so this may be called before addDateRange; a
// dialog without a range box passes.
void TReportDialog::checkDateNotEmpty(int messageId)
{
    addCheck([this, messageId] {
        if (DateRange && DateRange->IsEmpty())
            ShowErrorAbort(message(messageId), DateRange);
    });
}

void TReportDialog::checkLookupChosen(TqalLookupCombo *lookup, int messageId)
{
    addCheck([this, lookup, messageId] {
        if (lookup->DataIsBlank())
            ShowErrorAbort(message(messageId), lookup);
    });
}

// An unchecked box lets a blank lookup through, leaving that filter to the dialog's query.
void TReportDialog::checkLookupChosenWhenChecked(TvelCheckBox *box, TqalLookupCombo *lookup, int messageId)
{
    addCheck([this, box, lookup, messageId] {
        if (box->Checked() && lookup->DataIsBlank())
            ShowErrorAbort(message(messageId), lookup);
    });
}

// Runs the stored fills in the order their lookups were added and leaves cancel untouched. An
// override that sets other defaults must call this one too, or its lists stay empty.
void TReportDialog::beforeOpen(bool &)
{
    for (auto &[lookup, fill] : m_fills)
        fill();
}

// The range box takes precedence when a dialog has both inputs; with neither, a default period
// goes to the query and the title.
ReportPeriod TReportDialog::readPeriod()
{
    if (DateRange)
        return DateRange->period();
    if (DatePair)
        return DatePair->period();
    return {};
}

void TReportDialog::Buttonclick(QObject *sender)
{
    if (sender == btnCancel) {
        // While cancelIgnored() is true the click is swallowed and the dialog stays open.
        if (!cancelIgnored())
            close();
        return;
    }
    if (sender == btnOk)
        runOk();
}

// True means the template itself loaded. The built-in layout also ends in false, so runOk can
// prepare it without setting the title or the dialog's own variables.
bool TReportDialog::loadTemplate()
{
    if (LoadReport(report, m_setup.templateName, SetupData.Printer[3], 0))
        return true;
    if (!m_setup.previewsWithoutTemplate || m_setup.builtInLayout.isEmpty())
        return false;
    // The dialog's own layout stands in for the missing template.
    report.loadFromText(m_setup.builtInLayout, Vel::AppRightToLeft() ? ReportLanguage::Arabic : ReportLanguage::English,
                        m_setup.templateName);
    return false;
}

void TReportDialog::runOk()
{
    // Moving the focus first finishes a pending edit, so the checks and the query see the value
    // just typed.
    if (m_focusOnOk)
        m_focusOnOk->setFocus();
    // A failing check leaves by aborting, so reaching the next statement means that every check
    // passed.
    for (const std::function<void()> &check : m_checks)
        check();
    const ReportPeriod period = readPeriod();
    // Must come before the open: a dialog with two layouts changes the provider, template and
    // report dataset in here.
    const QString sql = buildSql(period);

    ClientDataSet *set = &db;
    OpenRemoteDataSet(set, m_setup.provider, sql);
    if (!db.Active())
        return; // the open routine has shown why; nothing to preview

    // The old binding is dropped before m_source is replaced, because the assignment destroys the
    // source the report still refers to from the previous click.
    report.clearDatasets();
    m_source = std::make_unique<ClientDataSetSource>(db);
    report.setDataset(m_setup.reportDataset, m_source.get());

    const bool loaded = loadTemplate();
    if (loaded) {
        if (m_setup.titleForm != TitleForm::None && !m_setup.titleVariable.isEmpty())
            report.setVariable(m_setup.titleVariable,
                               ReportTitleExpression(m_setup.titleForm, period, titleBoxText(), workingCalendar(),
                                                     SetupData.iHijriAdjust, Vel::AppRightToLeft()));
        setVariables(report, period);
    }
    // Three outcomes: a loaded template is previewed with its variables; a missing one is prepared
    // without them if the report allows it; otherwise nothing is previewed and just the focus
    // moves.
    if (loaded || m_setup.previewsWithoutTemplate) {
        if (report.prepare())
            CurrentPrintOutput().preview(report);
        else
            ShowError(QStringLiteral("Error: ") + report.errorText());
    }
    // Not reached when a check fails or the dataset stays closed, so the focus a failed check gave
    // to its control is kept.
    if (m_firstInput)
        m_firstInput->setFocus();
}

namespace {

// A dialog on a page stands at the page's right edge in a right-to-left
// application and at its left otherwise, at its fixed size.
void placeAtEdge(QWidget *dialog)
{
    QWidget *page = dialog->parentWidget();
    if (!page || dialog->isWindow())
        return;
    // Right to left, a page 1000 wide and a dialog 440 wide give x = 560. On a page 400 wide the
    // difference is -40, and qMax holds the dialog at 0 so that its left part stays visible.
    dialog->move(Vel::AppRightToLeft() ? qMax(0, page->width() - dialog->width()) : 0, 0);
}

// Keeps an embedded dialog at its edge of the page when the page changes size.
class PageEdgeKeeper : public QObject
{
public:
    // Owned by the dialog rather than the page, so the filter goes away with the dialog and cannot
    // move a deleted widget.
    PageEdgeKeeper(QWidget *page, QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            placeAtEdge(m_dialog);
        // The event is passed on, so the page still handles its own resize and show.
        return false;
    }

private:
    QWidget *m_dialog;
};

} // namespace

void TReportDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the form manager's placement, which centres a form.
    placeAtEdge(this);
}

void EmbedReportDialog(TvelTabSheet *page, TReportDialog *dialog)
{
    // The dialog keeps the application's font, not the page's larger one.
    QFont font = QApplication::font();
    // Setting the size to its own value looks idle but marks it as explicitly set; without that
    // mark the dialog would inherit the page's size.
    font.setPointSizeF(font.pointSizeF());
    dialog->setFont(font);
    // Reparenting hides a widget in Qt, hence the show() below. As a plain child, not a window,
    // the dialog passes the test in placeAtEdge.
    dialog->setParent(page, Qt::Widget);
    new PageEdgeKeeper(page, dialog);
    placeAtEdge(dialog);
    dialog->show();
    const QString caption = dialog->caption();
    // caption() has already picked the application's language, so both language slots get the same
    // text.
    page->setCaption_a(caption);
    page->setCaption_e(caption);
}

bool ReportOpenAllowed(const QString &screenKey)
{
    return HasPermission(screenKey, u"Open");
}
