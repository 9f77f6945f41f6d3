// The company claim's statement (print 505) against the application server
// on loopback: per patient the three service categories and the totals of
// the claim's invoices only (a voided one, another claim's, another
// contract's, a day outside the period and a cash invoice left out), a
// service group added after the seeded ones counted with the other
// services, ReqFrComp as TotalGross less PBear, the audit lines and the
// company's and insurance company's names; silent without the Open right;
// the pages in both languages.
#include "client/reports/PrintsOnServer.h"

#include "client/core/CommonClient.h"
#include "client/reports/Rep_505.h"
#include "client/reports/Rep_505Rules.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Seeds one set of companies, contracts, patients and bills, then has the company claim statement
// computed and printed from it. One test opens the statement's query itself and compares it column
// by column. The others go through the print call and read the pages collected in outputs, or find
// none there. The expected figures are worked out by hand from the seeded lines, so changing a
// counted line means changing them both in the query test and in the text test.
class ClaimStatementOnServer : public PrintsOnServer
{
protected:
    // The bills that must stay out carry amounts used nowhere else (999, 777, 666, 555 and 444),
    // so a leaked one shows in the printed text and tells which condition let it in.
    void seed() override
    {
        // Co_disc and Pat_disc are amounts for the whole line, not per unit: two at 75 make 150,
        // less the company's 120 leaves 30. The line with Proc_id -1 belongs to no service seeded
        // here, and its 14 is in no expected figure: the first patient's gross is 200 + 250 + 40.5
        // = 490.5.
        exec(
            {QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e) Values (55, 'شركة النور', 'Al Noor Co')"),
             QStringLiteral("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (8, 'التعاونية', 'Tawuniya')"),
             QStringLiteral(
                 "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Contract_Name_a, Contract_Name_e, "
                 "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values "
                 "(71, 55, 8, 'عقد النور', 'Noor contract', 'م', 'R', 20240101, 20241231, 20241231), "
                 "(72, 55, 8, 'عقد آخر', 'Other contract', 'م', 'R', 20240101, 20241231, 20241231)"),
             QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"),
             QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) Values "
                            "(6001, 7, 1, 'أحمد صالح', 'Ahmed Saleh'), (6002, 7, 2, 'نورة علي', 'Nora O''Hara')"),
             QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id) Values (6001, 71), (6002, 71)"),
             QStringLiteral("Insert Into Proc_a (Item_id, Name_a, Name_e) Values (90, 'علاج طبيعي', 'Physiotherapy')"),
             QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (901, 1, 'كشف', 'Visit'), "
                            "(905, 5, 'جلدية', 'Skin'), (915, 15, 'دواء', 'Drug'), (990, 90, 'جلسة', 'Session')"),
             // Bill 2/1..2/3 are the claim's; 2/4 voided, 2/5 of claim 10, 2/6 of
             // contract 72, 2/7 after the period, 1/8 a cash invoice.
             QStringLiteral(
                 "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Contract_id, Claim_id, Deleted) Values "
                 "(2, 1, 20240305, 6001, 71, 9, 0), (2, 2, 20240320, 6001, 71, 9, 0), "
                 "(2, 3, 20240310, 6002, 71, 9, 0), (2, 4, 20240310, 6002, 71, 9, 1), "
                 "(2, 5, 20240311, 6002, 71, 10, 0), (2, 6, 20240312, 6002, 72, 9, 0), "
                 "(2, 7, 20240401, 6001, 71, 9, 0), (1, 8, 20240306, 6001, 0, 9, 0)"),
             QStringLiteral(
                 "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) Values "
                 "(2, 1, 1, 901, 1, 200, 160, 0), (2, 1, 2, 905, 2, 75, 120, 10), "
                 "(2, 1, 3, 915, 1, 40.5, 32.4, 0), (2, 1, 4, -1, 1, 14, 0, 0), "
                 "(2, 2, 1, 990, 1, 100, 80, 5), (2, 3, 1, 901, 1, 150, 120, 0), "
                 "(2, 4, 1, 901, 1, 999, 999, 0), (2, 5, 1, 901, 1, 777, 777, 0), "
                 "(2, 6, 1, 901, 1, 666, 666, 0), (2, 7, 1, 901, 1, 555, 555, 0), "
                 "(1, 8, 1, 901, 1, 444, 0, 0)")});
    }

    // The claim number comes before the company names here and the contract last, while
    // Rep505::Sql takes the contract before the claim. The insurance company's name is not passed,
    // so the printed one has to be found from the seeded rows.
    void printClaim()
    {
        PrintRep505(20240301, 20240331, 0, 9, QStringLiteral("Al Noor Co"), QStringLiteral("شركة النور"), 71);
    }
};

TEST_F(ClaimStatementOnServer, SumsTheClaimsInvoicesPerPatientInThreeCategories)
{
    ClientDataSet statement;
    ClientDataSet *db = &statement;
    // Contract 71 and claim 9 must both match: bill 2/5 has the right contract and bill 2/6 the
    // right claim, and neither may count.
    OpenRemoteDataSet(db, QStringLiteral("Rep_505"), Rep505::Sql(20240301, 20240331, 0, 71, 9, true));
    ASSERT_TRUE(statement.Active());
    ASSERT_EQ(db->RecordCount(), 2);
    // Columns: 1 consultations, 2 other services (groups 5 and 90), 3 medicine.
    const char *columns[] = {"Gross1",    "Co_disc1",  "Pat_disc1",   "Pat_Cost1",   "after_Cost1", "Gross2",
                             "Co_disc2",  "Pat_disc2", "Pat_Cost2",   "after_Cost2", "Gross3",      "Co_disc3",
                             "Pat_disc3", "Pat_Cost3", "after_Cost3", "TotalGross",  "PBear",       "ReqFrComp"};
    // The values stand in the order of the columns array, 18 in each, so a column added there
    // needs a value at the same place in both rows.
    struct Row
    {
        const char *name;
        const char *values[18];
    };
    // Pat_Cost is the gross less both discounts, after_Cost the gross less the company's part
    // alone: 250 - 200 - 15 = 35 against 250 - 200 = 50. PBear adds up the after_Cost columns, 40
    // + 50 + 8.1 = 98.1, so a patient discount does not lower it, and 490.5 - 98.1 = 392.4 is
    // asked of the company.
    const Row rows[] = {
        {"Ahmed Saleh",
         {"200", "160", "0", "40", "40", "250", "200", "15", "35", "50", "40.5", "32.4", "0", "8.1", "8.1", "490.5",
          "98.1", "392.4"}},
        {"Nora O'Hara",
         {"150", "120", "0", "30", "30", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "150", "30", "120"}},
    };
    db->First();
    // The rows are matched by position, so the order of the patients is checked too.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(db->FieldByName(QStringLiteral("Cust_Name")).AsString(), QString::fromUtf8(row.name));
        for (size_t i = 0; i < std::size(columns); ++i)
            EXPECT_EQ(db->FieldByName(QString::fromLatin1(columns[i])).AsCurrency(),
                      *Currency::parse(QString::fromLatin1(row.values[i])))
                << columns[i];
        db->Next();
    }
}

TEST_F(ClaimStatementOnServer, PrintsTheFiguresNamesAndAuditLines)
{
    SetupData.Audit_1[1] = QStringLiteral("Audited by O'Brien");
    SetupData.Audit_1[5] = QStringLiteral("Finance manager");
    // Only the first set of audit lines may reach this report; this text is looked for below among
    // those that must be absent.
    SetupData.Audit_2[1] = QStringLiteral("Not this line");
    printClaim();
    // Stops here when nothing was printed, as outputs[0] is read next; the last message then tells
    // why.
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].kind, QStringLiteral("preview"));
    EXPECT_EQ(outputs[0].file, QStringLiteral("505.json"));
    const QString all = texts(outputs[0].pages);
    // The last three amounts are the totals over both patients: 490.50 + 150 = 640.50, 98.10 + 30
    // = 128.10 and 392.40 + 120 = 512.40.
    for (const char *shown :
         {"Ahmed Saleh", "Nora O'Hara", "490.50", "98.10", "392.40", "640.50", "128.10", "512.40", "Audited by O'Brien",
          "Finance manager", "Company: Al Noor Co", "Insurance company: Tawuniya", "Claim no.: 9",
          "Period from 01/03/2024 to 31/03/2024", "Claimed from: Al Noor Co"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(shown))) << shown << "\n" << all.toStdString();
    for (const char *left : {"999", "777", "666", "555", "444", "Not this line"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(left))) << left;
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ClaimStatementOnServer, NothingWithoutTheOpenRight)
{
    // The first of the four flags is the Open right; the other three are granted, so it alone has
    // to stop the print.
    UserPrivileges.append({QStringLiteral("Rep_505"), {}, {}, false, true, true, true});
    printClaim();
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ClaimStatementOnServer, PageImagesInArabicAndEnglish)
{
    // Indexed by the language flag: English at 0, Arabic at 1.
    QImage pages[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        // Without this the second turn would still hold the English output, and the check for
        // exactly one would fail.
        outputs.clear();
        printClaim();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        const QString all = texts(outputs[0].pages);
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("أحمد صالح") : QStringLiteral("Ahmed Saleh")))
            << all.toStdString();
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("التعاونية") : QStringLiteral("Tawuniya")))
            << all.toStdString();
        pages[arabic] = ReportOutput::pageImage(outputs[0].pages.pages.front(), 4);
        ASSERT_TRUE(pages[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/ClaimStatement505-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Equal pictures would mean that the language switch did not reach the page.
    EXPECT_NE(pages[0], pages[1]);
}

} // namespace
