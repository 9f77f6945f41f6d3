/*
 * Hands cell painting to the grid and carries values between the dataset and the in-place editors.
 * createEditor picks the editor from the column and its field, setEditorData fills it from the
 * model, and setModelData writes back only what differs: text through the model, a lookup straight
 * into the record's key field. The property createEditor sets on a lookup box tells setModelData
 * which way to go. eventFilter ends an edit on Enter or Tab by committing, closing and then
 * letting the grid move on.
 */
#include "GridDelegate.h"

#include "GridColumnModel.h"
#include "GridEngine.h"
#include "LookupComboBase.h"

#include "platform/dataset/ClientDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>

namespace {

const char *const lookupProperty = "gridLookup";

} // namespace

GridDelegate::GridDelegate(GridEngine &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool highlighted = option.state.testFlag(QStyle::State_Selected);
    m_grid.paintCell(painter, option.rect, index, highlighted);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn &column = m_grid.Columns(index.column());
    Field *field = m_grid.columnModel().fieldOf(index.column());
    // A lookup field whose lookup dataset is missing or closed falls through to the pick list or
    // the plain editor.
    if (column.ButtonStyle == TColumnButtonStyle::cbsAuto && field && field->Lookup() && field->LookupDataSet()
        && field->LookupDataSet()->Active()) {
        // The drop list of the screens: a name typed is matched as there.
        auto *box = new LookupComboBase(parent);
        box->setProperty(lookupProperty, true);
        box->setMaxVisibleItems(column.DropDownRows);
        ClientDataSet &lookup = *field->LookupDataSet();
        Field &result = lookup.FieldByName(field->LookupResultField());
        Field &key = lookup.FieldByName(field->LookupKeyFields());
        for (int row = 0; row < lookup.RowCount(); ++row) {
            ClientDataSet::ActiveRecordScope scope(lookup, row);
            // The user sees the result field while the key rides along as item data, which
            // setModelData reads back by index.
            box->addItem(result.DisplayText(), key.AsVariant());
        }
        return box;
    }
    if (column.ButtonStyle == TColumnButtonStyle::cbsAuto && !column.PickList.isEmpty()) {
        auto *box = new QComboBox(parent);
        // Editable, so a text that is not in the list can be entered as well.
        box->setEditable(true);
        box->setMaxVisibleItems(column.DropDownRows);
        box->addItems(column.PickList);
        return box;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only an editor that is a QLineEdit gets the button. The action belongs to the line and goes
    // with it; the grid as context ends the connection should the grid go first.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && column.ButtonStyle == TColumnButtonStyle::cbsEllipsis) {
        QAction *button = line->addAction(QIcon(), QLineEdit::TrailingPosition);
        button->setText(QStringLiteral("..."));
        connect(button, &QAction::triggered, &m_grid, [this] {
            if (m_grid.OnEditButtonClick)
                m_grid.OnEditButtonClick(m_grid);
        });
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A cell with no entry yet shows none: opening its list chooses nothing.
        const int at = text.isEmpty() ? -1 : box->findText(text);
        // Index -1 clears the choice. An editable box then still shows a text its list does not
        // hold, so committing it unchanged writes nothing.
        box->setCurrentIndex(at);
        if (at < 0 && box->isEditable())
            box->setEditText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box) {
        // A text left as it was is not written: an untouched new record stays untouched.
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (!property.isEmpty() && editor->property(property.constData()) == index.data(Qt::EditRole))
            return;
        return QStyledItemDelegate::setModelData(editor, model, index);
    }
    // A pick list is compared and written as text, listed or not.
    if (!box->property(lookupProperty).toBool()) {
        if (box->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, box->currentText());
        return;
    }
    // The entry the box names (chosen, or typed) writes its key into the
    // record's key field; a text naming none writes nothing.
    Field *field = m_grid.columnModel().fieldOf(index.column());
    ClientDataSet *ds = m_grid.DataSet();
    auto *lookup = qobject_cast<LookupComboBase *>(box);
    const int at = lookup ? lookup->indexNamedBy(box->currentText()) : box->currentIndex();
    if (!field || !ds || at < 0)
        return;
    Field &keyField = ds->FieldByName(field->KeyFields());
    const QVariant key = box->itemData(at);
    // Choosing the same key again does not put the record into edit state. Null is tested apart,
    // since a null field's value might compare equal to a key.
    if (!keyField.IsNull() && keyField.AsVariant() == key)
        return;
    // The record has to be in edit state before its key field is set.
    ds->Edit();
    keyField.SetAsVariant(key);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // The commit comes before the close, which takes the editor away, and EnterKey last,
            // so the text is in the record before the grid leaves the cell. Returning true keeps
            // the base filter from handling the key again.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid.EnterKey();
            return true;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The text is kept and the grid's own Tab moves on, as it does
            // without an editor open.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // sendEvent delivers at once and takes no ownership, so an event on the stack will do.
            QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(&m_grid, &tab);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
