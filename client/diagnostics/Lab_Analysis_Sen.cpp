// The culture-sensitivity analysis.
#include "client/diagnostics/Lab_Analysis_Sen.h"

#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/Rep_431b.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbEdit.h"

#include <QVBoxLayout>

using diagnostics::AnalysisType;

// Has results typed in two editors below the grid, both bound to the same row source as the grid's
// rows. The grid itself shows GResult, a calculated column that merges the short and the long
// result by the row's SestivityItem flag. showEditor uses that same flag to choose the visible
// editor, and it runs when the current row changes, when the result should take focus and after a
// saved row. The flag therefore decides both what is shown and which field is typed into.
TLabAnalysisSenstivity::TLabAnalysisSenstivity(int number, Currency patient, QWidget *parent)
    : TAnalysisForm(AnalysisType::Sensitivity, number, patient, QStringLiteral("LabAnalysisSenstivity"),
                    QStringLiteral("Analysis Senstivity"), QStringLiteral("تحليل المزرعة والحساسية"), parent)
{
    addColumn(QStringLiteral("Test_ID"), {}, QStringLiteral("Test ID"), QStringLiteral("رقم التحليل"), 60, false);
    addColumn(QStringLiteral("TestNameE"), {}, QStringLiteral("Test"), QStringLiteral("التحليل"), 150, true);
    addColumn(QStringLiteral("Item_ID"), {}, QStringLiteral("Item Id"), QStringLiteral("رقم العنصر"), 60, false);
    addColumn(QStringLiteral("ItemNameE"), {}, QStringLiteral("Item"), QStringLiteral("العنصر"), 170, true);
    addColumn(QStringLiteral("GResult"), {}, QStringLiteral("Result"), QStringLiteral("النتيجة"), 220, true);
    addColumn(QStringLiteral("SestivityItem"), {}, QStringLiteral("Senstivity"), QStringLiteral("حساسية"), 70, true);
    SetCheckColumns(*G, QStringLiteral("SestivityItem"));
    xTest_Result = new TveldbEdit(this);
    xTest_Result->setObjectName(QStringLiteral("xTest_Result"));
    xTest_Result->setDataSource(&rowSource());
    xTest_Result->setDataField(QStringLiteral("Test_Result"));
    xTest_Result->setFixedSizeIndex(0);
    xTest_Result->setMaxLength(diagnostics::AnalysisResultLength);
    xTest_Result_Memo = new TDbMemo(this);
    xTest_Result_Memo->setObjectName(QStringLiteral("xTest_Result_Memo"));
    xTest_Result_Memo->setDataSource(&rowSource());
    xTest_Result_Memo->setDataField(QStringLiteral("Test_Result_Memo"));
    xTest_Result_Memo->setFixedHeight(90);
    below()->addWidget(xTest_Result);
    below()->addWidget(xTest_Result_Memo);
    // Both editors start hidden; showEditor reveals one once there is a current row to judge by.
    xTest_Result->setVisible(false);
    xTest_Result_Memo->setVisible(false);
}

void TLabAnalysisSenstivity::addRowFields()
{
    // GResult is computed on the client and is not a stored column, so results have to be written
    // to Test_Result or Test_Result_Memo.
    Rows().Add<StringField>(QStringLiteral("GResult"), 100).SetFieldKind(FieldKind::Calculated);
    Rows().OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("GResult"))
            .SetAsString(AnalysisRules::GridResult(set.FieldByName(QStringLiteral("SestivityItem")).AsBoolean(),
                                                   set.FieldByName(QStringLiteral("Test_Result")).AsString(),
                                                   set.FieldByName(QStringLiteral("Test_Result_Memo")).AsString()));
    };
}

// Test_ID is not in this list, unlike in the ordinary analysis, while the calculated GResult is.
bool TLabAnalysisSenstivity::picksIn(const QString &field) const
{
    for (const char *name : {"TestNameE", "Item_ID", "ItemNameE", "GResult"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QWidget *TLabAnalysisSenstivity::VisibleEditor() const
{
    // isVisibleTo asks whether the editor would show once the form does, so the answer also holds
    // before the window is on screen.
    if (xTest_Result->isVisibleTo(const_cast<TLabAnalysisSenstivity *>(this)))
        return xTest_Result;
    if (xTest_Result_Memo->isVisibleTo(const_cast<TLabAnalysisSenstivity *>(this)))
        return xTest_Result_Memo;
    return nullptr;
}

void TLabAnalysisSenstivity::showEditor(bool focus)
{
    ClientDataSet &rows = Rows();
    const bool any = rows.Active() && !rows.IsEmpty();
    // `any` is tested first so that the flag is not read from a closed or empty set; with no row,
    // both editors end up hidden.
    const bool sensitivity = any && rows.FieldByName(QStringLiteral("SestivityItem")).AsBoolean();
    xTest_Result->setVisible(any && sensitivity);
    xTest_Result_Memo->setVisible(any && !sensitivity);
    if (focus)
        if (QWidget *editor = VisibleEditor())
            editor->setFocus(Qt::OtherFocusReason);
}

void TLabAnalysisSenstivity::currentRowChanged()
{
    showEditor(false);
}

void TLabAnalysisSenstivity::focusResultEditor()
{
    showEditor(true);
}

void TLabAnalysisSenstivity::rowSaved()
{
    // While rows are being copied in, moving the cursor or the focus after each save would
    // interfere with the copying.
    if (copying())
        return;
    ClientDataSet &rows = Rows();
    // With three rows, saving row 2 moves to row 3, and saving row 3 stays there.
    if (rows.RecNo() < rows.RecordCount())
        rows.Next();
    // Needed even after Next: currentRowChanged shows the right editor without focusing it, and on
    // the last row no scroll happens at all.
    showEditor(true);
}

void TLabAnalysisSenstivity::Print()
{
    if (AnalysisNumber() != 0)
        PrintRep431b(AnalysisNumber());
}

void ShowLabAnalysisSen(int number, Currency patient)
{
    ShowAnalysisForm(AnalysisType::Sensitivity, patient,
                     [number](Currency p) -> TAnalysisForm * { return new TLabAnalysisSenstivity(number, p); });
}
