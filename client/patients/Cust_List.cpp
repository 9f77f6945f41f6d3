// The patient files browser.
#include "client/patients/Cust_List.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/CommandRegistry.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/patients/Ask_For_Move.h"
#include "client/patients/Cust_Edit.h"
#include "client/patients/Cust_Filter.h"
#include "client/patients/Cust_Find.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientFileCalls.h"
#include "client/patients/PatientLists.h"
#include "client/patients/Rep_427.h"
#include "common/CurrentAccount.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Pairs two lists in one window: the current file type decides which patients are fetched, and
// m_condition narrows them further. A reload of both goes types first, then patients, because the
// patient query reads the type under the cursor. m_loading mutes the scroll handler while code
// moves that cursor, and an explicit loadPatients() follows. Adding, editing, moving and deleting
// check a right first; commands that change the place or the filter mostly finish in GoTo(). A
// closing editor reports back through a shared mark, which Activated() uses up.
const QString provider = QStringLiteral("Cust_List");
const QString rightsKey = QStringLiteral("Cust_New");

// What a closing editor handed back, taken at the next activation.
struct ReturnMark
{
    // Sets a pending return apart from an ordinary activation, which keeps the current row.
    bool reload = false;
    int fileType = 0;
    qint64 custId = 0;
};
// One mark for the whole process, not a member of the window: CustListReturnToPatient fills it and
// Activated() empties it.
ReturnMark &returnMark()
{
    static ReturnMark mark;
    return mark;
}

// The texts are keyed by TCustList::Message, Arabic before English. The @ in the delete question
// marks where DeletePatient puts the patient's name.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {TCustList::MsgNoFileTypes,
         QStringLiteral("لا توجد أنواع ملفات. من فضلك عرف أنواع الملفات قبل استدعاء هذه الوظيفة."),
         QStringLiteral("No records for file types. Please define file types before calling this function.")},
        {TCustList::MsgInUse, QStringLiteral("لا يمكن حذف السجل لارتباطه ببيانات أخرى."),
         QStringLiteral("Can't delete record because it appears in another related data.")},
        {TCustList::MsgDeleteQuestion, QStringLiteral("محاولة حذف سجل المريض (@)."),
         QStringLiteral("Attempt to delete patient record (@).")},
    };
    return table;
}

// The actions asked for are Add, Edit and Delete; moving a patient counts as Edit.
bool allowed(const char *action)
{
    return HasPermission(rightsKey, QString::fromLatin1(action));
}

// Cust_id is read as Currency, so Locate is given a Currency too; the browser itself carries the
// number as raw units in a qint64.
QVariant money(qint64 units)
{
    return QVariant::fromValue(Currency::fromUnits(units));
}

} // namespace

// Builds the widgets and binds them to data sets that are still closed. Open() fetches the rows,
// and until both sets are active Activated() returns at once.
TCustList::TCustList(QWidget *parent) : QWidget(parent), m_typesSource(&m_types), m_patientsSource(&m_patients)
{
    setObjectName(QStringLiteral("ShowCustList"));
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("  Patients Files"));
    Fx->setCaption_a(QStringLiteral("  ملفات المرضى"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildToolbar(layout);
    auto *split = new QSplitter(this);
    GTypes = new TqalDBGrid(split);
    GTypes->setObjectName(QStringLiteral("GTypes"));
    AddReadOnlyColumns(*GTypes, {{"Name_a", "Name_e", "File type", "نوع الملف", 160}});
    GTypes->SetDataSource(&m_typesSource);
    G = new TqalDBGrid(split);
    G->setObjectName(QStringLiteral("G"));
    AddReadOnlyColumns(*G, {{"File_id", "File_id", "File no.", "رقم الملف", 80},
                            {"Cust_name", "Cust_name_e", "Patient name", "اسم المريض", 240},
                            {"Cust_id", "Cust_id", "Patient no.", "رقم المريض", 80}});
    G->SetDataSource(&m_patientsSource);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 540});
    layout->addWidget(split, 1);

    // Choosing another type fetches its patients. The m_loading test keeps cursor moves made by
    // loadTypes() and GoTo() from fetching as well.
    m_types.AfterScroll = [this](ClientDataSet &) {
        if (!m_loading)
            RunGuarded([this] { loadPatients(); });
    };
    connect(G, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_patients.Active() && !m_patients.IsEmpty())
            RunGuarded([this] { EditPatient(); });
    });
    Fx->setOnActivate([this](QObject *) { Activated(); });
    // Its lists are read again at every activation: back from an editor, the
    // patient saved there is listed.
    WhenReactivated(this, [this] { RunGuarded([this] { Activated(); }); });
    Fx->Loaded();
    setMinimumSize(680, 400);
    resize(800, 480);
}

// The grids are child widgets and outlive the data sources, which are members and go first;
// detaching them here keeps the grids from reaching a destroyed source.
TCustList::~TCustList()
{
    GTypes->SetDataSource(nullptr);
    G->SetDataSource(nullptr);
}

void TCustList::buildToolbar(QBoxLayout *layout)
{
    const auto data = [this](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                             QKeyCombination key) {
        b = Captioned<TveldbSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                         QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // These buttons watch the file types, not the patients, so a type without patients does
        // not disable them. DeletePatient, EditPatient and MovePatient therefore test the patient
        // list themselves.
        b->setDataSource(&m_typesSource);
        b->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
        b->setHotKey(key);
    };
    const auto plain = [this](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                              QKeyCombination key) { b = NewBarButton(this, name, english, arabic, key); };
    data(btnAdd, "btnAdd", "Add", "اضافة", QKeyCombination());
    // Replaces the rule the helper has just set, so it must come after the data() call.
    btnAdd->setEnabledWhen(TxEnabledWhenType::txAllways);
    btnAdd->setVisible(false);
    data(btnDelete, "btnDelete", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    data(btnEdit, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E));
    plain(btnNew, "btnNew", "New", "جديد", QKeyCombination(Qt::Key_F4));
    plain(btnFilter, "btnFilter", "Filter", "تصفية", QKeyCombination(Qt::Key_F7));
    data(btnPrint, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10));
    data(btnMove, "btnMove", "Move", "نقل", QKeyCombination(Qt::Key_F8));
    plain(btnFind, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    plain(btnClose, "btnClose", "Close", "اغلاق", QKeyCombination(Qt::Key_Escape));
    plain(btnRefresh, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    connect(btnAdd, &TveldbSpeedButton::Click, this, [this] { AddPatient(); });
    connect(btnDelete, &TveldbSpeedButton::Click, this, [this] { DeletePatient(); });
    connect(btnEdit, &TveldbSpeedButton::Click, this, [this] { EditPatient(); });
    connect(btnNew, &TvelSpeedButton::Click, this, [this] { NewPatient(); });
    connect(btnFilter, &TvelSpeedButton::Click, this, [this] { Filter(); });
    connect(btnPrint, &TveldbSpeedButton::Click, this, [this] { Print(); });
    connect(btnMove, &TveldbSpeedButton::Click, this, [this] { MovePatient(); });
    connect(btnFind, &TvelSpeedButton::Click, this, [this] { Find(); });
    connect(btnClose, &TvelSpeedButton::Click, this, [this] { close(); });
    connect(btnRefresh, &TvelSpeedButton::Click, this, [this] { Refresh(); });
    auto *bar = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{btnAdd, btnNew, btnEdit, btnDelete, btnMove, btnFilter, btnFind,
                                                       btnPrint, btnRefresh, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
}

bool TCustList::Open()
{
    // A set left inactive gives false, upon which ShowCustList deletes the window. SilentAbort has
    // its own handler ahead of the general one and ends without a message; other standard
    // exceptions are shown.
    try {
        ColorFormGrids(this);
        if (RemoteDCount(QStringLiteral("FileTypes"), QString()) == 0) {
            ShowError(Fx->GetBiString(MsgNoFileTypes));
            return false;
        }
        loadTypes();
        if (!m_types.Active())
            return false;
        loadPatients();
        return m_patients.Active();
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("TCustList: ") + QString::fromStdString(e.what()));
        return false;
    }
}

void TCustList::loadTypes()
{
    // Opening the set can move its cursor. Without the flag that would fetch patients which the
    // caller's own loadPatients() or GoTo() replaces right away.
    m_loading = true;
    ClientDataSet *set = &m_types;
    OpenRemoteDataSet(set, provider, PatientConditions::FileTypesSql());
    m_loading = false;
}

int TCustList::currentType() const
{
    // The cast only lets a const method call the data set's readers; nothing is changed. 0 means
    // that there is no current type.
    auto &types = const_cast<ClientDataSet &>(m_types);
    return types.Active() && !types.IsEmpty() ? types.FieldByName(QStringLiteral("Item_id")).AsInteger() : 0;
}

// 0 stands for no patient, and GoTo() takes 0 as a request not to look for one.
qint64 TCustList::currentPatient() const
{
    auto &list = const_cast<ClientDataSet &>(m_patients);
    return list.Active() && !list.IsEmpty() ? list.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units() : 0;
}

// Uses the type cursor and m_condition as they stand, so a caller has to set both beforehand. The
// date formats are applied again after each opening.
void TCustList::loadPatients()
{
    ClientDataSet *set = &m_patients;
    OpenRemoteDataSet(set, provider, PatientConditions::BrowserPatientsSql(currentType(), m_condition));
    FormatPatientDates(m_patientsSource);
}

void TCustList::GoTo(int fileType, qint64 custId)
{
    // With the flag set, Locate moves the type cursor without a fetch, and the single
    // loadPatients() below reads the patients of the type reached.
    if (m_types.Active()) {
        m_loading = true;
        m_types.Locate(QStringLiteral("Item_id"), fileType);
        m_loading = false;
    }
    loadPatients();
    // The filter still applies, so a patient it excludes is not among the rows and cannot be
    // located.
    if (custId > 0 && m_patients.Active())
        m_patients.Locate(QStringLiteral("Cust_id"), money(custId));
}

void TCustList::Activated()
{
    if (!m_types.Active() || !m_patients.Active())
        return;
    ReturnMark &mark = returnMark();
    if (mark.reload) {
        // The mark is copied and emptied before the lists are read, so a further activation during
        // or after the reload does not repeat the return.
        const ReturnMark back = mark;
        mark = {};
        loadTypes();
        GoTo(back.fileType, back.custId);
    } else {
        // Both numbers are taken before loadTypes(), because reopening the set loses the position
        // they come from.
        const int type = currentType();
        const qint64 cust = currentPatient();
        loadTypes();
        GoTo(type, cust);
    }
    G->setFocus();
}

void TCustList::Refresh()
{
    // Cleared before GoTo(), whose patient query reads it. The type is kept, but patient 0 means
    // no return to the row that was current.
    m_condition.clear();
    const int type = currentType();
    loadTypes();
    GoTo(type, 0);
}

void TCustList::NewPatient()
{
    // File number 0 and an empty Currency pass neither a file nor a patient, only the current
    // type.
    if (allowed("Add"))
        ShowCustEdit(currentType(), 0, Currency());
}

// Differs from NewPatient by passing the current patient's file number, so the editor receives
// that file with no patient number; without a current patient it passes 0.
void TCustList::AddPatient()
{
    if (!allowed("Add"))
        return;
    const int fileId = m_patients.Active() && !m_patients.IsEmpty()
                           ? m_patients.FieldByName(QStringLiteral("File_id")).AsInteger()
                           : 0;
    ShowCustEdit(currentType(), fileId, Currency());
}

void TCustList::EditPatient()
{
    if (!allowed("Edit") || !m_patients.Active() || m_patients.IsEmpty())
        return;
    // The type comes from the patient's own row, not from the type list's cursor.
    ShowCustEdit(m_patients.FieldByName(QStringLiteral("File_type")).AsInteger(),
                 m_patients.FieldByName(QStringLiteral("File_id")).AsInteger(),
                 m_patients.FieldByName(QStringLiteral("Cust_id")).AsCurrency());
}

void TCustList::DeletePatient()
{
    if (!allowed("Delete") || !m_patients.Active() || m_patients.IsEmpty())
        return;
    // Number and file are read while the row still exists; the reload after the deletion replaces
    // the rows.
    const qint64 cust = currentPatient();
    const int fileId = m_patients.FieldByName(QStringLiteral("File_id")).AsInteger();
    QString question = Fx->GetBiString(MsgDeleteQuestion);
    question.replace(QLatin1Char('@'), m_patients.FieldByName(QStringLiteral("Cust_name")).AsString());
    if (!Sure(question, false))
        return;
    try {
        PatientFileCalls::DeletePatient(cust);
    } catch (const RemoteCallError &e) {
        // The server's refusal is recognised by comparing its whole text with PatientInUseText(),
        // so both sides must share that text. A match is shown in the bilingual form, any other
        // message as it came, after "Error: ".
        ShowErrorAbort(e.message() == patients::PatientInUseText() ? Fx->GetBiString(MsgInUse)
                                                                   : QStringLiteral("Error: ") + e.message(),
                       GTypes);
    }
    loadPatients();
    // The deleted Cust_id can no longer be found, so the file number is sought instead, which
    // lands on another listed patient of the same file if there is one.
    if (m_patients.Active())
        m_patients.Locate(QStringLiteral("File_id"), fileId);
}

void TCustList::MovePatient()
{
    if (!allowed("Edit") || !m_patients.Active() || m_patients.IsEmpty())
        return;
    // The patient is fixed before the move dialog opens, so the call names him whatever row is
    // current afterwards.
    const qint64 cust = currentPatient();
    int fileType = 0;
    int fileId = 0;
    if (!AskForMove(fileType, fileId))
        return;
    try {
        PatientFileCalls::MovePatient(cust, fileType, fileId);
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message(), G);
    }
    // Follows the patient to his new type, with the filter still in force.
    GoTo(fileType, cust);
}

void TCustList::Filter()
{
    int fileType = 0;
    QString condition;
    if (!AskForCustFilter(fileType, condition))
        return;
    // Stored first, as GoTo() queries with it. With type 0 from the dialog the current type stays;
    // with type 3, say, the browser moves to type 3.
    m_condition = condition;
    GoTo(fileType != 0 ? fileType : currentType(), 0);
}

void TCustList::Find()
{
    TCustFind find(this);
    find.exec();
    const qint64 cust = find.CustId().units();
    // Nobody was found or saved: the patients are read again under the unchanged type and filter.
    if (cust <= 0) {
        loadPatients();
        return;
    }
    // The patient found is shown whatever the filter held.
    m_condition.clear();
    // The patient may belong to another type than the one shown, so his type is looked up on the
    // server before going to him.
    const int fileType =
        RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("File_type"), PatientSearch::PatientRowCriteria(cust))
            .toInt();
    GoTo(fileType, cust);
    G->setFocus();
}

void TCustList::Print()
{
    PrintCustList432();
}

void ShowCustList()
{
    OpenSingleScreen(QStringLiteral("ShowCustList"), []() -> QWidget * {
        auto *list = new TCustList;
        // A browser that could not open is deleted here, and the null result hands over no window
        // to show.
        if (!list->Open()) {
            delete list;
            return nullptr;
        }
        return list;
    });
}

void CustListReturnToPatient(const QString &argument)
{
    // Only an open browser takes the patient back: it goes to him and comes
    // to the front (its activation there keeps where it is).
    auto *list = dynamic_cast<TCustList *>(FindOpenForm(QStringLiteral("ShowCustList")));
    if (!list)
        return;
    // Of "2|15|340" fields 0 and 2 are used, type 2 and patient 340; the file number 15 is not
    // needed. The mark must be filled before Activated(), which would otherwise return to the row
    // that is current now.
    returnMark() = {true, CommandIntArgument(argument, 0), CommandIntArgument(argument, 2)};
    RunGuarded([list] { list->Activated(); });
    BringFormToFront(QStringLiteral("ShowCustList"));
}
