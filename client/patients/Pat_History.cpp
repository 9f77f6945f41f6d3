// The patient history file.
#include "client/patients/Pat_History.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/MedHistoryCodec.h"
#include "client/patients/PatientLists.h"
#include "client/patients/PatientSaving.h"
#include "client/patients/PatientSearch.h"
#include "client/patients/Pat_HistoryRules.h"
#include "client/services/DiagnosticsUnion.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/FormDataSet.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using patients::MedHistoryRecord;

namespace {

// Shows a patient's history records one at a time, with read-only pages of his invoices and
// diagnostics. showRecord copies the current row of m_records into the widgets and into m_edit,
// which keeps the row number and the dates as integers. startEdit or Add raises m_editing, which
// blocks moving between records and marks the screen as unsaved. Save sends what collect gathers
// and reloads the rows. m_loading is raised while code fills the widgets, so that startEdit does
// not take this for the user's work.
const QString screenKey = QStringLiteral("Pat_History");

// Ends the operation with "You do not have permission to do this task"
// without the right.
void requireRight(QStringView action)
{
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(NoPermissionText());
}

// The record being edited as the form manager sees it: unsaved while the
// screen edits, so closing asks to save or cancel first.
class PendingRecord : public QObject, public FormDataSet
{
public:
    PendingRecord(QObject *parent, const bool &editing) : QObject(parent), m_editing(editing) {}
    QString dataSetName() const override { return QStringLiteral("Pat_Historydbmain"); }
    bool hasUnsavedChanges() const override { return m_editing; }
    void refreshData() override {}

private:
    // Bound by reference, so hasUnsavedChanges follows the screen's own flag without being told of
    // each change.
    const bool &m_editing;
};

// A date of 0 or below means that none is set and shows as an empty box.
QString dateText(int date)
{
    return date > 0 ? IntDateToSlashText(date) : QString();
}

} // namespace

TPatHistory::TPatHistory(QWidget *parent)
    : QWidget(parent), m_invoiceSource(&m_invoices), m_lineSource(&m_lines), m_diagnosticSource(&m_diagnostics)
{
    setObjectName(QStringLiteral("PatHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize
                   | TvelForm::FoCheckModified);
    Fx->setCaption_e(QStringLiteral("Patient history file"));
    Fx->setCaption_a(QStringLiteral("الملف الإلكتروني"));
    m_pending = new PendingRecord(this, m_editing);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));

    // Creates a toolbar button and stores it in the member passed by reference. The action is
    // copied into the connection, so it outlives this lambda, and it runs inside RunGuarded
    // because the actions can end by an abort. A default QKeyCombination means no hot key.
    const auto button = [this](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                               QKeyCombination key, std::function<void()> action) {
        b = Captioned<TvelSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                       QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (key != QKeyCombination())
            b->setHotKey(key);
        connect(b, &TvelSpeedButton::Click, this, [action] { RunGuarded(action); });
    };
    button(btnFirst, "btnFirst", "First", "الأول", QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp),
           [this] { First(); });
    button(btnPrior, "btnPrior", "Prior", "السابق", QKeyCombination(Qt::Key_PageUp), [this] { Prior(); });
    button(btnNext, "btnNext", "Next", "التالى", QKeyCombination(Qt::Key_PageDown), [this] { Next(); });
    button(btnLast, "btnLast", "Last", "الأخير", QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown),
           [this] { Last(); });
    button(btnAdd, "btnAdd", "Add", "إضافة", QKeyCombination(Qt::Key_F4), [this] { Add(); });
    button(btnSave, "btnSave", "Save", "حفظ", QKeyCombination(Qt::Key_F12), [this] { Save(); });
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", QKeyCombination(Qt::ControlModifier, Qt::Key_F12),
           [this] { Cancel(); });
    // A number not above 0, or the patient already shown, is ignored by SwitchPatient.
    button(btnPatient, "btnPatient", "Patient", "المريض", QKeyCombination(Qt::Key_F10),
           [this] { SwitchPatient(SelectPatient().units()); });
    button(btnPrint, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::ControlModifier, Qt::Key_P),
           [this] { Print(); });
    button(btnDesign, "btnDesign", "Design", "تصميم", QKeyCombination(Qt::Key_F7), [this] { Design(); });
    button(btnClose, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    // Both buttons depend on the same command, since printing and designing differ by one argument
    // only. The state is set once here; printOrDesign asks again at the time of use.
    btnPrint->setEnabled(CommandRegistered(QStringLiteral("PrintRep507")));
    btnDesign->setEnabled(btnPrint->isEnabled());
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnFirst, btnPrior, btnNext, btnLast, btnAdd, btnSave, btnCancel,
                                                       btnPatient, btnPrint, btnDesign, btnClose})
        bar->addWidget(w);
    lbCounter = new TvelLabel(this);
    lbCounter->setObjectName(QStringLiteral("lbCounter"));
    bar->addWidget(lbCounter);
    bar->addStretch();
    layout->addLayout(bar);
    lbPatient = new TvelLabel(this);
    lbPatient->setObjectName(QStringLiteral("lbPatient"));
    lbPatient->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt"));
    layout->addWidget(lbPatient);

    Pages = new TvelPageControl(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsRecord = Captioned<TvelTabSheet>(Pages, QStringLiteral("tsRecord"), QStringLiteral("History"),
                                       QStringLiteral("التاريخ المرضى"));
    tsRecord->setPageControl(Pages);
    auto *scroll = new QScrollArea(tsRecord);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is built without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(buildRecordPage());
    (new QVBoxLayout(tsRecord))->addWidget(scroll);
    tsInvoices = Captioned<TvelTabSheet>(Pages, QStringLiteral("tsInvoices"), QStringLiteral("Consult\\Procedure"),
                                         QStringLiteral("الكشوفات\\الاجراءات"));
    tsInvoices->setPageControl(Pages);
    buildInvoicesPage();
    tsDiagnostics = Captioned<TvelTabSheet>(Pages, QStringLiteral("tsDiagnostics"),
                                            QStringLiteral(" (Analysis - X-Ray - Ultrasound ) "),
                                            QStringLiteral(" ( تحاليل - اشعة سينية - رنين مغناطيسى ) "));
    tsDiagnostics->setPageControl(Pages);
    buildDiagnosticsPage();
    layout->addWidget(Pages, 1);
    // The history page scrolls: a work area lower than the whole page still
    // shows the window's bottom and its buttons.
    setMinimumSize(1000, 480);
    resize(1040, 800);
}

// The data sets and sources are members and are destroyed before the child widgets, which the
// QWidget base destructor deletes later. The grids are therefore detached first. The scroll
// handlers are cleared so that no data set calls back into a screen that is being taken apart.
TPatHistory::~TPatHistory()
{
    gInvoices->SetDataSource(nullptr);
    gLines->SetDataSource(nullptr);
    gDiagnostics->SetDataSource(nullptr);
    m_records.AfterScroll = nullptr;
    m_invoices.AfterScroll = nullptr;
}

QWidget *TPatHistory::buildRecordPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // A length above 0 makes an editable box that starts an edit when typed in; 0 makes a
    // read-only one.
    const auto edit = [this, page](TvelEdit *&e, const char *name, int length) {
        e = new TvelEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        if (length > 0) {
            e->setMaxLength(length);
            // textEdited fires for the user's typing and not for setText, so filling the boxes
            // from a record does not start an edit.
            connect(e, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { startEdit(); }); });
        } else {
            e->setReadOnly(true);
        }
    };
    const auto label = [page](const char *name, const char *english, const char *arabic) {
        auto *l = Captioned<TvelLabel>(page, QString::fromLatin1(name), QString::fromUtf8(english),
                                       QString::fromUtf8(arabic));
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        return l;
    };
    // Places a caption in `column` and a box with its picker button in `column + 1`. The box is
    // read-only, so a date changes through the picker alone and the integer in m_edit stays in
    // step with the text shown. `which` is the number that pickDate and SetPickedDate understand.
    const auto dateRow = [&](int row, int column, TvelEdit *&e, const char *name, int which, const char *english,
                             const char *arabic) {
        edit(e, name, 0);
        auto *pick = new QToolButton(page);
        pick->setObjectName(QStringLiteral("btn") + QLatin1String(name));
        pick->setText(QStringLiteral("…"));
        connect(pick, &QToolButton::clicked, this, [this, which] { RunGuarded([this, which] { pickDate(which); }); });
        // The joined name exists until the end of this statement, which is enough because label
        // turns it into a QString at once.
        grid->addWidget(label((QByteArray("lb") + name).constData(), english, arabic), row, column);
        auto *box = new QHBoxLayout;
        box->addWidget(e, 1);
        box->addWidget(pick);
        grid->addLayout(box, row, column + 1);
    };
    dateRow(0, 0, edTheDate, "edTheDate", 0, "Date", "التاريخ");
    grid->addWidget(label("lbDiagnose", "Diagnosis", "التشخيص"), 1, 0);
    edit(edDiagnose, "edDiagnose", patients::MedHistoryTextLength);
    grid->addWidget(edDiagnose, 1, 1, 1, 3);
    grid->addWidget(label("lbCT", "Current treatment(s)", "العلاج الحالى"), 2, 0);
    edit(edCT, "edCT", patients::MedHistoryTextLength);
    grid->addWidget(edCT, 2, 1, 1, 3);

    const char *const listTitles[4][2] = {{"Arthritis", "التهاب المفاصل"},
                                          {"Past medical history", "التاريخ المرضى السابق"},
                                          {"Past medical history", "التاريخ المرضى السابق"},
                                          {"Past medical history", "التاريخ المرضى السابق"}};
    auto *listRow = new QGridLayout;
    for (int l = 0; l < 4; ++l) {
        auto *box = Captioned<TvelGroupBox>(page, QStringLiteral("gbList%1").arg(l + 1),
                                            QString::fromUtf8(listTitles[l][0]), QString::fromUtf8(listTitles[l][1]));
        auto *boxLayout = new QVBoxLayout(box);
        lists[l] = new QListWidget(box);
        lists[l]->setObjectName(QStringLiteral("List%1").arg(l + 1));
        for (const QString &item : MedHistoryCodec::ListItems(l)) {
            auto *it = new QListWidgetItem(item, lists[l]);
            // Without ItemIsUserCheckable, Qt does not flip the tick itself on a click.
            // ClickListItem does so after startEdit has checked the right; with the flag set, a
            // click on the tick would be applied twice.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setCheckState(Qt::Unchecked);
        }
        lists[l]->setMinimumHeight(170);
        lists[l]->setMinimumWidth(120);
        connect(lists[l], &QListWidget::itemClicked, this, [this, l](QListWidgetItem *item) {
            RunGuarded([this, l, item] { ClickListItem(l, lists[l]->row(item)); });
        });
        boxLayout->addWidget(lists[l]);
        // Two lists a row: lists 0 and 1 above, 2 and 3 below. List 3 lands in row 1, column 1.
        listRow->addWidget(box, l / 2, l % 2);
    }
    grid->addLayout(listRow, 3, 0, 1, 4);
    dateRow(4, 0, edEyeExam, "edEyeExam", 1, "Date of last eye exam :", "تاريخ آخر فحص للعين :");
    dateRow(4, 2, edXray, "edXray", 2, "Date of last chest x-ray :", "تاريخ آخر أشعة للصدر :");
    dateRow(5, 0, edBoneDensity, "edBoneDensity", 3,
            "Date of last bone density test :", "تاريخ آخر فحص لكثافة العظام :");

    auto *mental = new TvelGroupBox(page);
    mental->setObjectName(QStringLiteral("gbMental"));
    mental->setTitle(QStringLiteral("Mental status examination"));
    auto *mentalGrid = new QGridLayout(mental);
    int row = 0;
    for (const MedHistoryCodec::MentalRow &r : MedHistoryCodec::MentalRows()) {
        auto *heading = new QLabel(r.heading, mental);
        heading->setStyleSheet(QStringLiteral("font-weight: bold"));
        mentalGrid->addWidget(heading, row, 0);
        int column = 1;
        for (int box : r.boxes) {
            auto *check = new QCheckBox(MedHistoryCodec::MentalBoxCaption(box), mental);
            check->setObjectName(QStringLiteral("cb%1").arg(box));
            // Kept by box number, not by place on the page, because showRecord and collect turn
            // the number into a character position.
            m_mental[box] = check;
            // clicked comes from the user only; setChecked in showRecord and Add does not raise
            // it.
            connect(check, &QCheckBox::clicked, this, [this] { RunGuarded([this] { startEdit(); }); });
            mentalGrid->addWidget(check, row, column++);
        }
        // The diagnosis and the treatments a box names take the row below it.
        if (r.boxes.contains(42) || r.boxes.contains(46)) {
            // Box 42 asks for a diagnosis and box 46 for treatments, so their rows get a text box
            // beneath. `row` moves on before the box is placed and once more after it, which keeps
            // the next heading off that line.
            TvelEdit *&e = r.boxes.contains(42) ? edCDT : edMDT;
            edit(e, r.boxes.contains(42) ? "edCDT" : "edMDT", patients::MedHistoryTextLength);
            mentalGrid->addWidget(e, ++row, 1, 1, 5);
        }
        ++row;
    }
    grid->addWidget(mental, 6, 0, 1, 4);
    grid->addWidget(label("lbRemarks", "Remarks", "ملاحظات"), 7, 0);
    edit(edRemarks, "edRemarks", patients::MedHistoryTextLength);
    grid->addWidget(edRemarks, 7, 1, 1, 3);
    // The boxes take the width; the captions keep theirs.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

// Builds the invoices grid with the lines of the current invoice below it. The two are linked by
// the AfterScroll handler, so moving in the upper grid refills the lower one.
void TPatHistory::buildInvoicesPage()
{
    auto *layout = new QVBoxLayout(tsInvoices);
    gInvoices = new TqalDBGrid(tsInvoices);
    gInvoices->setObjectName(QStringLiteral("gInvoices"));
    // The query does not supply debit, credit and DateStr; OnCalcFields works them out for each
    // row from NetCost, Amount and Bill_date.
    for (const char *name : {"debit", "credit"})
        m_invoices.Add<CurrencyField>(QString::fromLatin1(name)).SetFieldKind(FieldKind::Calculated);
    m_invoices.Add<StringField>(QStringLiteral("DateStr"), 12).SetFieldKind(FieldKind::Calculated);
    m_invoices.OnCalcFields = [](ClientDataSet &set) {
        const PatHistoryMoney m = PatHistoryMoneyOf(set.FieldByName(QStringLiteral("NetCost")).AsCurrency(),
                                                    set.FieldByName(QStringLiteral("Amount")).AsCurrency());
        set.FieldByName(QStringLiteral("debit")).SetAsCurrency(m.debit);
        set.FieldByName(QStringLiteral("credit")).SetAsCurrency(m.credit);
        set.FieldByName(QStringLiteral("DateStr"))
            .SetAsString(dateText(set.FieldByName(QStringLiteral("Bill_date")).AsInteger()));
    };
    // The names whole: a bill type ("Company patient"), a file type, a doctor.
    AddReadOnlyColumns(*gInvoices, {{"DateStr", "DateStr", "Date", "التاريخ", 90},
                                    {"BillTypeA", "BillTypeE", "Type", "النوع", 130},
                                    {"Bill_id", "Bill_id", "Serial", "الرقم", 70},
                                    {"File_id", "File_id", "File no.", "رقم الملف", 70},
                                    {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 130},
                                    {"DoctorNameA", "DoctorNameE", "Doctor name", "اسم الطبيب", 170},
                                    {"NetCost", "NetCost", "Cost", "التكلفة", 90},
                                    {"credit", "credit", "Credit", "دائن", 90},
                                    {"debit", "debit", "Debit", "مدين", 90}});
    gInvoices->SetDataSource(&m_invoiceSource);
    gInvoices->_OnCellColor = [this](GridEngine &, int, QColor &font, QColor &) {
        // Deleted invoices stay in the list in grey. The test for an empty set comes first, as
        // there would be no row to read the flag from.
        if (!m_invoices.IsEmpty() && m_invoices.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            font = GridEngine::colorOf(0x808080);
    };
    // Runs whenever the current invoice changes and reopens the lines for its number and type
    // together. With no invoice the lines are closed, so those of an earlier one don't remain on
    // view.
    m_invoices.AfterScroll = [this](ClientDataSet &set) {
        RunGuarded([this, &set] {
            if (set.IsEmpty()) {
                m_lines.Close();
                return;
            }
            ClientDataSet *lines = &m_lines;
            OpenRemoteDataSet(
                lines, QStringLiteral("Pat_Historydb2"),
                PatientSearch::LastVisitLinesSql(set.FieldByName(QStringLiteral("Bill_id")).AsInteger(),
                                                 set.FieldByName(QStringLiteral("Bill_type")).AsInteger()));
        });
    };
    gLines = new TqalDBGrid(tsInvoices);
    gLines->setObjectName(QStringLiteral("gLines"));
    AddReadOnlyColumns(*gLines, {{"Row_id", "Row_id", "#", "#", 50},
                                 {"name_a", "Name_e", "Consult\\Procedure", "الكشف\\الاجراء", 260},
                                 {"TechName_a", "TechName_e", "Technical", "الفنى", 150}});
    gLines->SetDataSource(&m_lineSource);
    layout->addWidget(gInvoices, 2);
    layout->addWidget(gLines, 1);
}

// Builds a single grid over the diagnostics of all kinds. The date and the kind are calculated
// fields, because the rows hold both as integers.
void TPatHistory::buildDiagnosticsPage()
{
    auto *layout = new QVBoxLayout(tsDiagnostics);
    gDiagnostics = new TqalDBGrid(tsDiagnostics);
    gDiagnostics->setObjectName(QStringLiteral("gDiagnostics"));
    m_diagnostics.Add<StringField>(QStringLiteral("DateStr"), 12).SetFieldKind(FieldKind::Calculated);
    m_diagnostics.Add<StringField>(QStringLiteral("Trans_Type"), 30).SetFieldKind(FieldKind::Calculated);
    m_diagnostics.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("DateStr"))
            .SetAsString(dateText(set.FieldByName(QStringLiteral("T_Date")).AsInteger()));
        // The label is already made in the interface language, which is why the Trans_Type column
        // below names the same field for both languages.
        set.FieldByName(QStringLiteral("Trans_Type"))
            .SetAsString(
                DiagnosticsKindLabel(set.FieldByName(QStringLiteral("T_type")).AsInteger(), Vel::AppRightToLeft()));
    };
    AddReadOnlyColumns(*gDiagnostics, {{"DateStr", "DateStr", "Date", "التاريخ", 90},
                                       {"Trans_ID", "Trans_ID", "Serial", "الرقم", 90},
                                       {"File_id", "File_id", "File no.", "رقم الملف", 90},
                                       {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 90},
                                       {"RefDoctorNameA", "RefDoctorNameE", "Ref. Doctor", "الطبيب المحول", 90},
                                       {"Trans_Type", "Trans_Type", "Type", "النوع", 90}});
    gDiagnostics->SetDataSource(&m_diagnosticSource);
    connect(gDiagnostics, &QAbstractItemView::doubleClicked, this, [this] {
        RunGuarded([this] {
            if (m_diagnostics.IsEmpty())
                return;
            // The serial alone does not say which kind of record is meant, so the type goes with
            // it, together with the patient.
            OpenDiagnosticsRecordOf(m_diagnostics.FieldByName(QStringLiteral("T_type")).AsInteger(),
                                    m_diagnostics.FieldByName(QStringLiteral("Trans_ID")).AsInteger(), m_custId);
        });
    });
    layout->addWidget(gDiagnostics);
}

// Returns false when there is no patient or the loading fails, and the caller then has to delete
// the form. m_custId is set before loading because the queries are built from it.
bool TPatHistory::OpenFor(qint64 custId)
{
    if (custId <= 0)
        return false;
    ColorFormGrids(this);
    Pages->setCurrentIndex(0);
    m_custId = custId;
    const bool opened = RunGuarded([this] {
        loadRecords();
        // The opening can fail without an exception, leaving the set inactive. Throwing here makes
        // RunGuarded return false in that case too, and skips the other pages.
        if (!m_records.Active())
            throw SilentAbort();
        loadPages();
    });
    Fx->Loaded();
    return opened;
}

// A choice that brings no new patient returns at once, so an edit in progress survives it.
// Otherwise the records are loaded first and the other pages after them, as in OpenFor.
void TPatHistory::SwitchPatient(qint64 custId)
{
    if (custId <= 0 || custId == m_custId)
        return;
    m_editing = false;
    m_custId = custId;
    loadRecords();
    loadPages();
}

// Reads the patient's records and name and shows the last row. showRecord runs even when the set
// did not open, so that the widgets are emptied and don't keep another record's values.
void TPatHistory::loadRecords()
{
    ClientDataSet *set = &m_records;
    OpenRemoteDataSet(set, QStringLiteral("Pat_Historydbmain"), PatHistoryRecordsSql(m_custId));
    const QVariant name =
        RemoteDLookup(QStringLiteral("Customers"),
                      Vel::AppRightToLeft() ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e"),
                      PatientSearch::PatientRowCriteria(m_custId));
    lbPatient->setText(QStringLiteral(" ") + name.toString());
    if (m_records.Active())
        m_records.Last();
    m_editing = false;
    showRecord();
}

// Fills the two read-only pages. A failure of the invoices is swallowed so that the diagnostics
// still load, while a failure of the diagnostics goes on to the caller and makes OpenFor return
// false.
void TPatHistory::loadPages()
{
    ClientDataSet *invoices = &m_invoices;
    try {
        OpenRemoteDataSet(invoices, QStringLiteral("Pat_Historydb1"), PatHistoryInvoicesSql(m_custId));
        if (m_invoices.Active())
            m_invoices.First();
    } catch (...) {
        // The invoices page stays empty.
    }
    // If the invoices failed to open, their scroll handler may not have run, and the lines would
    // still be those of the patient shown before.
    if (!m_invoices.Active() || m_invoices.IsEmpty())
        m_lines.Close();
    ClientDataSet *diagnostics = &m_diagnostics;
    OpenRemoteDataSet(diagnostics, QStringLiteral("Pat_Historydb3"),
                      DiagnosticsUnionSql(std::nullopt, 0, m_custId, DiagnosticsOrder::ByKind));
}

// Copies the current row into the widgets and m_edit. Without a row, texts become empty and
// numbers 0, so rowId 0 marks a record not yet stored, which Save treats as an addition.
void TPatHistory::showRecord()
{
    m_loading = true;
    const bool any = m_records.Active() && !m_records.IsEmpty();
    const auto text = [this, any](const char *name) {
        return any ? m_records.FieldByName(QString::fromLatin1(name)).AsString() : QString();
    };
    const auto number = [this, any](const char *name) {
        return any ? m_records.FieldByName(QString::fromLatin1(name)).AsInteger() : 0;
    };
    // Starting from a blank record keeps values of the one shown before from being carried along
    // into a save.
    m_edit = MedHistoryRecord();
    m_edit.custId = m_custId;
    m_edit.rowId = number("Row_id");
    m_edit.theDate = number("TheDate");
    m_edit.lastEyeExamDate = number("LasteyeExam_date");
    m_edit.lastXrayDate = number("LastXray_date");
    m_edit.lastBoneDensityTestDate = number("LastBoneDensityTest_date");
    edDiagnose->setText(text("Diagnose"));
    edCT->setText(text("CT"));
    edCDT->setText(text("CDT"));
    edMDT->setText(text("MDT"));
    edRemarks->setText(text("Remarks"));
    for (int l = 0; l < 4; ++l) {
        const QList<bool> ticks = MedHistoryCodec::TextToTicks(
            text(patients::MedHistoryListColumn(l).toLatin1().constData()), patients::MedHistoryListSizes[l]);
        for (int i = 0; i < lists[l]->count(); ++i)
            lists[l]->item(i)->setCheckState(ticks.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    const QList<bool> mental = MedHistoryCodec::TextToTicks(text("Mental_state"), patients::MentalStateBoxes);
    for (const auto &[box, check] : m_mental)
        check->setChecked(mental.value(box - 1));
    edTheDate->setText(dateText(m_edit.theDate));
    edEyeExam->setText(dateText(m_edit.lastEyeExamDate));
    edXray->setText(dateText(m_edit.lastXrayDate));
    edBoneDensity->setText(dateText(m_edit.lastBoneDensityTestDate));
    lbCounter->setText(QStringLiteral(" %1 ").arg(any ? m_records.RecNo() : 0));
    m_loading = false;
}

// Called on each change by the user, but acts on the first one only. A missing right ends it by an
// abort before m_editing is raised, so the screen stays in browsing.
void TPatHistory::startEdit()
{
    if (m_loading || m_editing)
        return;
    if (!m_records.Active() || m_records.IsEmpty()) {
        // Typing on a patient without records starts his first one.
        requireRight(u"Add");
        // Just m_edit and the date are set here. The widgets are left alone, because they already
        // hold the typing that started the record.
        m_edit = MedHistoryRecord();
        m_edit.custId = m_custId;
        m_edit.theDate = TodayIntDate();
        edTheDate->setText(dateText(m_edit.theDate));
    } else {
        requireRight(u"Edit");
    }
    m_editing = true;
}

// Empties the widgets and sets today's date without adding a row to m_records. Its position stays
// where it was, which lets Cancel return to the record shown before. While another edit is open
// the call does nothing.
void TPatHistory::Add()
{
    if (m_editing)
        return;
    requireRight(u"Add");
    m_loading = true;
    for (QListWidget *list : lists)
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    for (const auto &[box, check] : m_mental)
        check->setChecked(false);
    for (TvelEdit *e : {edDiagnose, edCT, edCDT, edMDT, edRemarks, edEyeExam, edXray, edBoneDensity})
        e->clear();
    m_loading = false;
    m_edit = MedHistoryRecord();
    m_edit.custId = m_custId;
    m_edit.theDate = TodayIntDate();
    edTheDate->setText(dateText(m_edit.theDate));
    lbCounter->setText(QStringLiteral(" * "));
    m_editing = true;
}

// Starts from m_edit, which holds the row number and the four dates, and takes the ticks and texts
// from the widgets. Each list's text has one character per item, in display order.
MedHistoryRecord TPatHistory::collect() const
{
    MedHistoryRecord r = m_edit;
    r.custId = m_custId;
    for (int l = 0; l < 4; ++l) {
        QList<bool> ticks;
        for (int i = 0; i < lists[l]->count(); ++i)
            ticks << (lists[l]->item(i)->checkState() == Qt::Checked);
        r.lists[l] = MedHistoryCodec::TicksToText(ticks);
    }
    // Starts at full length with all boxes off, so a position without a check box still gets its
    // "0". MentalStateBoxes must be at least the highest box number, since box 47 writes entry 46.
    QList<bool> mental(patients::MentalStateBoxes, false);
    for (const auto &[box, check] : m_mental)
        mental[box - 1] = check->isChecked();
    r.mentalState = MedHistoryCodec::TicksToText(mental);
    r.diagnose = edDiagnose->text();
    r.ct = edCT->text();
    r.cdt = edCDT->text();
    r.mdt = edMDT->text();
    r.remarks = edRemarks->text();
    return r;
}

// Sends the whole record and reloads on success. m_editing is lowered only after a good answer, so
// a refused save leaves the typed values in place to be corrected and sent again.
void TPatHistory::Save()
{
    if (!m_editing)
        return;
    // A row number above 0 means a stored record, so its change needs the Edit right; 0 means a
    // new one and needs Add.
    requireRight(m_edit.rowId > 0 ? u"Edit" : u"Add");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MedHistorySaveAnswer answer = SaveMedHistoryOnServer(collect());
    QApplication::restoreOverrideCursor();
    if (!answer.ok())
        ShowErrorAbort(answer.unanswered ? answer.error : QStringLiteral("Error: ") + answer.error);
    m_editing = false;
    loadRecords();
    // loadRecords goes to the last row, which need not be the saved one. If the saved row is found
    // it is shown instead; if not, the last one stays on view.
    if (m_records.Locate(QStringLiteral("Row_id"), answer.rowId))
        showRecord();
}

// Nothing has been written to m_records during the edit, so showing its current row again is
// enough to undo both a change and an addition.
void TPatHistory::Cancel()
{
    m_editing = false;
    showRecord();
}

// Moving is refused during an edit, here and in Prior, Next and Last, because showRecord would
// overwrite m_edit and the widgets with another row. With no records it shows the blank state.
void TPatHistory::First()
{
    if (m_editing || !m_records.Active())
        return;
    m_records.First();
    showRecord();
}

void TPatHistory::Prior()
{
    if (m_editing || !m_records.Active())
        return;
    m_records.Prior();
    showRecord();
}

void TPatHistory::Next()
{
    if (m_editing || !m_records.Active())
        return;
    m_records.Next();
    showRecord();
}

void TPatHistory::Last()
{
    if (m_editing || !m_records.Active())
        return;
    m_records.Last();
    showRecord();
}

// Flips one item after startEdit has agreed. When the right is missing, the abort comes before the
// flip, so the tick still shows what is stored. Numbers out of range are ignored.
void TPatHistory::ClickListItem(int list, int item)
{
    if (list < 0 || list >= 4 || item < 0 || item >= lists[list]->count())
        return;
    startEdit();
    // startEdit also returns without an edit while the widgets are being filled.
    if (!m_editing)
        return;
    QListWidgetItem *it = lists[list]->item(item);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TPatHistory::ListItemTicked(int list, int item) const
{
    return list >= 0 && list < 4 && item >= 0 && item < lists[list]->count()
           && lists[list]->item(item)->checkState() == Qt::Checked;
}

// Uses find, so asking for an unknown box gives nullptr and adds no entry to the map.
QCheckBox *TPatHistory::MentalBox(int box) const
{
    const auto it = m_mental.find(box);
    return it == m_mental.end() ? nullptr : it->second;
}

// `which` is 0 for the record's date, 1 for the eye exam and 2 for the chest x-ray; any other
// number means the bone density test. A result of 0 from the picker changes nothing and starts no
// edit.
void TPatHistory::pickDate(int which)
{
    const int current = which == 0   ? m_edit.theDate
                        : which == 1 ? m_edit.lastEyeExamDate
                        : which == 2 ? m_edit.lastXrayDate
                                     : m_edit.lastBoneDensityTestDate;
    if (const int picked = PickDateFrom(SetupData.UseHijri, current))
        SetPickedDate(which, picked);
}

void TPatHistory::SetPickedDate(int which, int date)
{
    // Must come before the date is written: for a patient without records startEdit replaces
    // m_edit with a blank record, and a date stored earlier would be lost.
    startEdit();
    if (!m_editing)
        return;
    int *field = which == 0   ? &m_edit.theDate
                 : which == 1 ? &m_edit.lastEyeExamDate
                 : which == 2 ? &m_edit.lastXrayDate
                              : &m_edit.lastBoneDensityTestDate;
    // Follows the same numbering as the field above; the two choices have to agree, or the box
    // would show a date that is saved under another name.
    TvelEdit *box = which == 0 ? edTheDate : which == 1 ? edEyeExam : which == 2 ? edXray : edBoneDensity;
    *field = date;
    box->setText(dateText(date));
}

// Passes the command one text of patient, row and mode: patient 25 with row 3 gives "25|3|0" to
// print and "25|3|1" to design. Only numbers are sent, so values typed but not saved could not
// appear, and the call does nothing during an edit.
void TPatHistory::printOrDesign(bool design)
{
    if (m_editing || !m_records.Active() || m_records.IsEmpty() || !CommandRegistered(QStringLiteral("PrintRep507")))
        return;
    RunCommand(QStringLiteral("PrintRep507"), QStringLiteral("%1|%2|%3")
                                                  .arg(m_custId)
                                                  .arg(m_records.FieldByName(QStringLiteral("Row_id")).AsInteger())
                                                  .arg(design ? 1 : 0));
}

void TPatHistory::Print()
{
    printOrDesign(false);
}

void TPatHistory::Design()
{
    printOrDesign(true);
}

// Opens the history of a known patient. A form that could not load is deleted directly, because it
// was never shown and so no close will trigger its deletion on closing.
void ShowPatHistoryFor(Currency custId)
{
    if (!CheckOpen(screenKey))
        return;
    auto *form = new TPatHistory;
    if (!form->OpenFor(custId.units())) {
        delete form;
        return;
    }
    ShowInMainWindow(form);
}

void ShowPatHistory()
{
    // Checked before the patient is asked for, so that a user who may not open the screen is not
    // made to choose one first. ShowPatHistoryFor repeats the check because it can also be called
    // on its own.
    if (!CheckOpen(screenKey))
        return;
    const Currency cust = SelectPatient();
    if (cust == Currency())
        return;
    ShowPatHistoryFor(cust);
}
