// The contract operations on a created database: a company renamed with its
// contracts, contracts saved with their periods checked and numbered over
// all companies, copies, extensions and the deletes with everything that
// belongs to a contract, refused while an invoice, a claim or an e-claims
// form or message names it (every table of the schema naming contracts); a
// statement failing inside a copy leaves every table as it was. Over the
// wire: the rights of the logged-in user guard each method, and two clients
// extending at once get distinct contract numbers.
#include "support/ContractRows.h"
#include "support/RightsBoundServer.h"
#include "support/SchemaColumns.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "platform/remote/RemoteConnection.h"
#include "server/services/contracts/CompanyContracts.h"
#include "server/core/ServerCalendar.h"
#include "domain/dates/RealDays.h"
#include "domain/patients/ContractRules.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Fixture for the tests below: SetUp makes a database copy for each test, and the helpers write
// rows with plain SQL. That bypasses CompanyContracts, so a test can build states the operations
// themselves would refuse.
class Contracts : public testsupport::SeededDatabaseCopy<Contracts>
{
protected:
    void SetUp() override { CopyDatabase(QStringLiteral("HalvoranSvr")); }

    void addCompany(int id, const QString &nameE) { run(testsupport::CompanySql(id, nameE)); }
    // The stop day fills both Date_End and Date_Stop, so a contract made here counts as not
    // stopped early. A test that needs the two to differ updates the row afterwards.
    void addContract(int id, int company, int start, int stop, bool special = false, int adjust = 0)
    {
        run(testsupport::ContractSql(id, company, start, stop, special, adjust));
    }
    // The working calendar of the settings: Gregorian, or Hijri with an adjustment.
    void workIn(bool hijri, int adjust = 0)
    {
        // Both rows are deleted before the insert, so a test may switch the calendar several times
        // without leaving two rows for one setting.
        run(QStringLiteral("Delete From Settings Where Setting_id In (146, 147); Insert Into Settings (Setting_id, "
                           "Setting_name, Setting_value, Dept_ID, User_ID) Values (146, 'UseHijri', '%1', 0, 0), "
                           "(147, 'iHijriAdjust', '%2', 0, 0)")
                .arg(hijri ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(adjust));
    }
    // Joins contract day, start, end, stop and adjustment in that order, for instance
    // 14480701/14480701/14491229/14491229/1. An unknown contract gives an empty text, so it cannot
    // match an expected row.
    QString datesOf(int contract)
    {
        const sql::SqlResult r = db->execute(QStringLiteral("Select Date_Contract, Date_Start, Date_End, Date_Stop, "
                                                            "iAdjust From company_Contracts Where Contract_id = ?"),
                                             {contract});
        if (r.rows.isEmpty())
            return {};
        QStringList cells;
        for (const QVariant &cell : r.rows[0])
            cells << cell.toString();
        return cells.join(QLatin1Char('/'));
    }
    // Besides the class and cost rows this enrols the patient in the class: patient 11 in class 2
    // reads back as 11/2/card-11 from patientsOf.
    void addDetails(int contract, int classId, int patient)
    {
        run(testsupport::ContractDetailsSql(contract, classId, patient));
    }
    // Every detail row of the contract, as comparable texts (the contract number left out).
    QStringList details(int contract)
    {
        QStringList rows;
        // The literal at the front of each row keeps rows of different tables apart, and the Order
        // By makes the lists of two contracts comparable with a plain equality. Patients are left
        // to patientsOf, because a copy brings them only on request.
        const char *selects[] = {
            "Select 'class', Class_id, Name_e, Day_Coverage, Year_Coverage, Chronic_Year_Coverage, Max_Day_Bear, "
            "Must_pay, IsMaxDayBear From Contract_Classes Where Contract_id = ? Order By Class_id",
            "Select 'group', Class_id, Group_id, Discount, Bear_Percent, Bear_Amount, Max_Day_Bear, Coverage, Bear_Type "
            "From Classes_Group_Info Where Contract_id = ? Order By Class_id, Group_id",
            "Select 'service', Class_id, Group_id, Proc_id, Is_Excepted, Discount, Bear_Percent, Bear_Amount, Coverage "
            "From Classes_Service_Info Where Contract_id = ? Order By Class_id, Proc_id",
            "Select 'cost', Group_id, Proc_id, Cost From Contract_Service_Cost Where Contract_id = ? Order By Proc_id",
        };
        for (const char *s : selects) {
            const sql::SqlResult r = db->execute(QString::fromLatin1(s), {contract});
            // A failed select would otherwise look like a contract without details, and the tests
            // that expect an empty list would pass wrongly.
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            for (const auto &row : r.rows) {
                QStringList cells;
                for (const QVariant &cell : row)
                    cells << cell.toString();
                rows << cells.join(QLatin1Char('/'));
            }
        }
        return rows;
    }
    // One text per enrolled patient: number, class and card, ordered by patient.
    QStringList patientsOf(int contract)
    {
        QStringList rows;
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select Cast(Cust_id As Integer), Contract_Class_id, Contract_Card_id From "
                                       "Customer_Contracts Where Contract_id = ? Order By Cust_id"),
                        {contract});
        for (const auto &row : r.rows)
            rows << QStringLiteral("%1/%2/%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toString());
        return rows;
    }
    // QVariant turns a null into 0, so an expected 0 does not tell a stored zero from a null.
    int whole(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }

    // Company 1 owns contract 3, which has an invoice; company 3 owns contract 7, unused.
    void usedAndUnused()
    {
        // The number 3 is a used contract and at the same time an unused company, so an operation
        // that mixed up the two kinds of number would give the opposite answer.
        addCompany(1, QStringLiteral("Used"));
        addCompany(3, QStringLiteral("Unused"));
        addContract(3, 1, 20250101, 20251231);
        addContract(7, 3, 20250101, 20251231);
        addDetails(3, 1, 11);
        addDetails(7, 1, 12);
        run("Insert Into Bills_a (Bill_type, Bill_id, Contract_id) Values (2, 1, 3)");
    }
};

// Leaves id and dateStop at their defaults and fills only one of the two responsible names, so the
// tests can see what SaveContract supplies itself. The contract day equals the start.
ContractRow contract(int company, int start, int end)
{
    ContractRow row;
    row.companyId = company;
    row.icId = 1;
    row.policyId = QStringLiteral("PL-9");
    row.responsibleE = QStringLiteral("Huda");
    row.dateContract = start;
    row.dateStart = start;
    row.dateEnd = end;
    return row;
}

// The first argument of SaveCompany is the number of the company to change, or 0 for a new one. A
// rename must reach the contracts too, since each holds its own copy of the name.
TEST_F(Contracts, ACompanysNameIsItsContractsNameWhateverItHolds)
{
    addCompany(2, QStringLiteral("Old"));
    addContract(4, 2, 20250101, 20251231);
    addContract(5, 2, 20260101, 20261231);
    CompanyContracts op(*db);
    CompanyRow row;
    row.id = 2;
    row.nameE = QStringLiteral("Al-Noor's Clinic");
    ASSERT_EQ(op.SaveCompany(2, row), 2) << op.error().toStdString();
    // The doubled apostrophes are only the quoting of the SQL literal; the stored name has one. A
    // save that put the name unquoted into its statement would fail on it or store something else.
    EXPECT_EQ(
        count("Company_Contracts", "Contract_Name_e = 'Al-Noor''s Clinic' And Contract_Name_a = 'Al-Noor''s Clinic'"),
        2);
    // Only nameE was given, so the other name is filled from it.
    EXPECT_EQ(value("Select Name_a From Company Where Company_id = 2").toString(), QStringLiteral("Al-Noor's Clinic"));

    // A fresh row with just the other name is enough to add a company. It gets 3, one above the
    // highest number in use.
    row = CompanyRow{};
    row.nameA = QStringLiteral("شركة");
    EXPECT_EQ(op.SaveCompany(0, row), 3);
    // With 0 as first argument the number in the row is a wish for the new company. Number 2 is
    // taken, so the save is refused and company 2 is not overwritten.
    row.id = 2;
    EXPECT_EQ(op.SaveCompany(0, row), 0);
    EXPECT_EQ(op.error(), CompanyContracts::CompanyIdExistsText());
    EXPECT_EQ(op.SaveCompany(0, CompanyRow{}), 0);
    EXPECT_EQ(op.error(), CompanyContracts::NamesText());
    // Companies 2 and 3 remain; neither of the two refused saves left a row.
    EXPECT_EQ(count("Company"), 2);
}

TEST_F(Contracts, AContractIsNumberedOverAllCompaniesAndMayNotShareADayWithAnother)
{
    addCompany(1, QStringLiteral("A"));
    addCompany(2, QStringLiteral("B"));
    // The highest number belongs to the other company. Counting over all contracts gives 10 for
    // the next one, while counting within company 1 would give 4.
    addContract(9, 2, 20250101, 20251231);
    addContract(3, 1, 20250101, 20251231);
    CompanyContracts op(*db);
    // Contract 3 still holds 31 December 2025, its last day. Start and end both belong to the
    // period, so a new contract starting on that day overlaps by one day.
    EXPECT_EQ(op.SaveContract(0, contract(1, 20251231, 20261230), false), 0);
    EXPECT_EQ(op.error(), CompanyContracts::OverlapText());
    const int added = op.SaveContract(0, contract(1, 20260101, 20261231), false);
    EXPECT_EQ(added, 10) << op.error().toStdString();
    // The row brought no stop day, so the stop is set to the end.
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 10"), 20261231);
    // -1 marks a contract that has no extension; ExtendContract later puts the number of the
    // follow-on contract here.
    EXPECT_EQ(whole("Select ExtendedContract_id From Company_Contracts Where Contract_id = 10"), -1);
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 10"), 1);
    EXPECT_EQ(value("Select Contract_Name_e From Company_Contracts Where Contract_id = 10").toString(),
              QStringLiteral("A"));
    EXPECT_EQ(value("Select Responsible_Name_a From Company_Contracts Where Contract_id = 10").toString(),
              QStringLiteral("Huda"));
    // The last argument of SaveContract asks for the cost rows; with false none are written.
    EXPECT_EQ(count("Contract_Service_Cost"), 0);

    // Another company's contract in the same period is no overlap.
    EXPECT_EQ(op.SaveContract(0, contract(2, 20260101, 20261231), false), 11) << op.error().toStdString();

    // The second period is a single day, which is refused because the end must lie after the
    // start. It also falls inside contract 3, so its message shows that the dates are checked
    // before the overlap.
    const struct
    {
        int start, end;
        QString refusal;
    } refused[] = {
        {0, 20251231, CompanyContracts::DatesMissingText()},
        {20250101, 20250101, CompanyContracts::EndBeforeStartText()},
        {20250601, 20250701, CompanyContracts::OverlapText()},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(op.SaveContract(0, contract(1, r.start, r.end), false), 0);
        EXPECT_EQ(op.error(), r.refusal);
    }
    // The year 2030 is free for company 1, which leaves the taken number 9 as the only reason to
    // refuse.
    ContractRow taken = contract(1, 20300101, 20301231);
    taken.id = 9;
    EXPECT_EQ(op.SaveContract(0, taken, false), 0);
    EXPECT_EQ(op.error(), CompanyContracts::ContractIdExistsText());
    // Contracts 3 and 9 from the setup plus 10 and 11; the refused saves added nothing.
    EXPECT_EQ(count("Company_Contracts"), 4);
}

TEST_F(Contracts, AStopDateFollowsTheEndUnlessTheContractWasStoppedEarly)
{
    addCompany(1, QStringLiteral("A"));
    addContract(3, 1, 20250101, 20251231);
    addContract(4, 1, 20240101, 20241231);
    // Makes contract 4 one that was stopped early: it was to end on 31 December 2024 and stopped
    // on 1 June.
    run("Update company_Contracts Set Date_End = 20241231, Date_Stop = 20240601 Where Contract_id = 4");
    CompanyContracts op(*db);
    // Contract 3 has its stop on its end, so it was not stopped early. Its stop moves to the new
    // end, 30 June 2025, although the row still carries the old 31 December as a screen would send
    // it.
    ContractRow moved = contract(1, 20250101, 20250630);
    moved.dateStop = 20251231;
    ASSERT_EQ(op.SaveContract(3, moved, false), 3) << op.error().toStdString();
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 3"), 20250630);
    // Here the stop of 1 June differs from the stored end, so it is an early stop and stays, while
    // the end moves to 30 September.
    ContractRow stopped = contract(1, 20240101, 20240930);
    stopped.dateStop = 20240601;
    ASSERT_EQ(op.SaveContract(4, stopped, false), 4) << op.error().toStdString();
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 4"), 20240601);
    EXPECT_EQ(whole("Select Date_End From Company_Contracts Where Contract_id = 4"), 20240930);
}

TEST_F(Contracts, ANewCompanysFirstContractHoldsACostRowPerServiceAtItsCost)
{
    addCompany(1, QStringLiteral("A"));
    CompanyContracts op(*db);
    // With no contract in the table numbering starts at 1. The last argument true asks for one
    // cost row for each service in Proc_b.
    const int id = op.SaveContract(0, contract(1, 20250101, 20251231), true);
    ASSERT_EQ(id, 1) << op.error().toStdString();
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 1"), count("Proc_b"));
    // The first count shows the number of rows is right. This join counts only rows whose cost and
    // group equal the service's own, so equality with Proc_b rules out a wrong row among them.
    EXPECT_EQ(count("Contract_Service_Cost c Join Proc_b b On b.Proc_id = c.Proc_id",
                    "c.Contract_id = 1 And c.Cost = b.Cost And c.Group_id = b.Group_id"),
              count("Proc_b"));
    EXPECT_EQ(whole("Select Cost From Contract_Service_Cost Where Contract_id = 1 And Proc_id = 3"), 100);
    // Saved again: no second row for a service.
    ASSERT_EQ(op.SaveContract(1, contract(1, 20250101, 20251231), true), 1);
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 1"), count("Proc_b"));
}

TEST_F(Contracts, ACopyReplacesTheDetailsAndBringsPatientsOnlyWhenAsked)
{
    addCompany(1, QStringLiteral("A"));
    // Only the source is marked as having special costs, so the mark seen later on contract 4 must
    // come from the copy.
    addContract(3, 1, 20250101, 20251231, true);
    addContract(4, 1, 20260101, 20261231);
    addDetails(3, 2, 11);
    addDetails(4, 5, 12);
    const QStringList source = details(3);
    CompanyContracts op(*db);
    // Contract 4 had class 5 and patient 12 of its own. The copy removes both, even though it is
    // told to bring no patients: the old patient would point at a class that is gone.
    ASSERT_TRUE(op.CopyContractDetails(3, 4, false)) << op.error().toStdString();
    EXPECT_EQ(details(4), source);
    EXPECT_TRUE(patientsOf(4).isEmpty());
    EXPECT_EQ(whole("Select HasSpecialCost From Company_Contracts Where Contract_id = 4"), 1);
    // Copying a second time gives the same details, not doubled ones, because the destination is
    // emptied first.
    ASSERT_TRUE(op.CopyContractDetails(3, 4, true)) << op.error().toStdString();
    EXPECT_EQ(details(4), source);
    EXPECT_EQ(patientsOf(4), QStringList{QStringLiteral("11/2/card-11")});
    EXPECT_EQ(details(3), source);

    // Source and destination must differ, since emptying the destination would empty the source as
    // well.
    EXPECT_FALSE(op.CopyContractDetails(3, 3, true));
    // An unknown source is refused before anything is deleted, as the unchanged details of
    // contract 4 show.
    EXPECT_FALSE(op.CopyContractDetails(99, 4, true));
    EXPECT_EQ(details(4), source);
}

TEST_F(Contracts, ACopyThatFailsHalfwayLeavesTheDestinationAsItWas)
{
    addCompany(1, QStringLiteral("A"));
    addContract(3, 1, 20250101, 20251231, true);
    addContract(4, 1, 20260101, 20261231);
    addDetails(3, 2, 11);
    addDetails(4, 5, 12);
    // Taken before the failure is armed, so it holds the state that the rollback has to bring
    // back.
    const QStringList before = details(4);
    // The destination's rows are deleted and its mark set before the costs are copied.
    failOn(QStringLiteral("Contract_Service_Cost"), QStringLiteral("Insert"));
    CompanyContracts op(*db);
    EXPECT_FALSE(op.CopyContractDetails(3, 4, true));
    // The error carries the text of the failed statement, which proves that the copy really got as
    // far as the costs and was not refused earlier.
    EXPECT_TRUE(op.error().contains(QStringLiteral("injected failure"))) << op.error().toStdString();
    EXPECT_EQ(details(4), before);
    EXPECT_EQ(patientsOf(4), QStringList{QStringLiteral("12/5/card-12")});
    // The mark was already set when the insert failed, so 0 shows that the update was rolled back
    // together with the deletes.
    EXPECT_EQ(whole("Select HasSpecialCost From Company_Contracts Where Contract_id = 4"), 0);
}

TEST_F(Contracts, AnExtensionFollowsItsSourceAndDeletingItGivesTheSourceItsWarningBack)
{
    addCompany(1, QStringLiteral("Old name"));
    // Renamed in the table alone, without SaveCompany. The extension must take the name the
    // company has now.
    run("Update Company Set Name_e = 'New name' Where Company_id = 1");
    addContract(3, 1, 20250101, 20251231, true);
    addDetails(3, 2, 11);
    CompanyContracts op(*db);
    // The second argument is the day of the extension. It becomes the contract day of the new row
    // and does not decide the period.
    const int added = op.ExtendContract(3, 20251215);
    ASSERT_EQ(added, 4) << op.error().toStdString();
    const sql::SqlResult r = db->execute(QStringLiteral(
        "Select Date_Start, Date_End, Date_Stop, Date_Contract, HasSpecialCost, ShowWarning, ExtendedContract_id, "
        "Contract_Name_e, IC_id, Policy_id, Payment_type, Bear_Type, Notes, Responsible_Name_e From Company_Contracts "
        "Where Contract_id = 4"));
    ASSERT_EQ(r.rows.size(), 1);
    const auto &row = r.rows[0];
    // The source ends on 31 December 2025, so the extension starts the day after and runs for one
    // year, to 31 December 2026, with its stop on its end.
    EXPECT_EQ(row[0].toInt(), 20260101);
    EXPECT_EQ(row[1].toInt(), 20261231);
    EXPECT_EQ(row[2].toInt(), 20261231);
    EXPECT_EQ(row[3].toInt(), 20251215);
    // An extension starts without the special-cost mark although its source has it and the cost
    // rows come along. CopyContractDetails, in contrast, does carry the mark over.
    EXPECT_EQ(row[4].toInt(), 0);
    EXPECT_EQ(row[5].toInt(), 1);
    EXPECT_EQ(row[6].toInt(), -1);
    EXPECT_EQ(row[7].toString(), QStringLiteral("New name"));
    EXPECT_EQ(row[8].toInt(), 2);
    // The policy and the note are those of contract 3, taken over from the source as they stand.
    EXPECT_EQ(row[9].toString(), QStringLiteral("P-3"));
    EXPECT_EQ(row[10].toInt(), 1);
    EXPECT_EQ(row[11].toInt(), 1);
    EXPECT_EQ(row[12].toString(), QStringLiteral("note 3"));
    EXPECT_EQ(row[13].toString(), QStringLiteral("R"));
    EXPECT_EQ(details(4), details(3));
    EXPECT_EQ(patientsOf(4), patientsOf(3));
    // The source hands its warning on to the extension and remembers its number, so only the
    // latest contract of the chain warns.
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 3"), 0);
    EXPECT_EQ(whole("Select ExtendedContract_id From Company_Contracts Where Contract_id = 3"), 4);

    // The follow-on period of the follow-on contract is taken already.
    run("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, Responsible_Name_a, "
        "Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values (8, 1, 'x', 'x', 'x', 'x', 20270301, 20270401, "
        "20270401)");
    // Contract 4 would be followed by 1 January to 31 December 2027, and contract 8 lies inside
    // that period, in March.
    EXPECT_EQ(op.ExtendContract(4, 20251215), 0);
    EXPECT_EQ(op.error(), CompanyContracts::OverlapText());
    // Contracts 3, 4 and 8: the refused extension left no row.
    EXPECT_EQ(count("Company_Contracts"), 3);

    // Deleting the extension also undoes its link. Otherwise contract 3 would stay silent and
    // point at a contract that no longer exists.
    ASSERT_TRUE(op.DeleteContractCascade(4)) << op.error().toStdString();
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 3"), 1);
    EXPECT_EQ(whole("Select ExtendedContract_id From Company_Contracts Where Contract_id = 3"), -1);
    EXPECT_TRUE(details(4).isEmpty());
    EXPECT_TRUE(patientsOf(4).isEmpty());
    EXPECT_FALSE(details(3).isEmpty());
}

TEST_F(Contracts, WhatAnInvoiceOrAClaimNamesIsNotDeleted)
{
    usedAndUnused();
    addCompany(5, QStringLiteral("Claimed"));
    addContract(9, 5, 20250101, 20251231);
    // Contract 9 is named by a claim only, with no invoice, so each of the two reasons is tried on
    // its own.
    run("Insert Into Company_Claims (Claim_id, Contract_id) Values (1, 9)");
    CompanyContracts op(*db);
    // One used contract is enough to keep the whole company.
    EXPECT_FALSE(op.DeleteCompanyCascade(1));
    EXPECT_EQ(op.error(), CompanyContracts::DeployedText());
    EXPECT_FALSE(op.DeleteContractCascade(3));
    EXPECT_FALSE(op.DeleteContractCascade(9));
    EXPECT_FALSE(op.DeleteCompanyCascade(5));
    EXPECT_EQ(count("Company"), 3);
    EXPECT_EQ(count("Company_Contracts"), 3);
    EXPECT_FALSE(details(3).isEmpty());

    ASSERT_TRUE(op.DeleteContractCascade(7)) << op.error().toStdString();
    EXPECT_TRUE(details(7).isEmpty());
    EXPECT_TRUE(patientsOf(7).isEmpty());
    // Contract 7 is made again, so that deleting its company has a contract, details and a patient
    // to take along.
    addContract(7, 3, 20250101, 20251231);
    addDetails(7, 1, 12);
    ASSERT_TRUE(op.DeleteCompanyCascade(3)) << op.error().toStdString();
    EXPECT_EQ(count("Company", "Company_id = 3"), 0);
    EXPECT_EQ(count("Company_Contracts", "Company_id = 3"), 0);
    EXPECT_TRUE(details(7).isEmpty());
    EXPECT_TRUE(patientsOf(7).isEmpty());
    // The deletes are bound to their contract; the patient of contract 3 is untouched.
    EXPECT_EQ(patientsOf(3), QStringList{QStringLiteral("11/1/card-11")});
}

TEST_F(Contracts, ARowOfAnyTableNamingContractsKeepsTheContractAndItsCompany)
{
    addCompany(5, QStringLiteral("Claimed"));
    addContract(9, 5, 20250101, 20251231);
    addDetails(9, 1, 12);
    const struct
    {
        const char *table, *insert;
    } rows[] = {
        {"Bills_a", "Insert Into Bills_a (Bill_type, Bill_id, Contract_id) Values (2, 901, 9)"},
        {"Company_Claims", "Insert Into Company_Claims (Claim_id, Contract_id) Values (1, 9)"},
        {"Forms_A", "Insert Into Forms_A (Form_Id, Form_Type, Row_ID, Proc_id, Contract_Id) Values (1, 1, 1, 1, 9)"},
        {"MessagesCenter",
         "Insert Into MessagesCenter (Trans_id, Trans_Type, Cust_id, Contract_id) Values (1, 601, 12, 9)"},
    };
    // Collects the names in the order of the rows above. The comparison with
    // ContractReferringTables after the loop covers order as well, so a table added to that list
    // fails here until it gets a row in this test.
    QStringList tables;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.table);
        tables << QString::fromLatin1(row.table);
        run(QString::fromLatin1(row.insert));
        CompanyContracts op(*db);
        // The questions and the deletes must agree: whatever makes a contract count as used also
        // stops its deletion, alone or with its company.
        EXPECT_TRUE(op.IsContractUsed(9));
        EXPECT_TRUE(op.IsCompanyUsed(5));
        EXPECT_FALSE(op.DeleteContractCascade(9));
        EXPECT_EQ(op.error(), CompanyContracts::DeployedText());
        EXPECT_FALSE(op.DeleteCompanyCascade(5));
        EXPECT_EQ(op.error(), CompanyContracts::DeployedText());
        EXPECT_EQ(count("Company_Contracts", "Contract_id = 9"), 1);
        EXPECT_FALSE(details(9).isEmpty());
        // The row is removed before the next round, so in each round a single table is the reason
        // for the refusal.
        run(QStringLiteral("Delete From ") + tables.last());
    }
    EXPECT_EQ(patients::ContractReferringTables(), tables);
    // With the last row gone the same contract is free again, which shows that the rows were what
    // kept it.
    CompanyContracts op(*db);
    EXPECT_FALSE(op.IsContractUsed(9));
    EXPECT_FALSE(op.IsCompanyUsed(5));
    ASSERT_TRUE(op.DeleteCompanyCascade(5)) << op.error().toStdString();
    EXPECT_EQ(count("Company_Contracts", "Contract_id = 9"), 0);
}

// The tables with a contract column are the ones that keep a contract and
// those whose rows go with it.
TEST(ContractTables, EveryTableOfTheSchemaNamingContractsIsCountedOrGoesWithTheContract)
{
    // Compared as sets, so it fails both ways: when the schema gains a table with this column that
    // neither list knows, and when a listed table no longer has it.
    const QStringList keep = patients::ContractReferringTables();
    QSet<QString> expected(keep.begin(), keep.end());
    // These rows are the contract itself or are deleted with it, so they must not count as use.
    // QString compares by case, so the spelling has to match what the schema helper returns.
    for (const char *own : {"company_Contracts", "Contract_Classes", "Classes_Group_Info", "Classes_Service_Info",
                            "Contract_Service_Cost", "Customer_Contracts"})
        expected.insert(QString::fromLatin1(own));
    EXPECT_EQ(testsupport::SchemaTablesWithColumn(QStringLiteral("Contract_id")), expected);
}

TEST_F(Contracts, StoppingEndsAContractTodayOnlyBeforeItsStop)
{
    addCompany(1, QStringLiteral("A"));
    addContract(3, 1, 20250101, 20251231);
    CompanyContracts op(*db);
    // The stop day must lie before the present stop: the same day is refused, and so is a later
    // one.
    EXPECT_FALSE(op.StopContract(3, 20251231));
    EXPECT_FALSE(op.StopContract(3, 20260105));
    // A stop day that is no day of its calendar is refused.
    for (const int noDay : {20250230, 14470230, 0, -1}) {
        EXPECT_FALSE(op.StopContract(3, noDay)) << noDay;
        EXPECT_EQ(op.error(), CompanyContracts::NotADayText()) << noDay;
        // Extending checks its day by the same rule and returns 0, so no contract with an
        // impossible contract day is written.
        EXPECT_EQ(op.ExtendContract(3, noDay), 0) << noDay;
    }
    EXPECT_EQ(whole("Select Count(*) From Company_Contracts"), 1);
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 3"), 20251231);
    EXPECT_TRUE(op.StopContract(3, 20250610));
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 3"), 20250610);
    // Stopping moves the stop alone. The agreed end stays, and the difference between the two is
    // what marks an early stop.
    EXPECT_EQ(whole("Select Date_End From Company_Contracts Where Contract_id = 3"), 20251231);
    EXPECT_TRUE(op.HideWarning(3));
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 3"), 0);
    // An unknown contract is reported as a failure, not as a warning already hidden.
    EXPECT_FALSE(op.HideWarning(99));
}

// A clinic that switches its calendar or its adjustment keeps its contracts:
// each is written under the adjustment in force and read with its own, so
// its periods, overlaps and stop stay on the days they name.
TEST_F(Contracts, AContractKeepsItsDaysAcrossASwitchOfCalendarOrAdjustment)
{
    addCompany(1, QStringLiteral("A"));
    CompanyContracts op(*db);
    // A Gregorian contract for 2026 and 2027.
    ContractRow gregorian;
    gregorian.companyId = 1;
    gregorian.dateContract = gregorian.dateStart = 20260101;
    gregorian.dateEnd = 20271231;
    ASSERT_EQ(op.SaveContract(0, gregorian, false), 1) << op.error().toStdString();

    // Under Hijri with adjustment 1 a contract of another company starting
    // 1 Rajab 1448 (9 December 2026) is saved with its adjustment.
    workIn(true, 1);
    // A second company keeps the overlap check out of the way: the Hijri period lies partly within
    // the Gregorian contract of company 1.
    addCompany(2, QStringLiteral("B"));
    ContractRow hijri;
    hijri.companyId = 2;
    hijri.dateContract = hijri.dateStart = 14480701;
    hijri.dateEnd = 14491229;
    ASSERT_EQ(op.SaveContract(0, hijri, false), 2) << op.error().toStdString();
    // The last part is the adjustment stored with the contract. The dates can be turned back into
    // days only together with it.
    EXPECT_EQ(datesOf(2).toStdString(), "14480701/14480701/14491229/14491229/1");

    // Company A's next contract may not start on a day the first one holds,
    // whichever calendar names it; the day after its end is free.
    const long long lastDay = QDate(2027, 12, 31).toJulianDay();
    // The overlap must be found by comparing days. As plain numbers a Hijri date such as 1449 and
    // a Gregorian one such as 2027 lie far apart and would not collide.
    ContractRow next = gregorian;
    next.dateContract = next.dateStart = days::DateOf(lastDay, true, 1);
    next.dateEnd = days::DateOf(lastDay + 300, true, 1);
    EXPECT_EQ(op.SaveContract(0, next, false), 0);
    EXPECT_EQ(op.error(), CompanyContracts::OverlapText());
    // One day later, 1 January 2028, no day is shared any more and the save succeeds.
    next.dateContract = next.dateStart = days::DateOf(lastDay + 1, true, 1);
    EXPECT_EQ(op.SaveContract(0, next, false), 3) << op.error().toStdString();

    // The adjustment changes to 0: the Hijri contract saved again unchanged
    // keeps its days, its dates written under 0 (a day earlier).
    workIn(true, 0);
    // The row still holds the dates written under adjustment 1. The save has to read them with the
    // contract's stored adjustment before it writes them under the new one.
    hijri.id = 2;
    hijri.dateStop = hijri.dateEnd; // as the screen read it
    ASSERT_EQ(op.SaveContract(2, hijri, false), 2) << op.error().toStdString();
    // The end moves in the same way, from 29 to 28 of the last month of 1449. Only the writing
    // changes; the contract covers the same days as before.
    EXPECT_EQ(datesOf(2).toStdString(), "14480629/14480629/14491228/14491228/0") << "29 Jumada II is 9 December";

    // Stopping the Gregorian contract while the clinic works in Hijri: 6
    // Rajab 1448 (15 December 2026) is written as the Gregorian day.
    EXPECT_TRUE(op.StopContract(1, 14480706)) << op.error().toStdString();
    // Under adjustment 0, 29 Jumada II is 9 December, so 1 Rajab is 10 December and 6 Rajab is 15
    // December. The contract keeps its own calendar whatever the clinic works in.
    EXPECT_EQ(whole("Select Date_Stop From company_Contracts Where Contract_id = 1"), 20261215);
    // Back in Gregorian, the Hijri contract is stopped on a Hijri day.
    workIn(false);
    EXPECT_TRUE(op.StopContract(2, 20261220)) << op.error().toStdString();
    // The reverse way: 1 Rajab is 10 December under the contract's adjustment 0, so 20 December is
    // written as 11 Rajab.
    EXPECT_EQ(whole("Select Date_Stop From company_Contracts Where Contract_id = 2"), 14480711);
    EXPECT_FALSE(op.StopContract(2, 20261221)) << "after its stop";
}

// --- Over the wire ---

class ContractsOnServer : public Contracts
{
protected:
    void SetUp() override
    {
        Contracts::SetUp();
        // A failed ASSERT inside the base SetUp leaves only that function. Without this check the
        // server would be started on a database that was not copied.
        if (HasFatalFailure())
            return;
        // User 7 may open and add on the companies screen (bits 1 and 2), but
        // neither edit nor delete; user 8 has no rights rows, so every right.
        run("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'List_Company', 3)");
        QString error;
        // The login name decides the user number: clerk is user 7, any other name is user 8.
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 8; }, &error))
            << error.toStdString();
    }
    // GoogleTest calls this even when SetUp failed, so the stop may also meet a server that was
    // not started.
    void TearDown() override { server.stop(); }
    // Each call is a login of its own, so two connections of the same name are separate sessions.
    std::unique_ptr<remote::RemoteConnection> connect(const char16_t *user)
    {
        return server.connect(QString::fromUtf16(user));
    }

    testsupport::RightsBoundServer server;
};

TEST_F(ContractsOnServer, StoppingAndHidingTheWarningNeedTheEditRight)
{
    usedAndUnused();
    const auto clerk = connect(u"clerk");
    // Contract 7 and company 3 are unused, so apart from the right nothing stands in the way of
    // these deletes. Copying counts as editing here, as it replaces the details of an existing
    // contract.
    for (const auto &[method, params] : {std::pair{"TContractData.StopContract", QVariantList{7, 20250301}},
                                         std::pair{"TContractData.HideWarning", QVariantList{7}},
                                         std::pair{"TContractData.CopyContractDetails", QVariantList{3, 7, true}},
                                         std::pair{"TContractData.DeleteContractCascade", QVariantList{7}},
                                         std::pair{"TContractData.DeleteCompanyCascade", QVariantList{3}}}) {
        const remote::CallResult refused = clerk->call(QString::fromLatin1(method), params);
        EXPECT_FALSE(refused.ok) << method;
        EXPECT_TRUE(refused.error.contains(QStringLiteral("You do not have permission to do this task")))
            << refused.error.toStdString();
    }
    // The refusal must come before the work; the contract is checked to be as it was.
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), 20251231);
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 7"), 1);
    EXPECT_EQ(count("Company_Contracts"), 2);

    // Adding is allowed: a new contract, and an extension.
    const remote::CallResult extended = clerk->call(QStringLiteral("TContractData.ExtendContract"), {7, 20250301});
    ASSERT_TRUE(extended.ok) << extended.error.toStdString();
    // The add right is enough for an extension, even though it also updates the source. The new
    // number is 8, one above the highest.
    EXPECT_EQ(extended.result.toInt(), 8);

    const auto admin = connect(u"admin");
    const remote::CallResult stopped = admin->call(QStringLiteral("TContractData.StopContract"), {7, 20250301});
    ASSERT_TRUE(stopped.ok) << stopped.error.toStdString();
    EXPECT_TRUE(stopped.result.toBool());
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), 20250301);
    // The user with every right is still bound by the rules of the data: contract 3 has an
    // invoice, and the reason reaches the client unchanged.
    const remote::CallResult refused = admin->call(QStringLiteral("TContractData.DeleteContractCascade"), {3});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, CompanyContracts::DeployedText());
}

// The company patients' picker makes the contracts that ended before today
// inactive; the day it names may be no later than the server's tomorrow in
// the working calendar, here Hijri with the adjustment 1 on 7 January 2027
// (30 Rajab 1448), and must be a day of its calendar.
TEST_F(ContractsOnServer, EndedContractsGoInactiveOnlyForADayUpToTheServersTomorrow)
{
    run("Delete From Settings Where Setting_id In (146, 147); Insert Into Settings (Setting_id, Setting_name, "
        "Setting_value, Dept_ID, User_ID) Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '1', 0, 0)");
    // Fixes the server's day for the whole test; otherwise the limit of tomorrow would move with
    // the real date.
    servercalendar::SetClock([] { return QDateTime(QDate(2027, 1, 7), QTime(10, 0)); });
    addCompany(1, QStringLiteral("A"));
    // Ends on 29 Rajab, which is 6 January and so yesterday. Contract 7 starts on 1 Shaban,
    // tomorrow, and has to stay active on each day that is accepted.
    addContract(3, 1, 14480101, 14480729, false, 1);
    addContract(7, 1, 14480801, 14481229, false, 1);
    const auto clerk = connect(u"clerk");
    // Today and tomorrow are taken, tomorrow also as the Gregorian 20270108. The day after is
    // refused in both calendars, and so are 30 Shaban, which is no day, and 0. A refused day
    // leaves both contracts active.
    const struct
    {
        int day;
        bool taken;
        int activeAfter;
    } cases[] = {
        {14480730, true, 1},  {14480801, true, 1},  {20270108, true, 1},  {14480802, false, 2},
        {14991230, false, 2}, {14480830, false, 2}, {20270109, false, 2}, {0, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        // Each case starts with both contracts active again, so the count after the call belongs
        // to that case alone.
        run("Update company_Contracts Set Is_active = 1");
        const remote::CallResult r = clerk->call(QStringLiteral("TContractData.DeactivateEndedContracts"), {c.day});
        // A refusal may come as a failed call or as the answer false; both count as not taken.
        EXPECT_EQ(r.ok && r.result.toBool(), c.taken) << r.error.toStdString();
        EXPECT_EQ(whole("Select Count(*) From company_Contracts Where Is_active = 1"), c.activeAfter);
    }
    // Back in Gregorian the Hijri contracts are read as their days: the one
    // that ended on 6 January goes, the one running into 1449 stays.
    workIn(false);
    run("Update company_Contracts Set Is_active = 1");
    const remote::CallResult r = clerk->call(QStringLiteral("TContractData.DeactivateEndedContracts"), {20270107});
    EXPECT_TRUE(r.ok && r.result.toBool()) << r.error.toStdString();
    EXPECT_EQ(whole("Select Is_active From company_Contracts Where Contract_id = 3"), 0);
    EXPECT_EQ(whole("Select Is_active From company_Contracts Where Contract_id = 7"), 1);
    // The clock is not part of the fixture and would outlast it, so it is put back before other
    // tests run in the same process.
    servercalendar::SetClock(nullptr);
}

TEST_F(ContractsOnServer, WhetherAContractOrCompanyIsUsedIsToldWithTheOpenRightOnly)
{
    usedAndUnused();
    // Contract 3 of company 1 is on an invoice; contract 7 of company 3 is not.
    const auto clerk = connect(u"clerk");
    // Numbers that no contract or company has are answered with no and are not an error.
    const struct
    {
        const char *method;
        QVariant number;
        bool used;
    } asked[] = {{"TContractData.ContractUsed", 3, true},   {"TContractData.ContractUsed", 7, false},
                 {"TContractData.CompanyUsed", 1, true},    {"TContractData.CompanyUsed", 3, false},
                 {"TContractData.ContractUsed", -1, false}, {"TContractData.CompanyUsed", 2147483647, false}};
    for (const auto &a : asked) {
        const remote::CallResult r = clerk->call(QString::fromLatin1(a.method), {a.number});
        ASSERT_TRUE(r.ok) << a.method << " " << r.error.toStdString();
        EXPECT_EQ(r.result.toBool(), a.used) << a.method << " " << a.number.toInt();
    }
    // A number of the wrong type is refused, not read as 0.
    const remote::CallResult typed =
        clerk->call(QStringLiteral("TContractData.ContractUsed"), {QStringLiteral("3 or 1=1")});
    // The text begins with a valid number, so a lenient conversion or a pasted-in condition would
    // show up here.
    EXPECT_FALSE(typed.ok);

    // Without the Open right (a new login of the clerk, who may only add)
    // nothing is told.
    run("Update secUsersList Set Features = 2 Where User_id = 7");
    // The rights are checked on a fresh login, made after the change; the earlier session is left
    // aside.
    const auto nobody = connect(u"clerk");
    for (const char *method : {"TContractData.ContractUsed", "TContractData.CompanyUsed"}) {
        const remote::CallResult refused = nobody->call(QString::fromLatin1(method), {3});
        EXPECT_FALSE(refused.ok) << method;
        EXPECT_TRUE(refused.error.contains(QStringLiteral("You do not have permission to do this task")))
            << refused.error.toStdString();
    }
}

TEST_F(ContractsOnServer, TwoClientsExtendingAtOnceGetDistinctNumbers)
{
    addCompany(1, QStringLiteral("A"));
    addCompany(2, QStringLiteral("B"));
    constexpr int perClient = 6;
    // Each company has a chain of contracts; each client extends the last of its own.
    addContract(1, 1, 20200101, 20200131);
    addContract(2, 2, 20200101, 20200131);
    // One list per thread, each written by its own thread only, so no lock is needed.
    std::vector<int> numbers[2];
    const auto work = [&](int side) {
        const auto c = connect(u"admin");
        // Side 0 begins with contract 1 and side 1 with contract 2. Each round extends the
        // contract made in the round before, because the period after an older one is already
        // taken.
        int last = side + 1;
        for (int i = 0; i < perClient; ++i) {
            const remote::CallResult r = c->call(QStringLiteral("TContractData.ExtendContract"), {last, 20200101});
            // A failed call puts 0 into the list, which the check for numbers above 2 reports
            // after the threads have ended.
            last = r.ok ? r.result.toInt() : 0;
            numbers[side].push_back(last);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // Both threads must be finished before the lists are read.
    a.join();
    b.join();
    QSet<int> all;
    for (const auto &side : numbers)
        for (int n : side) {
            EXPECT_GT(n, 2);
            all.insert(n);
        }
    // Two clients with six extensions each must give twelve different numbers. A number handed out
    // twice would shrink the set.
    EXPECT_EQ(all.size(), 2 * perClient);
    // The two first contracts and the twelve extensions make 14 rows, 7 of them for company 1, so
    // no extension was lost or given to the other company.
    EXPECT_EQ(count("Company_Contracts"), 2 + 2 * perClient);
    EXPECT_EQ(count("Company_Contracts", "Company_id = 1"), 1 + perClient);
}

} // namespace
