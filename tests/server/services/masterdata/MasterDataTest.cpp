// The master-data operations on a created database: doctors with their duty,
// the price list with the rows that follow its groups and services, and the
// normal classes with their discount rows; a doctor is kept while any row of
// the schema names him. Each operation is checked for
// what it changes, what it refuses, and that a statement failing inside it
// leaves every table as it was. Over the wire: the rights of the logged-in
// user guard each method, and a refusal reaches the client as the call's error.
#include "support/RightsBoundServer.h"
#include "support/SchemaColumns.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/services/masterdata/DoctorsAndDuty.h"
#include "server/services/masterdata/NormalClasses.h"
#include "server/services/masterdata/PriceList.h"
#include "toolkit/core/UrlLetters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives each test its own database copy and helpers that write doctors and duty directly by SQL,
// so the operation under test is not also used to prepare its data. The price list and server
// fixtures below build on it.
class MasterData : public testsupport::SeededDatabaseCopy<MasterData>
{
protected:
    void SetUp() override { CopyDatabase(QStringLiteral("HalvoranSvr")); }

    // Every duty row as "doctor/day/clinic/shift/start-end/slot/holiday", in key order.
    QStringList duty()
    {
        QStringList rows;
        // The order by key lets whole lists be compared with ==, without depending on the order in
        // which an operation inserted its rows.
        const sql::SqlResult r = db->execute(QStringLiteral(
            "Select Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, Time_slot, IsHoliday From DoctorDuty "
            "Order By Doctor_id, Day_id, Clinic_id, Shift_id"));
        for (const auto &row : r.rows)
            rows << QStringLiteral("%1/%2/%3/%4/%5-%6/%7/%8")
                        .arg(row[0].toInt())
                        .arg(row[1].toInt())
                        .arg(row[2].toInt())
                        .arg(row[3].toInt())
                        .arg(row[4].toInt())
                        .arg(row[5].toInt())
                        .arg(row[6].toInt())
                        .arg(row[7].toInt());
        return rows;
    }
    // arg() replaces every %1 at once, so id 12 gives doctor 12 with both names ending in 12.
    void addDoctors(std::initializer_list<int> ids)
    {
        for (int id : ids)
            run(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (%1, 'د%1', 'Dr %1')").arg(id));
    }
    // The slot of 15 and holiday 0 are fixed. addDuty(3, 1, 1, 1) therefore reads back from duty()
    // as "3/1/1/1/900-1200/15/0", the text the tests expect.
    void addDuty(int doctor, int day, int clinic, int shift, int start = 900, int end = 1200)
    {
        run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, "
                           "Time_slot, IsHoliday) Values (%1, %2, %3, %4, %5, %6, 15, 0)")
                .arg(doctor)
                .arg(day)
                .arg(clinic)
                .arg(shift)
                .arg(start)
                .arg(end));
    }
};

// An id of 0 leaves the choice of number to SaveDoctor. The default of 7 return days lies within
// the accepted range, so tests that don't care about it are not affected by the limits.
DoctorRecord doctor(int id, const QString &a, const QString &e, int returnDays = 7)
{
    DoctorRecord row;
    row.id = id;
    row.nameA = a;
    row.nameE = e;
    row.returnDays = returnDays;
    return row;
}

// --- Doctors ---

TEST_F(MasterData, ANewDoctorTakesTheFirstNumberNoInvoiceKeeps)
{
    // Doctor 12 is the highest in the table, but invoices still name 13 and 14, so the new doctor
    // must get 15. Reusing 13 would hand him another doctor's invoices.
    addDoctors({12});
    run("Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 1, 13);"
        "Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 2, 14)");
    DoctorsAndDuty op(*db);
    EXPECT_EQ(op.SaveDoctor(0, doctor(0, QString(), QStringLiteral("Dr New"))), 15) << op.error().toStdString();
    // Only the English name was given; it is stored as the Arabic one too. With both names empty
    // the save is refused.
    EXPECT_EQ(value("Select Name_a From Doctors Where Doctor_id = 15").toString(), QStringLiteral("Dr New"));
    EXPECT_EQ(op.SaveDoctor(0, doctor(0, QString(), QString())), 0);
    EXPECT_EQ(op.error(), QStringLiteral("Please enter Arabic or English name."));
    EXPECT_EQ(op.SaveDoctor(0, doctor(13, QStringLiteral("x"), QString())), 0)
        << "a number an invoice keeps is never given again";
    // Doctors 12 and 15 only: neither refused save left a row.
    EXPECT_EQ(count("Doctors"), 2);
}

TEST_F(MasterData, ReturnDaysAndChoicesAreStoredWithinTheirRange)
{
    // Pairs of given and stored days: 0 is raised to 1, 400 is cut to 365, and 30 stays as it is.
    // Out-of-range values are adjusted, not refused.
    const int cases[][2] = {{0, 1}, {400, 365}, {30, 30}};
    DoctorsAndDuty op(*db);
    for (const auto &c : cases) {
        DoctorRecord row = doctor(0, QStringLiteral("د"), QString(), c[0]);
        // A choice of -1 is stored as 0, as the read-back below shows.
        row.nationalId = -1;
        const int id = op.SaveDoctor(0, row);
        ASSERT_GT(id, 0) << op.error().toStdString();
        EXPECT_EQ(value("Select Return_days From Doctors Where Doctor_id = ?", {id}).toInt(), c[1]);
        EXPECT_EQ(value("Select National_id From Doctors Where Doctor_id = ?", {id}).toInt(), 0);
    }
}

TEST_F(MasterData, ARenumberedDoctorKeepsHisDutyAndAUsedOneKeepsHisNumber)
{
    addDoctors({3, 4});
    addDuty(3, 1, 1, 1);
    addDuty(3, 2, 1, 1);
    run("Insert Into Vouchers (Trans_type, Trans_id, Doctor_id) Values (0, 1, 4)");
    DoctorsAndDuty op(*db);
    // The first argument is the number the doctor has now, the record's id the one he shall get.
    // His two duty rows must move from 3 to 30 in the same save.
    EXPECT_EQ(op.SaveDoctor(3, doctor(30, QStringLiteral("د"), QStringLiteral("Dr"))), 30) << op.error().toStdString();
    EXPECT_EQ(duty(), (QStringList{"30/1/1/1/900-1200/15/0", "30/2/1/1/900-1200/15/0"}));
    EXPECT_EQ(count("Doctors", "Doctor_id = 3"), 0);

    // The voucher fixes number 4: renumbering would leave it naming a doctor who no longer exists.
    EXPECT_EQ(op.SaveDoctor(4, doctor(40, QStringLiteral("د"), QString())), 0) << "a voucher names doctor 4";
    EXPECT_EQ(op.error(), DoctorsAndDuty::DoctorIdUsedText());
    EXPECT_EQ(op.SaveDoctor(30, doctor(4, QStringLiteral("د"), QString())), 0) << "another doctor has number 4";
    EXPECT_FALSE(op.DeleteDoctor(4));
    EXPECT_EQ(count("Doctors", "Doctor_id = 4"), 1);
    EXPECT_TRUE(op.IsDoctorUsed(4));
    // Doctor 30 has two duty rows at this point, so duty alone does not make a doctor used.
    EXPECT_FALSE(op.IsDoctorUsed(30));

    EXPECT_TRUE(op.DeleteDoctor(30)) << op.error().toStdString();
    EXPECT_EQ(count("DoctorDuty"), 0) << "his duty goes with him";
}

// A row of every column that names a doctor keeps him; his duty does not.
TEST_F(MasterData, ADoctorAnyRowNamesIsNotDeleted)
{
    addDoctors({5});
    addDuty(5, 1, 1, 1);
    // The order of the entries counts. Vouchers and Bills_a must come first because the loop
    // expects another message for them, and the whole sequence is compared with ReferringColumns()
    // at the end.
    const struct
    {
        const char *table, *column, *insert;
    } rows[] = {
        {"Vouchers", "Doctor_id", "Insert Into Vouchers (Trans_type, Trans_id, Doctor_id) Values (0, 1, 5)"},
        {"Bills_a", "Doctor_id", "Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 1, 5)"},
        {"Bills_b", "Doctor_id",
         "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Doctor_id) Values (1, 1, 1, 1, 5)"},
        {"Bills_C", "Doctor_id",
         "Insert Into Bills_C (Bill_type, Bill_id, Proc_Row_id, Proc_id, Row_id, Doctor_id) Values (1, 1, 1, 1, 1, 5)"},
        {"Reservations", "Doctor_id",
         "Insert Into Reservations (Booking_Id, Trans_date, Doctor_id) Values (1, 20250312, 5)"},
        {"Wait_List", "Doctor_id", "Insert Into Wait_List (WaitingId, Doctor_id) Values (1, 5)"},
        {"Cust_Med_History", "Doctor_id",
         "Insert Into Cust_Med_History (Cust_id, TheDate, Row_id, Arthritis, PastMedical_1, PastMedical_2, PastMedical_3, "
         "ResultLastTBTest, Symp_wor_1, Symp_wor_2, Mental_state, Doctor_id) Values (1, 20250312, 1, '0', '0', '0', '0', "
         "'0', '0', '0', '0', 5)"},
        {"Forms_A", "Doctor_Id",
         "Insert Into Forms_A (Form_Id, Form_Type, Row_ID, Proc_id, Doctor_Id) Values (1, 1, 1, 1, 5)"},
        {"Analysis_a", "Ref_Doctor_ID", "Insert Into Analysis_a (Trans_ID, Ref_Doctor_ID) Values (1, 5)"},
        {"Analysis_a", "Pathologist_ID", "Insert Into Analysis_a (Trans_ID, Pathologist_ID) Values (1, 5)"},
        {"XRays", "Ref_doctor_ID", "Insert Into XRays (Trans_Id, Ref_doctor_ID) Values (1, 5)"},
        {"XRays", "Rad_Doctor_Id", "Insert Into XRays (Trans_Id, Rad_Doctor_Id) Values (1, 5)"},
        {"UltraSoundTrans", "Ref_Doctor_Id", "Insert Into UltraSoundTrans (Trans_Id, Ref_Doctor_Id) Values (1, 5)"},
        {"UltraSoundTrans", "Rad_Doctor_Id", "Insert Into UltraSoundTrans (Trans_Id, Rad_Doctor_Id) Values (1, 5)"},
        {"DentalLabTrans", "Ref_doctor_ID",
         "Insert Into DentalLabTrans (Trans_Id, Tooth_id, Ref_doctor_ID) Values (1, 11, 5)"},
        {"secUsers", "Doctor_id", "Insert Into secUsers (User_id, User_name, Doctor_id) Values (900, 'dr five', 5)"},
    };
    QList<QPair<QString, QString>> columns;
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.table) + "." + row.column);
        // Added before the checks, so the size is already 1 for the first entry and 2 for the
        // second when the message is chosen.
        columns.append({QString::fromLatin1(row.table), QString::fromLatin1(row.column)});
        run(QString::fromLatin1(row.insert));
        DoctorsAndDuty op(*db);
        EXPECT_TRUE(op.IsDoctorReferred(5));
        EXPECT_FALSE(op.DeleteDoctor(5));
        // Only vouchers and invoice headers give the text about a used number. A row in Bills_b or
        // any later table gives the more general in-use text, though the doctor is kept just the
        // same.
        const bool used = columns.size() <= 2; // a voucher or an invoice: a used doctor
        EXPECT_EQ(op.error(), used ? DoctorsAndDuty::DoctorIdUsedText() : DoctorsAndDuty::DoctorInUseText());
        EXPECT_EQ(count("Doctors", "Doctor_id = 5"), 1);
        // The refused delete must not have taken the duty first: both the doctor and his duty row
        // are still there.
        EXPECT_EQ(count("DoctorDuty", "Doctor_id = 5"), 1);
        // Takes the naming row away again, so that each round proves its own column and not one
        // left from an earlier round.
        run(QStringLiteral("Delete From %1 Where %2 = 5").arg(columns.last().first, columns.last().second));
    }
    // Lists compare element by element, so a column added to ReferringColumns() needs a row at the
    // same place in the table above.
    EXPECT_EQ(DoctorsAndDuty::ReferringColumns(), columns);
    DoctorsAndDuty op(*db);
    EXPECT_FALSE(op.IsDoctorReferred(5));
    // With all the naming rows gone the duty row remains, and it goes with the doctor instead of
    // holding him.
    EXPECT_TRUE(op.DeleteDoctor(5)) << op.error().toStdString();
    EXPECT_EQ(count("Doctors", "Doctor_id = 5"), 0);
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 5"), 0);
}

// The columns of the schema naming a doctor are the ones counted, his own
// row's and his duty's.
TEST(DoctorColumns, EveryColumnOfTheSchemaNamingADoctorIsCounted)
{
    // These two columns name a doctor but are rightly absent from ReferringColumns(): the first is
    // his own key, the second is deleted together with him.
    QSet<QString> expected{QStringLiteral("Doctors.Doctor_id"), QStringLiteral("DoctorDuty.Doctor_id")};
    for (const auto &[table, column] : DoctorsAndDuty::ReferringColumns())
        expected.insert(table + u'.' + column);
    // The pattern takes Doctor_id with or without a prefix, such as Ref_ or Rad_; Pathologist_ID
    // has to be named apart because it does not contain the word. A new column of such a name
    // fails this test until ReferringColumns() lists it, which keeps DeleteDoctor from overlooking
    // it.
    EXPECT_EQ(testsupport::SchemaColumnsNamed(QStringLiteral("(\\w+_)?Doctor_id|Pathologist_ID")), expected);
}

TEST_F(MasterData, AHolidayLeavesTheDayWithItsHolidayRowAlone)
{
    addDoctors({3});
    addDuty(3, 1, 1, 1);
    addDuty(3, 1, 2, 1, 1300, 1500);
    addDuty(3, 2, 1, 1);
    DoctorsAndDuty op(*db);
    ASSERT_TRUE(op.SetHoliday(3, 1)) << op.error().toStdString();
    // Both clinics of day 1 give way to one row with clinic -1, shift, times and slot 0 and the
    // holiday flag 1. Day 2 is untouched.
    EXPECT_EQ(duty(), (QStringList{"3/1/-1/0/0-0/0/1", "3/2/1/1/900-1200/15/0"}));
    // Days run from 1 to 7, so 8 is refused.
    EXPECT_FALSE(op.SetHoliday(3, 8));
}

TEST_F(MasterData, RepeatReplacesTheOtherSixDaysByTheDay)
{
    addDoctors({3, 5});
    // Day 3 has two clinics, to show that the whole day is repeated. The row on day 6 has to
    // disappear, and doctor 5 must not be touched.
    addDuty(3, 3, 1, 1);
    addDuty(3, 3, 2, 1, 1600, 1800);
    addDuty(3, 6, 4, 1);
    addDuty(5, 1, 1, 1);
    DoctorsAndDuty op(*db);
    ASSERT_TRUE(op.RepeatDay(3, 3)) << op.error().toStdString();
    QStringList want;
    // Seven days with two rows each, written in the key order of duty(): day first, then clinic.
    // With the row of doctor 5 that makes 15 in all.
    for (int day = 1; day <= 7; ++day)
        want << QStringLiteral("3/%1/1/1/900-1200/15/0").arg(day) << QStringLiteral("3/%1/2/1/1600-1800/15/0").arg(day);
    want << "5/1/1/1/900-1200/15/0";
    EXPECT_EQ(duty(), want);
    EXPECT_FALSE(op.RepeatDay(3, 0));
    EXPECT_FALSE(op.RepeatDay(5, 2)) << "an empty day has nothing to repeat";
}

TEST_F(MasterData, AStatementFailingInsideRepeatLeavesAllDutyAsItWas)
{
    addDoctors({3});
    addDuty(3, 3, 1, 1);
    // A row on another day, which a successful repeat would replace. It must survive the failure.
    addDuty(3, 5, 2, 1);
    const QStringList before = duty();
    // Makes the insert for day 6 fail, a point in the middle of the repeat where other rows may
    // already be deleted or written. Only a rollback of the whole operation brings the earlier
    // state back.
    failOn(QStringLiteral("DoctorDuty"), QStringLiteral("Insert"), QStringLiteral("New.Day_id = 6"));
    DoctorsAndDuty op(*db);
    EXPECT_FALSE(op.RepeatDay(3, 3));
    // The injected text proves that the repeat got as far as the insert and was not refused
    // beforehand for some other reason.
    EXPECT_TRUE(op.error().contains(QStringLiteral("injected failure"))) << op.error().toStdString();
    EXPECT_EQ(duty(), before);
}

TEST_F(MasterData, CopyToDoctorsReplacesTheirDutyAndNamesUnknownNumbers)
{
    addDoctors({2, 3, 5});
    addDuty(2, 1, 1, 1);
    addDuty(2, 4, 3, 2, 1700, 1900);
    addDuty(3, 7, 9, 1);
    addDuty(5, 2, 9, 1);
    DoctorsAndDuty op(*db);
    QList<int> unknown;
    // Empty entries and the blank before 2 are accepted. The result counts only doctors 3 and 5: 2
    // is the source itself, and 9 has no doctor and is returned in the list of unknown numbers.
    EXPECT_EQ(op.CopyDuty(2, u"3,,5, 2,9", &unknown), 2) << op.error().toStdString();
    EXPECT_EQ(unknown, QList<int>{9});
    // Doctors 3 and 5 lose their old rows at clinic 9 and get the two rows of doctor 2 in their
    // place.
    QStringList want;
    for (int d : {2, 3, 5})
        want << QStringLiteral("%1/1/1/1/900-1200/15/0").arg(d) << QStringLiteral("%1/4/3/2/1700-1900/15/0").arg(d);
    EXPECT_EQ(duty(), want) << "doctor 2 is listed and keeps his own duty; no duty is made for 9";

    const QStringList before = duty();
    // The second text begins with a valid number, yet doctor 3 is not copied to either: the whole
    // list is checked before anything is written.
    for (const char16_t *bad : {u"3);Delete From DoctorDuty;--", u"3,x"}) {
        EXPECT_EQ(op.CopyDuty(2, bad, &unknown), -1);
        EXPECT_EQ(duty(), before) << "malformed text changes nothing";
    }
    // A list without numbers is no error: it copies to nobody and returns 0, whereas malformed
    // text returns -1.
    EXPECT_EQ(op.CopyDuty(2, u",", &unknown), 0);
    EXPECT_TRUE(op.DeleteAllDuty(5));
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 5"), 0);
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 3"), 2);
}

// --- Price list ---

// Two contracts with classes: contract 1 with classes 1 and 2, contract 2 with class 1.
class PriceLists : public MasterData
{
protected:
    void SetUp() override
    {
        MasterData::SetUp();
        // The base SetUp may have failed fatally and returned; without this check the inserts
        // would run on a missing database.
        if (HasFatalFailure())
            return;
        // Class numbers repeat between contracts, so a class is known only by both numbers
        // together. These three classes are the 3 expected in the coverage counts below.
        run("Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (1, 1, 'a', 'A');"
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (2, 1, 'b', 'B');"
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (1, 2, 'c', 'C')");
    }
    // Builds a complete, valid service, so a refusal in a test comes from the one value that test
    // changes.
    ServiceRecord service(int id, int group, int cost)
    {
        ServiceRecord row;
        row.id = id;
        row.groupId = group;
        row.nameA = QStringLiteral("خدمة");
        row.nameE = QStringLiteral("Service");
        row.cost = cost;
        return row;
    }
};

TEST_F(PriceLists, GroupFifteenIsNeitherSavedNorDeleted)
{
    PriceList op(*db);
    ServiceGroupRow row;
    row.id = 15;
    row.nameA = QStringLiteral("أدوية");
    // Refused even though the number stays the same and only a name is given.
    EXPECT_EQ(op.SaveGroup(15, row), 0);
    EXPECT_EQ(op.error(), PriceList::DeployedText());
    // The old number is still 15, so the group is protected by the number it has now and not only
    // by the one in the record.
    row.id = 0;
    EXPECT_EQ(op.SaveGroup(15, row), 0) << "nor renumbered";
    EXPECT_FALSE(op.DeleteGroup(15));
    EXPECT_FALSE(op.DeleteGroupAndServices(15));
    EXPECT_EQ(count("Proc_a", "Item_id = 15"), 1);
}

TEST_F(PriceLists, AGroupGetsCoverageRowsInEveryContractClass)
{
    // Contract 1 already has terms for group 2 in class 1 only: class 2 still gets its row.
    run("Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount) Values (1, 1, 2, 5)");
    PriceList op(*db);
    ServiceGroupRow row;
    row.id = 2;
    row.nameE = QStringLiteral("Internal medicine");
    ASSERT_EQ(op.SaveGroup(2, row), 2) << op.error().toStdString();
    // One row was there and two are added: a class is skipped only if that very class has its row,
    // not because another class of its contract does.
    EXPECT_EQ(count("Classes_Group_Info", "Group_id = 2"), 3);
    // The terms already agreed keep their discount of 5; saving the group does not overwrite them.
    EXPECT_EQ(value("Select Discount From Classes_Group_Info Where Class_id = 1 And Contract_id = 1 And Group_id = 2")
                  .value<Currency>(),
              Currency(5));
    // The two added rows start with coverage -1 and bear type 0.
    EXPECT_EQ(count("Classes_Group_Info", "Group_id = 2 And Coverage = -1 And Bear_Type = 0"), 2);

    row.id = 0;
    row.nameE = QStringLiteral("New");
    const int id = op.SaveGroup(0, row);
    // The highest group in the created database is 15, so the new one gets 16.
    EXPECT_EQ(id, 16);
    EXPECT_EQ(value("Select Name_a From Proc_a Where Item_id = 16").toString(), QStringLiteral("New"));
    EXPECT_EQ(count("Classes_Group_Info", "Group_id = 16"), 3);
    // Renumbering 16 to 3 would collide with an existing group, so it is refused by name of the
    // reason.
    row.id = 3;
    EXPECT_EQ(op.SaveGroup(16, row), 0);
    EXPECT_EQ(op.error(), QStringLiteral("Group number exists."));
}

TEST_F(PriceLists, AGroupWithServicesGoesOnlyWithThemAndOnlyWhileNoneIsInvoiced)
{
    PriceList op(*db);
    // The services of group 2 come with the created database. The check for more than 0 keeps the
    // later comparisons from passing on an empty group.
    const int services = count("Proc_b", "Group_id = 2");
    ASSERT_GT(services, 0);
    EXPECT_FALSE(op.DeleteGroup(2)) << "group 2 has services";
    // One discount row that must go with the service, and one invoice line that must hold the
    // whole group back.
    run("Insert Into Classes_cost (Class_id, Proc_id, Group_id) Values (1, 9, 2);"
        "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (1, 1, 1, 9)");
    EXPECT_FALSE(op.DeleteGroupAndServices(2)) << "service 9 is on an invoice line";
    // One invoiced service is enough: none of the others in the group is deleted either.
    EXPECT_EQ(count("Proc_b", "Group_id = 2"), services);
    run("Delete From Bills_b");
    ASSERT_TRUE(op.DeleteGroupAndServices(2)) << op.error().toStdString();
    EXPECT_EQ(count("Proc_b", "Group_id = 2"), 0);
    EXPECT_EQ(count("Proc_a", "Item_id = 2"), 0);
    EXPECT_EQ(count("Classes_cost", "Proc_id = 9"), 0);

    ServiceGroupRow row;
    row.nameE = QStringLiteral("Empty");
    const int id = op.SaveGroup(0, row);
    EXPECT_EQ(count("Classes_Group_Info", QStringLiteral("Group_id = %1").arg(id)), 3);
    // A group without services can be deleted by itself, and the three coverage rows made when it
    // was saved go with it.
    EXPECT_TRUE(op.DeleteGroup(id)) << op.error().toStdString();
    EXPECT_EQ(count("Classes_Group_Info", QStringLiteral("Group_id = %1").arg(id)), 0);
}

TEST_F(PriceLists, ARenumberedServiceTakesItsPricesCoverageAndCostsAlong)
{
    run("Delete From Proc_b Where Proc_id = 40"); // the number 40 is free
    PriceList op(*db);
    // Saving the service under its own number creates what it lacks: three coverage rows, one per
    // class, and two cost rows, one per contract.
    ASSERT_EQ(op.SaveService(12, service(12, 2, 80)), 12) << op.error().toStdString();
    run("Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (4, 12, 2, 10)");
    // Returns the row counts in the order of the table names: discounts, coverage, contract costs.
    // {1, 3, 2} is thus the full set belonging to one service.
    const auto rowsOf = [&](int id) {
        QList<int> n;
        for (const char *t : {"Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
            n << count(QLatin1String(t), QStringLiteral("Proc_id = %1").arg(id));
        return n;
    };
    ASSERT_EQ(rowsOf(12), (QList<int>{1, 3, 2}));

    // The failure hits the update of the service itself, so rows of the other tables moved before
    // it would have to be rolled back.
    failOn(QStringLiteral("Proc_b"), QStringLiteral("Update"));
    EXPECT_EQ(op.SaveService(12, service(40, 2, 80)), 0);
    EXPECT_EQ(rowsOf(12), (QList<int>{1, 3, 2})) << "a failed save moves nothing";
    // The trigger is named after the table and the event. It has to go, or the same save could not
    // succeed in the next step.
    ASSERT_TRUE(db->executeNative(QStringLiteral("Drop Trigger fail_Proc_b_Update")).ok);

    EXPECT_EQ(op.SaveService(12, service(40, 2, 80)), 40) << op.error().toStdString();
    // Nothing stays behind under 12 and all six rows appear under 40: they were moved, not copied.
    EXPECT_EQ(rowsOf(12), (QList<int>{0, 0, 0}));
    EXPECT_EQ(rowsOf(40), (QList<int>{1, 3, 2}));

    // From here service 40 is on an invoice line and its number is fixed.
    run("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (1, 1, 1, 40)");
    EXPECT_EQ(op.SaveService(40, service(900, 2, 80)), 0);
    EXPECT_EQ(op.error(), QStringLiteral("Can't edit proc number because it is used."));
    // Service 40 is still invoiced, but the message is about number 9 being taken: that check is
    // answered before the one for use.
    EXPECT_EQ(op.SaveService(40, service(9, 2, 80)), 0);
    EXPECT_EQ(op.error(), QStringLiteral("Service number exists."));
    // Service 10 is on no invoice line itself; the line for service 40 is enough to refuse it.
    EXPECT_FALSE(op.DeleteService(10)) << "once any invoice line exists no service is deleted";
}

TEST_F(PriceLists, ANewServiceGetsOneCostRowPerContractAndOneExceptedRowPerClass)
{
    PriceList op(*db);
    ServiceRecord row = service(0, 3, 120);
    row.cost = 120;
    const int id = op.SaveService(0, row);
    ASSERT_GT(id, 0) << op.error().toStdString();
    // Later saves pass the same number as old and new, so they update the service and do not
    // renumber it.
    row.id = id;
    const QString of = QStringLiteral("Proc_id = %1 And Group_id = 3").arg(id);
    // Two contracts each get the service at its own price, and three classes each get it as
    // excepted, with discount -1 and coverage 0.
    EXPECT_EQ(count("Contract_Service_Cost", of + " And Cost = 120"), 2);
    EXPECT_EQ(count("Classes_Service_Info", of + " And Is_Excepted = 1 And Discount = -1 And Coverage = 0"), 3);
    ASSERT_EQ(op.SaveService(id, row), id);
    EXPECT_EQ(count("Contract_Service_Cost", of), 2) << "saving again adds nothing";

    // 32768 is one above the largest signed 16-bit number, 32767. Such a cost is refused, not cut
    // down.
    for (qint64 cost : {32768, 100000}) {
        row.cost = cost;
        EXPECT_EQ(op.SaveService(id, row), 0) << cost;
    }
    // A negative cost, by contrast, is accepted and stored as 0.
    row.cost = -5;
    ASSERT_EQ(op.SaveService(id, row), id);
    EXPECT_EQ(value("Select Cost From Proc_b Where Proc_id = ?", {id}).toInt(), 0);
    // The cost is made valid again so that the refusal can only come from the negative offer
    // price.
    row.cost = 10;
    row.offerCost = -1;
    EXPECT_EQ(op.SaveService(id, row), 0);
    EXPECT_TRUE(op.DeleteService(id)) << op.error().toStdString();
    EXPECT_EQ(count("Classes_Service_Info", QStringLiteral("Proc_id = %1").arg(id)), 0);
    EXPECT_EQ(count("Contract_Service_Cost", QStringLiteral("Proc_id = %1").arg(id)), 0);
}

TEST_F(PriceLists, ApplyingVatSpreadsItUnderTheGroupOrService)
{
    PriceList op(*db);
    ServiceGroupRow group;
    group.id = 2;
    group.nameE = QStringLiteral("Internal medicine");
    ASSERT_EQ(op.SaveGroup(2, group), 2);
    // Saving the group and the service first creates their coverage and contract cost rows.
    // Without them the comparison below would hold trivially, as 0 equals 0.
    ASSERT_EQ(op.SaveService(9, service(9, 2, 60)), 9);
    // Class 4 gets a row for service 9, which must follow the group's VAT, and one for service 1
    // of group 1, which must not. The VAT is written straight into the group, where ApplyGroupVat
    // has to pick it up.
    run("Insert Into Classes_cost (Class_id, Proc_id, Group_id) Values (4, 9, 2);"
        "Insert Into Classes_cost (Class_id, Proc_id, Group_id) Values (4, 1, 1);"
        "Update Proc_a Set VAT = 15 Where Item_id = 2");
    ASSERT_TRUE(op.ApplyGroupVat(2)) << op.error().toStdString();
    // In each table the rows with VAT 15 must be all the rows of service 9, whatever their number.
    for (const char *t : {"Proc_b", "Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
        EXPECT_EQ(count(QLatin1String(t), "Proc_id = 9 And VAT = 15"), count(QLatin1String(t), "Proc_id = 9")) << t;
    EXPECT_EQ(count("Classes_Group_Info", "Group_id = 2 And VAT = 15"), 3);
    EXPECT_EQ(count("Classes_cost", "Proc_id = 1 And VAT = 15"), 0);

    // The service may differ from its group: its own 5 now replaces the 15 in its coverage rows.
    run("Update Proc_b Set VAT = 5 Where Proc_id = 9");
    ASSERT_TRUE(op.ApplyServiceVat(9));
    EXPECT_EQ(count("Classes_Service_Info", "Proc_id = 9 And VAT = 5"), 3);
    // Service 10 got 15 from its group before; applying the VAT of service 9 must not reach it.
    EXPECT_EQ(count("Proc_b", "Proc_id = 10 And VAT = 15"), 1) << "another service keeps its VAT";
}

// --- Normal classes ---

TEST_F(MasterData, ANormalClassHasOneDiscountRowPerService)
{
    NormalClasses op(*db);
    const int services = count("Proc_b");
    const int id = op.SaveClass(0, QString(), QStringLiteral("Gold"));
    ASSERT_GT(id, 0) << op.error().toStdString();
    // A new class starts with zero discounts for the patient and the company, one row for each
    // service there is.
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1 And Pat_disc = 0 And Co_disc = 0").arg(id)),
              services);
    EXPECT_EQ(value("Select Name_a From Classes Where Class_id = ?", {id}).toString(), QStringLiteral("Gold"));
    // Service 500 is inserted past the price list operations, so it has no discount row yet.
    // Setting the others to 10 makes an overwritten row visible.
    run("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (500, 2, 'x', 'x');"
        "Update Classes_cost Set Pat_disc = 10");
    ASSERT_EQ(op.SaveClass(id, QStringLiteral("ذهبي"), QStringLiteral("Gold")), id);
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1").arg(id)), services + 1);
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1 And Pat_disc = 10").arg(id)), services)
        << "saving again adds only the new service";

    // With false the discount goes only to services of group 1, and 150 is cut to 100.
    ASSERT_TRUE(op.SetDiscount(id, 1, false, Currency(150)));
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1 And Pat_disc = 100").arg(id)),
              count("Proc_b", "Group_id = 1"));
    // With true the group number no longer limits anything: all the rows, service 500 included,
    // get 12.5, and the fraction is kept.
    ASSERT_TRUE(op.SetDiscount(id, 1, true, *Currency::parse(u"12.5")));
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1 And Pat_disc = 12.5").arg(id)), services + 1);

    // A customer in the class holds it back. Once he is gone the class can be deleted, and its
    // discount rows go too.
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Class_id) Values (1, 1, 1, %1)").arg(id));
    EXPECT_FALSE(op.DeleteClass(id));
    EXPECT_EQ(op.error(), NormalClasses::DeployedText());
    run("Delete From Customers");
    EXPECT_TRUE(op.DeleteClass(id)) << op.error().toStdString();
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1").arg(id)), 0);
}

// --- Over the wire ---

class MasterDataOnServer : public MasterData
{
protected:
    void SetUp() override
    {
        MasterData::SetUp();
        if (HasFatalFailure())
            return;
        // User 7 may open and edit doctors (bits 1 and 4), but neither add nor
        // delete them, and may do nothing on the groups.
        run("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'List_Doctors', 5);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 2, 'List_Proc_a', 0)");
        QString error;
        // The callback gives every login name the user number 7, so the rights in effect are those
        // of the two rows just inserted.
        ASSERT_TRUE(server.start(
            file, [](const QString &) { return 7; }, &error))
            << error.toStdString();
        client = server.connect({}, 10000);
    }
    void TearDown() override
    {
        // The client goes first, so the server is not stopped under an open connection. After a
        // failed SetUp the pointer may be empty, which reset() allows.
        client.reset();
        server.stop();
    }
    remote::CallResult call(const char *method, const QVariantList &params = {})
    {
        return client->call(QString::fromLatin1(method), params);
    }

    // Declared before the client, so it is destroyed after it.
    testsupport::RightsBoundServer server;
    std::unique_ptr<remote::RemoteConnection> client;
};

TEST_F(MasterDataOnServer, EachMethodAsksTheRightsOfTheUserLoggedIn)
{
    addDoctors({2, 3});
    addDuty(2, 1, 1, 1);
    EXPECT_FALSE(call("TMasterData.RepeatDuty", {2, 1}).ok) << "no method before a login";
    ASSERT_TRUE(call("TUserSecurity.Login_User", {Vel::EncodeUrlLetters(u"clerk"), Vel::EncodeUrlLetters(u"pw")})
                    .result.toBool());

    // The last parameter is an output: the unknown numbers come back in out as text, while the
    // result is the count of doctors copied to. The right to edit is enough for this.
    const remote::CallResult copied = call("TMasterData.CopyDuty", {2, QStringLiteral("3,9"), QVariant()});
    ASSERT_TRUE(copied.ok) << copied.error.toStdString();
    EXPECT_EQ(copied.result.toInt(), 1);
    EXPECT_EQ(copied.out.value(0).toString(), QStringLiteral("9"));
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 3"), 1);

    // Clearing all duty needs the right to delete, which user 7 lacks, so the row just copied to
    // doctor 3 must remain.
    const remote::CallResult refused = call("TMasterData.DeleteAllDuty", {3});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("You do not have permission to do this task")))
        << refused.error.toStdString();
    EXPECT_FALSE(call("TMasterData.DeleteDoctor", {3}).ok);
    // His features on the groups are 0, so a right held on the doctors does not carry over to the
    // price list.
    EXPECT_FALSE(call("TMasterData.ApplyGroupVat", {2}).ok);
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 3"), 1);

    // The -1 of the operation becomes a failed call here, and its error quotes the text that could
    // not be read.
    const remote::CallResult malformed = call("TMasterData.CopyDuty", {2, QStringLiteral("3);--"), QVariant()});
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.contains(QStringLiteral("3);--"))) << malformed.error.toStdString();

    // Old and new number are both 2, so this is an edit, which user 7 may do. The 400 days are cut
    // to 365 just as in a direct call.
    const remote::CallResult saved =
        call("TMasterData.SaveDoctor", {2, 2, QStringLiteral("د"), QString(), 1, 1, QString(), 400, true, true});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(value("Select Return_days From Doctors Where Doctor_id = 2").toInt(), 365);
    // An old number of 0 makes the same method an addition, so the right it needs depends on its
    // parameters.
    EXPECT_FALSE(
        call("TMasterData.SaveDoctor", {0, 0, QStringLiteral("x"), QString(), 0, 0, QString(), 7, true, false}).ok)
        << "user 7 may not add doctors";
}

TEST_F(MasterDataOnServer, WhetherADoctorIsUsedIsToldWithTheOpenRightOnly)
{
    addDoctors({2, 3});
    run("Insert Into Vouchers (Trans_type, Trans_id, Doctor_id) Values (0, 1, 2)");
    // The assertion inside returns only from the lambda, so the calls are wrapped to end the test
    // when the login fails.
    const auto login = [&] {
        ASSERT_TRUE(call("TUserSecurity.Login_User", {Vel::EncodeUrlLetters(u"clerk"), Vel::EncodeUrlLetters(u"pw")})
                        .result.toBool());
    };
    ASSERT_NO_FATAL_FAILURE(login());
    // A negative number and the largest 32-bit one name no doctor. They are answered with false,
    // not with an error.
    const struct
    {
        int doctor;
        bool used;
    } asked[] = {{2, true}, {3, false}, {-5, false}, {2147483647, false}};
    for (const auto &a : asked) {
        const remote::CallResult r = call("TMasterData.DoctorUsed", {a.doctor});
        ASSERT_TRUE(r.ok) << a.doctor << " " << r.error.toStdString();
        EXPECT_EQ(r.result.toBool(), a.used) << a.doctor;
    }
    EXPECT_FALSE(call("TMasterData.DoctorUsed", {QStringLiteral("2 or 1=1")}).ok) << "text is no doctor number";

    // Edit alone, without Open: nothing is told.
    run("Update secUsersList Set Features = 4 Where (User_id = 7) And (Sec_name = 'List_Doctors')");
    // Logs in again after the change, so the next call is judged by the new row: 4 alone, without
    // the 1 for opening.
    ASSERT_NO_FATAL_FAILURE(login());
    // The same question about doctor 2 was answered above, so the refusal comes from the lost
    // right and not from the number.
    const remote::CallResult refused = call("TMasterData.DoctorUsed", {2});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("You do not have permission to do this task")))
        << refused.error.toStdString();
}

} // namespace
