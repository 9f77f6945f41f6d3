// The analysis screens' window-free decisions.
#include "client/diagnostics/AnalysisRules.h"

using diagnostics::AnalysisType;

namespace AnalysisRules {

// Builds the analysis screens' SQL texts and takes the small decisions about showing and printing
// results, without touching a window or a database. The query functions put only integers and
// fixed column names into their texts. The rest work on values the caller has already read, so
// they can be tested with plain strings.
QString HeaderSql(int transId)
{
    return QStringLiteral("Select * From Analysis_a Where Trans_ID = %1").arg(transId);
}

QString RowsSql(int transId, AnalysisType type)
{
    // The test's kind is checked in the join, not in the Where: a row whose test is of the other
    // kind, or whose item has left the catalogue, still appears, with null names. Moving the check
    // to the Where would hide such rows.
    return QStringLiteral(
               "Select R.Trans_Id, R.Lab_ID, R.Test_ID, R.Item_ID, R.Test_Result, R.Test_Result_Memo, R.User_Id, "
               "T.NameA As TestNameA, T.NameE As TestNameE, I.NameA As ItemNameA, I.NameE As ItemNameE, I.Normal, "
               "IsNull(I.SenstivityItem, 0) As SestivityItem, Y.NameA As TypeNamaA, Y.NameE As TypeNameE\r\n"
               "From ((Analysis_Test_Items As R"
               " Left Join Lab_Tests As T On (T.Test_ID = R.Test_ID) And (T.Lab_ID = R.Lab_ID)"
               " And (IsNull(T.CultureSenstivityTest, 0) = %2))"
               " Left Join Test_Items As I On (I.Item_ID = R.Item_ID) And (I.Lab_ID = R.Lab_ID) And (I.Test_ID = "
               "R.Test_ID))"
               " Left Join Test_Item_Type As Y On (Y.Type_Id = I.Item_Type) And (I.Item_Type > 0)\r\n"
               "Where R.Trans_Id = %1 Order By R.Item_ID")
        .arg(transId)
        .arg(type == AnalysisType::Sensitivity ? 1 : 0);
}

QString TestItemsSql(int lab, int test, AnalysisType type)
{
    return QStringLiteral(
               "Select * From Test_Items Where Lab_ID = %1 And Test_ID = %2 Order By %3, Item_Order, Item_ID")
        .arg(lab)
        .arg(test)
        .arg(type == AnalysisType::Sensitivity ? QStringLiteral("SenstivityItem") : QStringLiteral("Item_Type"));
}

QString PickedItemNamesSql(int lab, int test, int item)
{
    // Starts from the item, so an item not in the catalogue gives no row at all, while a missing
    // test only leaves its names null. The test's kind is not checked here.
    return QStringLiteral("Select T.NameA As TestNameA, T.NameE As TestNameE, I.NameA As ItemNameA, "
                          "I.NameE As ItemNameE, I.Normal, IsNull(I.SenstivityItem, 0) As SestivityItem "
                          "From Test_Items As I Left Join Lab_Tests As T On (T.Test_ID = I.Test_ID) And "
                          "(T.Lab_ID = I.Lab_ID) Where I.Lab_ID = %1 And I.Test_ID = %2 And I.Item_ID = %3")
        .arg(lab)
        .arg(test)
        .arg(item);
}

QString GridResult(bool sensitivityItem, const QString &result, const QString &memo)
{
    return sensitivityItem ? result : memo.left(100);
}

bool HasNormal(const QStringList &normals)
{
    for (const QString &n : normals)
        if (!n.trimmed().isEmpty())
            return true;
    return false;
}

std::vector<SensitivityLine> SensitivityLines(const std::vector<std::pair<QString, QString>> &rows)
{
    std::vector<SensitivityLine> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int k = int(i) + 1;
        const int line = (k + 2) / 3;
        const int slot = (k - 1) % 3;
        // Rows are taken in order, so a line is at most one past the end and a single push is
        // enough; back() is then the line being filled. Five rows give two lines, the second with
        // its last slot empty.
        if (int(lines.size()) < line)
            lines.push_back(SensitivityLine{line, {}, {}});
        lines.back().item[slot] = rows[i].first;
        lines.back().result[slot] = rows[i].second;
    }
    return lines;
}

QString DoctorsSql()
{
    // The aliases give the doctors the same name columns as the laboratories.
    return QStringLiteral("Select Doctor_id, Name_a As NameA, Name_e As NameE From Doctors");
}

QString LabsSql()
{
    return QStringLiteral("Select Lab_Id, NameA, NameE From Labs");
}

} // namespace AnalysisRules
