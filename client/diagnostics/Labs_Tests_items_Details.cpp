// The laboratory catalogue screen.
#include "client/diagnostics/Labs_Tests_items_Details.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/diagnostics/CatalogueRules.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/DiagnosticsCalls.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/ProgBar.h"
#include "client/diagnostics/Select_Lab_Test.h"
#include "common/CurrentAccount.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/NumberFormat.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <memory>

using namespace diagnostics;
using namespace CatalogueRules;

namespace {

// Maintains a catalogue of three levels, laboratories, their tests and the tests' items, in three
// client datasets loaded from the top down. A change of laboratory runs loadTests, which goes on
// to loadItems; a change of test runs loadItems alone. Saves and deletes reach the server in the
// datasets' before events, so a refusal aborts them before the local rows change, and the after
// events then merge the change log. The current laboratory and test are read from the datasets
// when needed, so pending edits have to be settled before moving or inserting.
const QString screenKey = QStringLiteral("Labs_Tests_items_Details");
const QString labProvider = QStringLiteral("Labs_Tests_items_DetailsDBLAB");
const QString testProvider = QStringLiteral("Labs_Tests_items_DetailsDBTEST");
const QString itemProvider = QStringLiteral("Labs_Tests_items_DetailsDBtESTiTEM");
const QString typeProvider = QStringLiteral("Labs_Tests_items_DetailsDBiTEMtYPE");
// The source of a copy is read through a provider of its own, apart from the one that feeds the
// items grid.
const QString copyProvider = QStringLiteral("Labs_Tests_items_DetailsDBLABA");
const QString copyingE = QStringLiteral("Please wait until copying test items");
const QString copyingA = QStringLiteral("الرجاء الانتظار حتى يتم نسخ عناصر التحليل");

const TxBiStrings &strings()
{
    using M = TLabsTestsitemsDetails;
    // Built once, at the first call, and shared by later ones; each entry gives the Arabic text
    // before the English.
    static const TxBiStrings table{
        {M::MsgNoAddRight, QStringLiteral("ليس لديك صلاحية الإضافة."),
         QStringLiteral("You don't have the permition to add.")},
        {M::MsgNoEditRight, QStringLiteral("ليس لديك صلاحية التعديل."),
         QStringLiteral("You don't have permition to edit.")},
        {M::MsgNoDeleteRight, QStringLiteral("ليس لديك صلاحية الحذف."),
         QStringLiteral("You don't have permition to delete.")},
        {M::MsgDeleteAll, QStringLiteral("سيتم حذف جميع العناصر."), QStringLiteral("All items will be deleted.")},
        {M::MsgCopying, copyingA, copyingE},
    };
    return table;
}

// An empty `fieldA` shows the same field in both languages, as with Price; TypeNameE with
// TypeNameA switches by language. The order of the calls fixes the column indexes that other
// methods use.
void addColumn(TqalDBGrid *grid, const QString &fieldE, const QString &fieldA, const QString &english,
               const QString &arabic, int width, bool readOnly = false)
{
    GridColumn &c = grid->AddColumn();
    c.FieldName_e = fieldE;
    c.FieldName_a = fieldA.isEmpty() ? fieldE : fieldA;
    c.Caption_e = english;
    c.Caption_a = arabic;
    c.SetWidth(width);
    c.ReadOnly = readOnly;
}

// The stored value of a key field being edited; none for a new row.
std::optional<int> storedKey(const ClientDataSet &set, const QString &field)
{
    // A row being inserted has no stored key, and the save requests turn this empty answer into
    // isNew.
    if (set.State() == DataSetState::Insert)
        return std::nullopt;
    // Takes the value from before the edit, because the user may have overtyped the key: number 5
    // retyped as 8 gives 5 here, so the request carries oldId 5 and id 8.
    return set.FieldByName(field).OldValue().toInt();
}

} // namespace

// The sources get their datasets first, because the build methods bind controls to them. Fx also
// comes early: the caption panel reads its texts, and the event hooks later fetch their refusals
// from it.
TLabsTestsitemsDetails::TLabsTestsitemsDetails(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LabsTestsitemsDetails"));
    m_labSource.SetDataSet(&m_labs);
    m_testSource.SetDataSet(&m_tests);
    m_itemSource.SetDataSet(&m_items);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Analysis details"));
    Fx->setCaption_a(QStringLiteral("بيانات التحاليل"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildLabPanel(layout);
    buildTests(layout);
    buildItems(layout);
    hookLabs();
    hookTests();
    hookItems();
    // The item type's name by language, looked up in the item types.
    m_items.Add<StringField>(QStringLiteral("TypeNameA"), 100)
        .SetLookup(&m_types, QStringLiteral("Item_Type"), QStringLiteral("Type_Id"), QStringLiteral("NameA"));
    // Both lookups match the item's Item_Type with Type_Id in m_types, so the names appear only if
    // the types are loaded; loadItems sees to that.
    m_items.Add<StringField>(QStringLiteral("TypeNameE"), 100)
        .SetLookup(&m_types, QStringLiteral("Item_Type"), QStringLiteral("Type_Id"), QStringLiteral("NameE"));
    resize(780, 640);
}

TLabsTestsitemsDetails::~TLabsTestsitemsDetails()
{
    // The datasets are members and are destroyed before the QWidget base deletes the child
    // controls, so the controls must let go of their sources here.
    DetachDataControls(this);
    // Without this, a scroll raised while the datasets are torn down could start loadTests or
    // loadItems on a half-destroyed screen.
    m_labs.AfterScroll = nullptr;
    m_tests.AfterScroll = nullptr;
}

// Makes a button bound to one of the three sources and adds it to the bar, whose layout must
// already exist. The caller still has to set the data action and the enabling rule.
TveldbSpeedButton *TLabsTestsitemsDetails::button(QWidget *bar, DataSource &source, const char *name,
                                                  const char *english, const char *arabic)
{
    auto *b = Captioned<TveldbSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                           QString::fromUtf8(arabic));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    b->setDataSource(&source);
    bar->layout()->addWidget(b);
    return b;
}

void TLabsTestsitemsDetails::buildLabPanel(QVBoxLayout *layout)
{
    auto *box =
        Captioned<TvelGroupBox>(this, QStringLiteral("gbLab"), QStringLiteral("Laboratory"), QStringLiteral("المختبر"));
    auto *grid = new QGridLayout(box);
    // Creates the edit, stores it through the reference in the screen's member and binds it to the
    // laboratory record.
    const auto bound = [&](TveldbEdit *&e, const char *name, const char *field) {
        e = new TveldbEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(&m_labSource);
        e->setDataField(QString::fromLatin1(field));
    };
    bound(xLab_Id, "xLab_Id", "Lab_Id");
    // Sends the number box's key presses through eventFilter, which can swallow them before the
    // box sees them.
    xLab_Id->installEventFilter(this);
    bound(xLabNameE, "xLabNameE", "NameE");
    xLabNameE->setFixedSizeIndex(4);
    xRemarks = new TDbMemo(box);
    xRemarks->setObjectName(QStringLiteral("xRemarks"));
    xRemarks->setDataSource(&m_labSource);
    xRemarks->setDataField(QStringLiteral("Remarks"));
    xRemarks->setFixedHeight(44);
    grid->addWidget(Captioned<TvelLabel>(box, QStringLiteral("lbLab_Id"), QStringLiteral("Lab Id :"),
                                         QStringLiteral("رقم المختبر :")),
                    0, 0);
    grid->addWidget(xLab_Id, 0, 1);
    grid->addWidget(Captioned<TvelLabel>(box, QStringLiteral("lbLabName"), QStringLiteral("Lab Name :"),
                                         QStringLiteral("اسم المختبر :")),
                    0, 2);
    grid->addWidget(xLabNameE, 0, 3);
    grid->addWidget(Captioned<TvelLabel>(box, QStringLiteral("lbRemarks"), QStringLiteral("Remarks :"),
                                         QStringLiteral("ملاحظات :")),
                    1, 0);
    grid->addWidget(xRemarks, 1, 1, 1, 3);
    auto *bar = new QWidget(box);
    bar->setLayout(new QHBoxLayout);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    btnFirst = button(bar, m_labSource, "btnFirst", "First", "الأول");
    btnFirst->setDataAction(TxActionType::atFirst);
    btnPrior = button(bar, m_labSource, "btnPrior", "Prior", "السابق");
    btnPrior->setDataAction(TxActionType::atPrior);
    btnNext = button(bar, m_labSource, "btnNext", "Next", "التالي");
    btnNext->setDataAction(TxActionType::atNext);
    btnLast = button(bar, m_labSource, "btnLast", "Last", "الأخير");
    btnLast->setDataAction(TxActionType::atLast);
    // Moving between laboratories is offered only while browsing, so an edit has to be saved or
    // cancelled first.
    for (TveldbSpeedButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        b->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch();
    btnLabAdd = button(bar, m_labSource, "btnLabAdd", "Add", "إضافة");
    btnLabAdd->setDataAction(TxActionType::atAdd);
    btnLabAdd->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnLabDelete = button(bar, m_labSource, "btnLabDelete", "Delete", "حذف");
    btnLabDelete->setDataAction(TxActionType::atDelete);
    btnLabDelete->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnLabSave = button(bar, m_labSource, "btnLabSave", "Save", "حفظ");
    btnLabSave->setDataAction(TxActionType::atSave);
    btnLabSave->setEnabledWhen(TxEnabledWhenType::txEditing);
    btnLabCancel = button(bar, m_labSource, "btnLabCancel", "Cancel", "إلغاء");
    btnLabCancel->setDataAction(TxActionType::atCancel);
    btnLabCancel->setEnabledWhen(TxEnabledWhenType::txEditing);
    grid->addWidget(bar, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    layout->addWidget(box);
}

// Builds the tests' button bar and grid. The bar is bound to m_testSource, so its buttons follow
// the state of the tests and not that of the laboratory.
void TLabsTestsitemsDetails::buildTests(QVBoxLayout *layout)
{
    auto *bar = new QWidget(this);
    bar->setLayout(new QHBoxLayout);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbTests"), QStringLiteral("Tests"), QStringLiteral("التحاليل")));
    static_cast<QHBoxLayout *>(bar->layout())->addStretch();
    btnTestAdd = button(bar, m_testSource, "btnTestAdd", "Add", "إضافة");
    btnTestAdd->setDataAction(TxActionType::atAdd);
    btnTestAdd->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnTestDelete = button(bar, m_testSource, "btnTestDelete", "Delete", "حذف");
    btnTestDelete->setDataAction(TxActionType::atDelete);
    btnTestDelete->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnTestSave = button(bar, m_testSource, "btnTestSave", "Save", "حفظ");
    btnTestSave->setDataAction(TxActionType::atSave);
    btnTestSave->setEnabledWhen(TxEnabledWhenType::txEditing);
    btnTestCancel = button(bar, m_testSource, "btnTestCancel", "Cancel", "إلغاء");
    btnTestCancel->setDataAction(TxActionType::atCancel);
    btnTestCancel->setEnabledWhen(TxEnabledWhenType::txEditing);
    layout->addWidget(bar);

    GTests = new TqalDBGrid(this);
    GTests->setObjectName(QStringLiteral("GTests"));
    addColumn(GTests, QStringLiteral("Test_ID"), {}, QStringLiteral("Test Id"), QStringLiteral("رقم التحليل"), 70);
    addColumn(GTests, QStringLiteral("NameE"), {}, QStringLiteral("Test name"), QStringLiteral("اسم التحليل"), 300);
    addColumn(GTests, QStringLiteral("NameA"), {}, QStringLiteral("NameA"), QStringLiteral("NameA"), 0);
    // Index 2 is NameA, the third column added above; inserting a column before it would hide the
    // wrong one.
    GTests->Columns(2).Visible = false;
    addColumn(GTests, QStringLiteral("Price"), {}, QStringLiteral("Price"), QStringLiteral("السعر"), 90);
    addColumn(GTests, QStringLiteral("CultureSenstivityTest"), {}, QStringLiteral("Senstivity"),
              QStringLiteral("حساسية"), 70, true);
    GTests->ColumnsChanged();
    GTests->SetDataSource(&m_testSource);
    SetCheckColumns(*GTests, QStringLiteral("CultureSenstivityTest"));
    // The flag's column is added read-only, so it is not typed into; this handler lets the space
    // bar flip it.
    flipOnSpace(GTests, m_tests, QStringLiteral("CultureSenstivityTest"));
    layout->addWidget(GTests, 2);
}

// Builds the items' button bar and grid. The columns' order matters beyond this method:
// layoutItemColumns addresses Normal, the type name and SenstivityItem as 2, 3 and 5.
void TLabsTestsitemsDetails::buildItems(QVBoxLayout *layout)
{
    auto *bar = new QWidget(this);
    bar->setLayout(new QHBoxLayout);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbItems"), QStringLiteral("Test items"),
                                                  QStringLiteral("عناصر التحليل")));
    static_cast<QHBoxLayout *>(bar->layout())->addStretch();
    // Copy and Delete All get no data action, unlike their neighbours; their work is done by the
    // click handlers connected below, and the source just drives when they are enabled.
    btnCopy = button(bar, m_itemSource, "btnCopy", "Copy", "نسخ");
    btnCopy->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnDeleteAll = button(bar, m_itemSource, "btnDeleteAll", "Delete All", "حذف الكل");
    btnDeleteAll->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnItemAdd = button(bar, m_itemSource, "btnItemAdd", "Add", "إضافة");
    btnItemAdd->setDataAction(TxActionType::atAdd);
    btnItemAdd->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnItemDelete = button(bar, m_itemSource, "btnItemDelete", "Delete", "حذف");
    btnItemDelete->setDataAction(TxActionType::atDelete);
    btnItemDelete->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnItemSave = button(bar, m_itemSource, "btnItemSave", "Save", "حفظ");
    btnItemSave->setDataAction(TxActionType::atSave);
    btnItemSave->setEnabledWhen(TxEnabledWhenType::txEditing);
    btnItemCancel = button(bar, m_itemSource, "btnItemCancel", "Cancel", "إلغاء");
    btnItemCancel->setDataAction(TxActionType::atCancel);
    btnItemCancel->setEnabledWhen(TxEnabledWhenType::txEditing);
    layout->addWidget(bar);
    connect(btnCopy, &TveldbSpeedButton::Click, this, [this] { CopyItems(); });
    connect(btnDeleteAll, &TveldbSpeedButton::Click, this, [this] { DeleteAllItems(); });

    GItems = new TqalDBGrid(this);
    GItems->setObjectName(QStringLiteral("GItems"));
    addColumn(GItems, QStringLiteral("Item_ID"), {}, QStringLiteral("#"), QStringLiteral("#"), 60);
    addColumn(GItems, QStringLiteral("NameE"), {}, QStringLiteral("Item Name"), QStringLiteral("اسم العنصر"), 220);
    addColumn(GItems, QStringLiteral("Normal"), {}, QStringLiteral("Normal"), QStringLiteral("الطبيعي"), 149);
    addColumn(GItems, QStringLiteral("TypeNameE"), QStringLiteral("TypeNameA"), QStringLiteral("Test Type"),
              QStringLiteral("نوع الفحص"), 150);
    addColumn(GItems, QStringLiteral("Item_Order"), {}, QStringLiteral("Display order"), QStringLiteral("ترتيب العرض"),
              90);
    // The width of 0 is a starting value; layoutItemColumns sets the real width by the kind of the
    // current test at each load.
    addColumn(GItems, QStringLiteral("SenstivityItem"), {}, QStringLiteral("Senstivity"), QStringLiteral("حساسية"), 0,
              true);
    GItems->ColumnsChanged();
    GItems->SetDataSource(&m_itemSource);
    SetCheckColumns(*GItems, QStringLiteral("SenstivityItem"));
    flipOnSpace(GItems, m_items, QStringLiteral("SenstivityItem"));
    layout->addWidget(GItems, 3);
}

// Called from before events, where the abort also cancels the insert, edit or delete that was
// about to start.
void TLabsTestsitemsDetails::requireRight(const QString &action, Message refusal) const
{
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(Fx->GetBiString(refusal));
}

// Answers 0 when there is no laboratory to hang tests on, including one still being inserted.
// loadTests passes that 0 on, so a new laboratory does not show the tests of the one left behind.
int TLabsTestsitemsDetails::currentLab() const
{
    if (!m_labs.Active() || m_labs.IsEmpty() || m_labs.State() == DataSetState::Insert)
        return 0;
    return m_labs.FieldByName(QStringLiteral("Lab_Id")).AsInteger();
}

// Follows the same rule as currentLab(): a test still being inserted counts as 0 until it is
// posted, even if a number has been typed.
int TLabsTestsitemsDetails::currentTest() const
{
    if (!m_tests.Active() || m_tests.IsEmpty() || m_tests.State() == DataSetState::Insert)
        return 0;
    return m_tests.FieldByName(QStringLiteral("Test_ID")).AsInteger();
}

// Does not exclude a test being inserted, unlike currentTest(): a new row answers with its own
// flag, which OnNewRecord sets to false.
bool TLabsTestsitemsDetails::currentTestIsCulture() const
{
    return m_tests.Active() && !m_tests.IsEmpty()
           && m_tests.FieldByName(QStringLiteral("CultureSenstivityTest")).AsBoolean();
}

void TLabsTestsitemsDetails::hookLabs()
{
    // Settles pending item and test edits while their own laboratory is still current; the reload
    // after the scroll replaces both lists.
    m_labs.BeforeScroll = [this](ClientDataSet &) {
        m_items.CheckBrowseMode();
        m_tests.CheckBrowseMode();
    };
    m_labs.AfterScroll = [this](ClientDataSet &) { loadTests(); };
    // Pending edits below are settled before the right is asked, so they stay settled even if the
    // insert is then refused.
    m_labs.BeforeInsert = [this](ClientDataSet &) {
        m_tests.CheckBrowseMode();
        m_items.CheckBrowseMode();
        requireRight(QStringLiteral("Add"), MsgNoAddRight);
    };
    // The 0 remains unless the user types a number; the id in the server's answer replaces it at
    // the post.
    m_labs.OnNewRecord = [](ClientDataSet &set) { set.FieldByName(QStringLiteral("Lab_Id")).SetAsInteger(0); };
    // currentLab() is 0 during the insert, so this reload takes the previous laboratory's tests
    // off the screen.
    m_labs.AfterInsert = [this](ClientDataSet &) { loadTests(); };
    m_labs.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit"), MsgNoEditRight); };
    // Saves on the server before the local post. A refusal leaves through ServedOrAbort, so the
    // local post does not happen and the typed values can be corrected.
    m_labs.BeforePost = [this](ClientDataSet &set) {
        LabSaveRequest r;
        const std::optional<int> stored = storedKey(set, QStringLiteral("Lab_Id"));
        r.isNew = !stored;
        r.oldId = stored.value_or(0);
        r.id = set.FieldByName(QStringLiteral("Lab_Id")).AsInteger();
        r.nameE = set.FieldByName(QStringLiteral("NameE")).AsString();
        r.remarks = set.FieldByName(QStringLiteral("Remarks")).AsString();
        const DiagnosticsAnswer a = ServedOrAbort([&] { return DiagnosticsCalls::SaveLab(r); }, xLabNameE);
        // The answered id is the one that counts: a new laboratory was sent with 0 unless a number
        // was typed.
        set.FieldByName(QStringLiteral("Lab_Id")).SetAsInteger(a.id);
        // The request carries just NameE; the local NameA is derived from it here so that the row
        // agrees with what was typed.
        set.FieldByName(QStringLiteral("NameA")).SetAsString(CatalogueArabicName(r.nameE));
    };
    m_labs.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog(); // the server holds the laboratory already
        // After a new laboratory is posted, currentLab() changes from 0 to its id, so the tests
        // must be read again.
        loadTests();
    };
    // Brings back the tests of the laboratory that is current again after an abandoned insert.
    m_labs.AfterCancel = [this](ClientDataSet &) { loadTests(); };
    m_labs.BeforeDelete = [this](ClientDataSet &set) {
        const int lab = set.FieldByName(QStringLiteral("Lab_Id")).AsInteger();
        // Counts the tests before asking for the right, so a laboratory that still has tests is
        // refused for that reason, whatever the user's rights.
        if (RemoteDCount(QStringLiteral("Lab_Tests"), LabTestsCriteria(lab)) > 0)
            ShowErrorAbort(DiagnosticsRefusalText(LabDeleteRefusal(true), Vel::AppRightToLeft()));
        requireRight(QStringLiteral("Delete"), MsgNoDeleteRight);
        // The server deletes first; if it refuses, the abort keeps the local row. No control is
        // given the focus.
        ServedOrAbort([&] { return DiagnosticsCalls::DeleteLab(lab); }, nullptr);
    };
    m_labs.AfterDelete = [this](ClientDataSet &set) {
        // The server has already deleted the row, so the local deletion must not stay behind as a
        // pending change.
        set.MergeChangeLog();
        loadTests();
    };
}

void TLabsTestsitemsDetails::hookTests()
{
    // A pending item edit belongs to the test being left, so it is settled before loadItems
    // replaces the list.
    m_tests.BeforeScroll = [this](ClientDataSet &) { m_items.CheckBrowseMode(); };
    m_tests.AfterScroll = [this](ClientDataSet &) { loadItems(); };
    m_tests.BeforeInsert = [this](ClientDataSet &) {
        // The laboratory is settled first because currentLab() answers 0 while one is being
        // inserted, and the test below needs its real number.
        m_labs.CheckBrowseMode();
        m_items.CheckBrowseMode();
        // With no laboratory to own the test, the insert stops without a message.
        if (currentLab() == 0)
            throw SilentAbort();
        requireRight(QStringLiteral("Add"), MsgNoAddRight);
    };
    m_tests.OnNewRecord = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(0);
        // Ties the new test to its laboratory at creation; the save request later reads the number
        // from this row.
        set.FieldByName(QStringLiteral("Lab_ID")).SetAsInteger(currentLab());
        set.FieldByName(QStringLiteral("Price")).SetAsCurrency(Currency());
        set.FieldByName(QStringLiteral("CultureSenstivityTest")).SetAsBoolean(false);
    };
    m_tests.AfterInsert = [this](ClientDataSet &) {
        // Puts the cursor on NameE, index 1, and passes over the number, which the server's answer
        // can fill in.
        GTests->SetSelectedIndex(1);
        loadItems();
    };
    m_tests.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit"), MsgNoEditRight); };
    m_tests.BeforePost = [this](ClientDataSet &set) {
        TestSaveRequest r;
        const std::optional<int> stored = storedKey(set, QStringLiteral("Test_ID"));
        r.isNew = !stored;
        r.oldId = stored.value_or(0);
        // Taken from the row itself and not from currentLab(), so the request names the laboratory
        // the test was created or loaded under.
        r.labId = set.FieldByName(QStringLiteral("Lab_ID")).AsInteger();
        r.id = set.FieldByName(QStringLiteral("Test_ID")).AsInteger();
        r.nameE = set.FieldByName(QStringLiteral("NameE")).AsString();
        r.price = set.FieldByName(QStringLiteral("Price")).AsCurrency();
        r.culture = set.FieldByName(QStringLiteral("CultureSenstivityTest")).AsBoolean();
        // The focus goes to the grid on a refusal, as tests are typed there and have no boxes of
        // their own.
        const DiagnosticsAnswer a = ServedOrAbort([&] { return DiagnosticsCalls::SaveTest(r); }, GTests);
        set.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(a.id);
        set.FieldByName(QStringLiteral("NameA")).SetAsString(CatalogueArabicName(r.nameE));
    };
    m_tests.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog();
        // A test just added has its id only now; loading again makes the item list belong to it
        // and sets the columns by its culture flag.
        loadItems();
    };
    m_tests.AfterCancel = [this](ClientDataSet &) { loadItems(); };
    m_tests.BeforeDelete = [this](ClientDataSet &set) {
        const int test = set.FieldByName(QStringLiteral("Test_ID")).AsInteger();
        // Items are counted by laboratory and test together, the same pair that the delete call
        // takes, before the right is asked.
        if (RemoteDCount(QStringLiteral("Test_Items"), TestItemsCriteria(currentLab(), test)) > 0)
            ShowErrorAbort(DiagnosticsRefusalText(TestDeleteRefusal(true), Vel::AppRightToLeft()));
        requireRight(QStringLiteral("Delete"), MsgNoDeleteRight);
        ServedOrAbort([&] { return DiagnosticsCalls::DeleteTest(currentLab(), test); }, nullptr);
    };
    m_tests.AfterDelete = [this](ClientDataSet &set) {
        set.MergeChangeLog();
        loadItems();
    };
}

void TLabsTestsitemsDetails::hookItems()
{
    m_items.BeforeInsert = [this](ClientDataSet &) {
        // Laboratory first, then test: the item needs both numbers, and each reads as 0 while its
        // own row is being inserted.
        m_labs.CheckBrowseMode();
        m_tests.CheckBrowseMode();
        // Unlike adding a test without a laboratory, this refusal is shown to the user.
        if (currentTest() <= 0)
            ShowErrorAbort(DiagnosticsRefusalText(DiagnosticsRefusal::TestIdInvalid, Vel::AppRightToLeft()));
        requireRight(QStringLiteral("Add"), MsgNoAddRight);
    };
    m_items.OnNewRecord = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Lab_ID")).SetAsInteger(currentLab());
        set.FieldByName(QStringLiteral("Test_ID")).SetAsInteger(currentTest());
        set.FieldByName(QStringLiteral("Item_ID")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Item_Type")).SetAsInteger(0);
        // Order 0 goes to the server as it is unless the user types one; the answer's order is
        // written back at the post.
        set.FieldByName(QStringLiteral("Item_Order")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("SenstivityItem")).SetAsBoolean(false);
    };
    m_items.AfterInsert = [this](ClientDataSet &) { GItems->SetSelectedIndex(1); };
    m_items.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit"), MsgNoEditRight); };
    // Works like the other two posts, with the server first and the local row second. Since
    // CopyItems posts through this dataset too, copied items take this same path.
    m_items.BeforePost = [this](ClientDataSet &set) {
        ItemSaveRequest r;
        const std::optional<int> stored = storedKey(set, QStringLiteral("Item_ID"));
        r.isNew = !stored;
        r.oldId = stored.value_or(0);
        r.labId = set.FieldByName(QStringLiteral("Lab_ID")).AsInteger();
        r.testId = set.FieldByName(QStringLiteral("Test_ID")).AsInteger();
        r.id = set.FieldByName(QStringLiteral("Item_ID")).AsInteger();
        r.nameE = set.FieldByName(QStringLiteral("NameE")).AsString();
        r.itemType = set.FieldByName(QStringLiteral("Item_Type")).AsInteger();
        r.normal = set.FieldByName(QStringLiteral("Normal")).AsString();
        r.order = set.FieldByName(QStringLiteral("Item_Order")).AsInteger();
        r.sensitivity = set.FieldByName(QStringLiteral("SenstivityItem")).AsBoolean();
        const DiagnosticsAnswer a = ServedOrAbort([&] { return DiagnosticsCalls::SaveItem(r); }, GItems);
        set.FieldByName(QStringLiteral("Item_ID")).SetAsInteger(a.id);
        set.FieldByName(QStringLiteral("NameA")).SetAsString(CatalogueArabicName(r.nameE));
        // The display order comes back from the server beside the id, so a row sent with 0 shows
        // its stored place without a reload.
        set.FieldByName(QStringLiteral("Item_Order")).SetAsInteger(a.order);
    };
    // Items have no level below them, so nothing needs loading again after the merge.
    m_items.AfterPost = [](ClientDataSet &set) { set.MergeChangeLog(); };
    m_items.BeforeDelete = [this](ClientDataSet &set) {
        requireRight(QStringLiteral("Delete"), MsgNoDeleteRight);
        const int item = set.FieldByName(QStringLiteral("Item_ID")).AsInteger();
        // Sends the full key of laboratory, test and item.
        ServedOrAbort([&] { return DiagnosticsCalls::DeleteItem(currentLab(), currentTest(), item); }, nullptr);
    };
    m_items.AfterDelete = [](ClientDataSet &set) { set.MergeChangeLog(); };
}

void TLabsTestsitemsDetails::flipOnSpace(TqalDBGrid *grid, ClientDataSet &dataSet, const QString &field)
{
    // The handler keeps a reference to the dataset, which must therefore live as long as the grid
    // can send keys; both datasets passed in are members of the screen.
    grid->OnKeyDown = [grid, &dataSet, field](GridEngine &, int &key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Space || !dataSet.Active() || !grid->SelectedField()
            || grid->SelectedField()->FieldName().compare(field, Qt::CaseInsensitive) != 0)
            return;
        // Clearing the key marks it as handled, so the grid does not also act on the space.
        key = 0;
        // An empty list gets a new row, and a browsed one is put into edit. Both run the before
        // events, so a missing right aborts before the flag is touched; a row already being edited
        // is simply flipped.
        if (dataSet.IsEmpty())
            dataSet.Append();
        else if (dataSet.State() == DataSetState::Browse)
            dataSet.Edit();
        Field &flag = dataSet.FieldByName(field);
        flag.SetAsBoolean(!flag.AsBoolean());
    };
}

// Answers false when the screen should not be shown, either because the laboratories did not open
// or because loading failed. The caller then deletes the screen.
bool TLabsTestsitemsDetails::Open()
{
    try {
        ColorFormGrids(this);
        Fx->Loaded();
        ClientDataSet *set = &m_labs;
        OpenRemoteDataSet(set, labProvider, LabsSql());
        if (!m_labs.Active())
            return false;
        // Fills the lower levels explicitly, so they are loaded even when the laboratory list is
        // empty and there is no row to scroll to.
        loadTests();
    } catch (const SilentAbort &) {
        // A silent abort carries no message to show, so the screen just does not open; other
        // errors are shown below with the screen's object name.
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// Reloads the tests of the current laboratory and then always the items, so that the lowest list
// cannot keep rows of a test that is gone.
void TLabsTestsitemsDetails::loadTests()
{
    ClientDataSet *set = &m_tests;
    OpenRemoteDataSet(set, testProvider, TestsSql(currentLab()));
    // The format is applied again after each open, and only to an open set, as FieldByName needs
    // the field to be there.
    if (m_tests.Active())
        m_tests.FieldByName(QStringLiteral("Price")).SetDisplayFormat(NumberFormat::MoneyPicture());
    loadItems();
}

void TLabsTestsitemsDetails::loadItems()
{
    ClientDataSet *types = &m_types;
    // The types are opened before the items, because the items' TypeNameA and TypeNameE are looked
    // up in them.
    OpenRemoteDataSet(types, typeProvider, ItemTypesSql());
    ClientDataSet *set = &m_items;
    OpenRemoteDataSet(set, itemProvider, ItemsSql(currentLab(), currentTest()));
    layoutItemColumns();
}

// Gives the three columns that depend on the kind of test their widths; a width of 0 also hides
// the column. The indexes follow the order in which buildItems adds them.
void TLabsTestsitemsDetails::layoutItemColumns()
{
    const ItemColumnWidths widths = ItemColumnsFor(currentTestIsCulture());
    const auto place = [this](int column, int width) {
        GItems->Columns(column).SetWidth(width);
        GItems->Columns(column).Visible = width > 0;
    };
    place(2, widths.normal);
    place(3, widths.type);
    place(5, widths.sensitivity);
    GItems->ColumnsChanged();
}

bool TLabsTestsitemsDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == xLab_Id && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab, Backtab, the arrows, Home and End do not change the number, so they pass whatever
        // the rule says.
        const bool moves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Left
                           || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        // The rule is told whether the laboratory has tests, as well as the typed text and whether
        // it is Backspace. Returning true swallows a key that the rule turns down.
        if (!moves
            && !LabNumberTakesKey(key->text(), key->key() == Qt::Key_Backspace, m_tests.Active() && !m_tests.IsEmpty()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads another test's items, then adds them one by one to the current test through m_items, so
// that its insert and post events do the checks and the server saves. Answers how many were saved,
// or 0 when no source was chosen or it has no items.
int TLabsTestsitemsDetails::CopyItems()
{
    const int lab = currentLab();
    const int source = SelectLabTest(lab, AnyTest);
    if (source == 0)
        return 0;
    // A separate dataset keeps the reading of the source apart from m_items, which is on screen
    // and receives the copies.
    ClientDataSet items;
    ClientDataSet *set = &items;
    OpenRemoteDataSet(set, copyProvider, ItemsSql(lab, source));
    if (!items.Active() || items.IsEmpty())
        return 0;
    std::vector<CopiedItem> copied;
    // Names, normal value and type are carried over. The item's number and order are not: each new
    // row starts with 0 in both and takes them from the answer to its save.
    for (items.First(); !items.Eof(); items.Next())
        copied.push_back({items.FieldByName(QStringLiteral("NameA")).AsString(),
                          items.FieldByName(QStringLiteral("NameE")).AsString(),
                          items.FieldByName(QStringLiteral("Normal")).AsString(),
                          items.FieldByName(QStringLiteral("Item_Type")).AsInteger()});
    auto progress = std::make_unique<TProg>(0, copyingE, copyingA, int(copied.size()));
    GItems->setEnabled(false);
    // Runs on success and on failure alike, so an abort cannot leave the grid disabled or the
    // progress window open.
    const auto finish = [&] {
        GItems->setEnabled(true);
        // Moves to the first item only when no edit is pending, since a scroll would otherwise
        // disturb it.
        if (m_items.Active() && m_items.State() == DataSetState::Browse)
            m_items.First();
        progress.reset();
        GItems->viewport()->update();
    };
    int saved = 0;
    try {
        saved = CatalogueRules::CopyItems(
            copied,
            [this](const CopiedItem &item) {
                // Each item is appended and posted by itself, with its own server call, so a
                // refusal later in the list does not undo the items already saved.
                m_items.Append();
                try {
                    // Empty values are skipped, which leaves the field as the new record set it
                    // up.
                    if (!item.nameA.isEmpty())
                        m_items.FieldByName(QStringLiteral("NameA")).SetAsString(item.nameA);
                    if (!item.nameE.isEmpty())
                        m_items.FieldByName(QStringLiteral("NameE")).SetAsString(item.nameE);
                    if (item.itemType != 0)
                        m_items.FieldByName(QStringLiteral("Item_Type")).SetAsInteger(item.itemType);
                    if (!item.normal.isEmpty())
                        m_items.FieldByName(QStringLiteral("Normal")).SetAsString(item.normal);
                    m_items.Post();
                } catch (...) {
                    // The refused item is not left half made.
                    m_items.Cancel();
                    throw;
                }
            },
            [&] { progress->Step(1); });
    } catch (...) {
        finish();
        // Passed on after the tidying, so that a silent abort or an error still reaches whoever
        // handles the click.
        throw;
    }
    finish();
    return saved;
}

void TLabsTestsitemsDetails::DeleteAllItems()
{
    // The rows are not deleted through m_items, so its BeforeDelete does not run and the right has
    // to be checked here, ahead of the question.
    requireRight(QStringLiteral("Delete"), MsgNoDeleteRight);
    if (!Sure(Fx->GetBiString(MsgDeleteAll), false))
        return;
    const int lab = currentLab(), test = currentTest();
    // One call removes the items of the test on the server; the local list does not know of it
    // until loadItems reads it again.
    ServedOrAbort([&] { return DiagnosticsCalls::DeleteAllItems(lab, test); }, nullptr);
    loadItems();
}

// Hands OpenSingleScreen a function that builds the screen under a fixed object name, the same
// name the constructor sets; the two have to agree.
void ShowLabsTestsItemsDetails()
{
    OpenSingleScreen(QStringLiteral("LabsTestsitemsDetails"), []() -> QWidget * {
        auto *screen = new TLabsTestsitemsDetails;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (!screen->Open()) {
            // The delete-on-close attribute does not help here, as the screen was not shown and
            // will not be closed; the null answer reports that there is no screen.
            delete screen;
            return nullptr;
        }
        return screen;
    });
}
