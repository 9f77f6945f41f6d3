// Loading a report template into a report and setting the common report
// variables. Templates are JSON files in the "Reports" folder beside the
// client: the report name with ".json", the English variant with "_e" before
// the extension ("e" without the underscore for templates loaded with a
// custom paper size), and the plain name when the chosen variant is missing.
// The English user-log print carries "e" as a prefix and has no fall-back.
#pragma once

#include "platform/base/Currency.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The firm data and options the common report variables are made of. The
// settings cache fills it after the settings are loaded.
struct ReportFirmData
{
    QString FirmName;
    QString Address;
    QString Phone;
    QString Fax;
    QString CRFooter[5];
    QString DebFooter[5];
    QString VatNumber;
    QString Build_No;
    QString street_Name;
    QString District;
    QString City;
    QString Country;
    QString Postal_code;
    QString Aditional_No;
    QString CommCertificate;
    Currency Tax_Ratio;
    bool TimeAM_PM = false;
    // The working calendar, for the date a report is printed on.
    bool UseHijri = false;
    int iHijriAdjust = 0;
};

struct TAppSetupDataRec;

// The firm data of the settings cache.
ReportFirmData ReportFirmDataOf(const TAppSetupDataRec &settings);

// Where templates are found and what the loaders work with. Defaults: the
// "Reports" folder of the program's home, the application's direction, the
// system clock and printers, and the toolkit's error box.
struct ReportEnvironment
{
    QString reportsPath; // ends with "/"
    std::function<bool()> arabic; // the interface language
    ReportFirmData firm;
    QString appName; // the program's file name without folder and extension
    std::function<QDateTime()> now;
    std::function<QStringList()> printers; // the workstation's printer list
    std::function<void(const QString &)> showError;

    static ReportEnvironment defaults();
};

// The environment the loaders use; every load of the settings (LoadSettings
// of ClientSettings) puts their firm data into it.
ReportEnvironment &CurrentReportEnvironment();

// Kinds: 1 the plain template, 2 the English variant, anything else the
// variant of the interface language.
constexpr int ReportKindPlain = 1;
constexpr int ReportKindEnglish = 2;

// File name (without folder) of the variant a loader looks for first.
QString ReportVariantFileName(const QString &reportName, int kind, bool withPaper, bool arabic);
// Full path of the template a loader loads: the variant when it exists, else the plain name.
QString ReportTemplatePath(const ReportEnvironment &env, const QString &reportName, int kind, bool withPaper);

// Loads the template of `reportName` into `report`. On failure shows "Can't
// load report file." with the folder and the name and answers false, setting
// no variable. Then picks the printer at `printerIndex` of the printer list
// (-1: leave it; an index past the end: the first printer) and sets the
// common variables. `error` receives the text of the box.
bool LoadReport(Report &report, const QString &reportName, int printerIndex, int kind, QString *error = nullptr,
                const ReportEnvironment &env = CurrentReportEnvironment());
// As LoadReport, and sets the first page to `orientation` (0 portrait,
// 1 landscape) and `width` x `height` centimetres. A printer index outside the
// list is an error here (shown and answered false) and no variable is set.
bool LoadReportWithPaper(Report &report, const QString &reportName, int orientation, double width, double height,
                         int printerIndex, int kind, QString *error = nullptr,
                         const ReportEnvironment &env = CurrentReportEnvironment());
// Sets the common variables, each as a quoted text expression, in this order:
// FirmName, FirmName_, _FirmName, Address, _Address, Address_, Phone, _Phone,
// Phone_, AppName, _AppName, AppName_, CRFooter1..5, DebFooter1..5, VatNo,
// TaxNo, Build_No, street_Name, District, City, Country, Postal_code,
// Aditional_No, PrintDate, CommCertificate, Tax_Ratio.
void SetReportVariables(Report &report, const ReportEnvironment &env = CurrentReportEnvironment());

// The phone line of the variables: "Phone: " and the phone, then two blanks
// when needed, "Fax: " and the fax (Arabic words in Arabic).
QString ReportPhoneLine(const QString &phone, const QString &fax, bool arabic);

// Path of the user-log template: "eUserLog.json" in English, "UserLog.json" in Arabic.
QString UserLogReportPath(const ReportEnvironment &env = CurrentReportEnvironment());
// Loads the user-log template without fall-back and without variables; false
// (and nothing shown) when it is missing or malformed.
bool LoadUserLogReport(Report &report, const ReportEnvironment &env = CurrentReportEnvironment());

// The logo file named by key "LogoPath" of section "Logo" of the client's
// settings file, trimmed; pictures with tag 100 show it.
QString ReportLogoFile();
void ApplyReportLogo(Report &report);
