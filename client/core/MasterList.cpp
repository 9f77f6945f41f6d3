// The master-data list pattern.
#include "MasterList.h"

#include "CommonClient.h"
#include "DataBar.h"
#include "MasterListRules.h"
#include "RightsChecks.h"
#include "ScreenHost.h"
#include "common/CurrentAccount.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Binds one dataset to an editable grid and sends each posted change or delete to the server from
// the dataset's own events. The constructor builds the window from the spec and installs the
// hooks; OpenMasterList then has OpenList check the right and open the data. A post runs checkRow,
// which completes the names and numbers the row, then saveRow, which sends it. Two fields tie
// these steps together: m_postedNewKey carries an inserted row's number from one to the other, and
// m_internal silences the hooks while the list rewrites that number. TMasterDetailList adds a
// master dataset whose scrolling reloads the list.
TMasterList::TMasterList(MasterListSpec spec, QWidget *parent) : QWidget(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.objectName);
    m_ds.SetDataSet(&m_db);
    buildWindow();
    buildGrid();
    // Comes after buildGrid because it stores a callback in G. The handlers call virtual methods
    // only when events fire, so the overrides of a derived list are reached once it is
    // constructed.
    hookEvents();
    Fx = new TvelForm(this);
    Fx->setCaption_e(m_spec.caption_e);
    Fx->setCaption_a(m_spec.caption_a);
    Fx->setOptions(m_spec.topLevel ? TvelForm::FoAutoCenter : TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    resize(620, 420);
}

TMasterList::~TMasterList()
{
    // The controls let go of the data source before it goes.
    G->SetDataSource(nullptr);
    // The child widgets are deleted by the QWidget base destructor, after m_ds and m_db are gone,
    // so a button still bound would be left with a dangling pointer.
    for (TveldbSpeedButton *button : findChildren<TveldbSpeedButton *>())
        button->setDataSource(nullptr);
    m_ds.OnStateChange = nullptr;
    m_ds.OnDataChange = nullptr;
}

void TMasterList::buildWindow()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    pnCaption = Captioned<TvelPanel>(this, QStringLiteral("pnCaption"), m_spec.caption_e, m_spec.caption_a);
    pnCaption->setFixedHeight(28);
    m_layout->addWidget(pnCaption);

    m_toolbar = new QHBoxLayout;
    const DataBar bar = NewDataBar(this, &m_ds, QStringLiteral("btn"));
    // Fills the button fields, which the loop below and updateDeleteButton use without a null
    // check.
    bar.handTo(btnSave, btnCancel, btnAdd, btnDelete, &btnClose);
    for (TveldbSpeedButton *button : {btnSave, btnCancel, btnAdd, btnDelete, btnClose}) {
        button->setMinimumWidth(64);
        m_toolbar->addWidget(button);
    }
    m_toolbar->addStretch();
    m_layout->addLayout(m_toolbar);

    m_body = new QHBoxLayout;
    m_layout->addLayout(m_body, 1);
}

TveldbSpeedButton *TMasterList::addToolButton(const QString &name, const QString &english, const QString &arabic)
{
    auto *button = Captioned<TveldbSpeedButton>(this, name, english, arabic);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(64);
    button->setDataSource(&m_ds);
    // Buttons added later stand before the stretch that closes the row.
    const int stretch = m_toolbar->count() > 0 && m_toolbar->itemAt(m_toolbar->count() - 1)->spacerItem()
                            ? m_toolbar->count() - 1
                            : m_toolbar->count();
    // With the five standard buttons and the stretch the count is 6 and item 5 is the spacer, so
    // the first extra button goes in at 5 and the next at 6.
    m_toolbar->insertWidget(stretch, button);
    return button;
}

void TMasterList::buildGrid()
{
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    for (const MasterListColumn &c : m_spec.columns) {
        GridColumn &column = G->AddColumn();
        column.FieldName_e = c.field_e;
        column.FieldName_a = c.field_a.isEmpty() ? c.field_e : c.field_a;
        column.Caption_e = c.caption_e;
        column.Caption_a = c.caption_a;
        column.SetWidth(c.width);
        column.ReadOnly = c.readOnly;
        column.Visible = c.visible;
    }
    // The columns are filled through references after AddColumn returns, so the grid is told once,
    // when all of them are complete.
    G->ColumnsChanged();
    G->SetDataSource(&m_ds);
    m_body->addWidget(G, 1);
}

// Handlers that run before a change refuse it by throwing, and those that run after it send it.
// With m_internal set, the right checks, row checks and sends are skipped.
void TMasterList::hookEvents()
{
    m_db.BeforeInsert = [this](ClientDataSet &) {
        if (!m_internal)
            requireRight(QStringLiteral("Add"));
    };
    m_db.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    G->NewRowColumn = [this] { return nameColumn(); };
    // What is typed after Add goes into the new row's name.
    m_db.AfterInsert = [this](ClientDataSet &) {
        G->SetSelectedIndex(nameColumn());
        if (G->isVisible())
            G->setFocus(Qt::OtherFocusReason);
    };
    m_db.BeforeEdit = [this](ClientDataSet &) {
        if (!m_internal)
            requireRight(QStringLiteral("Edit"));
    };
    m_db.BeforePost = [this](ClientDataSet &) {
        if (!m_internal)
            checkRow();
    };
    // The Post inside sendWithFreshKey comes back through here; returning early keeps it from
    // starting a second send within the first.
    m_db.AfterPost = [this](ClientDataSet &) {
        if (m_internal)
            return;
        saveRow();
        checkUsage();
    };
    m_db.AfterCancel = [this](ClientDataSet &) { checkUsage(); };
    m_db.BeforeDelete = [this](ClientDataSet &) {
        if (!m_internal)
            beforeDelete();
    };
    m_db.AfterDelete = [this](ClientDataSet &) {
        if (m_internal)
            return;
        afterDelete();
        checkUsage();
    };
    // The usage answer belongs to one row, so every move asks again. This costs up to one server
    // count per usage check.
    m_db.AfterScroll = [this](ClientDataSet &) { checkUsage(); };
    m_db.AfterOpen = [this](ClientDataSet &) { checkUsage(); };
    m_ds.OnStateChange = [this](DataSource &) { updateDeleteButton(); };
    // Changes that name a single field are passed over; only a notification without a field
    // refreshes the button.
    m_ds.OnDataChange = [this](DataSource &, Field *field) {
        if (!field)
            updateDeleteButton();
    };
}

// Lookups open before the main dataset, and readyToShow judges the result before Fx is told that
// loading is done. An exception while opening is shown under the component name and becomes false;
// the caller then disposes of the window.
bool TMasterList::OpenList()
{
    if (m_spec.openCheck == OpenRightCheck::ByWindow && m_spec.checkRights && !HasPermission(m_spec.unitName, u"Open"))
        return false;
    try {
        ColorFormGrids(this);
        openLookups();
        openMain();
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    if (!readyToShow())
        return false;
    Fx->Loaded();
    return true;
}

void TMasterList::openMain()
{
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, ProviderName(), m_spec.selectSql);
}

void TMasterList::requireRight(const QString &action) const
{
    if (m_spec.checkRights && !HasPermission(m_spec.unitName, action))
        ShowErrorAbort(NoPermissionText());
}

// The numbers follow the column order of KeyAndNameColumns: 0 key, 1 Arabic, 2 English. A list
// with other columns in front needs its own override.
int TMasterList::nameColumn() const
{
    return Vel::AppRightToLeft() ? 1 : 2;
}

// A key of 0 is new under both rules; -3 is new only under NotAboveZero.
bool TMasterList::isNewKey(qint64 key) const
{
    return m_spec.newKey == NewKeyRule::Zero ? key == 0 : key <= 0;
}

// The number is not reserved, so two workstations can receive the same one; sendWithFreshKey deals
// with that when the row is sent.
int TMasterList::nextKey() const
{
    return RemoteNextId(m_spec.table, m_spec.keyField, QString()).toInt();
}

// Zero counts as new under both key rules, so numberRow replaces it when the row is posted.
void TMasterList::newRecord()
{
    m_db.FieldByName(m_spec.keyField).SetAsInteger(0);
}

void TMasterList::checkRow()
{
    if (m_spec.hasNames) {
        Field &a = m_db.FieldByName(m_spec.nameFieldA);
        Field &e = m_db.FieldByName(m_spec.nameFieldE);
        // The names are completed in copies, and a field is written only when its text came out
        // different. This happens before numbering, so a row refused for blank names does not ask
        // the server for a key.
        QString nameA = a.AsString(), nameE = e.AsString();
        if (!MasterDataRules::CompleteNames(nameA, nameE))
            ShowErrorAbort(Vel::LangText(m_spec.namesMessage_a, m_spec.namesMessage_e), G);
        if (nameA != a.AsString())
            a.SetAsString(nameA);
        if (nameE != e.AsString())
            e.SetAsString(nameE);
    }
    numberRow();
}

void TMasterList::numberRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    if (key.IsNull() || isNewKey(key.AsLargeInt()))
        key.SetAsInteger(nextKey());
    // Noted before the post, while the state still tells an insert from an edit. A new row
    // numbered 42 leaves 42 here; an edit of row 17 leaves 0, and saveRow then sends it without
    // the renumbering loop.
    m_postedNewKey = m_db.State() == DataSetState::Insert ? key.AsLargeInt() : 0;
}

void TMasterList::saveRow()
{
    if (m_postedNewKey != 0)
        sendWithFreshKey();
    else
        ApplyAndRefresh(m_db, ProviderName());
}

// When a send is refused, the server is asked whether the key already exists. If it does not, the
// refusal has another cause and the loop ends. If 42 is found and nextKey gives 43, the row is
// rewritten as 43 and sent again. Every path ends in ApplyAndRefresh, whose result is returned;
// after five refusals it sends the last number tried.
bool TMasterList::sendWithFreshKey()
{
    qint64 key = m_postedNewKey;
    // Cleared at once, so a later edit of this row is not taken for an insert.
    m_postedNewKey = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            m_db.ApplyUpdates(0);
            break;
        } catch (const std::exception &) {
            // Only a key another workstation took meanwhile is numbered again;
            // any other refusal is reported below.
            try {
                if (RemoteDCount(m_spec.table, KeyCriteria(m_spec.keyField, key)) == 0)
                    break;
                const int fresh = nextKey();
                // Edit and Post fire the same hooks as the user's actions. The flag must be
                // cleared on the failure path too, or later changes would go unchecked and unsent.
                m_internal = true;
                m_db.Edit();
                m_db.FieldByName(m_spec.keyField).SetAsInteger(fresh);
                m_db.Post();
                m_internal = false;
                key = fresh;
            } catch (const std::exception &) {
                m_internal = false;
                break;
            }
        }
    }
    // Sends what is left, reporting a refusal, and has the server requery.
    return ApplyAndRefresh(m_db, ProviderName());
}

// Both refusals leave by exception before the row is removed. An empty English question text means
// the delete goes ahead without asking.
void TMasterList::beforeDelete()
{
    requireRight(QStringLiteral("Delete"));
    if (!m_spec.deleteQuestion_e.isEmpty()
        && !Sure(Vel::LangText(m_spec.deleteQuestion_a, m_spec.deleteQuestion_e), false))
        throw SilentAbort();
}

void TMasterList::afterDelete()
{
    ApplyAndRefresh(m_db, ProviderName());
}

// A closed or empty set, or a row still being inserted, counts as unused without asking the
// server. Otherwise the first check that finds a row settles the answer.
bool TMasterList::rowInUse()
{
    if (!m_db.Active() || m_db.IsEmpty() || m_db.State() == DataSetState::Insert)
        return false;
    const qint64 key = m_db.FieldByName(m_spec.keyField).AsLargeInt();
    for (const UsageCheck &u : m_spec.usage) {
        if (RemoteDCount(u.table, UsageCriteria(u.condition, key)) > 0)
            return true;
    }
    return false;
}

// A failed check is not reported to the user; Delete stays disabled until a later check succeeds.
void TMasterList::checkUsage()
{
    try {
        m_inUse = rowInUse();
    } catch (const std::exception &) {
        m_inUse = true; // a check that cannot run allows no delete
    }
    updateDeleteButton();
}

// Takes over the grid's OnKeyDown, so a second call replaces the first field. The flip is left
// pending and is not posted here.
void TMasterList::flipOnSpace(const QString &booleanField)
{
    G->OnKeyDown = [this, booleanField](GridEngine &, int &key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Space || !m_db.Active() || m_db.IsEmpty())
            return;
        key = 0;
        // Edit fires BeforeEdit, so a user without the Edit right is stopped before the flag
        // changes. A row already being edited or inserted just takes the new value.
        if (m_db.State() == DataSetState::Browse)
            m_db.Edit();
        Field &flag = m_db.FieldByName(booleanField);
        flag.SetAsBoolean(!flag.AsBoolean());
    };
}

bool TMasterList::lockedByInvoiceLines()
{
    // The local tests come first, so the server is asked only for a saved row with a positive key.
    const bool locked = m_db.Active() && !m_db.IsEmpty() && m_db.State() != DataSetState::Insert
                        && m_db.FieldByName(m_spec.keyField).AsInteger() > 0
                        && RemoteDCount(QStringLiteral("Bills_b"), QString()) > 0;
    // Set on each call, so the column also becomes editable again when the lock no longer holds.
    // It relies on the key being column 0.
    G->Columns(0).ReadOnly = locked;
    return locked;
}

void TMasterList::updateDeleteButton()
{
    // The data rule is applied first and usage can only take the button away; in the other order
    // UpdateEnabled could switch it back on.
    btnDelete->dataLink().UpdateEnabled();
    if (m_inUse)
        btnDelete->setEnabled(false);
}

TMasterDetailList::TMasterDetailList(MasterListSpec spec, MasterDetailSpec master, QWidget *parent)
    : TMasterList(std::move(spec), parent), m_masterSpec(std::move(master))
{
    m_masterSource.SetDataSet(&m_master);
    GMaster = new TqalDBGrid(this);
    GMaster->setObjectName(QStringLiteral("GMaster"));
    GridColumn &column = GMaster->AddColumn();
    column.FieldName_a = m_masterSpec.nameFieldA;
    column.FieldName_e = m_masterSpec.nameFieldE;
    column.Caption_a = m_masterSpec.caption_a;
    column.Caption_e = m_masterSpec.caption_e;
    column.SetWidth(200);
    GMaster->ColumnsChanged();
    GMaster->SetReadOnly(true);
    GMaster->SetOptions(GMaster->Options() | dgRowSelect | dgAlwaysShowSelection);
    GMaster->SetDataSource(&m_masterSource);
    GMaster->setFixedWidth(230);
    // The master list stands first; the master row's name above the list.
    body()->removeWidget(G);
    // The base constructor had already placed G in the body. Taking it out and adding it again
    // through the nested layout puts GMaster first; the widget itself is kept.
    body()->addWidget(GMaster);
    auto *list = new QVBoxLayout;
    pnMaster = Captioned<TvelPanel>(this, QStringLiteral("pnMaster"), QString(), QString());
    pnMaster->setFixedHeight(24);
    list->addWidget(pnMaster);
    list->addWidget(G, 1);
    body()->addLayout(list, 1);
    // A pending edit has to be settled while its rows are still loaded, because loadDetail reopens
    // the same m_db for the next master row.
    m_master.BeforeScroll = [this](ClientDataSet &) { m_db.CheckBrowseMode(); };
    m_master.AfterScroll = [this](ClientDataSet &) { loadDetail(); };
    resize(920, 460);
}

// The master source and dataset are destroyed before the base destructor runs, so their grid and
// handlers are released here.
TMasterDetailList::~TMasterDetailList()
{
    GMaster->SetDataSource(nullptr);
    m_master.BeforeScroll = nullptr;
    m_master.AfterScroll = nullptr;
}

int TMasterDetailList::MasterKey() const
{
    if (!m_master.Active() || m_master.IsEmpty())
        return 0;
    return m_master.FieldByName(m_masterSpec.keyField).AsInteger();
}

// Opens the master set in place of the list's own; the list is read through loadDetail. With no
// master row this call is skipped and readyToShow refuses the window.
void TMasterDetailList::openMain()
{
    ClientDataSet *set = &m_master;
    OpenRemoteDataSet(set, m_masterSpec.provider, m_masterSpec.sql);
    if (m_master.Active() && !m_master.IsEmpty())
        loadDetail();
}

bool TMasterDetailList::readyToShow()
{
    if (m_master.Active() && !m_master.IsEmpty())
        return true;
    // Only a master that opened and proved empty gets this message; one that is not open returns
    // false without a message here.
    if (m_master.Active())
        ShowError(Vel::LangText(m_masterSpec.emptyMessage_a, m_masterSpec.emptyMessage_e));
    return false;
}

void TMasterDetailList::newRecord()
{
    // The base sets the key to 0 first; the link field then ties the row to the current master
    // row.
    TMasterList::newRecord();
    m_db.FieldByName(m_masterSpec.linkField).SetAsInteger(MasterKey());
}

void TMasterDetailList::loadDetail()
{
    pnMaster->setCaption_a(m_master.FieldByName(m_masterSpec.nameFieldA).AsString());
    pnMaster->setCaption_e(m_master.FieldByName(m_masterSpec.nameFieldE).AsString());
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, ProviderName(), m_masterSpec.detailSql(MasterKey()));
}

MasterListSpec NameListSpec(const QString &unitName, const QString &objectName, const QString &caption_e,
                            const QString &caption_a, const QString &table, OpenRightCheck openCheck,
                            std::vector<UsageCheck> usage)
{
    // Fields not set here keep their defaults: the provider is the unit name, rights are checked,
    // and any key not above zero is new.
    MasterListSpec spec;
    spec.unitName = unitName;
    spec.objectName = objectName;
    spec.caption_e = caption_e;
    spec.caption_a = caption_a;
    spec.table = table;
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = NameListSelectSql(table);
    spec.openCheck = openCheck;
    spec.usage = std::move(usage);
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = KeyAndNameColumns(spec.keyField);
    return spec;
}

std::vector<MasterListColumn> KeyAndNameColumns(const QString &keyField)
{
    // nameColumn depends on this order. The key is read-only because numberRow assigns it.
    return {
        {keyField, {}, QStringLiteral("#"), QStringLiteral("#"), 50, true},
        {QStringLiteral("Name_a"), {}, QStringLiteral("Arabic Name"), QStringLiteral("الاسم العربي"), 220},
        {QStringLiteral("Name_e"), {}, QStringLiteral("English Name"), QStringLiteral("الاسم الانجليزي"), 220},
    };
}

bool OpenMasterList(const MasterListSpec &spec, const std::function<TMasterList *()> &make)
{
    // Comes before the search for an open window, so a refused user cannot bring an existing one
    // to the front either.
    if (spec.openCheck == OpenRightCheck::ByOpenProcedure && spec.checkRights && !HasPermission(spec.unitName, u"Open"))
        ShowErrorAbort(NoPermissionText());
    const auto build = [&]() -> QWidget * {
        TMasterList *list = make();
        list->setAttribute(Qt::WA_DeleteOnClose);
        if (!list->OpenList()) {
            // The list was never shown or closed, so WA_DeleteOnClose would not free it.
            delete list;
            return nullptr;
        }
        return list;
    };
    if (!spec.topLevel)
        return OpenSingleScreen(spec.objectName, build);
    if (BringFormToFront(spec.objectName))
        return true;
    QWidget *list = build();
    if (list)
        list->show();
    return list != nullptr;
}
