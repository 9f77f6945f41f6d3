// The SQL texts of the bill, voucher and income reports without a window,
// as tables of cases: each report's whole text written out once with "@1"
// for its filter, and per case the exact filter the inputs give. Typed
// patient names are quoted ("*" for any text), file numbers parsed or
// refused before any text is made, and the clinic of reports 435 and 436
// follows its box.
#include "client/reports/Rep_409Rules.h"
#include "client/reports/Rep_412Rules.h"
#include "client/reports/Rep_413Rules.h"
#include "client/reports/Rep_414Rules.h"
#include "client/reports/Rep_415Rules.h"
#include "client/reports/Rep_429Rules.h"
#include "client/reports/Rep_430Rules.h"
#include "client/reports/Rep_435Rules.h"
#include "client/reports/Rep_436Rules.h"
#include "client/reports/Rep_443Rules.h"
#include "client/reports/Rep_445Rules.h"
#include "client/reports/Rep_451Rules.h"
#include "client/reports/Rep_459Rules.h"
#include "client/reports/Rep_509Rules.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/RecordingMessageService.h"

#include "tests/client/reports/ReportDates.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

namespace {

// Compares the SQL text that each report's rules build with a text written out by hand, character
// for character, so a changed space, bracket or order of conditions fails a case. The tests list
// Cases, and check builds each expected text: withDays turns the "@day" marks into day orders,
// then the filter takes the place of "@1". Receipts inputs start from one day in receipts, and
// billIncome makes the shapes that clinics and doctors share. Refused input is tested apart, since
// it throws and shows a message instead of giving a text.
const ReportPeriod Day{20240305, 20240305};
// Dates are whole numbers in year, month, day order, and both ends belong to the period: 20240301
// to 20240307 is seven days. A 0 on either side leaves that side open, as two cases below use it.
const ReportPeriod Week{20240301, 20240307};

// One row of a test's table. The expected text is split in two so that cases of the same report
// share a long shape and differ only in the short filter.
struct Case
{
    const char *name;
    // Held as a function and not as a ready text, so the report's rules run inside check, where
    // the case's name is already on the trace if something fails.
    std::function<QString()> sql;
    QString shape; // the whole text with "@1" for the filter
    QString filter; // what the inputs give
};

// A saved text with each "@day(column)" written out as the report's order by
// the real days of the column's dates (ReportDayOrder), "@day(column,
// adjustment column)" as that of RealDaySql; which order that gives over rows
// of both calendars is ReportDayOrderTest's.
QString withDays(QString text)
{
    // The second column is optional: "@day(Vouchers.Trans_date)" fills group 1 alone, while
    // "@day(a.Bill_date,a.iAdjust)" fills both. Names may hold letters, dots and underscores but
    // no digits, and a space after the comma would keep the mark from matching.
    static const QRegularExpression day(QStringLiteral("@day\\(([A-Za-z_.]+)(?:,([A-Za-z_.]+))?\\)"));
    // The search starts again from the beginning after each replacement, because the new text has
    // another length and the old positions no longer hold. The loop ends when no mark is left, so
    // an order put in must not itself contain one.
    for (QRegularExpressionMatch m = day.match(text); m.hasMatch(); m = day.match(text)) {
        // An empty second group means the mark named one column, which takes the plain report
        // order; with two columns both are handed on in the order written.
        const QString order =
            m.captured(2).isEmpty() ? ReportDayOrder(m.captured(1)) : days::RealDaySql({m.captured(1), m.captured(2)});
        text.replace(m.capturedStart(), m.capturedLength(), order);
    }
    return text;
}

// Goes on after a mismatch, so one run reports all the cases of a table that differ and not just
// the first.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The day marks are written out before the filter goes in, so the filter text is never
        // searched for marks. A shape without "@day", such as Bills409, passes through withDays
        // unchanged.
        EXPECT_EQ(c.sql(), withDays(c.shape).replace(QStringLiteral("@1"), c.filter));
    }
}

// Ordered by the bill's time alone, latest first, so this shape has no day mark. NetCost takes
// both discounts off: a total of 200 with 30 and 24 off gives 146.
const QString Bills409 = QStringLiteral(
    "Select Bills_a.Bill_type, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, BillTypes.Name_a As BillTypeA, "
    "BillTypes.Name_e As BillTypeE, Bills_a.Bill_id, Customers.Cust_name, Customers.File_id, FileTypes.Name_a As "
    "FileTypeA, FileTypes.Name_e As FileTypeE, Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, "
    "Bills_a.Deleted From Bills_a Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Left Join DutyTypes On "
    "Bills_a.Duty_type = DutyTypes.Item_id Left Join Customers On Bills_a.Cust_id = Customers.Cust_id Left Join "
    "FileTypes On Customers.File_type = FileTypes.Item_id Where @1 Order By Bills_a.Bill_time Desc");

// Customer_Contracts is joined on the patient and on the bill's contract. Joined on the patient
// alone, a bill would come back once for each contract the patient belongs to, and its NetCost
// would be repeated.
const QString Bills429 = QStringLiteral(
    "Select Bills_a.Bill_type, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, BillTypes.Name_a As BillTypeA, "
    "BillTypes.Name_e As BillTypeE, Bills_a.Bill_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
    "Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As "
    "FileTypeE, Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, Bills_a.Deleted From Bills_a "
    "Left Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id Left Join BillTypes On Bills_a.Bill_type = "
    "BillTypes.Item_id Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id Left Join Customer_Contracts On "
    "Bills_a.Cust_id = Customer_Contracts.Cust_id And Bills_a.Contract_id = Customer_Contracts.Contract_id Left Join "
    "Customers On Bills_a.Cust_id = Customers.Cust_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id "
    "Where @1 Order By Bills_a.Bill_time Desc");

// Both reports start with the days and a fixed bill type, 1 for report 409 and 2 for 429, and then
// add a condition for each code that was given.
TEST(BillReportQueries, BillsOfNormalAndCompanyPatients)
{
    check({
        {"409 one day, no class",
         [] {
             // An empty class adds no condition at all, not a comparison with an empty text; the
             // bill type stays.
             return Rep409::Sql({Day, QString()});
         },
         Bills409,
         QStringLiteral("(") + onDays("Bill_date", 20240305, 20240305) + QStringLiteral(") And (Bill_type=1)")},
        {"409 a week of one class",
         [] {
             // The code arrives as text but is made of digits, so it stands in the filter without
             // quotes, and the class is the one on the patient's own row.
             return Rep409::Sql({Week, QStringLiteral("3")});
         },
         Bills409,
         QStringLiteral("(") + onDays("Bill_date", 20240301, 20240307)
             + QStringLiteral(") And (Bill_type=1) And (Customers.Class_id=3)")},
        {"429 company and class",
         [] {
             // Here company and class are tested on the membership row, not on Customers, so bills
             // that found no membership in the join drop out of the result.
             return Rep429::Sql({Day, QStringLiteral("7"), QStringLiteral("2")});
         },
         Bills429,
         QStringLiteral("(") + onDays("Bill_date", 20240305, 20240305)
             + QStringLiteral(") And (Bill_type=2) And (Customer_Contracts.Contract_id=7) And "
                              "(Customer_Contracts.Contract_Class_id=2)")},
        {"429 a code that is no number is quoted",
         [] {
             // The code is not a number, so it becomes a quoted text with its inner quote doubled:
             // 7'-- turns into '7''--'. The dashes stay inside the literal and the rest of the
             // statement is still read as SQL. The empty class again adds nothing.
             return Rep429::Sql({Day, QStringLiteral("7'--"), QString()});
         },
         Bills429,
         QStringLiteral("(") + onDays("Bill_date", 20240305, 20240305)
             + QStringLiteral(") And (Bill_type=2) And (Customer_Contracts.Contract_id='7''--')")},
    });
}

// Orders by day, then voucher number, then name. Cust_name_e is not selected here, yet the filter
// may still test it because Customers is joined.
const QString Receipts412 = QStringLiteral(
    "Select Vouchers.Trans_date, VoucherTypes.Name_a As VoucherTypeA, VoucherTypes.Name_e As VoucherTypeE, "
    "Vouchers.Trans_id, Customers.Cust_name, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, "
    "Customers.File_id, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Vouchers.Bill_id, "
    "Vouchers.Debits, Vouchers.Credits, Vouchers.Deleted From Vouchers Left Join Customers On Vouchers.Cust_id = "
    "Customers.Cust_id Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id Left Join BillTypes On "
    "Vouchers.Bill_type = BillTypes.Item_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id Where @1 "
    "Order By @day(Vouchers.Trans_date), Vouchers.Trans_id, Customers.Cust_name");

// Each voucher is read with the patient's membership in its bill's contract.
const QString Receipts430 = QStringLiteral(
    "Select Vouchers.Trans_date, VoucherTypes.Name_a As VoucherTypeA, VoucherTypes.Name_e As VoucherTypeE, "
    "Vouchers.Trans_id, Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As "
    "FileTypeE, Customers.File_id, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Vouchers.Bill_id, "
    "Vouchers.Debits, Vouchers.Credits, Vouchers.Deleted From Vouchers Left Join Bills_a On Vouchers.Bill_type = "
    "Bills_a.Bill_type And Vouchers.Bill_id = Bills_a.Bill_id Left Join Customer_Contracts On Vouchers.Cust_id = "
    "Customer_Contracts.Cust_id And Bills_a.Contract_id = Customer_Contracts.Contract_id Left Join Customers On "
    "Vouchers.Cust_id = Customers.Cust_id Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id Left "
    "Join BillTypes On Vouchers.Bill_type = BillTypes.Item_id Left Join FileTypes On Customers.File_type = "
    "FileTypes.Item_id Where @1 Order By @day(Vouchers.Trans_date), Vouchers.Trans_id, Customers.Cust_name");

// Gives a receipts case its inputs: the period is set to Day first and `change` runs after, so a
// case can replace the period too. Fields that a case leaves alone keep the defaults of
// ReceiptsInputs.
ReceiptsInputs receipts(std::function<void(ReceiptsInputs &)> change)
{
    ReceiptsInputs inputs;
    inputs.period = Day;
    change(inputs);
    return inputs;
}

// The conditions come in a fixed order whatever is filled in: days, voucher types, patient, file
// type, file numbers, class or contract, with the bill type last.
TEST(BillReportQueries, ReceiptsOfNormalAndContractedPatients)
{
    const QString day = QStringLiteral("(") + onDays("Vouchers.Trans_date", 20240305, 20240305) + QStringLiteral(")");
    // The doubled brackets belong to the text of report 412. Report 430 has single ones around its
    // bill type, so this piece cannot be shared with it.
    const QString normal = QStringLiteral(" And ((Vouchers.Bill_type=1))");
    check({
        {"412 no type checked: no type condition", [] { return Rep412::Sql(receipts([](ReceiptsInputs &) {})); },
         Receipts412, day + normal},
        {"412 two types", [] { return Rep412::Sql(receipts([](ReceiptsInputs &i) {
                                   // Checked types become one In list in the order given, with a
                                   // comma and a space between them. An empty list leaves the
                                   // condition out, as the case above shows, which means vouchers
                                   // of all types.
                                   i.voucherTypes = {0, 2};
                               })); },
         Receipts412, day + QStringLiteral(" And (Vouchers.Trans_type In (0, 2))") + normal},
        {"412 a picked patient wins over the name in the box",
         [] {
             return Rep412::Sql(receipts([](ReceiptsInputs &i) {
                 // With both a number and a name given, only the number reaches the filter. The
                 // name in the box is then just a label for the picked patient, and testing it as
                 // well could lose the row when the names are written differently.
                 i.patient = Currency(5001);
                 i.patientName = QStringLiteral("Salem Ali");
             }));
         },
         Receipts412, day + QStringLiteral(" And (Vouchers.Cust_id=5001)") + normal},
        {"412 a typed name in an English interface",
         [] { return Rep412::Sql(receipts([](ReceiptsInputs &i) { i.patientName = QStringLiteral("O'Brien*"); })); },
         Receipts412, day + QStringLiteral(" And (Customers.Cust_name_e Like 'O''Brien%')") + normal},
        {"412 a typed name in an Arabic interface",
         [] {
             // The same typed text as in the case before; only the flag differs, and it moves the
             // test from Cust_name_e to Cust_name. The name is searched in the column of the
             // interface's language.
             return Rep412::Sql(receipts([](ReceiptsInputs &i) {
                 i.patientName = QStringLiteral("O'Brien*");
                 i.rightToLeft = true;
             }));
         },
         Receipts412, day + QStringLiteral(" And (Customers.Cust_name Like 'O''Brien%')") + normal},
        {"412 wildcards typed are matched as themselves",
         [] { return Rep412::Sql(receipts([](ReceiptsInputs &i) { i.patientName = QStringLiteral("50%_a*"); })); },
         Receipts412, day + QStringLiteral(" And (Customers.Cust_name_e Like '50[%][_]a%')") + normal},
        {"412 file type, file numbers and class",
         [] {
             // "1-5, 7" gives a range and a single number joined by Or. The pair has its own outer
             // brackets, because And binds tighter than Or: without them file 7 would match
             // whatever the day or the file type is.
             return Rep412::Sql(receipts([](ReceiptsInputs &i) {
                 i.fileType = QStringLiteral("7");
                 i.fileNumbers = QStringLiteral("1-5, 7");
                 i.classCode = QStringLiteral("3");
             }));
         },
         Receipts412,
         day
             + QStringLiteral(" And (Customers.File_type=7) And ((Customers.File_id Between 1 And 5) Or "
                              "(Customers.File_id = 7)) And (Customers.Class_id=3)")
             + normal},
        {"430 its three types, a company and a class",
         [] {
             // Sets a normal class next to the contract's class to show that only the latter is
             // used: 2 appears in the filter and 3 does not. The three types are written out as a
             // list even though the dialog of this report offers no others.
             return Rep430::Sql(receipts([](ReceiptsInputs &i) {
                 i.period = Week;
                 i.voucherTypes = {0, 1, 2};
                 i.companyCode = QStringLiteral("7");
                 i.contractClassCode = QStringLiteral("2");
                 i.classCode = QStringLiteral("3"); // a normal class is not a filter of 430
             }));
         },
         Receipts430,
         QStringLiteral("(") + onDays("Vouchers.Trans_date", 20240301, 20240307)
             + QStringLiteral(") And (Vouchers.Trans_type In (0, 1, 2)) "
                              "And (Customer_Contracts.Contract_id=7) And (Customer_Contracts.Contract_Class_id=2) And "
                              "(Vouchers.Bill_type=2)")},
    });
}

// Both receipts reports must stop on such input, and no text may come back, not even one made from
// the part that could be read.
TEST(BillReportQueries, FileNumbersThatCannotBeReadAreRefusedBeforeAnyText)
{
    // Takes the messages that a refusal shows, so the test can count them.
    RecordingMessageService messages;
    // The first two begin with a readable number or range, so reading must not stop at the first
    // good part and drop the rest. "1-2-3" has one dash too many for a range, and "a" has no
    // number in it.
    for (const char *typed : {"1-5; drop table Bills_a", "7 or 1=1", "1-2-3", "a"}) {
        SCOPED_TRACE(typed);
        const ReceiptsInputs inputs =
            receipts([typed](ReceiptsInputs &i) { i.fileNumbers = QString::fromLatin1(typed); });
        // Cleared for each typed text, so the count of 2 below is one message from each of the two
        // reports and carries nothing over from the text before.
        messages.clear();
        EXPECT_THROW(Rep412::Sql(inputs), SilentAbort);
        EXPECT_THROW(Rep430::Sql(inputs), SilentAbort);
        // Each refusal says why.
        EXPECT_EQ(messages.count(), 2);
    }
}

// Shared by reports 414 and 415, which differ only in their filter. Inside a day the vouchers
// follow their time, not their number.
const QString VoucherIncome = QStringLiteral(
    "Select Vouchers.Trans_date, Vouchers.Trans_time, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, "
    "Vouchers.Bill_id, Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As "
    "FileTypeE, Customers.File_id, Vouchers.Debits, Vouchers.Credits From Vouchers Left Join Customers On "
    "Vouchers.Cust_id = Customers.Cust_id Left Join BillTypes On Vouchers.Bill_type = BillTypes.Item_id Left Join "
    "FileTypes On Customers.File_type = FileTypes.Item_id Where @1 Order By @day(Vouchers.Trans_date), Vouchers.Trans_time");

// The payment method comes first in the order and the day second, so the vouchers of one method
// stand together over the whole period.
const QString UserDaily413 = QStringLiteral(
    "Select VoucherTypes.Name_a As VoucherTypeA, VoucherTypes.Name_e As VoucherTypeE, Vouchers.Trans_id, "
    "Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, "
    "Customers.File_id, Vouchers.Credits, Vouchers.Debits, Vouchers.Trans_date, Vouchers.Trans_time, "
    "Vouchers.Pay_method, Vouchers.Deleted, PayMethods.Name_a As PaynameA, PayMethods.Name_e As PayNameE From "
    "Vouchers Left Join Customers On Vouchers.Cust_id = Customers.Cust_id Left Join VoucherTypes On "
    "Vouchers.Trans_type = VoucherTypes.Item_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id Left "
    "Join PayMethods On Vouchers.Pay_method = PayMethods.Item_id Where @1 Order By Vouchers.Pay_method, "
    "@day(Vouchers.Trans_date)");

// Report 413 has its own shape and a wider list of voucher types; 414 and 415 share both the shape
// and the start of the filter.
TEST(BillReportQueries, VoucherIncomeOfAUserADoctorAndAClinic)
{
    // These conditions come first in 414 and 415, before the days, while most other reports here
    // end with their type condition.
    const QString vouchers = QStringLiteral("(Vouchers.Trans_type In (0,1)) And (Vouchers.Deleted = 0)");
    check({
        {"413",
         [] {
             // Voucher types 3 and 4 are listed here besides 0 and 1. The two spaces before "= 0"
             // are part of the report's text, and taking one out would fail the case.
             return Rep413::Sql({Day, QStringLiteral("1")});
         },
         UserDaily413,
         QStringLiteral("(Vouchers.Trans_type In (0,1,3,4)) And (") + onDays("Vouchers.Trans_date", 20240305, 20240305)
             + QStringLiteral(") And "
                              "(Vouchers.user_id=1) And (Vouchers.Deleted  = 0)")},
        {"414 both kinds",
         [] {
             // Patients of both kinds need no condition on the bill type, so the filter ends with
             // the doctor.
             return Rep414::Sql({Day, PatientKind::All, QStringLiteral("43")});
         },
         VoucherIncome,
         vouchers + QStringLiteral(" And (") + onDays("Vouchers.Trans_date", 20240305, 20240305)
             + QStringLiteral(") And (Vouchers.Doctor_id=43)")},
        {"414 company patients",
         [] {
             // The kind becomes a bill type, 2 for company and 1 for normal patients, and is added
             // after the doctor.
             return Rep414::Sql({Week, PatientKind::Company, QStringLiteral("43")});
         },
         VoucherIncome,
         vouchers + QStringLiteral(" And (") + onDays("Vouchers.Trans_date", 20240301, 20240307)
             + QStringLiteral(") And "
                              "(Vouchers.Doctor_id=43) And (Vouchers.Bill_type=2)")},
        {"414 normal patients from a first date alone",
         [] {
             // The last date is 0, so the period has no end. onDays is given the same 0, which
             // keeps the expected condition open on that side as well.
             return Rep414::Sql({{20240301, 0}, PatientKind::Normal, QStringLiteral("43")});
         },
         VoucherIncome,
         vouchers + QStringLiteral(" And (") + onDays("Vouchers.Trans_date", 20240301, 0)
             + QStringLiteral(") And (Vouchers.Doctor_id=43) And "
                              "(Vouchers.Bill_type=1)")},
        {"415",
         [] {
             // Report 415 has no kind of patient among its inputs: the clinic is its last
             // condition.
             return Rep415::Sql({Week, QStringLiteral("42")});
         },
         VoucherIncome,
         vouchers + QStringLiteral(" And (") + onDays("Vouchers.Trans_date", 20240301, 20240307)
             + QStringLiteral(") And (Vouchers.Clinic_id=42)")},
    });
}

// One row per bill, with the clinic and doctor joined from the left so that a bill without either
// is still listed. Days come before the clinic in the order, unlike the clinics' income of report
// 436.
const QString Visits435 = QStringLiteral(
    "Select BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Bills_a.Bill_id, Customers.File_id, "
    "Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, "
    "Bills_a.Bill_date, LClinic.Name_a As CLinicNameA, LClinic.Name_e As ClinicNameE, Bills_a.Clinic_id, "
    "Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNamee From Bills_a Left Join Customers On Bills_a.Cust_id "
    "= Customers.Cust_id Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Left Join FileTypes On "
    "Customers.File_type = FileTypes.Item_id Left Join LClinic On Bills_a.Clinic_id = LClinic.Item_id Left Join "
    "Doctors On Bills_a.Doctor_id = Doctors.Doctor_id Where @1 Order By @day(Bills_a.Bill_date), Bills_a.Clinic_id, "
    "Bills_a.Bill_type");

// The bill income rows: `clinic` holds the clinic's columns of report 436.
QString billIncome(bool clinic, const QString &order)
{
    // Vouchers are summed per bill before the join, so a bill with several vouchers stays on one
    // row and its cost is not repeated. Type 2 goes to adjust; types 0 and 1 go to Cash when the
    // pay method is 0 and to span otherwise. Credits of 100 in cash and 46 by another method give
    // Cash 100 and span 46. A bill with no voucher finds no sums, and IsNull turns these into 0.
    // `clinic` must switch the id, the names and the join together, since the names need the join.
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Bill_time, ")
           + (clinic ? QStringLiteral("Bills_a.Clinic_ID, ") : QString())
           + QStringLiteral(
               "Bills_a.Deleted, Bills_a.Total_cost, Bills_a.Total_cost - Bills_a.Pat_disc As Income, Bills_a.Co_disc, "
               "Bills_a.Amount, Bills_a.Cust_id, IsNull(v.adjust, 0) As adjust, IsNull(v.Cash, 0) As Cash, "
               "IsNull(v.span, 0) As span, Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, "
               "FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, Bills_a.Doctor_id, Doctors.Name_a As "
               "DoctorNameA, Doctors.Name_e As DoctorNameE, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE")
           + (clinic ? QStringLiteral(", LClinic.Name_a As ClinicNameA, LClinic.Name_e As ClinicNameE") : QString())
           + QStringLiteral(
               " From Bills_a Left Join (Select Bill_type, Bill_id, Sum(Case When Trans_type = 2 Then Credits - Debits "
               "Else 0 End) As adjust, Sum(Case When Trans_type In (0, 1) And Pay_method = 0 Then Credits - Debits Else "
               "0 End) As Cash, Sum(Case When Trans_type In (0, 1) And Pay_method <> 0 Then Credits - Debits Else 0 End) "
               "As span From Vouchers Where Deleted = 0 Group By Bill_type, Bill_id) v On v.Bill_type = "
               "Bills_a.Bill_type And v.Bill_id = Bills_a.Bill_id Left Join Customers On Bills_a.Cust_id = "
               "Customers.Cust_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id Left Join Doctors On "
               "Bills_a.Doctor_id = Doctors.Doctor_id Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id")
           + (clinic ? QStringLiteral(" Left Join LClinic On Bills_a.Clinic_id = LClinic.Item_id") : QString())
           + QStringLiteral(" Where @1 Order By ") + order;
}

// Joining Bills_b gives a row for each line of a bill, so bill columns repeat when a bill has
// several lines. Lines are matched on type and number together, because a number alone may occur
// under both bill types.
const QString Technician509 = QStringLiteral(
    "Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Bill_time, Bills_a.Deleted, "
    "Bills_a.Cust_id, Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, FileTypes.Name_a As FileTypeA, "
    "FileTypes.Name_e As FileTypeE, Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
    "BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Bills_b.Proc_id, Bills_b.Qty, Bills_b.Unit_price, "
    "Bills_b.Tech_id, technical_b.TechName_a, technical_b.TechName_e From Bills_a Left Join Doctors On "
    "Bills_a.Doctor_id = Doctors.Doctor_id Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Left Join "
    "Customers On Bills_a.Cust_id = Customers.Cust_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id "
    "Left Join Bills_b On Bills_a.Bill_type = Bills_b.Bill_type And Bills_a.Bill_id = Bills_b.Bill_id Left Join "
    "technical_b On Bills_b.Tech_id = technical_b.Tech_id Where @1 Order By Bills_b.Tech_id, Bills_a.Bill_type, "
    "@day(Bills_a.Bill_date)");

// Four reports over bills: the clinic of 435 and 436 depends on a box as well as on a code, while
// the doctor of 459 and the technician of 509 depend on the code alone.
TEST(BillReportQueries, VisitsAndIncomeOfClinicsDoctorsAndTechnicians)
{
    // The common start for the cases that cover Week; cases with another period write theirs out.
    // The two spaces before "And" are in the text of reports 436, 459 and 509.
    const QString notVoided = QStringLiteral("(Bills_a.Deleted = 0)  And (")
                              + onDays("Bills_a.Bill_date", 20240301, 20240307) + QStringLiteral(")");
    // Still holds "@1" and a day mark after this call; check fills both in later, for each case.
    const QString clinics =
        billIncome(true, QStringLiteral("Bills_a.Clinic_id, Bills_a.Bill_type, @day(Bills_a.Bill_date)"));
    // The same rows without the clinic's columns and join, ordered by doctor in place of clinic.
    const QString doctors =
        billIncome(false, QStringLiteral("Bills_a.Doctor_id, Bills_a.Bill_type, @day(Bills_a.Bill_date)"));
    check({
        {"435 clinic box on",
         [] {
             // The filter of report 435 starts with a space, which the expected text has to keep.
             return Rep435::Sql({Day, true, QStringLiteral("42")});
         },
         Visits435,
         QStringLiteral(" (Bills_a.Deleted = 0) And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(") And (Bills_a.Clinic_id=42)")},
        {"435 clinic box off with a clinic chosen",
         [] {
             // The code 42 is still passed, as when a clinic was chosen and the box then cleared.
             // The box decides, so the text has no clinic condition.
             return Rep435::Sql({Day, false, QStringLiteral("42")});
         },
         Visits435,
         QStringLiteral(" (Bills_a.Deleted = 0) And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(")")},
        {"436 one day: the stored-date shape",
         [] {
             // With the box off and both kinds of patients, nothing follows the days. A single day
             // gives the same shape as a week, with equal first and last dates.
             return Rep436::Sql({Day, PatientKind::All, false, QString()});
         },
         clinics,
         QStringLiteral("(Bills_a.Deleted = 0)  And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(")")},
        {"436 clinic box checked, normal patients",
         [] {
             // The clinic comes before the bill type when both are present.
             return Rep436::Sql({Week, PatientKind::Normal, true, QStringLiteral("42")});
         },
         clinics, notVoided + QStringLiteral(" And (Bills_a.Clinic_id=42) And (Bills_a.Bill_type=1)")},
        {"436 clinic box unchecked after choosing a clinic",
         [] {
             // As in report 435, a clinic left over from an earlier choice is ignored, while the
             // kind of patient still adds its condition.
             return Rep436::Sql({Week, PatientKind::Company, false, QStringLiteral("42")});
         },
         clinics, notVoided + QStringLiteral(" And (Bills_a.Bill_type=2)")},
        {"459 all doctors, both kinds",
         [] {
             // An empty doctor means all of them, so the filter is the common start and nothing
             // more.
             return Rep459::Sql({Week, PatientKind::All, QString()});
         },
         doctors, notVoided},
        {"459 one doctor, company patients",
         [] {
             // The doctor's condition comes before the one on the bill type.
             return Rep459::Sql({Week, PatientKind::Company, QStringLiteral("43")});
         },
         doctors, notVoided + QStringLiteral(" And (Bills_a.Doctor_id=43) And (Bills_a.Bill_type=2)")},
        {"459 normal patients up to a last date alone",
         [] {
             // The mirror of the open period in report 414: a first date of 0 leaves the start
             // open and the period runs up to 20240307.
             return Rep459::Sql({{0, 20240307}, PatientKind::Normal, QString()});
         },
         doctors,
         QStringLiteral("(Bills_a.Deleted = 0)  And (") + onDays("Bills_a.Bill_date", 0, 20240307)
             + QStringLiteral(") And (Bills_a.Bill_type=1)")},
        {"509 all technicians",
         [] {
             // Tech_id>0 is there even with no technician chosen. It removes lines that have no
             // technician, and also the empty row that the left join gives a bill without lines.
             return Rep509::Sql({Week, PatientKind::All, QString()});
         },
         Technician509, notVoided + QStringLiteral(" And (Bills_b.Tech_id>0)")},
        {"509 one technician, normal patients",
         [] {
             // The general Tech_id>0 stays at the end although Tech_id=5 already implies it, so
             // the conditions are simply added one after another and the fixed one comes last.
             return Rep509::Sql({Week, PatientKind::Normal, QStringLiteral("5")});
         },
         Technician509,
         notVoided + QStringLiteral(" And (Bills_b.Tech_id=5) And (Bills_a.Bill_type=1) And (Bills_b.Tech_id>0)")},
        {"509 company patients",
         [] {
             // Without a technician the bill type follows the days directly, still ahead of the
             // fixed last condition.
             return Rep509::Sql({Week, PatientKind::Company, QString()});
         },
         Technician509, notVoided + QStringLiteral(" And (Bills_a.Bill_type=2) And (Bills_b.Tech_id>0)")},
    });
}

// The condition on Co_disc is part of the shape and stands before "@1", so it holds for whatever
// filter is put in: bills on which the company pays nothing are left out. Contract_Classes is
// joined on contract and class together, since a class number has its meaning within one contract.
const QString UserCompany443 = QStringLiteral(
    "Select Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Amount, Bills_a.Cust_id, Customers.File_id, Customers.Cust_name "
    "As CustName, Bills_a.Contract_id, Bills_a.Contract_class_id, Contract_Classes.Name_a As ClassnameA, "
    "Contract_Classes.Name_e As ClassnameE, Bills_a.Claim_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, "
    "company_Contracts.Company_id, company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e From Bills_a "
    "Left Join company_Contracts On Bills_a.Contract_id = company_Contracts.Contract_id Left Join Customers On "
    "Bills_a.Cust_id = Customers.Cust_id Left Join Contract_Classes On Bills_a.Contract_id = Contract_Classes.Contract_id "
    "And Bills_a.Contract_class_id = Contract_Classes.Class_id Where (Bills_a.Co_disc > 0) And @1 Order By "
    "company_Contracts.Company_id, Bills_a.Contract_class_id, @day(Bills_a.Bill_date), Bills_a.Cust_id, Bills_a.Bill_id");

// The layout for normal patients has no contract or class columns and no condition on Co_disc, so
// bills without a company share are listed.
const QString UserNormal443 = QStringLiteral(
    "Select Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Amount, Bills_a.Cust_id, Customers.File_id, Customers.Cust_name "
    "As CustName, Bills_a.Claim_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc From Bills_a Left Join "
    "Customers On Bills_a.Cust_id = Customers.Cust_id Where @1 Order By @day(Bills_a.Bill_date), Bills_a.Cust_id, "
    "Bills_a.Bill_id");

// The common middle part of both 445 layouts. The test for deleted bills is in the join, not in
// Where, so a voucher whose bill is deleted keeps its row with empty bill columns. The inner join
// drops vouchers whose clinic is not in LClinic. This constant must stay above the two that use
// it, because constants in one file are built from top to bottom.
const QString VouchersOfBills445 = QStringLiteral(
    " From Vouchers Inner Join LClinic On Vouchers.Clinic_id = LClinic.Item_id Left Join Bills_a a On a.Clinic_id = "
    "Vouchers.Clinic_id And a.Bill_type = Vouchers.Bill_type And a.Bill_id = Vouchers.Bill_id And a.Deleted = 0");

// Adds up the vouchers of each bill: credits of 100 and 46 on one bill give a single row with
// Credit 146. Columns that are not summed have to be repeated in Group By, and a.iAdjust is there
// although it is not selected, because the day order uses it. A new selected column needs adding
// in both places.
const QString UserCompany445 =
    QStringLiteral(
        "Select Vouchers.Bill_type, Vouchers.Bill_id, Sum(Vouchers.Credits) As Credit, Sum(Vouchers.Debits) As Debit, "
        "a.Total_Cost As TotalCost, a.Co_disc + a.Pat_disc As Discount, a.Total_Cost - a.Co_disc - a.Pat_disc As NetCost, "
        "a.Amount As TotalAmount, a.Bill_date, a.Cust_id, a.Contract_id, a.Contract_class_id, company_Contracts.Company_id, "
        "company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e, Contract_Classes.Name_a As ClassnameA, "
        "Contract_Classes.Name_e As ClassnameE, Customers.File_id, Customers.Cust_name As CustName")
    + VouchersOfBills445
    + QStringLiteral(
        " Left Join company_Contracts On a.Contract_id = company_Contracts.Contract_id Left Join Contract_Classes On "
        "a.Contract_id = Contract_Classes.Contract_id And a.Contract_class_id = Contract_Classes.Class_id Left Join "
        "Customers On a.Cust_id = Customers.Cust_id Where @1 Group By Vouchers.Bill_type, Vouchers.Bill_id, "
        "a.Total_Cost, a.Co_disc, a.Pat_disc, a.Amount, a.Bill_date, a.iAdjust, a.Cust_id, a.Contract_id, "
        "a.Contract_class_id, "
        "company_Contracts.Company_id, company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e, "
        "Contract_Classes.Name_a, Contract_Classes.Name_e, Customers.File_id, Customers.Cust_name Order By "
        "company_Contracts.Company_id, a.Contract_class_id, @day(a.Bill_date,a.iAdjust), a.Cust_id, Vouchers.Bill_id");

// Total_Cost and Amount keep their own names here, while the company layout calls them TotalCost
// and TotalAmount. Code that reads either dataset must use the names of its own layout.
const QString UserNormal445 =
    QStringLiteral(
        "Select Vouchers.Bill_type, Vouchers.Bill_id, Sum(Vouchers.Credits) As Credit, Sum(Vouchers.Debits) As Debit, "
        "a.Total_Cost, a.Co_disc + a.Pat_disc As Discount, a.Total_Cost - a.Co_disc - a.Pat_disc As NetCost, a.Amount, "
        "a.Bill_date, a.Cust_id, Customers.File_id, Customers.Cust_name As CustName")
    + VouchersOfBills445
    + QStringLiteral(
        " Left Join Customers On a.Cust_id = Customers.Cust_id Where @1 Group By Vouchers.Bill_type, Vouchers.Bill_id, "
        "a.Total_Cost, a.Co_disc, a.Pat_disc, a.Amount, a.Bill_date, a.iAdjust, a.Cust_id, Customers.File_id, "
        "Customers.Cust_name Order By @day(a.Bill_date,a.iAdjust), a.Cust_id, Vouchers.Bill_id");

// The lookups are inner joins here, so a bill whose doctor, patient, file type or bill type is not
// found does not appear. Bill_date is selected twice, the second time under the name Bill_date_1.
const QString Release451 = QStringLiteral(
    "Select Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, Customers.Cust_name, "
    "Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, Customers.File_id, "
    "BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Bills_a.Bill_date, Bills_a.Bill_id, "
    "Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, Bills_a.Amount, Bills_a.Bill_date As Bill_date_1, "
    "Bills_a.Bill_time From Bills_a Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Inner Join Doctors "
    "On Bills_a.Doctor_id = Doctors.Doctor_id Inner Join Customers On Bills_a.Cust_id = Customers.Cust_id Inner Join "
    "FileTypes On Customers.File_type = FileTypes.Item_id Where @1 Order By Bills_a.Contract_id, "
    "Bills_a.Contract_class_id, @day(Bills_a.Bill_date), Bills_a.Bill_time");

// The last input of reports 443 and 445 chooses the layout, which changes both the shape and the
// end of the filter. Report 451 has one shape for all kinds of patients.
TEST(BillReportQueries, UserIncomeInBothLayoutsAndBillsRelease)
{
    check({
        {"443 company",
         [] {
             // True chooses the company layout, whose filter asks for bill type 2 and also for a
             // contract number above 0. The missing spaces around "and" are part of the text.
             return Rep443::Sql({Day, QStringLiteral("1"), true});
         },
         UserCompany443,
         QStringLiteral("(Deleted=0) And ((Bills_a.User_ID=1)) And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(") And "
                              "((Bills_a.Bill_type=2)and(Bills_a.Contract_id > 0))")},
        {"443 normal",
         [] {
             // False chooses the normal layout: bill type 1 in doubled brackets, with no test of
             // the contract.
             return Rep443::Sql({Week, QStringLiteral("1"), false});
         },
         UserNormal443,
         QStringLiteral("(Deleted=0) And ((Bills_a.User_ID=1)) And (") + onDays("Bills_a.Bill_date", 20240301, 20240307)
             + QStringLiteral(") "
                              "And ((Bills_a.Bill_type=1))")},
        {"445 company",
         [] {
             // Report 445 takes its user and days from the voucher, not from the bill as 443 does,
             // so it follows who took the money and when. The contract test on `a` also removes
             // vouchers whose bill was not joined, since an empty value is not above 0.
             return Rep445::Sql({Day, QStringLiteral("1"), true});
         },
         UserCompany445,
         QStringLiteral("(Vouchers.Deleted=0) And (") + onDays("Vouchers.trans_date", 20240305, 20240305)
             + QStringLiteral(") And (Vouchers.user_id=1) And "
                              "((Vouchers.Bill_type=2)and(a.Contract_id > 0))")},
        {"445 normal",
         [] {
             // Nothing in this filter tests `a`, so vouchers without a joined bill stay in the
             // normal layout, with empty bill columns.
             return Rep445::Sql({Day, QStringLiteral("1"), false});
         },
         UserNormal445,
         QStringLiteral("(Vouchers.Deleted=0) And (") + onDays("Vouchers.trans_date", 20240305, 20240305)
             + QStringLiteral(") And (Vouchers.user_id=1) And "
                              "((Vouchers.Bill_type=1))")},
        {"451 both kinds",
         [] {
             // The condition on deleted bills has no brackets in this report, and both kinds of
             // patients add nothing after the days.
             return Rep451::Sql({Day, PatientKind::All});
         },
         Release451,
         QStringLiteral("Bills_a.Deleted=0 And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(")")},
        {"451 company",
         [] {
             // The space stands after Bill_type and after the 2, not around the sign as elsewhere,
             // and the comparison is exact about it.
             return Rep451::Sql({Week, PatientKind::Company});
         },
         Release451,
         QStringLiteral("Bills_a.Deleted=0 And (") + onDays("Bills_a.Bill_date", 20240301, 20240307)
             + QStringLiteral(") And "
                              "(Bills_a.Bill_type =2 )")},
        {"451 normal",
         [] {
             // Normal patients differ from company ones only in the number, 1 in place of 2.
             return Rep451::Sql({Day, PatientKind::Normal});
         },
         Release451,
         QStringLiteral("Bills_a.Deleted=0 And (") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(") And (Bills_a.Bill_type =1 )")},
    });
    // Each layout reads and prints through its own provider, template and dataset.
    struct Layouts
    {
        // What the report's rules answer for the layout, compared as a whole with the expected one
        // next to it.
        ReportLayout layout;
        ReportLayout expected;
    };
    // The order in each row is provider, template, dataset. A wrong pairing would fill a template
    // from a query with other columns: the company template of 445 needs TotalCost, which only the
    // company query gives.
    const Layouts layouts[] = {
        {Rep443::Layout(true), {QStringLiteral("Rep_443"), QStringLiteral("443"), QStringLiteral("db2")}},
        {Rep443::Layout(false), {QStringLiteral("Rep_443B"), QStringLiteral("443_1"), QStringLiteral("db3")}},
        {Rep445::Layout(true), {QStringLiteral("Rep_445db2"), QStringLiteral("445"), QStringLiteral("db2")}},
        {Rep445::Layout(false), {QStringLiteral("Rep_445db3"), QStringLiteral("445_1"), QStringLiteral("db3")}},
    };
    // The expected template labels a failure, and it is different in all four rows, so it tells
    // which layout went wrong.
    for (const Layouts &l : layouts)
        EXPECT_EQ(l.layout, l.expected) << l.expected.templateName.toStdString();
}

} // namespace
