// The patient card and the patients list prints.
#include "client/patients/Rep_427.h"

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

bool openData(ClientDataSet &ds, const QString &provider, const QString &sql)
{
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, provider, sql);
    return ds.Active();
}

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
    static std::function<void(Report &)> preview = [](Report &report) {
        report.showPreview(QApplication::activeWindow());
    };
    return preview;
}

namespace Rep427 {

QString CardSql(qint64 custId)
{
    return QStringLiteral(
               "Select customers.cust_id, customers.cust_name, customers.cust_name_e, customers.file_id, "
               "customers.Address, customers.phone, customers.National_id, filetypes.item_id, "
               "filetypes.name_a, filetypes.name_e, LNational.Name_a As NatName_a, LNational.Name_e As "
               "NatName_e From (customers Inner Join filetypes On customers.file_type = filetypes.item_id) "
               "Left Join LNational On customers.National_id = LNational.Item_id Where customers.Cust_id = %1")
        .arg(custId);
}

QString ListSql()
{
    return QStringLiteral("SELECT customers.cust_id, customers.cust_name, customers.Cust_name_e, customers.file_id, "
                          "customers.phone, customers.National_id, filetypes.item_id, filetypes.name_a, "
                          "filetypes.name_e FROM customers INNER JOIN filetypes ON customers.file_type = "
                          "filetypes.item_id ORDER BY item_id, cust_id, file_type");
}

} // namespace Rep427

void PrintRep427(qint64 custId)
{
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
    report.setDataset(QStringLiteral("dbr"), &source);
    prepareAndShow(report);
}

void PrintCustList432()
{
    ClientDataSet db;
    if (!openData(db, QStringLiteral("Cust_List"), Rep427::ListSql()))
        return;
    Report report;
    if (!LoadReport(report, QStringLiteral("Cust_432"), -1, 0))
        return;
    ClientDataSetSource source(db);
    report.setDataset(QStringLiteral("db"), &source);
    prepareAndShow(report);
}
