// The patient card and the patients list prints.
#include "client/patients/Rep_427.h"
#include "client/patients/Rep_427Rules.h"

#include "client/core/CommonClient.h"
#include "client/core/ReportLoader.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetSource.h"
#include "platform/report/Report.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QFile>

namespace {

// OpenRemoteDataSet's outcome is read from the dataset itself: a set that is not active afterwards
// counts as a failed load, and both prints then stop before they build a report.
bool openData(ClientDataSet &ds, const QString &provider, const QString &sql)
{
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, provider, sql);
    return ds.Active();
}

// Shared last step of both prints. The preview function receives a report only after prepare has
// succeeded; otherwise the report's error is shown and nothing is previewed.
void prepareAndShow(Report &report)
{
    if (!report.prepare()) {
        ShowError(QStringLiteral("Error: ") + report.errorText());
        return;
    }
    PatientPrintPreview()(report);
}

} // namespace

std::function<void(Report &)> &PatientPrintPreview()
{
    // One function object for the whole program, returned by reference, so assigning to the result
    // redirects later prints until it is assigned again.
    static std::function<void(Report &)> preview = [](Report &report) {
        report.showPreview(QApplication::activeWindow());
    };
    return preview;
}

void PrintRep427(qint64 custId)
{
    // The right is checked before the query, so a user without it causes no server call and sees
    // no message.
    if (!HasPermission(QStringLiteral("Rep_427"), u"Open"))
        return;
    ClientDataSet dbr;
    if (!openData(dbr, QStringLiteral("Rep_427"), Rep427::CardSql(custId)))
        return;
    // The library's resources are registered by the program that links it.
    Q_INIT_RESOURCE(patient_prints);
    QFile layout(QStringLiteral(":/patients/Rep_427.json"));
    Report report;
    if (!layout.open(QIODevice::ReadOnly)
        || !report.loadFromText(layout.readAll(),
                                Vel::AppRightToLeft() ? ReportLanguage::Arabic : ReportLanguage::English,
                                QStringLiteral("Rep_427"))) {
        ShowError(QStringLiteral("Error: ") + report.errorText());
        return;
    }
    SetReportVariables(report);
    ApplyReportLogo(report);
    ClientDataSetSource source(dbr);
    // The name must equal the dataset name used in the layout. The source is local and passed by
    // address, so it has to stay alive until prepareAndShow returns.
    report.setDataset(QStringLiteral("dbr"), &source);
    prepareAndShow(report);
}

void PrintCustList432()
{
    ClientDataSet db;
    // The data is read before the template is loaded; a failed read ends the print here.
    if (!openData(db, QStringLiteral("Cust_List"), Rep427::ListSql()))
        return;
    Report report;
    if (!LoadReport(report, QStringLiteral("Cust_432"), -1, 0))
        return;
    ClientDataSetSource source(db);
    report.setDataset(QStringLiteral("db"), &source);
    prepareAndShow(report);
}
