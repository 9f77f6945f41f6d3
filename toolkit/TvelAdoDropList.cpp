// Filling the ADO drop list from its table.
#include "TvelAdoDropList.h"

#include "VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QEvent>

TvelAdoDropList::TvelAdoDropList(QWidget *parent) : TvelCustomLookupCombo(parent)
{
    setLimitToList(true);
}

// With key Code, fields NameA and NameE, table Items and criteria "Active = 1" this gives "Select
// Code, NameA, NameE From Items Where Active = 1 Order By Code". A blank OrderBy sorts by the key.
QString TvelAdoDropList::SelectText() const
{
    QString sql = QStringLiteral("Select ") + ListKey + QStringLiteral(", ") + ListField_a + QStringLiteral(", ")
                  + ListField_e + QStringLiteral(" From ") + ListTable;
    if (!Criteria.isEmpty())
        sql += QStringLiteral(" Where ") + Criteria;
    return sql + QStringLiteral(" Order By ") + (OrderBy.trimmed().isEmpty() ? ListKey : OrderBy);
}

void TvelAdoDropList::showFailure(const QString &message)
{
    const QString owner = parentWidget() ? parentWidget()->window()->objectName() : QString();
    ShowError(owner + QLatin1Char('.') + objectName() + QStringLiteral(": ") + message);
}

void TvelAdoDropList::FillFromTable()
{
    // Until the connection and all four names are set, the list stays as it is.
    if (!m_connection || ListKey.isEmpty() || ListField_a.isEmpty() || ListField_e.isEmpty() || ListTable.isEmpty())
        return;
    // Criteria of spaces alone become empty, so SelectText leaves out the Where.
    Criteria = Criteria.trimmed();
    std::vector<AdoListRow> rows;
    QString error;
    // Rows are read before Clear(), so a failed query keeps the old items.
    if (!m_connection(SelectText(), &rows, &error)) {
        showFailure(error);
        return;
    }
    const bool arabic = Vel::AppRightToLeft();
    QStringList items, values;
    for (const AdoListRow &row : rows) {
        // For a repeated key the first row wins.
        if (values.contains(row.key))
            continue;
        items << (ShowKey ? row.key + QStringLiteral(": ") : QString()) + (arabic ? row.nameA : row.nameE);
        values << row.key;
    }
    Clear();
    // Both languages get the same items, already chosen for the current one, so a language switch
    // needs a refill.
    setItems_a(items);
    setItems_e(items);
    setValues(values);
    setCurrentIndex(-1);
}

void TvelAdoDropList::changeEvent(QEvent *event)
{
    TvelCustomLookupCombo::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && m_connection) {
        // Saved first because FillFromTable ends with nothing selected; position 4 in a refilled
        // list of 3 becomes -1.
        const int position = currentIndex();
        FillFromTable();
        setCurrentIndex(position < count() ? position : -1);
    }
}
