// The reports without dialog against the application server on loopback:
// the money still due per bill (419) and per doctor (420) compared exactly,
// so a bill whose net cost equals its payment to the cent is never listed;
// the services (400), laboratories (432) and technicians (508) lists render
// their rows; a refused Open prints nothing and says nothing.
#include "client/reports/PrintsOnServer.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/Rep_400.h"
#include "client/reports/Rep_419.h"
#include "client/reports/Rep_420.h"
#include "client/reports/Rep_432.h"
#include "client/reports/Rep_508.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Doctor 43, clinic 42 and patient 5001 are used by the rows below without being inserted, so they
// must already be in the database when a test starts. The extra bills are not part of the common
// set-up: the dues test asks for them itself.
class NoDialogReports : public PrintsOnServer
{
protected:
    // The comment below counts bills, not ids: its bill 3 is the row with type 2 and id 1, its
    // bill 4 the row with type 1 and id 3. Bill 2 nets 156 - 0 - 10 = 146, less 100 paid leaves
    // 46. Bill 3 uses fractions that binary floating point cannot hold exactly, so a comparison in
    // doubles could leave a tiny false debt.
    void seedDues()
    {
        // Bill 1 (doctor 43) is paid in full. Bill 2 (43) owes 46; bill 3 (44)
        // is paid to the cent (100.30 - 0.10 - 0.20 = 100); bill 4 (44) is voided.
        exec({QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (44, 'د. سامي', 'Dr. Sami')"),
              QStringLiteral(
                  "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                  "Total_Cost, Co_disc, Pat_disc, Amount, User_id, Deleted) Values "
                  "(1, 2, 20240306, 1000, 43, 42, 5001, 156, 0, 10, 100, @U, 0), "
                  "(2, 1, 20240306, 1100, 44, 42, 5001, 100.30, 0.10, 0.20, 100, @U, 0), "
                  "(1, 3, 20240307, 900, 44, 42, 5001, 500, 0, 0, 0, @U, 1)")});
    }
};

TEST_F(NoDialogReports, DuesAreComparedExactlyPerBillAndPerDoctor)
{
    // A fatal failure inside a helper only returns from that helper; the wrapper ends the test as
    // well, before it compares figures over half-seeded tables.
    ASSERT_NO_FATAL_FAILURE(seedDues());
    ClientDataSet db;
    ClientDataSet *set = &db;
    // Opening the report's own SQL first checks the raw rows, so a wrong figure can be told from a
    // wrong layout when the prints are checked further down.
    OpenRemoteDataSet(set, QStringLiteral("Rep_419"), Rep419::Sql());
    ASSERT_TRUE(db.Active()) << messages.lastText().toStdString();
    ASSERT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(db.FieldByName(QStringLiteral("Bill_id")).AsInteger(), 2);
    EXPECT_EQ(db.FieldByName(QStringLiteral("DoctorNameE")).AsString(), QStringLiteral("Dr. Mona"));
    // The row carries the gross 156, with the discount of 10 still in it, while the printed report
    // must show the net 146.00.
    EXPECT_EQ(db.FieldByName(QStringLiteral("Total_Cost")).AsCurrency(), Currency(156));
    EXPECT_EQ(db.FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency(100));

    // The same dataset object is opened again with other SQL, so from here on the fields are those
    // of report 420.
    OpenRemoteDataSet(set, QStringLiteral("Rep_420"), Rep420::Sql());
    ASSERT_TRUE(db.Active()) << messages.lastText().toStdString();
    ASSERT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(db.FieldByName(QStringLiteral("Doctor_id")).AsInteger(), 43);
    // Here the cost is already net, 156 - 10 = 146, and both totals are those of bill 2 alone.
    // Doctor 44 has no row, as his one live bill leaves nothing due.
    EXPECT_EQ(db.FieldByName(QStringLiteral("TotalCost")).AsCurrency(), Currency(146));
    EXPECT_EQ(db.FieldByName(QStringLiteral("TotalAmount")).AsCurrency(), Currency(100));

    PrintRep419();
    PrintRep420();
    ASSERT_EQ(outputs.size(), 2u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("419.json"));
    EXPECT_EQ(outputs[1].file, QStringLiteral("420.json"));
    // One owing bill makes the figures per bill and per doctor the same, so both prints can share
    // these checks.
    for (const Output &o : outputs) {
        // Whole lines are compared because a plain search for 46.00 would also succeed inside
        // 146.00.
        const QStringList lines = texts(o.pages).split(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("146.00"))) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("100.00")));
        EXPECT_TRUE(lines.contains(QStringLiteral("46.00")));
        EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("Dr. Sami")));
        EXPECT_FALSE(lines.contains(QStringLiteral("500.00")));
        EXPECT_EQ(o.printer, QStringLiteral("Reports"));
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(NoDialogReports, TheListsRenderTheirRows)
{
    // Laboratory 902 gets no test on purpose: its heading must still be printed, which a join that
    // drops empty laboratories would lose.
    exec(
        {QStringLiteral("Insert Into Labs (Lab_Id, NameA, NameE) Values (901, 'المختبر المركزي', 'Central lab'), "
                        "(902, 'مختبر فارغ', 'Empty lab')"),
         QStringLiteral(
             "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price) Values (9010, 901, 'سكر صائم', 'Fasting sugar', 25.5)"),
         QStringLiteral("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e, Job, Is_active) Values "
                        "(1, 42, 'عمر', 'Tech Omar', 'Nurse', 1)")});
    // The calls fill outputs in this order, and the indexes 0, 1 and 2 below depend on it.
    PrintRep400();
    PrintRep432();
    PrintRep508();
    ASSERT_EQ(outputs.size(), 3u) << messages.lastText().toStdString();
    const QString services = texts(outputs[0].pages);
    for (const char *s : {"Group: Dentistry", "Root canal filling", "Cleaning", "100.00", "35.00"})
        EXPECT_TRUE(services.contains(QString::fromLatin1(s))) << s << "\n" << services.toStdString();
    const QString labs = texts(outputs[1].pages);
    for (const char *s : {"Laboratory: Central lab", "Fasting sugar", "25.50", "Laboratory: Empty lab"})
        EXPECT_TRUE(labs.contains(QString::fromLatin1(s))) << s << "\n" << labs.toStdString();
    const QString technicians = texts(outputs[2].pages);
    for (const char *s : {"Clinic: Dental", "Tech Omar", "Nurse", "Yes"})
        EXPECT_TRUE(technicians.contains(QString::fromLatin1(s))) << s << "\n" << technicians.toStdString();

    // In Arabic the same templates read their Arabic names.
    Vel::SetAppRightToLeft(true);
    // Without this, index 0 would still be the English services list.
    outputs.clear();
    PrintRep432();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("سكر صائم")));
}

TEST_F(NoDialogReports, ARefusedOpenPrintsNothingSilently)
{
    // Just the first of the four flags is off, so it alone has to stop each report. The keys are
    // the names under which the reports open their data.
    for (const char *key : {"Rep_400", "Rep_419", "Rep_420", "Rep_432", "Rep_508"})
        UserPrivileges.append({QString::fromLatin1(key), {}, {}, false, true, true, true});
    PrintRep400();
    PrintRep419();
    PrintRep420();
    PrintRep432();
    PrintRep508();
    // An empty output alone would also fit a failed query; no message as well shows a quiet
    // refusal.
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
