// The item picker.
#include "client/diagnostics/Select_Test_item.h"

#include "client/core/CommonClient.h"
#include "client/diagnostics/CatalogueRules.h"
#include "client/diagnostics/Select_Lab_Test.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

// Builds a modal dialog that pairs a laboratory's tests with the items of the highlighted test and
// hands back one number of each. SelectTestItem creates the dialog, calls Load before exec, and
// reads CurrentTest and CurrentItem after an accept. A row change in the test list runs LoadItems,
// which fetches the items and then calls Filter; typing in the name box runs Filter alone, over
// the rows already fetched. The grid and CurrentItem share the cursor of m_items, so the
// highlighted row is the one that is answered.
TSelectTestItemForm::TSelectTestItemForm(int lab, int kind, QWidget *parent) : QDialog(parent), m_lab(lab), m_kind(kind)
{
    setObjectName(QStringLiteral("SelectTestItemForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ds.SetDataSet(&m_items);
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    Tests = new QListWidget(this);
    Tests->setObjectName(QStringLiteral("Tests"));
    Tests->setFixedWidth(230);
    lists->addWidget(Tests);
    auto *items = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbName"), QStringLiteral("Item name :"),
                                            QStringLiteral("اسم العنصر :")));
    xName = new TvelEdit(this);
    xName->setObjectName(QStringLiteral("xName"));
    xName->setFixedSizeIndex(0);
    nameRow->addWidget(xName, 1);
    items->addLayout(nameRow);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    G->SetReadOnly(true);
    G->SetOptions((G->Options() | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    GridColumn &id = G->AddColumn();
    id.FieldName_a = id.FieldName_e = QStringLiteral("Item_ID");
    id.Caption_e = id.Caption_a = QStringLiteral("#");
    id.SetWidth(50);
    GridColumn &name = G->AddColumn();
    name.FieldName_a = QStringLiteral("NameA");
    name.FieldName_e = QStringLiteral("NameE");
    name.Caption_e = QStringLiteral("Item Name");
    name.Caption_a = QStringLiteral("اسم العنصر");
    name.SetWidth(260);
    G->ColumnsChanged();
    G->SetDataSource(&m_ds);
    items->addWidget(G, 1);
    lists->addLayout(items, 1);
    layout->addLayout(lists, 1);

    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(btnCancel);
    bar->addWidget(btnOk);
    layout->addLayout(bar);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_e(QStringLiteral("Select test item"));
    Fx->setCaption_a(QStringLiteral("اختر عنصر التحليل"));
    // The filter reads the name box at the moment it tests a row and compares it with the name
    // column of the interface language, so it needs xName alive for as long as it is set.
    m_items.OnFilterRecord = [this](ClientDataSet &d, bool &accept) {
        const QString field = Vel::AppRightToLeft() ? QStringLiteral("NameA") : QStringLiteral("NameE");
        accept = CatalogueRules::NameBeginsWith(d.FieldByName(field).AsString(), xName->text());
    };
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    // RunGuarded wraps the handlers that read or filter data, because Qt does not support an
    // exception leaving a slot.
    connect(Tests, &QListWidget::currentRowChanged, this, [this] { RunGuarded([this] { LoadItems(); }); });
    connect(xName, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Filter(); }); });
    // A double click does nothing when the filter leaves no item. Ok and Enter have no such check
    // and then answer item 0.
    connect(G, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_items.IsEmpty())
            accept();
    });
    resize(640, 420);
}

// The grid is a child widget, freed by the base class after m_ds and m_items are gone, so it must
// let go of the data source here.
TSelectTestItemForm::~TSelectTestItemForm()
{
    G->SetDataSource(nullptr);
    m_items.OnFilterRecord = nullptr;
}

bool TSelectTestItemForm::Load()
{
    if (!FillLabTests(*Tests, m_tests, m_lab, m_kind))
        return false;
    ColorFormGrids(this);
    if (Tests->count() > 0)
        Tests->setCurrentRow(0);
    // Called directly as well, so that the item set is also opened for a laboratory without tests,
    // where no row becomes current and CurrentTest is 0.
    LoadItems();
    Fx->Loaded();
    return true;
}

// Relies on m_tests holding the numbers in the order of the list's rows: with 12, 15, 20 and row 1
// current the answer is 15. No current row is -1 and gives 0.
int TSelectTestItemForm::CurrentTest() const
{
    const int row = Tests->currentRow();
    return row >= 0 && row < m_tests.size() ? m_tests[row] : 0;
}

int TSelectTestItemForm::CurrentItem() const
{
    if (!m_items.Active() || m_items.IsEmpty())
        return 0;
    return m_items.FieldByName(QStringLiteral("Item_ID")).AsInteger();
}

void TSelectTestItemForm::LoadItems()
{
    // The filter is lifted before the rows are replaced. Filter puts it back afterwards, so text
    // typed for one test goes on narrowing the next one's items.
    m_items.SetFiltered(false);
    ClientDataSet *set = &m_items;
    OpenRemoteDataSet(set, QStringLiteral("Select_Test_item"),
                      CatalogueRules::PickerItemsSql(m_lab, CurrentTest(), Vel::AppRightToLeft()));
    Filter();
}

void TSelectTestItemForm::Filter()
{
    if (!m_items.Active())
        return;
    // Switched off and on again so that the changed text is applied to the full set; an empty box
    // leaves it off. First then puts the cursor on a row that is still listed.
    m_items.SetFiltered(false);
    m_items.SetFiltered(!xName->text().isEmpty());
    m_items.First();
}

void TSelectTestItemForm::keyPressEvent(QKeyEvent *event)
{
    // Enter without a modifier accepts from here, without going through QDialog's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SelectTestItem(int lab, int kind, int *test, int *item)
{
    *test = 0;
    *item = 0;
    // Both answers are already 0 here, so a failed Load, which skips exec, and a cancel leave them
    // so.
    TSelectTestItemForm form(lab, kind);
    if (!form.Load() || form.exec() != QDialog::Accepted)
        return;
    *test = form.CurrentTest();
    *item = form.CurrentItem();
}
