// The laboratory and radiology prints' shared steps.
#include "client/diagnostics/DiagnosticsPrint.h"

#include "client/core/ReportLoader.h"
#include "client/diagnostics/AgeText.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

#include <QFile>

namespace {

// Holds the steps the laboratory and radiology prints share: choosing a layout, previewing it and
// computing the patient texts. loadTemplate tries the Reports folder first and then the
// compiled-in layout under the path built here. addPatientTexts adds its fields and handler to the
// dataset, taking the wording from DiagnosticsPrintRules, which needs neither a dataset nor a
// window.
QString builtInPath(const QString &name)
{
    return QStringLiteral(":/diagnostics/reports/%1.json").arg(name);
}

} // namespace

namespace DiagnosticsPrintRules {

QString DeletedStatusText(bool deleted, bool arabic)
{
    if (!deleted)
        return QString();
    return arabic ? QStringLiteral("هذا السند ملغى") : QStringLiteral("This record id Deleted");
}

QString SexText(bool female, bool arabic)
{
    if (arabic)
        return female ? QStringLiteral("أنثى ") : QStringLiteral("ذكر");
    return female ? QStringLiteral("Female") : QStringLiteral("Male");
}

} // namespace DiagnosticsPrintRules

bool TDiagnosticsPrint::hasBuiltIn(const QString &name)
{
    // Qt does not register resources linked from a static library by itself, so this must run
    // before the look-up. loadTemplate relies on it too, as it calls hasBuiltIn before reading the
    // layout.
    Q_INIT_RESOURCE(diagnostics_reports);
    return QFile::exists(builtInPath(name));
}

bool TDiagnosticsPrint::loadTemplate(const QString &name, bool *builtIn)
{
    if (builtIn)
        *builtIn = false;
    if (load(name, printerOf(3)))
        return true;
    if (!hasBuiltIn(name))
        return false;
    if (m_report.loadFromFile(builtInPath(name), arabic() ? ReportLanguage::Arabic : ReportLanguage::English)) {
        // The built-in layout does not pass through load(), so the variables and logo are set
        // here.
        SetReportVariables(m_report);
        ApplyReportLogo(m_report);
        if (builtIn)
            *builtIn = true;
    }
    // Reached with a built-in layout loaded as well as with none; builtIn tells the two apart.
    return false;
}

void TDiagnosticsPrint::show()
{
    if (prepare())
        preview();
}

void TDiagnosticsPrint::addPatientTexts(ClientDataSet &dataSet, const QString &deletedField, const QString &ageField,
                                        bool sexInLanguage)
{
    addCalcText(dataSet, deletedField);
    addCalcText(dataSet, QStringLiteral("Sex"));
    addCalcText(dataSet, ageField);
    // The names are captured by value because the handler runs after this call has returned.
    // Assigning it replaces any OnCalcFields the dataset had.
    dataSet.OnCalcFields = [deletedField, ageField, sexInLanguage](ClientDataSet &ds) {
        const bool language = arabic();
        ds.FieldByName(deletedField)
            .SetAsString(DiagnosticsPrintRules::DeletedStatusText(ds.FieldByName(QStringLiteral("Deleted")).AsBoolean(),
                                                                  language));
        ds.FieldByName(QStringLiteral("Sex"))
            .SetAsString(DiagnosticsPrintRules::SexText(ds.FieldByName(QStringLiteral("Female")).AsBoolean(),
                                                        sexInLanguage && language));
        const Field &birth = ds.FieldByName(QStringLiteral("Birth_date"));
        ds.FieldByName(ageField).SetAsString(
            birth.IsNull() ? QString() : AgeText(birth.AsInteger(), QDate::currentDate(), language));
    };
}
