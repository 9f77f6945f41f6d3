// The laboratory analysis.
#include "client/diagnostics/Lab_Analysis.h"

#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/Rep_431.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelCheckBox.h"

#include <QHBoxLayout>

using diagnostics::AnalysisType;

// Sets up the ordinary analysis on the shared analysis window: the grid's columns, the fields that
// take a picker, and the print. Typing goes into Test_Result, while the names, normal value and
// item type are read-only. Print passes the analysis number, whether a row has a normal value, and
// the check box's state to the report.
TLabAnalysis::TLabAnalysis(int number, Currency patient, QWidget *parent)
    : TAnalysisForm(AnalysisType::Ordinary, number, patient, QStringLiteral("LabAnalysis"),
                    QStringLiteral("Laboratory analysis"), QStringLiteral("التحاليل المخبرية"), parent)
{
    addColumn(QStringLiteral("Test_ID"), {}, QStringLiteral("Test ID"), QStringLiteral("رقم التحليل"), 60, false);
    addColumn(QStringLiteral("TestNameE"), {}, QStringLiteral("Test"), QStringLiteral("التحليل"), 150, true);
    addColumn(QStringLiteral("Item_ID"), {}, QStringLiteral("Item Id"), QStringLiteral("رقم العنصر"), 60, false);
    addColumn(QStringLiteral("ItemNameE"), {}, QStringLiteral("Item"), QStringLiteral("العنصر"), 160, true);
    addColumn(QStringLiteral("Test_Result"), {}, QStringLiteral("Result"), QStringLiteral("النتيجة"), 120, false);
    addColumn(QStringLiteral("Normal"), {}, QStringLiteral("Normal"), QStringLiteral("الطبيعي"), 110, true);
    addColumn(QStringLiteral("TypeNameE"), QStringLiteral("TypeNamaA"), QStringLiteral("Item Type"),
              QStringLiteral("نوع الفحص"), 110, true);
    chkNoTable = Captioned<TvelCheckBox>(this, QStringLiteral("chkNoTable"), QStringLiteral("Show data without table"),
                                         QStringLiteral("عرض البيانات بدون جدول"));
    // Inserts before the toolbar's last entry: with five entries the box goes to index 4 and the
    // last one stays last.
    toolbar()->insertWidget(toolbar()->count() - 1, chkNoTable);
}

// Field names are compared without regard to case; the result, normal value and type columns
// answer false.
bool TLabAnalysis::picksIn(const QString &field) const
{
    for (const char *name : {"Test_ID", "TestNameE", "Item_ID", "ItemNameE"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLabAnalysis::RowsHaveNormal()
{
    QStringList normals;
    ClientDataSet &rows = Rows();
    if (!rows.Active())
        return false;
    for (int row = 0; row < rows.RowCount(); ++row) {
        // The scope directs FieldByName to this row for one pass of the loop, without calls to
        // First or Next.
        ClientDataSet::ActiveRecordScope scope(rows, row);
        normals << rows.FieldByName(QStringLiteral("Normal")).AsString();
    }
    return AnalysisRules::HasNormal(normals);
}

void TLabAnalysis::Print()
{
    // Number 0 stands for a new analysis, so there is nothing stored to print.
    if (AnalysisNumber() != 0)
        PrintRep431(AnalysisNumber(), RowsHaveNormal(), chkNoTable->isChecked());
}

void ShowLabAnalysis(int number, Currency patient)
{
    ShowAnalysisForm(AnalysisType::Ordinary, patient,
                     [number](Currency p) -> TAnalysisForm * { return new TLabAnalysis(number, p); });
}
