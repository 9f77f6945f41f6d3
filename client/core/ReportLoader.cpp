/*
 * Finds a report template for the wanted language, loads it into a Report, then sets printer,
 * paper and common text variables from a ReportEnvironment. The environment carries the folder,
 * the firm data and functions for language, clock, printers and error box, so a caller can pass
 * its own in place of the shared one. The firm data must be in it before a load, because the
 * variables are filled from it at that moment. The template comes first and the variables last, so
 * a load that fails sets no variable.
 */
#include "ReportLoader.h"

#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "platform/report/PrinterList.h"
#include "platform/report/ReportExpression.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString Extension = QStringLiteral(".json");
constexpr int LogoTag = 100;

bool englishVariant(int kind, bool arabic)
{
    // Kind 2 is English even in an Arabic interface and kind 1 never is; a kind such as 0 follows
    // the interface, English just when `arabic` is false.
    return kind == ReportKindEnglish || (kind != ReportKindPlain && !arabic);
}

QString loadErrorText(const ReportEnvironment &env, const QString &reportName, bool arabic)
{
    const QString head =
        arabic ? QStringLiteral("لم يمكن تحميل ملف التقرير.") : QStringLiteral("Can't load report file.");
    // The name is shown without variant or extension, so the text is the same whichever file was
    // tried.
    return head + u'\n' + env.reportsPath + reportName;
}

void report(const ReportEnvironment &env, const QString &text, QString *error)
{
    // Both outlets are optional. The empty check on showError matters because calling an empty
    // std::function throws.
    if (error)
        *error = text;
    if (env.showError)
        env.showError(text);
}

// Loads the template and reports a failure; true when it loaded.
bool loadTemplate(Report &rep, const QString &reportName, int kind, bool withPaper, QString *error,
                  const ReportEnvironment &env)
{
    const bool arabic = env.arabic();
    // The language follows the kind and the interface, not the file found: a plain template loaded
    // because the English variant is missing is still loaded as English.
    const ReportLanguage language = englishVariant(kind, arabic) ? ReportLanguage::English : ReportLanguage::Arabic;
    if (rep.loadFromFile(ReportTemplatePath(env, reportName, kind, withPaper), language))
        return true;
    report(env, loadErrorText(env, reportName, arabic), error);
    return false;
}

} // namespace

ReportFirmData ReportFirmDataOf(const TAppSetupDataRec &d)
{
    ReportFirmData f;
    f.FirmName = d.FirmInfo.FirmName;
    f.Address = d.FirmInfo.Address;
    f.Phone = d.FirmInfo.Phone;
    f.Fax = d.FirmInfo.Fax;
    const TCreditFooter &cr = d.FirmInfo.CRFooter;
    const TDebitsFooter &deb = d.FirmInfo.DebFoorer;
    // The settings keep the footers as separate fields; these arrays line them up so that index 0
    // is Footer1 and index 4 is Footer5.
    const QString credits[5] = {cr.Footer1, cr.Footer2, cr.Footer3, cr.Footer4, cr.Footer5};
    const QString debits[5] = {deb.Footer1, deb.Footer2, deb.Footer3, deb.Footer4, deb.Footer5};
    for (int i = 0; i < 5; ++i) {
        f.CRFooter[i] = credits[i];
        f.DebFooter[i] = debits[i];
    }
    f.VatNumber = d.VatNumber;
    f.Build_No = d.Build_No;
    f.street_Name = d.street_Name;
    f.District = d.District;
    f.City = d.City;
    f.Country = d.Country;
    f.Postal_code = d.Postal_code;
    f.Aditional_No = d.Aditional_No;
    f.CommCertificate = d.CommCertificate;
    f.Tax_Ratio = d.Tax_Ratio;
    f.TimeAM_PM = d.TimeAM_PM;
    f.UseHijri = d.UseHijri;
    f.iHijriAdjust = d.iHijriAdjust;
    return f;
}

ReportEnvironment ReportEnvironment::defaults()
{
    ReportEnvironment env;
    // The closing slash is needed because paths are made by plain joining of folder and file name.
    env.reportsPath = ProgramHome::file(QStringLiteral("Reports")) + u'/';
    env.arabic = [] { return Vel::AppRightToLeft(); };
    env.appName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    env.now = [] { return QDateTime::currentDateTime(); };
    env.printers = [] { return PrinterList::systemPrinters(); };
    env.showError = [](const QString &text) { ShowError(text); };
    return env;
}

ReportEnvironment &CurrentReportEnvironment()
{
    // Built at the first call, which must come after the application object exists since
    // defaults() asks it for its file path. Callers get a reference, so firm data put in here
    // reaches later loads.
    static ReportEnvironment env = ReportEnvironment::defaults();
    return env;
}

QString ReportVariantFileName(const QString &reportName, int kind, bool withPaper, bool arabic)
{
    if (!englishVariant(kind, arabic))
        return reportName + Extension;
    return reportName + (withPaper ? QStringLiteral("e") : QStringLiteral("_e")) + Extension;
}

QString ReportTemplatePath(const ReportEnvironment &env, const QString &reportName, int kind, bool withPaper)
{
    const QString variant = env.reportsPath + ReportVariantFileName(reportName, kind, withPaper, env.arabic());
    if (QFileInfo::exists(variant))
        return variant;
    // Returned without a check that it exists; a missing plain file shows up as a failed load.
    return env.reportsPath + reportName + Extension;
}

bool LoadReport(Report &rep, const QString &reportName, int printerIndex, int kind, QString *error,
                const ReportEnvironment &env)
{
    if (!loadTemplate(rep, reportName, kind, false, error, env))
        return false;
    if (printerIndex != -1) {
        const QStringList printers = env.printers();
        // An index without a printer falls back to the first one; with an empty list the report's
        // printer stays as it was.
        if (auto name = PrinterList::at(printers, printerIndex))
            rep.setPrinterName(*name);
        else if (!printers.isEmpty())
            rep.setPrinterName(printers.front());
    }
    SetReportVariables(rep, env);
    return true;
}

bool LoadReportWithPaper(Report &rep, const QString &reportName, int orientation, double width, double height,
                         int printerIndex, int kind, QString *error, const ReportEnvironment &env)
{
    if (!loadTemplate(rep, reportName, kind, true, error, env))
        return false;
    // Centimetres become millimetres: 21 by 29.7 goes in as 210 by 297. An orientation other than
    // 1 counts as portrait.
    rep.setPaper(orientation == 1, width * 10, height * 10);
    if (printerIndex != -1) {
        auto name = PrinterList::at(env.printers(), printerIndex);
        // By now the template and paper are already in the report, so after false it is loaded but
        // has no common variables.
        if (!name) {
            report(env, QStringLiteral("Printer index %1 is not in the printer list").arg(printerIndex), error);
            return false;
        }
        rep.setPrinterName(*name);
    }
    SetReportVariables(rep, env);
    return true;
}

QString ReportPhoneLine(const QString &phone, const QString &fax, bool arabic)
{
    QString line;
    // Trimming just decides whether a number is blank; the text itself keeps its spaces. Phone 123
    // and fax 456 give "Phone: 123  Fax: 456", and a fax alone starts the line without blanks.
    if (!phone.trimmed().isEmpty())
        line = (arabic ? QStringLiteral("هاتف:") : QStringLiteral("Phone:")) + u' ' + phone;
    if (!fax.trimmed().isEmpty()) {
        if (!line.isEmpty())
            line += QStringLiteral("  ");
        line += (arabic ? QStringLiteral("فاكس:") : QStringLiteral("Fax:")) + u' ' + fax;
    }
    return line;
}

void SetReportVariables(Report &rep, const ReportEnvironment &env)
{
    const ReportFirmData &f = env.firm;
    const bool arabic = env.arabic();
    auto set = [&rep](std::initializer_list<const char *> names, const QString &value) {
        for (const char *n : names)
            rep.setTextVariable(QLatin1String(n), value);
    };
    set({"FirmName", "FirmName_", "_FirmName"}, f.FirmName);
    set({"Address", "_Address", "Address_"}, f.Address);
    set({"Phone", "_Phone", "Phone_"}, ReportPhoneLine(f.Phone, f.Fax, arabic));
    set({"AppName", "_AppName", "AppName_"}, env.appName);
    // Variable names count from 1 and the array from 0, so CRFooter1 takes CRFooter[0].
    for (int i = 0; i < 5; ++i)
        rep.setTextVariable(QStringLiteral("CRFooter%1").arg(i + 1), f.CRFooter[i]);
    for (int i = 0; i < 5; ++i)
        rep.setTextVariable(QStringLiteral("DebFooter%1").arg(i + 1), f.DebFooter[i]);
    set({"VatNo", "TaxNo"}, f.VatNumber);
    set({"Build_No"}, f.Build_No);
    set({"street_Name"}, f.street_Name);
    set({"District"}, f.District);
    set({"City"}, f.City);
    set({"Country"}, f.Country);
    set({"Postal_code"}, f.Postal_code);
    set({"Aditional_No"}, f.Aditional_No);
    // The clock is read once so that date and time belong to the same moment, even around
    // midnight.
    const QDateTime now = env.now();
    const QDate today = now.date();
    // Minutes since midnight: 14:05 gives 14 * 60 + 5 = 845.
    const int minutes = now.time().hour() * 60 + now.time().minute();
    const WorkingCalendar calendar{f.UseHijri, f.iHijriAdjust, f.TimeAM_PM};
    // The day in the working calendar's one form, as every screen shows it.
    set({"PrintDate"}, IntDateToSlashText(TodayIntDate(calendar, today)) + u' '
                           + MinutesToTimeTextBySetting(minutes, true, calendar, arabic));
    set({"CommCertificate"}, f.CommCertificate);
    set({"Tax_Ratio"}, f.Tax_Ratio.toPlainString());
}

QString UserLogReportPath(const ReportEnvironment &env)
{
    return env.reportsPath + (env.arabic() ? QString() : QStringLiteral("e")) + QStringLiteral("UserLog") + Extension;
}

bool LoadUserLogReport(Report &rep, const ReportEnvironment &env)
{
    return rep.loadFromFile(UserLogReportPath(env), env.arabic() ? ReportLanguage::Arabic : ReportLanguage::English);
}

QString ReportLogoFile()
{
    // A missing key reads as empty text, the same as a blank path.
    return IniFile(ProgramHome::iniFile())
        .readText(QStringLiteral("Logo"), QStringLiteral("LogoPath"))
        .value_or(QString())
        .trimmed();
}

void ApplyReportLogo(Report &rep)
{
    // The loaders above do not do this, so a caller that wants the logo must ask for it. An empty
    // path is put in too.
    rep.context().taggedPictures.insert(LogoTag, ReportLogoFile());
}
