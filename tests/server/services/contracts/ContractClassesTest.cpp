// The operations of a contract's classes and special costs on a created
// database: class numbers within the contract, a new class's group and
// service rows, a class deleted with its rows and links but not while an
// invoice names it, one group's terms given to the whole class, the costs
// given to the contracts in force, and a patient taken off a contract.
#include "support/ContractRows.h"
#include "support/SeededDatabaseCopy.h"

#include "server/services/contracts/ContractClasses.h"
#include "platform/base/Currency.h"

#include <gtest/gtest.h>

namespace {

// Runs the operations of ContractClasses straight on a private copy of the seeded database, with
// no server between. SetUp gives company 1 two contracts, 3 for 2025 and 4 for 2026, and each test
// adds the classes, links, invoices or costs it needs with plain SQL before or between the calls.
// A save answers the class number or 0, the other operations a bool or a count, and error() holds
// the reason. The outcome is then read back from the tables with count, value and whole, so the
// stored rows are what is checked.
class Classes : public testsupport::SeededDatabaseCopy<Classes>
{
protected:
    // The copy comes first because run writes into it. The years matter to the cost test: contract
    // 3 stops on 20251231 and contract 4 on 20261231.
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        run(testsupport::CompanySql(1, QStringLiteral("A")) + QLatin1Char(';')
            + testsupport::ContractSql(3, 1, 20250101, 20251231) + QLatin1Char(';')
            + testsupport::ContractSql(4, 1, 20260101, 20261231));
    }
    // Leaves the row's own id unset, so that SaveClass chooses the number, and gives only the
    // English name. The coverage and bear values are picked so that one row shows a set amount, a
    // zero and a cleared bear.
    ContractClassRow newClass(int contract, const char *name)
    {
        ContractClassRow row;
        row.contractId = contract;
        row.nameE = QString::fromLatin1(name);
        row.terms.dayCoverage = Currency(100);
        row.terms.yearCoverage = Currency(0); // not above 0: not set
        row.terms.maxDayBear = Currency(-1);
        row.terms.isMaxDayBear = true; // dropped with the cleared bear
        return row;
    }
    // Lets one helper read both money columns and plain integer ones such as IsMaxDayBear: a
    // Currency gives its units, anything else goes through toLongLong. A null variant turns into 0
    // there, so an expected 0 alone does not prove that a value was stored.
    qint64 whole(const QString &sql)
    {
        const QVariant v = value(sql);
        return v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }
};

TEST_F(Classes, ANewClassIsNumberedWithinItsContractAndGetsEveryGroupAndServiceRow)
{
    // Classes 1 and 3 leave a gap at 2. The next number must be 4, one above the highest, and
    // neither the free 2 nor the row count plus one, which would be 3.
    run("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 1, 'a', 'a');"
        "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 3, 'c', 'c')");
    ContractClasses op(*db);
    EXPECT_EQ(op.SaveClass(0, newClass(3, "Gold")), 4) << op.error().toStdString();
    // Contract 4 has no class yet, so its numbering begins at 1 whatever contract 3 holds.
    EXPECT_EQ(op.SaveClass(0, newClass(4, "Silver")), 1) << op.error().toStdString();
    // Comparing with the size of Proc_a asks for one row for each group without fixing how many
    // groups the seed has. The second count adds the terms, so it matches only if each of those
    // rows starts with its terms at -1 and Bear_Type 0.
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 4"), count("Proc_a"));
    EXPECT_EQ(count("Classes_Group_Info",
                    "Contract_id = 3 And Class_id = 4 And Discount = -1 And Bear_Percent = -1 "
                    "And Bear_Amount = -1 And Max_Day_Bear = -1 And Coverage = -1 And Bear_Type = 0"),
              count("Proc_a"));
    EXPECT_EQ(count("Classes_Service_Info", "Contract_id = 3 And Class_id = 4"), count("Proc_b"));
    EXPECT_EQ(count("Classes_Service_Info", "Contract_id = 3 And Class_id = 4 And Is_Excepted = 0 And Discount = -1 "
                                            "And Bear_Percent = -1 And Bear_Amount = -1 And Coverage = -1"),
              count("Proc_b"));
    EXPECT_EQ(whole("Select Day_Coverage From Contract_Classes Where Contract_id = 3 And Class_id = 4"), 100);
    // The 0 that newClass sends is stored as -1, the mark for not set. The chronic coverage, which
    // newClass never assigns, ends as -1 too.
    EXPECT_EQ(whole("Select Year_Coverage From Contract_Classes Where Contract_id = 3 And Class_id = 4"), -1);
    EXPECT_EQ(whole("Select Chronic_Year_Coverage From Contract_Classes Where Contract_id = 3 And Class_id = 4"), -1);
    // The flag was sent as true, but with a bear of -1 there is no amount for it to qualify, so it
    // is stored as 0.
    EXPECT_EQ(whole("Select IsMaxDayBear From Contract_Classes Where Contract_id = 3 And Class_id = 4"), 0);
    // No Arabic name was given, so the English one fills both columns.
    EXPECT_EQ(value("Select Name_a From Contract_Classes Where Contract_id = 3 And Class_id = 4").toString(),
              QStringLiteral("Gold"));

    // An edit passes the existing number as the first argument, where 0 means a new class. With a
    // bear of 50 the same flag now survives as 1, and the group rows must not be written a second
    // time.
    ContractClassRow edited = newClass(3, "Gold");
    edited.id = 4;
    edited.terms.maxDayBear = Currency(50);
    ASSERT_EQ(op.SaveClass(4, edited), 4) << op.error().toStdString();
    EXPECT_EQ(whole("Select Max_Day_Bear From Contract_Classes Where Contract_id = 3 And Class_id = 4"), 50);
    EXPECT_EQ(whole("Select IsMaxDayBear From Contract_Classes Where Contract_id = 3 And Class_id = 4"), 1);
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 4"), count("Proc_a"));

    // A new class may carry a number of its own choice, but class 3 was inserted above, so it is
    // refused and the existing row is not taken over.
    ContractClassRow taken = newClass(3, "x");
    taken.id = 3;
    EXPECT_EQ(op.SaveClass(0, taken), 0);
    EXPECT_EQ(op.error(), ContractClasses::ClassIdExistsText());
    EXPECT_EQ(op.SaveClass(0, newClass(3, "")), 0);
    EXPECT_EQ(op.error(), ContractClasses::NamesText());
    // Contract 99 does not exist, so there is nothing to number the class within and the save
    // gives 0.
    EXPECT_EQ(op.SaveClass(0, newClass(99, "x")), 0);
}

TEST_F(Classes, AClassAnInvoiceNamesStaysAndAnotherGoesWithItsRowsAndLinks)
{
    // Both contracts get a class numbered 1, so a delete that matched on the class number alone
    // would show in the other contract. The invoice names class 1 of contract 4 and no patient
    // yet, so the first refusal comes from the class alone.
    run(testsupport::ContractDetailsSql(3, 1, 11) + QLatin1Char(';') + testsupport::ContractDetailsSql(4, 1, 12)
        + QStringLiteral(
            ";Insert Into Bills_a (Bill_type, Bill_id, Contract_id, Contract_class_id) Values (2, 1, 4, 1)"));
    ContractClasses op(*db);
    EXPECT_FALSE(op.DeleteClassCascade(4, 1));
    EXPECT_EQ(op.error(), ContractClasses::DeployedText());
    // The refused delete must not have removed the links before it found the invoice.
    EXPECT_EQ(count("Customer_Contracts", "Contract_id = 4"), 1);
    ASSERT_TRUE(op.DeleteClassCascade(3, 1)) << op.error().toStdString();
    for (const char *table : {"Contract_Classes", "Classes_Group_Info", "Classes_Service_Info", "Customer_Contracts"})
        EXPECT_EQ(count(QString::fromLatin1(table), "Contract_id = 3"), 0) << table;
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 3"), 1) << "the contract's costs stay";
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 4"), 1);

    // Patient 12 now has links to both contracts, while the invoice in his name belongs to
    // contract 4. Taking him off 4 is refused and off 3 allowed, so the check goes by patient and
    // contract together; the one link left is that of contract 4.
    run("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (12, 3, 1);"
        "Update Bills_a Set Cust_id = 12");
    EXPECT_FALSE(op.RemoveClassPatient(4, 12));
    EXPECT_EQ(op.error(), ContractClasses::PatientDeployedText());
    ASSERT_TRUE(op.RemoveClassPatient(3, 12)) << op.error().toStdString();
    EXPECT_EQ(count("Customer_Contracts", "Cust_id = 12"), 1);
}

TEST_F(Classes, OneGroupsTermsGoToEveryGroupOfItsClassOnly)
{
    ContractClasses op(*db);
    ASSERT_EQ(op.SaveClass(0, newClass(3, "Gold")), 1);
    // The second class is the control: its group rows must keep the terms they were created with.
    ASSERT_EQ(op.SaveClass(0, newClass(3, "Silver")), 2);
    // Group 2 gets a mix of set values, a -1 and a Null. The Null must reach the other groups as
    // -1, and the source row itself must lose it as well, since no Null may remain in the table.
    run("Update Classes_Group_Info Set Discount = 10, Bear_Percent = 20, Bear_Amount = -1, Max_Day_Bear = Null, "
        "Coverage = 300, Bear_Type = 1 Where Contract_id = 3 And Class_id = 1 And Group_id = 2");
    ASSERT_TRUE(op.CopyGroupTermsToAll(3, 1, 2)) << op.error().toStdString();
    const QString copied =
        QStringLiteral("Contract_id = 3 And Class_id = 1 And Discount = 10 And Bear_Percent = 20 And "
                       "Bear_Amount = -1 And Max_Day_Bear = -1 And Coverage = 300 And Bear_Type = 1");
    EXPECT_EQ(count("Classes_Group_Info", copied), count("Proc_a"));
    EXPECT_EQ(count("Classes_Group_Info", "Max_Day_Bear Is Null"), 0) << "nothing is written null";
    EXPECT_EQ(count("Classes_Group_Info", "Class_id = 2 And Discount = -1 And Bear_Type = 0"), count("Proc_a"));
    // Class 1 has no group 99, so there are no terms to copy and the call fails.
    EXPECT_FALSE(op.CopyGroupTermsToAll(3, 1, 99));
}

TEST_F(Classes, CostsGoOnlyToContractsInForceAndOnlyForServicesBothHave)
{
    // Contract 3 is the source, with services 9 and 10. Contract 4 shares only service 9, contract
    // 5 ended in 2020, and contract 6 runs through 2027 but is inactive, so its flag alone keeps
    // it out.
    run(testsupport::ContractSql(5, 1, 20200101, 20201231) + QLatin1Char(';')
        + testsupport::ContractSql(6, 1, 20270101, 20271231)
        + QStringLiteral(
            ";Update company_Contracts Set Is_active = 0 Where Contract_id = 6;"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (3, 2, 9, 70);"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (3, 2, 10, 25);"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (4, 2, 9, 60);"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (4, 2, 11, 15);"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (5, 2, 9, 60);"
            "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (6, 2, 9, 60)"));
    ContractClasses op(*db);
    // Contract 4 begins only in 2026 and still takes the cost on 15 June 2025: what counts is
    // being active and stopping after the given day, not having begun. The result 1 also shows
    // that the source is not counted.
    EXPECT_EQ(op.ApplyCostsToAllContracts(3, 20250615), 1) << op.error().toStdString();
    const auto cost = [&](int contract, int service) {
        return whole(QStringLiteral("Select Cost From Contract_Service_Cost Where Contract_id = %1 And Proc_id = %2")
                         .arg(contract)
                         .arg(service));
    };
    EXPECT_EQ(cost(4, 9), 70);
    EXPECT_EQ(cost(4, 11), 15) << "no counterpart: unchanged";
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 4"), 2) << "no row added";
    EXPECT_EQ(cost(5, 9), 60) << "stopped before today";
    EXPECT_EQ(cost(6, 9), 60) << "not active";
    // A contract whose stop is today is not in force after today.
    EXPECT_EQ(op.ApplyCostsToAllContracts(3, 20261231), 0);

    // A day that names none is refused and changes no cost.
    run("Update Contract_Service_Cost Set Cost = 60 Where Contract_id = 4 And Proc_id = 9");
    // The cost was set back to 60 beforehand, so a copy made in spite of the refusal would show as
    // 70. A refused day gives 0 just as an empty result does; the error text tells the two apart.
    for (const int noDay : {20261301, 14480830, 0}) {
        EXPECT_EQ(op.ApplyCostsToAllContracts(3, noDay), 0) << noDay;
        EXPECT_TRUE(op.error().contains(QStringLiteral("no day"))) << noDay;
    }
    EXPECT_EQ(cost(4, 9), 60);
    // Under Hijri, contract 4 (stopping 31 December 2026) is in force after
    // 20 Rajab 1448 (29 December): today is read as the day it names.
    run("Delete From Settings Where Setting_id In (146, 147); Insert Into Settings (Setting_id, Setting_name, "
        "Setting_value, Dept_ID, User_ID) Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '0', 0, 0)");
    // As a bare number 14480720 is also below contract 5's stop, 20201231, so a plain comparison
    // would let that ended contract in. The result 1 needs both dates read as real days.
    EXPECT_EQ(op.ApplyCostsToAllContracts(3, 14480720), 1) << op.error().toStdString();
    EXPECT_EQ(cost(4, 9), 70);
}

} // namespace
