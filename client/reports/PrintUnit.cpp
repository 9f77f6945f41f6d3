// The shared steps of the print units.
#include "client/reports/PrintUnit.h"

#include "client/core/CommonClient.h"
#include "client/core/ReportLoader.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/StringField.h"
#include "platform/report/ReportDesigner.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>

// Carries a print from its query to its pages. A derived unit adds calculated fields and binds its
// dataset, then opens it, loads a template and prepares the report; preview, print or design then
// hands the report to the functions in CurrentPrintOutput. Each unit owns its report and the
// sources bound to it, while those output functions are shared by all units.
PrintOutput PrintOutput::defaults()
{
    PrintOutput out;
    out.preview = [](Report &report) { report.showPreview(QApplication::activeWindow()); };
    out.print = [](Report &report) { return report.print(); };
    out.design = [](Report &report) {
        DesignReport(report, report.fileName(),
                     Vel::AppRightToLeft() ? ReportLanguage::Arabic : ReportLanguage::English,
                     QApplication::activeWindow());
    };
    return out;
}

// The static is filled on the first call and returned by reference, so assigning to it changes
// where later prints go until it is set back.
PrintOutput &CurrentPrintOutput()
{
    static PrintOutput output = PrintOutput::defaults();
    return output;
}

TPrintUnit::TPrintUnit()
{
    ApplyReportLogo(m_report);
}

TPrintUnit::~TPrintUnit() = default;

bool TPrintUnit::open(ClientDataSet &dataSet, const QString &provider, const QString &sql)
{
    ClientDataSet *target = &dataSet;
    OpenRemoteDataSet(target, provider, sql);
    // Success is read from the dataset's state after the call, so callers must test this result
    // before using rows.
    return dataSet.Active();
}

void TPrintUnit::bind(const QString &reportName, ClientDataSet &dataSet)
{
    // The report receives a plain pointer, so the unit keeps the source alive here. Holding it by
    // unique_ptr keeps its address unchanged when the vector grows with further bindings.
    m_sources.push_back(std::make_unique<ClientDataSetSource>(dataSet));
    m_report.setDataset(reportName, m_sources.back().get());
}

PrintRules::NameTable TPrintUnit::loadNames(const QString &provider, const QString &sql)
{
    ClientDataSet names;
    PrintRules::NameTable table;
    if (!open(names, provider, sql))
        return table;
    // Columns are read by position, so the query must select code, Arabic name and English name in
    // that order. If a code repeats, the last row replaces the earlier one.
    for (names.First(); !names.Eof(); names.Next())
        table.insert(names.Fields(0)->AsInteger(), {names.Fields(1)->AsString(), names.Fields(2)->AsString()});
    return table;
}

Field &TPrintUnit::addCalcText(ClientDataSet &dataSet, const QString &name, int size)
{
    Field &field = dataSet.Add<StringField>(name, size);
    // A calculated field gets its value from the dataset's OnCalcFields handler and not from the
    // query, so the SQL need not return this name.
    field.SetFieldKind(FieldKind::Calculated);
    return field;
}

Field &TPrintUnit::addCalcMoney(ClientDataSet &dataSet, const QString &name)
{
    Field &field = dataSet.Add<CurrencyField>(name);
    field.SetFieldKind(FieldKind::Calculated);
    return field;
}

bool TPrintUnit::load(const QString &templateName, int printerIndex)
{
    return LoadReport(m_report, templateName, printerIndex, 0);
}

bool TPrintUnit::prepare()
{
    if (m_report.prepare())
        return true;
    ShowError(QStringLiteral("Error: ") + m_report.errorText());
    return false;
}

void TPrintUnit::preview()
{
    CurrentPrintOutput().preview(m_report);
}

void TPrintUnit::design()
{
    CurrentPrintOutput().design(m_report);
}

void TPrintUnit::print()
{
    if (!CurrentPrintOutput().print(m_report))
        ShowError(QStringLiteral("Error: ") + m_report.errorText());
}

std::optional<int> TPrintUnit::intOrNull(const Field &field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsInteger();
}

QString TPrintUnit::voucherTimeText(const ClientDataSet &dataSet)
{
    // No bill time is passed as a fallback, so a null Trans_time gives an empty text.
    return PrintRules::TransTimeStr(intOrNull(dataSet.FieldByName(QStringLiteral("Trans_time"))), std::nullopt,
                                    calendar());
}

bool TPrintUnit::arabic()
{
    return Vel::AppRightToLeft();
}

WorkingCalendar TPrintUnit::calendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

// The index must be one that the Printer array holds; a negative number would become a huge one in
// the cast.
int TPrintUnit::printerOf(int n)
{
    return SetupData.Printer[size_t(n)];
}
