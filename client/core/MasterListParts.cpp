// The master-data screens' pieces (see MasterListParts.h).
#include "MasterListParts.h"

#include "platform/dataset/ClientDataSet.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QGridLayout>

// Creates data-bound controls for the master-data screens and later detaches them from their data.
// Each builder parents the control to the given widget, binds it and returns it, so the caller
// only has to place it. Bound edits and check boxes are named after their field with an x in
// front, as in xName_a. ReleaseDataControls is the counterpart, for use while the data sources
// still exist.
TqalDBGrid *NewNameList(QWidget *parent, const QString &name, DataSource *source, const QString &fieldA,
                        const QString &fieldE, const QString &captionE, const QString &captionA, int columnWidth)
{
    auto *grid = new TqalDBGrid(parent);
    grid->setObjectName(name);
    GridColumn &column = grid->AddColumn();
    column.FieldName_a = fieldA;
    column.FieldName_e = fieldE;
    column.Caption_a = captionA;
    column.Caption_e = captionE;
    column.SetWidth(columnWidth);
    grid->ColumnsChanged();
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    grid->SetDataSource(source);
    // The grid is 30 pixels wider than its single column: a column of 200 gives 230.
    grid->setFixedWidth(columnWidth + 30);
    return grid;
}

TveldbEdit *NewBoundEdit(QWidget *parent, DataSource *source, const QString &field, int sizeIndex)
{
    auto *edit = new TveldbEdit(parent);
    edit->setObjectName(QStringLiteral("x") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    // Zero or a negative index leaves the edit at its default size.
    if (sizeIndex > 0)
        edit->setFixedSizeIndex(sizeIndex);
    return edit;
}

TveldbCheckBox *NewBoundCheckBox(QWidget *parent, DataSource *source, const QString &field, const QString &english,
                                 const QString &arabic)
{
    auto *box = Captioned<TveldbCheckBox>(parent, QStringLiteral("x") + field, english, arabic);
    box->setDataSource(source);
    box->setDataField(field);
    return box;
}

void AddGridLabel(QGridLayout *grid, QWidget *parent, const char *name, const char *english, const char *arabic,
                  int row, int column)
{
    // The captions are read as UTF-8, which the Arabic text needs; the name is read as Latin-1.
    grid->addWidget(
        Captioned<TvelLabel>(parent, QString::fromLatin1(name), QString::fromUtf8(english), QString::fromUtf8(arabic)),
        row, column);
}

// The search goes through all nested children but covers only these five classes, so a new kind of
// bound control needs its own loop here.
void ReleaseDataControls(QWidget *screen)
{
    for (TqalDBGrid *grid : screen->findChildren<TqalDBGrid *>())
        grid->SetDataSource(nullptr);
    for (TveldbSpeedButton *button : screen->findChildren<TveldbSpeedButton *>())
        button->setDataSource(nullptr);
    for (TveldbEdit *edit : screen->findChildren<TveldbEdit *>())
        edit->setDataSource(nullptr);
    for (TveldbCheckBox *box : screen->findChildren<TveldbCheckBox *>())
        box->setDataSource(nullptr);
    for (TveldbFixedDropList *list : screen->findChildren<TveldbFixedDropList *>())
        list->setDataSource(nullptr);
}

// A row being inserted counts as editing too; any other state gives false.
bool IsEditing(const ClientDataSet &set)
{
    return set.State() == DataSetState::Edit || set.State() == DataSetState::Insert;
}
