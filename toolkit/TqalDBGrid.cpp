/*
 * Adds fixed looks, language-dependent columns and a Space shortcut to GridEngine. The engine
 * calls applyBinding and hookKey as overrides; the constructor sets the colours and fonts.
 */
#include "TqalDBGrid.h"

#include "GridColumnModel.h"

#include <QComboBox>
#include <QHeaderView>

TqalDBGrid::TqalDBGrid(QWidget *parent) : GridEngine(parent)
{
    SetColor(colorOf(14739692));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QFont title(QStringLiteral("MS Sans Serif"));
    horizontalHeader()->setFont(title);
    QPalette titlePalette = horizontalHeader()->palette();
    titlePalette.setColor(QPalette::ButtonText, QColor(128, 0, 128));
    horizontalHeader()->setPalette(titlePalette);
}

// Overwrites the column's active field, font and alignment with one language's set. An empty name
// is copied as it is, with no fallback to the other language.
void TqalDBGrid::applyBinding(GridColumn &column, bool rightToLeft)
{
    column.FieldName = rightToLeft ? column.FieldName_a : column.FieldName_e;
    column.Font = rightToLeft ? column.Font_a : column.Font_e;
    column.Alignment = rightToLeft ? column.Align_a : column.Align_e;
}

void TqalDBGrid::hookKey(int &key, Qt::KeyboardModifiers shift)
{
    // The base goes first and may change the key, so the test below sees its result.
    GridEngine::hookKey(key, shift);
    if (key != Qt::Key_Space || shift != Qt::NoModifier)
        return;
    const int column = SelectedIndex();
    Field *field = columnModel().fieldOf(column);
    if (!field || !field->Lookup() || Columns(column).ReadOnly || field->ReadOnly())
        return;
    // Zero marks the key as used, so Space is not handled again as typing.
    key = 0;
    edit(currentIndex());
    // The editor must be open before its list can drop; it is sought in the cell, then as the
    // focused widget.
    if (auto *box = qobject_cast<QComboBox *>(indexWidget(currentIndex())))
        box->showPopup();
    else if (auto *editor = focusWidget(); editor && qobject_cast<QComboBox *>(editor))
        static_cast<QComboBox *>(editor)->showPopup();
}
