// The company, insurance and claims reports run against the server on
// loopback over the fixture of CompanyReportsOnServer: the rows each reads
// and the figures its template prints, the insurance company -> companies ->
// classes lists, the checks refusing before any query, 440's unchecked class
// box reading every class, 441's insurance condition only while its company
// box is unchecked, a bill of 450 listed once, 458's sums per patient with
// what it asks of the company, 506's two layouts, and the statements that
// preview their built-in layout when the template file is missing.
#include "client/reports/CompanyReportsOnServer.h"

#include "client/reports/Rep_410.h"
#include "client/reports/Rep_438.h"
#include "client/reports/Rep_440.h"
#include "client/reports/Rep_441.h"
#include "client/reports/Rep_442.h"
#include "client/reports/Rep_450.h"
#include "client/reports/Rep_458.h"
#include "client/reports/Rep_506.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"

#include <QTemporaryDir>

namespace {

class CompanyReports : public CompanyReportsOnServer
{
protected:
    static QStringList items(const TqalLookupCombo *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
};

TEST_F(CompanyReports, CompanyPatientsByCompanyAndClass)
{
    TRep410 dialog;
    dialog.show();
    struct Choice
    {
        const char *name;
        QString company, cls;
        QStringList files;
    };
    for (const Choice &c : {Choice{"every company", {}, {}, {"201", "202", "203", "204"}},
                            Choice{"contract 3", QStringLiteral("3"), {}, {"201", "202"}},
                            Choice{"contract 3, class 2", QStringLiteral("3"), QStringLiteral("2"), {"202"}}}) {
        SCOPED_TRACE(c.name);
        dialog.Company_id->setData(c.company);
        dialog.Class_id->setData(c.cls);
        const Output &out = run(dialog);
        EXPECT_EQ(out.file, QStringLiteral("410.json"));
        EXPECT_EQ(column(dialog.db, QStringLiteral("File_id")), c.files);
    }
    const QString printed = texts(outputs[0].pages);
    for (const char *text : {"Company: Contract 3", "Class: B", "Nora Saad", "G-6002", "Jordan", "02/01/2024"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << '\n' << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Salem Ali")));

    // Ok does nothing while a list is dropped down.
    dialog.Class_id->showPopup();
    outputs.clear();
    dialog.btnOk->click();
    EXPECT_TRUE(outputs.empty());
    dialog.Class_id->hidePopup();
}

TEST_F(CompanyReports, CompanyBillsListEachBillOnce)
{
    TRep450 dialog;
    dialog.show();
    run(dialog);
    // Contract 3 has two members; its bills are still listed once each, the voided one not at all.
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), (QStringList{"1", "2", "7", "8", "3", "4", "5"}));
    dialog.Company_id->setData(QStringLiteral("4"));
    const Output &out = run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), QStringList{"4"});
    const QString printed = texts(out.pages);
    EXPECT_TRUE(printed.contains(QStringLiteral("Khaled Omar")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Class: VIP")));
    EXPECT_TRUE(printed.contains(QStringLiteral("60.00")));
}

TEST_F(CompanyReports, CompaniesIncomeOverADatePair)
{
    TRep442 dialog;
    dialog.show();
    dialog.DatePair->setDates(20240305, 20240306);
    const Output &out = run(dialog);
    EXPECT_EQ(out.file, QStringLiteral("442.json"));
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), (QStringList{"1", "2", "7", "3", "4", "5"}));
    const QString printed = texts(out.pages);
    // The grand totals of Total_Cost, Co_disc, Pat_disc and the patients' part.
    EXPECT_TRUE(printed.contains(QStringLiteral("Grand total\n940.00\n650.00\n30.00\n260.00")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Tawuniya")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Bupa")));

    // Both edits empty: the date message, nothing asked of the server.
    dialog.DatePair->DateFrom->clear();
    dialog.DatePair->DateTo->clear();
    EXPECT_EQ(refusal(dialog), QStringLiteral("Please enter date or date range."));
}

TEST_F(CompanyReports, CompanyStatementInTotalsAndDetail)
{
    TRep438 dialog;
    dialog.show();
    dialog.DateRange->setText(QStringLiteral("05/03/2024 06/03/2024"));
    dialog.Company_id->setData(QStringLiteral("3"));
    EXPECT_EQ(items(dialog.Class_id), (QStringList{"1: A", "2: B"}));

    // Checks in order, each before any query.
    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid company class name."));
    EXPECT_EQ(dialog.focusWidget(), dialog.Class_id);

    dialog.Class_id->setData(QStringLiteral("1"));
    const Output &totals = run(dialog);
    EXPECT_EQ(totals.file, QStringLiteral("438.json"));
    EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_438"));
    // Bill 7 leaves the company nothing to pay and is not in its statement.
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), (QStringList{"1", "2"}));
    EXPECT_TRUE(texts(totals.pages).contains(QStringLiteral("Grand total\n410.00\n310.00\n10.00\n90.00")))
        << texts(totals.pages).toStdString();
    EXPECT_EQ(dialog.focusWidget(), dialog.Company_id);

    dialog.rbDetail->setChecked(true);
    const Output &detail = run(dialog);
    EXPECT_EQ(detail.file, QStringLiteral("438_1.json"));
    EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_4382"));
    EXPECT_EQ(column(dialog.db, QStringLiteral("ProcNameE")), (QStringList{"Consultant visit", "CBC", "Medicine"}));
    EXPECT_EQ(column(dialog.db, QStringLiteral("Total_Cost")), (QStringList{"200", "160", "50"}));
    EXPECT_TRUE(texts(detail.pages).contains(QStringLiteral("Grand total\n410.00\n310.00\n10.00")));

    // Without a company: message 1.
    dialog.Company_id->setData(QString());
    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid company."));
}

TEST_F(CompanyReports, StatementsPreviewTheirOwnLayoutWithoutATemplateFile)
{
    QTemporaryDir empty;
    CurrentReportEnvironment().reportsPath = empty.path() + u'/';
    TRep441 insurance;
    insurance.show();
    insurance.DateRange->setText(QStringLiteral("05/03/2024"));
    insurance.IC_id->setData(QStringLiteral("1"));
    messages.clear();
    const Output &out = run(insurance);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")));
    EXPECT_TRUE(texts(out.pages).contains(QStringLiteral("Insurance company statement")));
    EXPECT_TRUE(texts(out.pages).contains(QStringLiteral("Salem Ali")));

    // 410 has no layout of its own: nothing is previewed.
    TRep410 patients;
    patients.show();
    outputs.clear();
    patients.btnOk->click();
    EXPECT_TRUE(outputs.empty());
}

TEST_F(CompanyReports, InsuranceStatementOfEveryCompanyOrOne)
{
    TRep441 dialog;
    dialog.show();
    dialog.DateRange->setText(QStringLiteral("05/03/2024 06/03/2024"));
    EXPECT_FALSE(dialog.Company_id->isEnabled());

    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid Insurance Company."));

    // The company list follows the insurance company.
    dialog.IC_id->setData(QStringLiteral("1"));
    EXPECT_EQ(items(dialog.Company_id), (QStringList{"3: Contract 3", "4: Contract 4"}));
    dialog.Company_id->setData(QStringLiteral("4"));
    // Unchecked: every company of Tawuniya, the company left chosen ignored.
    run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), (QStringList{"1", "2", "3", "4"}));

    dialog.IC_id->setData(QStringLiteral("2"));
    EXPECT_EQ(items(dialog.Company_id), (QStringList{"5: Contract 5", "6: Contract 6"}));
    dialog.cbCompany->setChecked(true);
    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid company."));
    dialog.Company_id->setData(QStringLiteral("5"));
    const Output &out = run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), QStringList{"5"});
    EXPECT_TRUE(texts(out.pages).contains(QStringLiteral("Insurance company: Bupa")));

    dialog.IC_id->setData(QString());
    EXPECT_EQ(dialog.Company_id->count(), 0);
}

TEST_F(CompanyReports, BeneficiaryStatementReadsEveryClassWhileTheClassBoxIsUnchecked)
{
    TRep440 dialog;
    dialog.show();
    dialog.DateRange->setText(QStringLiteral("05/03/2024 06/03/2024"));
    dialog.IC_id->setData(QStringLiteral("1"));
    dialog.Company_id->setData(QStringLiteral("3"));
    EXPECT_EQ(items(dialog.Class_id), (QStringList{"1: A", "2: B"}));
    dialog.Class_id->setData(QStringLiteral("2"));
    EXPECT_FALSE(dialog.Class_id->isEnabled());

    const Output &all = run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), (QStringList{"1", "1", "2", "3"}));
    EXPECT_TRUE(texts(all.pages).contains(QStringLiteral("Class: A")));

    dialog.cbClass->setChecked(true);
    const Output &one = run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Bill_id")), QStringList{"3"});
    const QString printed = texts(one.pages);
    EXPECT_TRUE(printed.contains(QStringLiteral("Nora Saad")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Salem Ali")));
    EXPECT_EQ(dialog.focusWidget(), dialog.Company_id);

    // The insurance company emptied: no companies, no classes.
    dialog.IC_id->setData(QString());
    EXPECT_EQ(dialog.Company_id->count(), 0);
    EXPECT_EQ(dialog.Class_id->count(), 0);
}

TEST_F(CompanyReports, ClaimsStatementSumsEachPatientsCategories)
{
    SetupData.Audit_1[1] = QStringLiteral("Prepared by: Accounts");
    SetupData.Audit_1[5] = QStringLiteral("Approved by: Manager");
    TRep458 dialog;
    dialog.show();
    dialog.DatePair->setDates(20240305, 20240306);
    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid company."));
    EXPECT_FALSE(dialog.db.Active());

    dialog.Company_id->setData(QStringLiteral("3"));
    const Output &out = run(dialog);
    EXPECT_EQ(out.file, QStringLiteral("505.json"));
    EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_458"));
    // The voided bill 6 and April's bill 8 are left out; bill 7 leaves the company nothing.
    struct Row
    {
        const char *field;
        QStringList values; // of Nora Saad (6002) and Salem Ali (6001), by name
    };
    for (const Row &r : {Row{"Cust_id", {"6002", "6001"}}, Row{"Cust_Name", {"Nora Saad", "Salem Ali"}},
                         Row{"Gross1", {"200", "200"}}, Row{"Co_disc1", {"100", "150"}}, Row{"Pat_disc1", {"20", "0"}},
                         Row{"Pat_Cost1", {"80", "50"}}, Row{"after_Cost1", {"100", "50"}}, Row{"Gross2", {"0", "160"}},
                         Row{"Co_disc2", {"0", "120"}}, Row{"Pat_Cost2", {"0", "30"}}, Row{"after_Cost2", {"0", "40"}},
                         Row{"Gross3", {"0", "100"}}, Row{"Co_disc3", {"0", "40"}}, Row{"after_Cost3", {"0", "60"}},
                         Row{"TotalGross", {"200", "460"}}, Row{"PBear", {"100", "150"}},
                         // The company's shares: TotalGross - PBear.
                         Row{"ReqFrComp", {"100", "310"}}}) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(column(dialog.db, QString::fromLatin1(r.field)), r.values);
    }
    const QString printed = texts(out.pages);
    for (const char *text : {"Company: Gulf", "Insurance company: Tawuniya", "Period from 05/03/2024 to 06/03/2024",
                             "Prepared by: Accounts", "Approved by: Manager", "Salem Ali", "310.00", "410.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << '\n' << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("510.00"))); // the gross less the first bear plus the others

    // In Arabic the names are the Arabic ones, in their order.
    Vel::SetAppRightToLeft(true);
    run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Cust_Name")), (QStringList{"سالم علي", "نورة سعد"}));
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("التعاونية")));
}

TEST_F(CompanyReports, GeneralInformationInClassesAndPrices)
{
    TRep506 dialog;
    dialog.show();
    EXPECT_EQ(items(dialog.IC_id), (QStringList{"1: Tawuniya", "2: Bupa"}));

    // Neither box: the active companies' contracts (Old's contract 6 is not).
    const Output &classes = run(dialog);
    EXPECT_EQ(classes.file, QStringLiteral("506_1.json"));
    EXPECT_EQ(column(dialog.db, QStringLiteral("Contract_id")), (QStringList{"3", "3", "4", "5"}));
    EXPECT_EQ(column(dialog.db, QStringLiteral("ClassNameE")), (QStringList{"A", "B", "VIP", "Std"}));
    QString printed = texts(classes.pages);
    for (const char *text :
         {"Insurance company: Tawuniya", "Gulf - Contract 3 (01/01/2024 - 31/12/2024)", "2,500.00", "VIP"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << '\n' << printed.toStdString();

    dialog.rbPrices->setChecked(true);
    dialog.cbInsurance->setChecked(true);
    EXPECT_EQ(refusal(dialog), QStringLiteral("Invalid Insurance Company."));
    dialog.IC_id->setData(QStringLiteral("1"));
    const Output &prices = run(dialog);
    EXPECT_EQ(prices.file, QStringLiteral("506_2.json"));
    EXPECT_EQ(column(dialog.db, QStringLiteral("Contract_id")), (QStringList{"3", "3", "4"}));
    EXPECT_EQ(column(dialog.db, QStringLiteral("Cost")), (QStringList{"180", "70", ""}));
    printed = texts(prices.pages);
    for (const char *text : {"Consultant visit", "200.00", "180.00", "CBC", "70.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << '\n' << printed.toStdString();

    dialog.cbCompany->setChecked(true);
    dialog.Company_id->setData(QStringLiteral("4"));
    run(dialog);
    EXPECT_EQ(column(dialog.db, QStringLiteral("Contract_id")), QStringList{"4"});
}

} // namespace
