// The pickers' shared window.
#include "PickerForm.h"

#include "client/core/CommonClient.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

// Builds a modal list dialog whose query and key field come from the derived class through listSql
// and keyField. The constructor just makes and wires the widgets; OpenPicker has to be called next
// to load the rows, and its result decides whether the dialog may be run. Typing and sorting both
// end in open(), which fills m_db again, and the grid follows through m_ds. After acceptance the
// choice is read with SelectedId.
TPickerForm::TPickerForm(const QString &objectName, const QString &providerName, QWidget *parent)
    : QDialog(parent), m_provider(providerName)
{
    setObjectName(objectName);
    // CustomizeWindowHint drops the default title bar buttons, so the dialog has no close button
    // and is left through its own buttons and keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ds.SetDataSet(&m_db);
    m_layout = new QVBoxLayout(this);
    xSearch = new TvelEdit(this);
    xSearch->setObjectName(QStringLiteral("xSearch"));
    m_layout->addWidget(xSearch);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    G->SetReadOnly(true);
    // The selection has to stay visible while the focus is in the search box, because Enter there
    // takes the marked row.
    G->SetOptions((G->Options() | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    G->SetDataSource(&m_ds);
    m_layout->addWidget(G, 1);

    btnSort = Captioned<TvelBitBtn>(this, QStringLiteral("btnSort"), QStringLiteral("Sort"), QStringLiteral("ترتيب"));
    btnSort->setHotKey(QKeyCombination(Qt::Key_F11));
    SortMenu = new QMenu(this);
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    QAction *byId = SortMenu->addAction(Vel::LangText(QStringLiteral("الرقم"), QStringLiteral("ID")));
    QAction *byName = SortMenu->addAction(Vel::LangText(QStringLiteral("الاسم"), QStringLiteral("Name")));
    btnSort->setPopupMenu(SortMenu);
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnOk->setHotKey(QKeyCombination(Qt::Key_F12));
    btnOk->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnSort);
    bar->addStretch();
    bar->addWidget(btnCancel);
    bar->addWidget(btnOk);
    m_layout->addLayout(bar);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(TxBiStrings{{1, QStringLiteral("لا توجد سجلات."), QStringLiteral("No records.")}});
    connect(byId, &QAction::triggered, this, [this] { RunGuarded([this] { SortBy(PickerRules::Sort::Id); }); });
    connect(byName, &QAction::triggered, this, [this] { RunGuarded([this] { SortBy(PickerRules::Sort::Name); }); });
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    // textEdited fires for the user's typing but not for clear(), so SortBy can empty the box
    // without starting a Search that would replace the sorted list.
    connect(xSearch, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { Search(); }); });
    auto *pause = new QShortcut(QKeySequence(Qt::Key_Pause), this);
    connect(pause, &QShortcut::activated, this, &QDialog::reject);
    // Enter is Ok wherever the focus stands, the search box included, whose
    // edit would otherwise only move on to the list. In the search box the
    // arrows and page keys move the list's row, so that Enter takes the row
    // the user marked while the typing goes on where the caret is.
    Fx->setOnKeyDown([this](QKeyEvent *event) {
        // Keys with Shift, Ctrl or Alt held are not handled here. Enter on the number pad still
        // counts, as its keypad modifier is not in this mask.
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        bool moved = false;
        if (focusWidget() == xSearch)
            RunGuarded([&] { moved = moveFromSearch(event->key()); });
        return moved;
    });
    connect(G, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click accepts only when a row with a key is current. Ok and Enter make no such
        // check, so a caller must be ready for SelectedId to be 0 after acceptance.
        if (SelectedId() != 0)
            accept();
    });
    resize(460, 420);
}

TPickerForm::~TPickerForm()
{
    // The grid is a child widget, which the QDialog base deletes only after the members m_ds and
    // m_db are gone. Detaching it here keeps it from holding a destroyed data source.
    G->SetDataSource(nullptr);
}

void TPickerForm::addColumn(const QString &fieldE, const QString &fieldA, const QString &english, const QString &arabic,
                            int width)
{
    GridColumn &column = G->AddColumn();
    column.FieldName_e = fieldE;
    column.FieldName_a = fieldA;
    column.Caption_e = english;
    column.Caption_a = arabic;
    column.SetWidth(width);
    // The grid is told last, once the new column has its fields, captions and width.
    G->ColumnsChanged();
}

void TPickerForm::open(const QString &search, PickerRules::Sort sort)
{
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, m_provider, listSql(search, sort));
}

bool TPickerForm::OpenPicker()
{
    // A failure of the first load is shown here under the dialog's object name. Search and SortBy
    // catch nothing themselves; the constructor's handlers wrap them in RunGuarded.
    try {
        ColorFormGrids(this);
        open(QString(), PickerRules::Sort::None);
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    if (!m_db.Active())
        return false;
    // Emptiness refuses the picker only at this point. A later search without matches leaves the
    // dialog open over an empty list, so the user can change the text.
    if (m_db.IsEmpty()) {
        ShowError(Fx->GetBiString(1));
        return false;
    }
    Fx->Loaded();
    // What is typed first is the search.
    xSearch->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TPickerForm::moveFromSearch(int key)
{
    if (!m_db.Active() || m_db.IsEmpty())
        return false;
    // A page is one row less than the grid shows, so a row of the old page stays in view: 10
    // visible rows move by 9. With one row or none visible the step is still 1.
    const int page = std::max(1, G->VisibleRowCount() - 1);
    int by = 0;
    switch (key) {
    case Qt::Key_Down:
        by = 1;
        break;
    case Qt::Key_Up:
        by = -1;
        break;
    case Qt::Key_PageDown:
        by = page;
        break;
    case Qt::Key_PageUp:
        by = -page;
        break;
    default:
        return false;
    }
    m_db.MoveBy(by);
    // The key counts as handled even if the row could not move, for example at the end of the
    // list.
    return true;
}

void TPickerForm::Search()
{
    // An order chosen from the menu lasts only until the next typed letter, since a search asks
    // for no sort.
    open(xSearch->text(), PickerRules::Sort::None);
}

void TPickerForm::SortBy(PickerRules::Sort sort)
{
    xSearch->clear();
    open(QString(), sort);
}

int TPickerForm::SelectedId() const
{
    // 0 stands for no row, so a record whose key is really 0 could not be told from an empty list.
    if (!m_db.Active() || m_db.IsEmpty())
        return 0;
    return m_db.FieldByName(keyField()).AsInteger();
}
