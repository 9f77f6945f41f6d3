// The laboratory catalogue's window-free decisions.
#include "client/diagnostics/CatalogueRules.h"

#include "platform/sql/ArabicFold.h"

namespace CatalogueRules {

QString LabTestsSql(int lab, int kind)
{
    QString sql = QStringLiteral("Select Test_ID, NameE From Lab_Tests Where Lab_ID = %1").arg(lab);
    // AnyTest (-1) matches neither branch, so no condition on the kind is added. IsNull reads a
    // null flag as 0, which puts such a test among the ordinary ones. Lab 3 with kind 1 gives "...
    // Where Lab_ID = 3 And IsNull(CultureSenstivityTest, 0) = 1 Order By Test_ID".
    if (kind == CultureTest)
        sql += QStringLiteral(" And IsNull(CultureSenstivityTest, 0) = 1");
    else if (kind == OrdinaryTest)
        sql += QStringLiteral(" And IsNull(CultureSenstivityTest, 0) = 0");
    return sql + QStringLiteral(" Order By Test_ID");
}

QString PickerItemsSql(int lab, int test, bool arabic)
{
    return QStringLiteral("Select * From Test_Items Where Lab_ID = %1 And Test_ID = %2 Order By %3")
        .arg(lab)
        .arg(test)
        .arg(arabic ? QStringLiteral("NameA") : QStringLiteral("NameE"));
}

QString LabsSql()
{
    return QStringLiteral("Select * From Labs Order By Lab_Id");
}

QString TestsSql(int lab)
{
    return QStringLiteral("Select * From Lab_Tests Where Lab_ID = %1 Order By Test_ID").arg(lab);
}

QString ItemsSql(int lab, int test)
{
    return QStringLiteral("Select * From Test_Items Where Lab_ID = %1 And Test_ID = %2 Order By Item_ID")
        .arg(lab)
        .arg(test);
}

QString ItemTypesSql()
{
    return QStringLiteral("Select * From Test_Item_Type Order By Type_Id");
}

ItemColumnWidths ItemColumnsFor(bool cultureTest)
{
    return cultureTest ? ItemColumnWidths{0, 0, 49} : ItemColumnWidths{149, 150, 0};
}

bool LabNumberTakesKey(const QString &typed, bool isBackspace, bool labHasTests)
{
    // Asked before the backspace, so that a number which tests already refer to cannot be
    // shortened either.
    if (labHasTests)
        return false;
    if (isBackspace)
        return true;
    // Only the ASCII digits pass; Arabic-Indic digits, an empty text and a text of several
    // characters are refused.
    return typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9';
}

bool NameBeginsWith(const QString &name, const QString &typed)
{
    if (typed.isEmpty())
        return true;
    // Both sides are folded, since a folded name would not match a raw typed text.
    return sql::arabicFold(name).startsWith(sql::arabicFold(typed));
}

int CopyItems(const std::vector<CopiedItem> &items, const std::function<void(const CopiedItem &)> &save,
              const std::function<void()> &step)
{
    int saved = 0;
    // The step before the loop makes n + 1 steps for n items: three items step four times, an
    // empty list steps once and answers 0.
    step();
    for (const CopiedItem &item : items) {
        save(item);
        // Counted after save has returned, so an item whose save throws is not included.
        ++saved;
        step();
    }
    return saved;
}

QString LabTestsCriteria(int lab)
{
    return QStringLiteral("Lab_ID = ") + QString::number(lab);
}

QString TestItemsCriteria(int lab, int test)
{
    return QStringLiteral("Lab_ID = %1 And Test_ID = %2").arg(lab).arg(test);
}

QString ItemTypeListSql()
{
    return QStringLiteral("Select * From Test_Item_Type");
}

QString ItemTypeCriteria(const QString &keyField, int id)
{
    return keyField + QStringLiteral(" = ") + QString::number(id);
}

} // namespace CatalogueRules
