// The analysis screens' shared window.
#include "client/diagnostics/AnalysisForm.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/DiagnosticsCalls.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/ProgBar.h"
#include "client/diagnostics/Select_Lab_Test.h"
#include "client/diagnostics/Select_Test_item.h"
#include "client/patients/Cust_Select.h"
#include "client/services/ListFills.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>
#include <memory>

using namespace diagnostics;

namespace {

// Both languages are kept here because the window's text list and the progress window of
// addTestItems use the same words.
const QString loadingE = QStringLiteral("Please wait until loading test items");
const QString loadingA = QStringLiteral("الرجاء الانتظار حتى يتم تحميل عناصر التحليل");

// Takes both languages of a refusal from DiagnosticsRefusalText, Arabic first as TxBilingualItem
// expects, so the window's list and the messages of headerBeforePost cannot drift apart.
TxBilingualItem refusal(int id, DiagnosticsRefusal r)
{
    return {id, DiagnosticsRefusalText(r, true), DiagnosticsRefusalText(r, false)};
}

// A watcher of the grid's focus: entering the grid posts a pending header edit.
class GridEntry : public QObject
{
public:
    // The parent given here owns the watcher, so it lives as long as the window whose member
    // function it calls.
    GridEntry(QObject *parent, std::function<void()> entered) : QObject(parent), m_entered(std::move(entered)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt does not allow an exception to leave an event handler, and saving the header may
        // raise one, so the action runs through RunGuarded. The event is then passed on, and the
        // grid still receives its focus.
        if (event->type() == QEvent::FocusIn)
            RunGuarded(m_entered);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_entered;
};

} // namespace

// The list is built on the first call and shared by every window of the class. The texts are found
// by id, not by position, so an id must stay unique and match the Msg constants used with
// GetBiString.
const TxBiStrings &TAnalysisForm::Strings()
{
    using R = DiagnosticsRefusal;
    static const TxBiStrings strings{
        refusal(1, R::AnalysisReferenceDoctor),
        refusal(2, R::Pathologist),
        refusal(3, R::LaboratoryMissing),
        refusal(4, R::LaboratoryLocked),
        refusal(MsgVoided, R::RecordDeleted),
        refusal(6, R::RowTestMissing),
        refusal(7, R::RowItemMissing),
        refusal(8, R::RowTestInvalid),
        refusal(9, R::RowItemInvalid),
        refusal(10, R::RowItemExists),
        {MsgNoDeleteRight, QStringLiteral("ليس لديك صلاحية الحذف."),
         QStringLiteral("You don't have permition to delete.")},
        {MsgDeleteAll, QStringLiteral("سيتم حذف جميع العناصر."), QStringLiteral("All items will be deleted.")},
        {13, loadingA, loadingE},
        {MsgDeletedStatus, QStringLiteral("هذا السجل محذوف."), QStringLiteral("This record is deleted.")},
        {MsgTestWithoutItems,
         QStringLiteral("لا توجد عناصر لهذا التحليل في هذا المختبر: أضف عناصره في \"بيانات التحاليل\" أولاً."),
         QStringLiteral("This test has no items in this laboratory: add its items in \"Clinical analysis Details\" "
                        "first.")},
        {MsgHowToAdd,
         QStringLiteral("لإضافة عنصر: اختر المختبر، ثم اضغط مسافة في عمود التحليل أو العنصر. \"نسخ تحليل\" يضيف كل "
                        "عناصر تحليل."),
         QStringLiteral("To add an item: choose the laboratory, then press Space in the Test or Item column. "
                        "\"Test Copy\" adds every item of a test.")},
    };
    return strings;
}

// Builds the window without fetching any data; Open does that and can fail. The data sources are
// joined to their datasets before any control binds to them, and the hooks come last because
// hookHeader hands over xCustName and xTimeStr, which buildHeader creates.
TAnalysisForm::TAnalysisForm(AnalysisType type, int number, Currency patient, const QString &objectName,
                             const QString &caption_e, const QString &caption_a, QWidget *parent)
    : TSavingGridsForm(parent), m_type(type), m_number(number), m_patient(patient)
{
    setObjectName(objectName);
    m_headerSource.SetDataSet(&m_header);
    m_rowSource.SetDataSet(&m_rows);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    Fx->setCaption_e(caption_e);
    Fx->setCaption_a(caption_a);
    // The rule hangs on the form's close event, so it runs by whichever way the window closes, the
    // Close button included.
    Fx->setOnClose([this](QObject *, TvelForm::CloseAction &) { closeRule(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, caption_e, caption_a));
    buildToolbar(layout);
    buildHeader(layout);
    buildGrid(layout);
    m_below = new QVBoxLayout;
    layout->addLayout(m_below);
    hookHeader();
    hookRows();
    resize(820, 640);
}

// The datasets are members and die before the base class deletes the child controls. The handlers
// are cleared and the controls detached first; otherwise a late notice would call into a
// half-destroyed window, or a control would keep a pointer to a data source that is gone.
TAnalysisForm::~TAnalysisForm()
{
    m_headerSource.OnDataChange = nullptr;
    m_rows.AfterScroll = nullptr;
    DetachDataControls(this);
}

// Save and Cancel carry their action themselves; the buttons with atUserOnClick do nothing until
// their Click is connected at the end of this method. The data source given to a button decides
// whose state enables it.
void TAnalysisForm::buildToolbar(QVBoxLayout *layout)
{
    m_toolbar = new QHBoxLayout;
    // The button pointer is taken by reference so that the new button lands in the window's
    // member; the connections below rely on these members being set.
    const auto button = [&](TveldbSpeedButton *&b, DataSource &source, const char *name, const char *english,
                            const char *arabic, TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = NewDataActionButton(this, source, name, english, arabic, action, when, key, 56);
        m_toolbar->addWidget(b);
    };
    button(btnSave, m_headerSource, "btnSave", "Save", "حفظ", TxActionType::atSave, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::Key_F12));
    button(btnCancel, m_headerSource, "btnCancel", "Cancel", "إلغاء", TxActionType::atCancel,
           TxEnabledWhenType::txEditing, QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    button(btnDelete, m_headerSource, "btnDelete", "Delete", "حذف", TxActionType::atUserOnClick,
           TxEnabledWhenType::txBrowsingNotEmpty, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    button(btnRefresh, m_headerSource, "btnRefresh", "Refresh", "تحديث", TxActionType::atUserOnClick,
           TxEnabledWhenType::txBrowsing, QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    button(btnPrint, m_headerSource, "btnPrint", "Print", "طباعة", TxActionType::atUserOnClick,
           TxEnabledWhenType::txBrowsingNotEmpty, QKeyCombination(Qt::Key_F10));
    button(btnTestCopy, m_headerSource, "btnTestCopy", "Test Copy", "نسخ تحليل", TxActionType::atUserOnClick,
           TxEnabledWhenType::txAllways, QKeyCombination());
    // This button follows the rows, not the header: it is enabled only while the rows are being
    // browsed and at least one exists.
    button(btnDeleteAll, m_rowSource, "btnDeleteAll", "Delete All", "حذف الكل", TxActionType::atUserOnClick,
           TxEnabledWhenType::txBrowsingNotEmpty, QKeyCombination());
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    m_toolbar->addWidget(btnClose);
    m_toolbar->addStretch();
    layout->addLayout(m_toolbar);
    connect(btnDelete, &TveldbSpeedButton::Click, this, [this] { Delete(); });
    connect(btnRefresh, &TveldbSpeedButton::Click, this, [this] { Refresh(); });
    connect(btnPrint, &TveldbSpeedButton::Click, this, [this] { Print(); });
    connect(btnTestCopy, &TveldbSpeedButton::Click, this, [this] { TestCopy(); });
    connect(btnDeleteAll, &TveldbSpeedButton::Click, this, [this] { DeleteAll(); });
}

// Each box and list is bound to a field of the header by name, so opening, scrolling and editing
// the dataset fill them without copying code. CustName and TimeStr are not stored columns:
// openHeader adds them as calculated fields and calcHeader fills them.
void TAnalysisForm::buildHeader(QVBoxLayout *layout)
{
    auto *grid = new QGridLayout;
    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, name, english, arabic);
    };
    xTrans_ID = NewRecordEdit(this, m_headerSource, "xTrans_ID", "Trans_ID", true, 110);
    xAnalysis_Date = NewRecordEdit(this, m_headerSource, "xAnalysis_Date", "Analysis_Date", true, 110);
    xTimeStr = NewRecordEdit(this, m_headerSource, "xTimeStr", "TimeStr", true, 110);
    xCustName = NewRecordEdit(this, m_headerSource, "xCustName", "CustName", true, 110);
    cbRefDoctor = NewRecordDropList(this, m_headerSource, "cbRefDoctor", "Ref_Doctor_ID");
    cbPathologist = NewRecordDropList(this, m_headerSource, "cbPathologist", "Pathologist_ID");
    cbLab = NewRecordDropList(this, m_headerSource, "cbLab", "Lab_ID");
    xRep_Comment = new TDbMemo(this);
    xRep_Comment->setObjectName(QStringLiteral("xRep_Comment"));
    xRep_Comment->setDataSource(&m_headerSource);
    xRep_Comment->setDataField(QStringLiteral("Rep_Comment"));
    xRep_Comment->setFixedHeight(44);
    lbDeletedStatus = NewDeletedStatusLabel(this);

    grid->addWidget(label("lbTrans_ID", "Analysis No. :", "رقم التحليل :"), 0, 0);
    grid->addWidget(xTrans_ID, 0, 1);
    grid->addWidget(label("lbDate", "Date :", "التاريخ :"), 0, 2);
    grid->addWidget(xAnalysis_Date, 0, 3);
    grid->addWidget(label("lbTime", "Time :", "الوقت :"), 0, 4);
    grid->addWidget(xTimeStr, 0, 5);
    grid->addWidget(label("lbCustName", "Patient :", "المريض :"), 1, 0);
    grid->addWidget(xCustName, 1, 1, 1, 3);
    grid->addWidget(lbDeletedStatus, 1, 4, 1, 2);
    grid->addWidget(label("lbRefDoctor", "Ref. Doctor :", "الطبيب المحول :"), 2, 0);
    grid->addWidget(cbRefDoctor, 2, 1);
    grid->addWidget(label("lbPathologist", "Pathologist :", "طبيب المختبر :"), 2, 2);
    grid->addWidget(cbPathologist, 2, 3);
    grid->addWidget(label("lbLab", "Laboratory :", "المختبر :"), 3, 0);
    grid->addWidget(cbLab, 3, 1);
    grid->addWidget(label("lbComment", "Comment :", "التعليق :"), 4, 0);
    grid->addWidget(xRep_Comment, 4, 1, 1, 5);
    grid->setColumnStretch(5, 1);
    layout->addLayout(grid);
}

// Builds the row buttons, the grid and the hint below it. The columns are not made here; they come
// through addColumn.
void TAnalysisForm::buildGrid(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbResults"), QStringLiteral("Results"), QStringLiteral("النتائج")));
    bar->addStretch();
    const auto button = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            TxActionType action, TxEnabledWhenType when) {
        b = NewDataActionButton(this, m_rowSource, name, english, arabic, action, when, {}, 56);
        bar->addWidget(b);
    };
    button(btnRowDelete, "btnRowDelete", "Delete row", "حذف السطر", TxActionType::atDelete,
           TxEnabledWhenType::txBrowsingNotEmpty);
    button(btnRowSave, "btnRowSave", "Save row", "حفظ السطر", TxActionType::atSave, TxEnabledWhenType::txEditing);
    // The row buttons use the same keys as the header's Save and Cancel. Each pair is tied to the
    // editing state of its own data source, and entering the grid posts a pending header edit
    // first.
    btnRowSave->setHotKey(QKeyCombination(Qt::Key_F12));
    button(btnRowCancel, "btnRowCancel", "Cancel row", "إلغاء السطر", TxActionType::atCancel,
           TxEnabledWhenType::txEditing);
    btnRowCancel->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    layout->addLayout(bar);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("GResults"));
    G->SetDataSource(&m_rowSource);
    // Rows are saved under the analysis's number, so a new or changed header is posted as soon as
    // the focus enters the grid.
    G->installEventFilter(new GridEntry(this, [this] { saveHeader(); }));
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers) {
        // A key of 0 means it has already been dealt with; setting key to 0 below likewise keeps
        // the grid from acting on it.
        if (key == 0)
            return;
        if (Voided()) {
            key = 0; // a voided analysis takes no key in its rows
            return;
        }
        const Field *field = G->SelectedField();
        // Space opens the choice only in the columns picksIn names; in other columns, such as a
        // result being typed, it stays an ordinary blank.
        if (key == Qt::Key_Space && field && picksIn(field->FieldName())) {
            key = 0;
            PickItem();
        }
    };
    layout->addWidget(G, 1);
    lbHowToAdd = Captioned<TvelLabel>(this, QStringLiteral("lbHowToAdd"), Strings().GetString(MsgHowToAdd, false),
                                      Strings().GetString(MsgHowToAdd, true));
    lbHowToAdd->setWordWrap(true);
    layout->addWidget(lbHowToAdd);
}

// An empty fieldA means the column shows the same field in both languages; a second name is needed
// only where the data has separate English and Arabic columns. The grid is told of the change
// after the column is complete.
void TAnalysisForm::addColumn(const QString &fieldE, const QString &fieldA, const QString &english,
                              const QString &arabic, int width, bool readOnly)
{
    GridColumn &c = G->AddColumn();
    c.FieldName_e = fieldE;
    c.FieldName_a = fieldA.isEmpty() ? fieldE : fieldA;
    c.Caption_e = english;
    c.Caption_a = arabic;
    c.SetWidth(width);
    c.ReadOnly = readOnly;
    G->ColumnsChanged();
}

// Ties the header's events to the rules of this window. The server is asked in BeforePost, so a
// refusal raised there stops the post and the user's entries stay in the boxes.
void TAnalysisForm::hookHeader()
{
    HookRecordWindow(
        this, m_header, m_headerSource, ScreenKey(), {xCustName, xTimeStr}, [this] { m_number = AnalysisNumber(); },
        [this] { showDeletedStatus(); });
    m_header.OnNewRecord = [this](ClientDataSet &) { newHeader(); };
    m_header.BeforeEdit = [this](ClientDataSet &) { headerBeforeEdit(); };
    m_header.BeforePost = [this](ClientDataSet &) { headerBeforePost(); };
    m_header.OnCalcFields = [this](ClientDataSet &) { calcHeader(); };
}

void TAnalysisForm::hookRows()
{
    // Runs before any new row, typed, picked or copied. The voided state and the right are checked
    // first, so a refused insert does not save the header as a side effect. Then the header is
    // posted, and if there is still no number the insert ends silently, since a row without one
    // could not be stored.
    m_rows.BeforeInsert = [this](ClientDataSet &) {
        refuseOnVoided();
        if (!HasPermission(ScreenKey(), u"Add"))
            ShowErrorAbort(NoPermissionText());
        saveHeader();
        if (AnalysisNumber() == 0)
            throw SilentAbort();
    };
    // A new row takes its number and laboratory from the header. Test and item start at 0, meaning
    // not chosen yet, until PickItem or addTestItems sets them.
    m_rows.OnNewRecord = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Trans_Id")).SetAsInteger(AnalysisNumber());
        set.FieldByName(QStringLiteral("Lab_ID"))
            .SetAsInteger(m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger());
        set.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Item_ID")).SetAsInteger(0);
    };
    m_rows.BeforeEdit = [this](ClientDataSet &) {
        refuseOnVoided();
        if (!HasPermission(ScreenKey(), u"Edit"))
            ShowErrorAbort(NoPermissionText());
    };
    m_rows.BeforePost = [this](ClientDataSet &) { rowBeforePost(); };
    // rowBeforePost has already stored the row on the server, so the local change log is merged
    // and nothing remains pending. The rows are then read again, which brings the stored names and
    // order, and the saved row is found by its keys.
    m_rows.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog();
        reloadRows(set.FieldByName(QStringLiteral("Test_ID")).AsInteger(),
                   set.FieldByName(QStringLiteral("Item_ID")).AsInteger());
        rowSaved();
    };
    // The server deletes the row before the dataset does. When it refuses, the exception stops the
    // local delete and the row stays visible, so grid and server keep the same rows.
    m_rows.BeforeDelete = [this](ClientDataSet &set) {
        if (!HasPermission(ScreenKey(), u"Delete"))
            ShowErrorAbort(NoPermissionText());
        refuseOnVoided();
        const int number = AnalysisNumber(), test = set.FieldByName(QStringLiteral("Test_ID")).AsInteger(),
                  item = set.FieldByName(QStringLiteral("Item_ID")).AsInteger();
        ServedOrAbort([&] { return DiagnosticsCalls::DeleteAnalysisRow(m_type, number, test, item); }, G);
    };
    m_rows.AfterDelete = [](ClientDataSet &set) { set.MergeChangeLog(); };
    // While m_copying is set, the many moves of a reload or a copy are not reported; the method
    // that set it reports the final row once.
    m_rows.AfterScroll = [this](ClientDataSet &) {
        if (!m_copying)
            currentRowChanged();
    };
}

// Loads the lists, then the header with its rows, and answers whether the window can be shown.
// False means the caller must dispose of the form, as ShowAnalysisForm does.
bool TAnalysisForm::Open()
{
    try {
        Fx->Loaded();
        ColorFormGrids(this);
        // The lists are filled before the header opens, so the ids it brings already have names to
        // be shown by.
        FillDropListFromProvider(*cbRefDoctor, AnalysisRules::DoctorsSql(), QStringLiteral("Doctor_id"),
                                 QStringLiteral("NameE"), QStringLiteral("NameA"));
        FillDropListFromProvider(*cbPathologist, AnalysisRules::DoctorsSql(), QStringLiteral("Doctor_id"),
                                 QStringLiteral("NameE"), QStringLiteral("NameA"));
        FillDropListFromProvider(*cbLab, AnalysisRules::LabsSql(), QStringLiteral("Lab_Id"), QStringLiteral("NameE"),
                                 QStringLiteral("NameA"));
        openHeader(m_number);
        if (!m_header.Active())
            return false;
        LoadGridSettings();
        // Number 0 asks for a new analysis: the header goes straight into insert, and newHeader
        // fills its starting values.
        if (m_number == 0)
            m_header.Append();
    } catch (const SilentAbort &) {
        // A silent abort has nothing more to tell the user, so it only ends the opening; other
        // exceptions are shown with the window's name.
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    cbRefDoctor->setFocus();
    return true;
}

// Serves both the first opening and Refresh. The rows are loaded after the header because their
// query takes the number from the header just opened.
void TAnalysisForm::openHeader(int number)
{
    // The calculated fields are added once and stay with the dataset when it is opened again. They
    // are added together, so finding DeletedStatus is enough to know that all three exist.
    if (!m_header.FindField(QStringLiteral("DeletedStatus")))
        for (const char *name : {"DeletedStatus", "CustName", "TimeStr"})
            m_header.Add<StringField>(QString::fromLatin1(name), 100).SetFieldKind(FieldKind::Calculated);
    ClientDataSet *set = &m_header;
    OpenRemoteDataSet(set,
                      m_type == AnalysisType::Sensitivity ? QStringLiteral("Lab_Analysis_SenDBa")
                                                          : QStringLiteral("Lab_AnalysisDBa"),
                      AnalysisRules::HeaderSql(number));
    if (m_header.Active()) {
        xAnalysis_Date->dataLink().Reset();
    }
    reloadRows();
    showDeletedStatus();
}

// Reads the rows again and, when test or item is not 0, returns to that row. The default 0, 0 asks
// for no particular row.
void TAnalysisForm::reloadRows(int test, int item)
{
    // The flag is kept because the dataset is reused: its extra fields must be added before the
    // first opening and not a second time.
    if (!m_rowFieldsAdded) {
        m_rowFieldsAdded = true;
        addRowFields();
    }
    ClientDataSet *set = &m_rows;
    // The earlier value is kept because this method also runs inside addTestItems. There m_copying
    // is already true, is put back to true, and no notice goes out; on a plain reload it returns
    // to false and one notice follows.
    const bool copying = m_copying;
    m_copying = true; // one notice of the new current row, below
    OpenRemoteDataSet(set,
                      m_type == AnalysisType::Sensitivity ? QStringLiteral("Lab_Analysis_SenTestItems")
                                                          : QStringLiteral("Lab_AnalysisTestItems"),
                      AnalysisRules::RowsSql(AnalysisNumber(), m_type));
    if (m_rows.Active() && (test != 0 || item != 0))
        m_rows.Locate(QStringLiteral("Test_ID;Item_ID"), QVariantList{test, item});
    m_copying = copying;
    if (!m_copying)
        currentRowChanged();
}

// Does nothing while the header is only browsed, so callers may use it freely. Otherwise the post
// runs headerBeforePost, and a refusal there raises through to the caller, which must not go on to
// save rows.
void TAnalysisForm::saveHeader()
{
    if (m_header.State() == DataSetState::Insert || m_header.State() == DataSetState::Edit)
        m_header.Post();
}

// 0 stands for no usable number: the header is closed, empty, or new and not saved yet. Callers
// test for 0 before they store or delete anything under the number.
int TAnalysisForm::AnalysisNumber() const
{
    if (!m_header.Active() || m_header.IsEmpty())
        return 0;
    return m_header.FieldByName(QStringLiteral("Trans_ID")).AsInteger();
}

bool TAnalysisForm::Voided() const
{
    return m_header.Active() && !m_header.IsEmpty() && m_header.FieldByName(QStringLiteral("Deleted")).AsBoolean();
}

// Raises when the analysis is voided, so the caller's next line runs only for one that may still
// change.
void TAnalysisForm::refuseOnVoided() const
{
    if (Voided())
        ShowErrorAbort(Fx->GetBiString(MsgVoided));
}

// Trans_ID stays 0 until the server gives a number in headerBeforePost. The doctors and the
// laboratory also start at 0, not chosen, and it is left to the checks before the post to judge
// them.
void TAnalysisForm::newHeader()
{
    const QTime now = QTime::currentTime();
    m_header.FieldByName(QStringLiteral("Trans_ID")).SetAsInteger(0);
    m_header.FieldByName(QStringLiteral("AnalysisType")).SetAsInteger(int(m_type));
    m_header.FieldByName(QStringLiteral("Cust_ID")).SetAsCurrency(m_patient);
    m_header.FieldByName(QStringLiteral("Ref_Doctor_ID")).SetAsInteger(0);
    m_header.FieldByName(QStringLiteral("Pathologist_ID")).SetAsInteger(0);
    m_header.FieldByName(QStringLiteral("Lab_ID")).SetAsInteger(0);
    m_header.FieldByName(QStringLiteral("Analysis_Date")).SetAsInteger(TodayIntDate());
    m_header.FieldByName(QStringLiteral("Analysis_time")).SetAsInteger(Vel::QTimeToIntTime(now));
    m_header.FieldByName(QStringLiteral("User_Id")).SetAsInteger(int(CurrentUser.User_id));
    m_header.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(false);
}

// Runs before the first change of an existing header, so a user without the right, or on a voided
// analysis, is stopped before typing rather than at the save.
void TAnalysisForm::headerBeforeEdit()
{
    if (!HasPermission(ScreenKey(), u"Edit"))
        ShowErrorAbort(NoPermissionText());
    refuseOnVoided();
}

// Copies the record into an AnalysisHeader, checks it here, then saves it on the server. Any
// refusal raises, so the local post happens only after the server has accepted the header.
void TAnalysisForm::headerBeforePost()
{
    AnalysisHeader h;
    h.transId = m_header.FieldByName(QStringLiteral("Trans_ID")).AsInteger();
    h.type = m_type;
    h.custId = m_header.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units();
    h.refDoctorId = m_header.FieldByName(QStringLiteral("Ref_Doctor_ID")).AsInteger();
    h.pathologistId = m_header.FieldByName(QStringLiteral("Pathologist_ID")).AsInteger();
    h.labId = m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger();
    h.date = m_header.FieldByName(QStringLiteral("Analysis_Date")).AsInteger();
    h.time = m_header.FieldByName(QStringLiteral("Analysis_time")).AsInteger();
    h.comment = m_header.FieldByName(QStringLiteral("Rep_Comment")).AsString();
    h.deleted = m_header.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    // The date was typed in this workstation's calendar, as it logged in.
    h.iAdjust = SetupData.iHijriAdjust;
    // The checks the window can make, each refusal at its list.
    AnalysisHeaderFacts facts;
    facts.header = h;
    // For an existing record the old laboratory goes along with the newly chosen one, and hasRows
    // tells whether rows depend on it. With laboratory 3 stored, 5 chosen and rows present, the
    // check has what it needs to see the change. A new record has no stored laboratory.
    if (m_header.State() != DataSetState::Insert)
        facts.storedLab = m_header.FieldByName(QStringLiteral("Lab_ID")).OldValue().toInt();
    facts.hasRows = m_rows.Active() && !m_rows.IsEmpty();
    const DiagnosticsRefusal refused = AnalysisHeaderRefusal(facts);
    if (refused != DiagnosticsRefusal::None) {
        QWidget *focus = nullptr;
        // The focus goes to the list at fault only when focusRefusedList allows it; for a refusal
        // that belongs to no list it stays null and just the message appears.
        if (focusRefusedList()) {
            if (refused == DiagnosticsRefusal::AnalysisReferenceDoctor)
                focus = cbRefDoctor;
            else if (refused == DiagnosticsRefusal::Pathologist)
                focus = cbPathologist;
            else if (refused == DiagnosticsRefusal::LaboratoryMissing
                     || refused == DiagnosticsRefusal::LaboratoryLocked)
                focus = cbLab;
        }
        ShowErrorAbort(DiagnosticsRefusalText(refused, Vel::AppRightToLeft()), focus);
    }
    const DiagnosticsAnswer a = ServedOrAbort([&] { return DiagnosticsCalls::SaveAnalysis(h); }, nullptr);
    // For a new analysis this replaces the 0 with the number the server gave. From here on
    // AnalysisNumber returns it, and rows can be saved.
    m_header.FieldByName(QStringLiteral("Trans_ID")).SetAsInteger(a.id);
}

// Saves the row on the server before the dataset posts it; a refusal raises, so the row stays in
// edit with the grid passed along for the focus.
void TAnalysisForm::rowBeforePost()
{
    AnalysisRow r;
    r.transId = AnalysisNumber();
    r.type = m_type;
    // Test and item are the row's key and may themselves be changed. A row of test 4, item 7
    // changed to item 9 sends 4 and 7 as the old key and 4 and 9 as the new one, so the server can
    // find the stored row. A new row has no old key.
    if (m_rows.State() != DataSetState::Insert) {
        r.oldTestId = m_rows.FieldByName(QStringLiteral("Test_ID")).OldValue().toInt();
        r.oldItemId = m_rows.FieldByName(QStringLiteral("Item_ID")).OldValue().toInt();
    }
    r.testId = m_rows.FieldByName(QStringLiteral("Test_ID")).AsInteger();
    r.itemId = m_rows.FieldByName(QStringLiteral("Item_ID")).AsInteger();
    r.result = m_rows.FieldByName(QStringLiteral("Test_Result")).AsString();
    r.memo = m_rows.FieldByName(QStringLiteral("Test_Result_Memo")).AsString();
    ServedOrAbort([&] { return DiagnosticsCalls::SaveAnalysisRow(r); }, G);
}

void TAnalysisForm::PickItem()
{
    int test = 0, item = 0;
    SelectTestItem(m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger(), int(m_type), &test, &item);
    // A choice that was given up leaves both at 0, and the row stays as it was.
    if (test == 0 || item == 0)
        return;
    // Only a browsing grid gets a new row, and Append runs the BeforeInsert checks, which may stop
    // here. If a row is already being edited or inserted, the choice goes into that row instead.
    if (m_rows.State() == DataSetState::Browse)
        m_rows.Append();
    m_rows.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(test);
    m_rows.FieldByName(QStringLiteral("Item_ID")).SetAsInteger(item);
    setRowNames();
    focusResultEditor();
}

void TAnalysisForm::setRowNames()
{
    // The names of a row just picked; the saved rows bring their own.
    ClientDataSet names;
    ClientDataSet *set = &names;
    const int lab = m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger();
    OpenRemoteDataSet(set, QStringLiteral("ProvNameQ12sd"),
                      AnalysisRules::PickedItemNamesSql(lab, m_rows.FieldByName(QStringLiteral("Test_ID")).AsInteger(),
                                                        m_rows.FieldByName(QStringLiteral("Item_ID")).AsInteger()));
    if (!names.Active() || names.IsEmpty())
        return;
    // Each column of the answer is copied to the field of the same name, and columns the rows do
    // not have are passed over. The query therefore decides which names are filled.
    for (int i = 0; i < names.FieldCount(); ++i) {
        const QString name = names.Fields(i)->FieldName();
        if (Field *target = m_rows.FindField(name))
            target->SetAsVariant(names.Fields(i)->AsVariant());
    }
}

void TAnalysisForm::TestCopy()
{
    // A new analysis is saved first, with its checks: rows are only ever
    // saved under the analysis's own number.
    saveHeader();
    if (AnalysisNumber() == 0)
        return;
    refuseOnVoided();
    // The choice is limited to the header's laboratory and this kind of analysis; 0 means no test
    // was chosen.
    const int test = SelectLabTest(m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger(), int(m_type));
    if (test != 0)
        addTestItems(test);
}

// Adds the items of a test that the analysis lacks, one posted row each, so every row passes the
// same checks and server call as a typed one. For a test of 5 items of which 2 are present, 3 are
// added.
void TAnalysisForm::addTestItems(int test)
{
    const int lab = m_header.FieldByName(QStringLiteral("Lab_ID")).AsInteger();
    ClientDataSet items;
    ClientDataSet *set = &items;
    OpenRemoteDataSet(set,
                      m_type == AnalysisType::Sensitivity ? QStringLiteral("Lab_Analysis_SenDBaa")
                                                          : QStringLiteral("Lab_AnalysisDBaa"),
                      AnalysisRules::TestItemsSql(lab, test, m_type));
    if (!items.Active())
        return;
    // A test without items adds nothing, and says why.
    if (items.IsEmpty())
        ShowErrorAbort(Fx->GetBiString(MsgTestWithoutItems));
    // The rows are read again before comparing, so items stored since the last load count as
    // present.
    reloadRows();
    auto progress = std::make_unique<TProg>(0, loadingE, loadingA, items.RecordCount());
    progress->Step(1);
    // Each post reloads the rows and moves the current one. The flag holds back the notices of
    // those moves, and the disabled grid keeps the user from editing in the middle of the copy.
    m_copying = true;
    G->setEnabled(false);
    // Runs after success and failure alike, otherwise a failed copy would leave the grid disabled
    // and the notices off. The grid is enabled before focusResultEditor, because a disabled widget
    // takes no focus.
    const auto finish = [&] {
        m_copying = false;
        G->setEnabled(true);
        reloadRows();
        if (m_rows.Active())
            m_rows.First();
        progress.reset();
        currentRowChanged();
        focusResultEditor();
    };
    try {
        for (items.First(); !items.Eof(); items.Next()) {
            const int item = items.FieldByName(QStringLiteral("Item_ID")).AsInteger();
            // An item already in the analysis is passed over, so its result is kept and copying
            // the same test twice adds nothing the second time.
            if (!m_rows.Locate(QStringLiteral("Test_ID;Item_ID"), QVariantList{test, item})) {
                m_rows.Append();
                try {
                    m_rows.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(test);
                    m_rows.FieldByName(QStringLiteral("Item_ID")).SetAsInteger(item);
                    m_rows.Post();
                } catch (...) {
                    // The unfinished row is dropped before the reload in finish. Rows posted
                    // earlier in the loop stay, as each was already saved on the server by itself.
                    m_rows.Cancel();
                    throw;
                }
            }
            progress->Step(1);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// All rows go in one server call and are then read again; they are not deleted one by one in the
// dataset, so the BeforeDelete handler does not run for them. The right is checked before the user
// is asked.
void TAnalysisForm::DeleteAll()
{
    if (!HasPermission(ScreenKey(), u"Delete"))
        ShowErrorAbort(Fx->GetBiString(MsgNoDeleteRight));
    if (Voided() || AnalysisNumber() == 0)
        return;
    if (!Sure(Fx->GetBiString(MsgDeleteAll), false))
        return;
    const int number = AnalysisNumber();
    ServedOrAbort([&] { return DiagnosticsCalls::DeleteAllAnalysisRows(m_type, number); }, nullptr);
    reloadRows();
}

// The header leaves through PostRecordVoided, not through a delete of the dataset's record. An
// analysis already voided is left alone without a message.
void TAnalysisForm::Delete()
{
    if (!HasPermission(ScreenKey(), u"Delete"))
        ShowErrorAbort(Fx->GetBiString(MsgNoDeleteRight));
    if (!m_header.Active() || m_header.IsEmpty() || Voided())
        return;
    PostRecordVoided(m_header);
}

// Reads the analysis again under its present number, not the one the window was opened with, so it
// also works for an analysis first saved in this window.
void TAnalysisForm::Refresh()
{
    openHeader(AnalysisNumber());
}

// Fills the fields that openHeader added as calculated. They follow the record's Deleted, Cust_ID
// and Analysis_time and are not among the values headerBeforePost sends.
void TAnalysisForm::calcHeader()
{
    m_header.FieldByName(QStringLiteral("DeletedStatus"))
        .SetAsString(m_header.FieldByName(QStringLiteral("Deleted")).AsBoolean() ? Fx->GetBiString(MsgDeletedStatus)
                                                                                 : QString());
    m_header.FieldByName(QStringLiteral("CustName"))
        .SetAsString(m_names.nameOf(m_header.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units()));
    m_header.FieldByName(QStringLiteral("TimeStr"))
        .SetAsString(TimeFieldText(m_header.FieldByName(QStringLiteral("Analysis_time"))));
}

void TAnalysisForm::showDeletedStatus()
{
    ShowDeletedStatus(lbDeletedStatus, Voided(), Fx->GetBiString(MsgDeletedStatus));
}

void TAnalysisForm::closeRule()
{
    // An analysis that got a number but no rows goes when it is still the
    // last one; the server decides in one statement. Its refusal changes nothing.
    const int number = AnalysisNumber();
    // The rows must be open as well as empty: a closed dataset says nothing about what the server
    // holds. A new header that was never saved has nothing to remove.
    if (number > 0 && m_header.State() != DataSetState::Insert && m_rows.Active() && m_rows.IsEmpty()
        && HasPermission(ScreenKey(), u"Delete")) {
        try {
            DiagnosticsCalls::CloseEmptyAnalysis(m_type, number);
        } catch (const std::exception &) {
        }
    }
    // Stands after the caught call, so the grid's settings are kept even when the server refuses
    // or cannot be reached.
    SaveGridSettings();
}

// Opens an analysis window for a patient, asking for one when none is given. The caller's make
// builds the form of the right kind; rights are checked before anything is asked or built.
void ShowAnalysisForm(AnalysisType type, Currency patient, const std::function<TAnalysisForm *(Currency)> &make)
{
    if (!HasPermission(AnalysisScreenKey(type), u"Open"))
        ShowErrorAbort(NoPermissionText());
    if (patient == Currency())
        patient = SelectPatient();
    // A choice that was given up leaves no positive patient key, so no window is made.
    if (patient <= Currency())
        return;
    TAnalysisForm *form = make(patient);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!form->Open()) {
        // WA_DeleteOnClose acts only when a window closes, and this one was never shown, so it is
        // deleted here.
        delete form;
        return;
    }
    ShowInMainWindow(form);
}
