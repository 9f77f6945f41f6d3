// The diagnostics saves on a created database: the laboratory catalogue's
// saves and deletes with each refusal or stored row, an item's display
// order, the X-ray and ultrasound reports' numbering and their voided state,
// and a statement failing inside a save leaving every table as it was. Over
// the wire: the rights of the logged-in user guard each method, a malformed
// request fails the call, and clients saving new reports at once each keep
// theirs under a number of their own.
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/diagnostics/AnalysisChecks.h"
#include "domain/diagnostics/CatalogueChecks.h"
#include "domain/diagnostics/RadiologyReport.h"
#include "platform/remote/RemoteConnection.h"
#include "server/services/diagnostics/LabAnalyses.h"
#include "server/services/diagnostics/LabCatalogue.h"
#include "server/services/diagnostics/RadiologyReports.h"
#include "support/WorkingCalendars.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <thread>

using namespace diagnostics;

namespace {

// Fixture for the tests that call the services directly. SetUp runs before each test, so rows one
// test saves are not seen by the next; within a test the cases share the database. The helpers
// read the tables back with plain SQL, so what a service answers is checked against what it
// stored.
class Diagnostics : public testsupport::SeededDatabaseCopy<Diagnostics>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // An ASSERT failing inside CopyDatabase only leaves that function, not SetUp. Without this
        // check the statements below would run on a database that was never made.
        if (HasFatalFailure())
            return;
        // The seeded catalogue makes way for a small one: laboratory 1 with an ordinary test 10 (items 100, 101) and a culture
        // test 11 (item 110, a culture item); laboratory 2 with test 20 and no
        // items; an analysis uses item 100.
        run("Delete From Analysis_Test_Items; Delete From Test_Items; Delete From Lab_Tests; Delete From Labs;"
            "Insert Into Labs (Lab_Id, NameA, NameE) Values (1, 'Chemistry', 'Chemistry');"
            "Insert Into Labs (Lab_Id, NameA, NameE) Values (2, 'Microbiology', 'Microbiology');"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
            "(10, 1, 'Glucose', 'Glucose', 30, 0);"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
            "(11, 1, 'Urine culture', 'Urine culture', 80, 1);"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
            "(20, 2, 'Blood culture', 'Blood culture', 90, 1);"
            "Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Lab_ID, Test_ID, Normal, Item_Order) Values "
            "(100, 'Fasting', 'Fasting', 1, 1, 10, '70-110', 1);"
            "Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Lab_ID, Test_ID, Normal, Item_Order) Values "
            "(101, 'Random', 'Random', 1, 1, 10, '< 140', 2);"
            "Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Lab_ID, Test_ID, Item_Order, SenstivityItem) "
            "Values (110, 'Organism', 'Organism', 0, 1, 11, 1, 0);"
            "Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) Values (1, 1, 10, 100, '95')");
    }

    // Built anew on each call over the same database, so nothing held in the object passes from
    // one case to the next; only stored rows do.
    LabCatalogue catalogue() { return LabCatalogue(*db, 2); }

    // A row of the select as "a|b|c".
    QString row(const QString &sql)
    {
        // Only the first row is read, so a query here should select a single row or carry an
        // order. A failed statement marks the test as failed but still returns a text, which then
        // differs from the expected one.
        const sql::SqlResult r = db->execute(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        // A marker of its own, so that a missing row is not mistaken for a row whose cells are
        // empty.
        if (r.rows.isEmpty())
            return QStringLiteral("<none>");
        QStringList cells;
        // Currency is the program's own type, so its text comes from toPlainString: a price saved
        // as 45.5 reads "45.5". Other values use QVariant's text, which is why a boolean column is
        // expected as "false" and not as 0.
        for (const QVariant &v : r.rows.first())
            cells << (v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toPlainString()
                                                                      : v.toString());
        return cells.join(u'|');
    }
    // The whole catalogue, to show that a refusal changed nothing.
    QString snapshot()
    {
        // Two snapshots are compared as text, so each select orders by its key; without that,
        // equal tables could give different texts. Only the columns listed here are compared: a
        // column added to a save has to be added here too before a refusal is checked on it.
        QStringList all;
        for (const char *sql : {"Select Lab_Id, NameA, NameE From Labs Order By Lab_Id",
                                "Select Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest From Lab_Tests "
                                "Order By Test_ID",
                                "Select Item_ID, Test_ID, NameA, NameE, Item_Order, SenstivityItem From Test_Items "
                                "Order By Item_ID"}) {
            const sql::SqlResult r = db->execute(QString::fromLatin1(sql));
            for (const auto &cells : r.rows) {
                QStringList texts;
                for (const QVariant &v : cells)
                    texts << v.toString();
                all << texts.join(u'|');
            }
        }
        return all.join(u'\n');
    }
};

// An id of 0 asks the service for the next number and any other id is a typed one. The last field
// stays empty, and the cases below expect NameA to be stored equal to the name given here.
LabSaveRequest lab(bool isNew, int oldId, int id, const char *name)
{
    return {isNew, oldId, id, QString::fromUtf8(name), QString()};
}
// The price must be a text that Currency::parse accepts, because the result is dereferenced
// without a check. The default culture of false matches test 10 as seeded, so a case that leaves
// it out does not ask for a change of kind.
TestSaveRequest test(bool isNew, int oldId, int labId, int id, const char *name, const char *price = "0",
                     bool culture = false)
{
    return {isNew, oldId, labId, id, QString::fromUtf8(name), *Currency::parse(QString::fromLatin1(price)), culture};
}
// The type is the last parameter here but comes before the order in the request, so the two lists
// must not be matched by position. Order 0 asks the service to choose the display order.
ItemSaveRequest item(bool isNew, int oldId, int labId, int testId, int id, const char *name, int order = 0,
                     bool sensitivity = false, int type = 0)
{
    return {isNew, oldId, labId, testId, id, QString::fromUtf8(name), type, QString(), order, sensitivity};
}

// The cases run in turn on one database and accepted saves stay in it, so their order matters.
// Were the item renumbered to 300 before the new item is saved, the highest Item_ID would no
// longer be 110 and the expected 111 would not come out.
TEST_F(Diagnostics, CatalogueSavesAnswerTheirRefusalOrStoreTheRow)
{
    struct Case
    {
        const char *what;
        // Takes the catalogue as a parameter so that the table can be written before any catalogue
        // exists; the loop supplies a new one for each case.
        std::function<DiagnosticsAnswer(LabCatalogue &)> save;
        DiagnosticsRefusal refusal;
        // Null for a refusal, as the loop reads both texts only when the save is expected to
        // succeed.
        const char *query; // the stored row when saved
        const char *stored;
    };
    // New numbers follow the highest one in the whole table: laboratories 1 and 2 give 3, tests
    // 10, 11 and 20 give 21 even in laboratory 2, items 100, 101 and 110 give 111. The new item of
    // type 1 gets order 3 after orders 1 and 2. Most refusals change one thing only: test 10 keeps
    // its number when its kind changes and keeps its kind when its number changes, so each refusal
    // has a single cause. "fasting" against "Fasting" shows that item names are compared without
    // regard to case.
    const Case cases[] = {
        {"a laboratory without a name", [](LabCatalogue &c) { return c.SaveLab(lab(true, 0, 0, "  ")); },
         DiagnosticsRefusal::LabNameMissing, nullptr, nullptr},
        {"a new laboratory takes the next number and its English name in Arabic",
         [](LabCatalogue &c) { return c.SaveLab(lab(true, 0, 0, "Hormones")); }, DiagnosticsRefusal::None,
         "Select Lab_Id, NameA, NameE From Labs Where Lab_Id = 3", "3|Hormones|Hormones"},
        {"a typed laboratory number in use", [](LabCatalogue &c) { return c.SaveLab(lab(true, 0, 2, "X")); },
         DiagnosticsRefusal::LabNumberExists, nullptr, nullptr},
        {"renumbering a laboratory that has tests", [](LabCatalogue &c) { return c.SaveLab(lab(false, 1, 7, "Chem")); },
         DiagnosticsRefusal::RecordUsed, nullptr, nullptr},
        {"renaming keeps the Arabic name equal to the English one",
         [](LabCatalogue &c) { return c.SaveLab(lab(false, 2, 2, "Micro O'Brien")); }, DiagnosticsRefusal::None,
         "Select NameA, NameE From Labs Where Lab_Id = 2", "Micro O'Brien|Micro O'Brien"},
        {"a test without a name", [](LabCatalogue &c) { return c.SaveTest(test(true, 0, 1, 0, "")); },
         DiagnosticsRefusal::TestNameMissing, nullptr, nullptr},
        {"a Test_ID of another laboratory", [](LabCatalogue &c) { return c.SaveTest(test(true, 0, 1, 20, "Iron")); },
         DiagnosticsRefusal::TestNumberExists, nullptr, nullptr},
        {"a negative price", [](LabCatalogue &c) { return c.SaveTest(test(true, 0, 1, 0, "Iron", "-0.01")); },
         DiagnosticsRefusal::TestPriceInvalid, nullptr, nullptr},
        {"a new test takes the next number of all tests",
         [](LabCatalogue &c) { return c.SaveTest(test(true, 0, 2, 0, "Iron", "45.5")); }, DiagnosticsRefusal::None,
         "Select Test_ID, Lab_ID, NameA, Price From Lab_Tests Where NameE = 'Iron'", "21|2|Iron|45.5"},
        {"a test kind changed after items exist",
         [](LabCatalogue &c) { return c.SaveTest(test(false, 10, 1, 10, "Glucose", "30", true)); },
         DiagnosticsRefusal::TestTypeLocked, nullptr, nullptr},
        {"a test kind changed without items",
         [](LabCatalogue &c) { return c.SaveTest(test(false, 20, 2, 20, "Blood", "90", false)); },
         DiagnosticsRefusal::None, "Select CultureSenstivityTest From Lab_Tests Where Test_ID = 20", "false"},
        {"renumbering a test that has items", [](LabCatalogue &c) { return c.SaveTest(test(false, 10, 1, 12, "G")); },
         DiagnosticsRefusal::RecordUsed, nullptr, nullptr},
        {"an item without a test", [](LabCatalogue &c) { return c.SaveItem(item(true, 0, 1, 0, 0, "X")); },
         DiagnosticsRefusal::TestIdInvalid, nullptr, nullptr},
        {"an item of a test of another laboratory",
         [](LabCatalogue &c) { return c.SaveItem(item(true, 0, 2, 10, 0, "X")); }, DiagnosticsRefusal::TestIdInvalid,
         nullptr, nullptr},
        {"an item without a name", [](LabCatalogue &c) { return c.SaveItem(item(true, 0, 1, 10, 0, " ")); },
         DiagnosticsRefusal::ItemNameMissing, nullptr, nullptr},
        {"an Item_ID used by another test", [](LabCatalogue &c) { return c.SaveItem(item(true, 0, 2, 20, 110, "X")); },
         DiagnosticsRefusal::ItemIdExists, nullptr, nullptr},
        {"renumbering an item an analysis uses",
         [](LabCatalogue &c) { return c.SaveItem(item(false, 100, 1, 10, 150, "Fasting", 1)); },
         DiagnosticsRefusal::ItemIdUsed, nullptr, nullptr},
        {"renaming an item to another item's name",
         [](LabCatalogue &c) { return c.SaveItem(item(false, 101, 1, 10, 101, "fasting", 2)); },
         DiagnosticsRefusal::ItemNameExists, nullptr, nullptr},
        {"a new item may repeat a name",
         [](LabCatalogue &c) { return c.SaveItem(item(true, 0, 1, 10, 0, "Fasting", 0, false, 1)); },
         DiagnosticsRefusal::None, "Select Item_ID, NameA, Item_Order From Test_Items Where Item_ID = 111",
         "111|Fasting|3"},
        {"renumbering an unused item",
         [](LabCatalogue &c) { return c.SaveItem(item(false, 101, 1, 10, 300, "Random", 2)); },
         DiagnosticsRefusal::None, "Select Item_ID, Item_Order From Test_Items Where NameE = 'Random'", "300|2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken inside the loop because earlier accepted cases have already changed the catalogue;
        // a single snapshot from the start would make later refusals look like changes.
        const QString before = snapshot();
        // A named variable is needed because the case takes a non-const reference, which cannot
        // bind to the temporary that catalogue() returns.
        LabCatalogue op = catalogue();
        const DiagnosticsAnswer a = c.save(op);
        // The names are compared instead of the enum values so that a failure prints which refusal
        // came, with the service's message beside it.
        EXPECT_EQ(DiagnosticsRefusalName(a.refusal), DiagnosticsRefusalName(c.refusal)) << a.message.toStdString();
        if (c.refusal != DiagnosticsRefusal::None) {
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        EXPECT_EQ(row(QString::fromLatin1(c.query)), QString::fromUtf8(c.stored));
    }
}

TEST_F(Diagnostics, AnItemsDisplayOrderFollowsItsGroup)
{
    // Gives culture test 11 a sensitivity item at order 4 beside its culture item 110 at order 1.
    // The gap between 1 and 4 lets the cases tell whether the two kinds are counted apart.
    run("Insert Into Test_Items (Item_ID, NameE, Item_Type, Lab_ID, Test_ID, Item_Order, SenstivityItem) Values "
        "(111, 'Amoxicillin', 0, 1, 11, 4, 1)");
    struct Case
    {
        const char *what;
        ItemSaveRequest request;
        int order;
    };
    // Each order is one more than the highest in the item's group. In test 10 type 1 has 1 and 2,
    // giving 3, and type 2 has none, giving 1. In test 11 culture items have 1, giving 2, while
    // sensitivities have 4, giving 5. Switching item 110 to sensitivity drops its order 1 and
    // gives 6, because Ciprofloxacin has just taken 5; these two cases must stay in this sequence.
    const Case cases[] = {
        {"0 in an ordinary test: the next of its item type", item(true, 0, 1, 10, 0, "Post meal", 0, false, 1), 3},
        {"0 in an ordinary test of another type starts that type", item(true, 0, 1, 10, 0, "HbA1c", 0, false, 2), 1},
        {"0 in a culture test: the next of its kind", item(true, 0, 1, 11, 0, "Colony count"), 2},
        {"a sensitivity item: the next sensitivity", item(true, 0, 1, 11, 0, "Ciprofloxacin", 0, true), 5},
        {"a culture item switched to sensitivity", item(false, 110, 1, 11, 110, "Organism", 1, true), 6},
        {"a typed order is kept", item(true, 0, 1, 10, 0, "Fasting 2h", 9, false, 1), 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LabCatalogue op = catalogue();
        const DiagnosticsAnswer a = op.SaveItem(c.request);
        // Ends the test at the first failure, since a later case may count on the row this one
        // should have stored.
        ASSERT_TRUE(a.ok()) << DiagnosticsRefusalName(a.refusal).toStdString() << a.message.toStdString();
        EXPECT_EQ(a.order, c.order);
        // The row is looked up by the answered id because new items are sent with id 0. Checking
        // the answer and the table separately shows that the client is told the same order that
        // was stored.
        EXPECT_EQ(value("Select Item_Order From Test_Items Where Item_ID = ?", {a.id}).toInt(), c.order);
    }
}

TEST_F(Diagnostics, DeletesKeepWhatOtherDataUses)
{
    LabCatalogue op = catalogue();
    // Laboratory 1 has tests, test 10 has items and item 100 is used by an analysis, so each level
    // is refused because of the one below it.
    EXPECT_EQ(op.DeleteLab(1).refusal, DiagnosticsRefusal::RecordUsed);
    EXPECT_EQ(op.DeleteTest(1, 10).refusal, DiagnosticsRefusal::TestHasItems);
    EXPECT_EQ(op.DeleteItem(1, 10, 100).refusal, DiagnosticsRefusal::RecordUsedByRecords);
    EXPECT_EQ(op.DeleteAllItems(1, 10).refusal, DiagnosticsRefusal::RecordUsedByRecords);
    // Item 100 is in use but 101 is not. A count of 2 shows that the free item was not removed
    // before the used one stopped the call.
    EXPECT_EQ(count("Test_Items", "Test_ID = 10"), 2) << "Delete All deletes nothing when one item is used";

    EXPECT_TRUE(op.DeleteItem(1, 10, 101).ok());
    EXPECT_EQ(count("Test_Items", "Test_ID = 10"), 1);
    // Removes the only use of item 100. The deletes that follow go from the bottom up, items, then
    // tests, then the laboratory, because each level is refused while the one below still has
    // rows.
    run("Delete From Analysis_Test_Items");
    const DiagnosticsAnswer all = op.DeleteAllItems(1, 11);
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.id, 1);
    EXPECT_TRUE(op.DeleteAllItems(1, 10).ok());
    EXPECT_TRUE(op.DeleteTest(1, 10).ok());
    EXPECT_TRUE(op.DeleteTest(1, 11).ok());
    EXPECT_TRUE(op.DeleteLab(1).ok());
    // Laboratory 2 remains with its test 20, so the deletes reached nothing outside laboratory 1.
    EXPECT_EQ(count("Labs"), 1);
}

TEST_F(Diagnostics, AStatementFailingInsideASaveLeavesTheCatalogueAsItWas)
{
    // From here an update of Test_Items fails, with a text containing "injected failure". It is
    // set after SetUp has filled the tables, and the snapshot is taken before the save so that it
    // holds the rows as seeded.
    failOn(QStringLiteral("Test_Items"), QStringLiteral("Update"));
    const QString before = snapshot();
    LabCatalogue op = catalogue();
    // Item 101 keeps its number and gets a name no other item has, so no catalogue check refuses
    // it first and the save gets as far as the failing update.
    const DiagnosticsAnswer a = op.SaveItem(item(false, 101, 1, 10, 101, "Random renamed", 2));
    EXPECT_EQ(a.refusal, DiagnosticsRefusal::Failure);
    // The failure text must reach the caller inside the answer; it also proves that the injected
    // failure, and not some other error, stopped the save.
    EXPECT_TRUE(a.message.contains(QStringLiteral("injected failure"))) << a.message.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A complete report that passes the checks, so a test changes only the field it is about. Id 0
// makes a new report; passing 0 for a doctor leaves that doctor out.
RadiologyReport report(DiagnosticKind kind, int id, int ref = 5, int rad = 6)
{
    RadiologyReport r;
    r.kind = kind;
    r.transId = id;
    r.transDate = 20260301;
    r.transTime = 930;
    r.custId = 77;
    r.refDoctorId = ref;
    r.radDoctorId = rad;
    r.report = QStringLiteral("Chest clear");
    // A different text for each index, so that a text written to the wrong column is noticed:
    // Liver must read "text 0" and Conclutions "text 7".
    for (int i = 0; i < UltraSoundTextCount; ++i)
        r.texts[size_t(i)] = QStringLiteral("text %1").arg(i);
    return r;
}

TEST_F(Diagnostics, ReportsAreNumberedInTheInsertAndAVoidedOneNeverChanges)
{
    // Row 4 makes the next X-ray number 5. On an empty table the first number would be 1, the same
    // as for ultrasound, and a shared numbering could not be told from separate ones.
    run("Insert Into XRays (Trans_Id, Cust_ID, Ref_doctor_ID, Rad_Doctor_Id, Deleted) Values (4, 1, 1, 1, 0)");
    // The 3 given here comes back as User_ID in the stored row below.
    RadiologyReports op(*db, 3);
    const DiagnosticsAnswer xray = op.Save(report(DiagnosticKind::XRay, 0));
    ASSERT_TRUE(xray.ok()) << xray.message.toStdString();
    EXPECT_EQ(xray.id, 5);
    EXPECT_EQ(row("Select Trans_date, Trans_Time, Report, Cust_ID, Ref_doctor_ID, Rad_Doctor_Id, User_ID, Deleted "
                  "From XRays Where Trans_Id = 5"),
              QStringLiteral("20260301|930|Chest clear|77|5|6|3|false"));
    const DiagnosticsAnswer ultra = op.Save(report(DiagnosticKind::UltraSound, 0));
    ASSERT_TRUE(ultra.ok()) << ultra.message.toStdString();
    EXPECT_EQ(ultra.id, 1) << "each kind has its own numbering";
    EXPECT_EQ(row("Select Liver, Conclutions From UltraSoundTrans Where Trans_Id = 1"),
              QStringLiteral("text 0|text 7"));

    // Every other field is valid in these two, so each refusal comes from the one doctor set to 0.
    // The count at the end shows that neither added a row.
    EXPECT_EQ(op.Save(report(DiagnosticKind::XRay, 0, 0)).refusal, DiagnosticsRefusal::ReferenceDoctor);
    EXPECT_EQ(op.Save(report(DiagnosticKind::XRay, 0, 5, 0)).refusal, DiagnosticsRefusal::Radiologist);
    RadiologyReport tooLong = report(DiagnosticKind::UltraSound, 1);
    tooLong.texts[3] = QString(201, u'x');
    EXPECT_EQ(op.Save(tooLong).refusal, DiagnosticsRefusal::TextTooLong);
    // An id other than 0 means an existing report. Number 9 is not stored, so the save is refused
    // instead of inserting a report under a number the client chose.
    EXPECT_EQ(op.Save(report(DiagnosticKind::XRay, 9)).refusal, DiagnosticsRefusal::RecordMissing);

    RadiologyReport voided = report(DiagnosticKind::XRay, 5);
    // Voiding is an ordinary save with the flag set. It succeeds because the stored report is not
    // voided yet; the next save of the same report meets the stored flag and is refused.
    voided.deleted = true;
    ASSERT_TRUE(op.Save(voided).ok());
    EXPECT_EQ(value("Select Deleted From XRays Where Trans_Id = 5").toBool(), true);
    voided.report = QStringLiteral("changed");
    EXPECT_EQ(op.Save(voided).refusal, DiagnosticsRefusal::RecordDeleted);
    EXPECT_EQ(value("Select Report From XRays Where Trans_Id = 5").toString(), QStringLiteral("Chest clear"));
    // Rows 4 and 5: the voided report is kept in the table, and the refused saves added nothing.
    EXPECT_EQ(count("XRays"), 2);
}

// A record's date is written with the Hijri adjustment it is read with: for
// a new record or a changed date the one the workstation typed it under,
// whatever the server's day has meanwhile (a workstation logged in before a
// change still lands on the day it typed); the record's own while the date
// comes back as stored (a report saved again after a switch keeps its day).
// For each kind; an adjustment outside -2 to 2 or no whole number is refused.
TEST_F(Diagnostics, ARecordsDateKeepsTheAdjustmentItWasTypedUnder)
{
    run("Delete From Settings Where Setting_id In (146, 147)");
    // The saves below send 0, -1 and 2 but never 1, so a stored 1 would mean that the server's own
    // adjustment had been used in place of the one sent.
    ASSERT_TRUE(db->execute(moneytest::CalendarSettingsSql({"", true, 1})).ok) << "the server's day is under 1";
    RadiologyReports reports(*db, 3);
    LabAnalyses analyses(*db, 3, {true, true});
    // Lets one loop put all three tables through the same steps although their request types and
    // date columns differ. The json function gives a request with the adjustment filled in, which
    // the loop then spoils. The lambdas hold the two services by reference, so those must be
    // declared first and outlive this table.
    const struct
    {
        const char *table, *date;
        std::function<DiagnosticsAnswer(int id, int date, int adjust)> save;
        std::function<QString(int adjust)> json;
    } kinds[] = {
        {"XRays", "Trans_date",
         [&](int id, int date, int adjust) {
             RadiologyReport r = report(DiagnosticKind::XRay, id);
             r.transDate = date;
             r.iAdjust = adjust;
             return reports.Save(r);
         },
         [&](int adjust) {
             RadiologyReport r = report(DiagnosticKind::XRay, 0);
             r.iAdjust = adjust;
             return RadiologyReportToJson(r);
         }},
        {"UltraSoundTrans", "Trans_date",
         [&](int id, int date, int adjust) {
             RadiologyReport r = report(DiagnosticKind::UltraSound, id);
             r.transDate = date;
             r.iAdjust = adjust;
             return reports.Save(r);
         },
         [&](int adjust) {
             RadiologyReport r = report(DiagnosticKind::UltraSound, 0);
             r.iAdjust = adjust;
             return RadiologyReportToJson(r);
         }},
        {"Analysis_a", "Analysis_Date",
         [&](int id, int date, int adjust) {
             AnalysisHeader h;
             h.transId = id;
             h.custId = 77;
             h.refDoctorId = h.pathologistId = h.labId = 1;
             h.date = date;
             h.time = 930;
             h.iAdjust = adjust;
             return analyses.SaveHeader(h);
         },
         [&](int adjust) {
             AnalysisHeader h;
             h.custId = 77;
             h.date = 14480702;
             h.iAdjust = adjust;
             return ToJson(h);
         }},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.table);
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // they come only from the table above. The result reads "date|adjustment".
        const auto stored = [&](int id) {
            return row(QStringLiteral("Select %1, iAdjust From %2 Where Trans_Id = %3")
                           .arg(QLatin1String(k.date), QLatin1String(k.table))
                           .arg(id));
        };
        // Typed under 0 on a workstation logged in before the change to 1.
        const DiagnosticsAnswer made = k.save(0, 14480702, 0);
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
        EXPECT_EQ(stored(made.id), QStringLiteral("14480702|0"));
        ASSERT_TRUE(k.save(made.id, 14480702, -1).ok());
        EXPECT_EQ(stored(made.id), QStringLiteral("14480702|0")) << "the same date names the same day";
        ASSERT_TRUE(k.save(made.id, 14480703, -1).ok());
        EXPECT_EQ(stored(made.id), QStringLiteral("14480703|-1")) << "a changed date is the typed one's";
        // A new record has no stored adjustment to keep, so the sent one is stored. The value 2 is
        // the upper end of the range and must still be accepted.
        const DiagnosticsAnswer other = k.save(0, 14480703, 2);
        ASSERT_TRUE(other.ok()) << other.message.toStdString();
        EXPECT_EQ(stored(other.id), QStringLiteral("14480703|2"));

        // A modified client's adjustment: out of range, a text, a fraction, true, null.
        const QJsonObject whole = QJsonDocument::fromJson(k.json(0).toUtf8()).object();
        // 3 and -3 lie one step outside each end. For the others QJsonValue::toInt returns its
        // default, normally 0, which is itself a valid adjustment, so a reader that does not check
        // the type would accept them unnoticed.
        const QJsonValue wrong[] = {3, -3, QStringLiteral("1"), 1.5, true, QJsonValue(QJsonValue::Null)};
        for (const QJsonValue &adjust : wrong) {
            // A new copy each time, in which insert replaces the valid value. All other fields
            // stay readable, so only the adjustment can be the cause of a refusal.
            QJsonObject sent = whole;
            sent.insert(QStringLiteral("iAdjust"), adjust);
            const QString text = QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact));
            QString why;
            AnalysisHeader header;
            // The two readers report differently, one by a bool with an output parameter, the
            // other by an optional; both are brought to a bool here.
            const bool read = QLatin1String(k.table) == QLatin1String("Analysis_a")
                                  ? FromJson(text, header, &why)
                                  : RadiologyReportFromJson(text, &why).has_value();
            EXPECT_FALSE(read) << text.toStdString();
            // The reason must name the field, which rules out a request refused because of
            // something else.
            EXPECT_TRUE(why.contains(QLatin1String("iAdjust"))) << why.toStdString();
        }
    }
}

// --- Over the wire ---

class DiagnosticsOnServer : public Diagnostics
{
protected:
    void SetUp() override
    {
        // Must come first: it makes the database the server opens and clears the catalogue. The
        // rights are then inserted before the server starts, so they are in place at the first
        // login.
        Diagnostics::SetUp();
        if (HasFatalFailure())
            return;
        // User 7 may add and edit catalogue rows but not delete them (bits 1
        // open, 2 add, 4 edit), and may open the X-ray reports only. User 8
        // may do everything to ordinary analyses and only open the culture
        // ones.
        run("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Labs_Tests_items_Details', 7);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 2, 'X_Rays', 1);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (8, 1, 'Lab_Analysis', 15);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (8, 2, 'Lab_Analysis_Sen', 1)");
        QString error;
        // The function turns a login name into a user number: "clerk" is 7, "analyst" is 8 and any
        // other name, such as "Admin", is 2. The numbers must match the rows inserted into
        // secUsersList above.
        ASSERT_TRUE(server.start(
            file,
            [](const QString &name) {
                return name == QLatin1String("clerk") ? 7 : name == QLatin1String("analyst") ? 8 : 2;
            },
            &error))
            << error.toStdString();
    }
    // GoogleTest calls TearDown even after SetUp failed fatally, so stop() may be called on a
    // server that did not start.
    void TearDown() override { server.stop(); }
    std::unique_ptr<remote::RemoteConnection> connect(const char16_t *user)
    {
        return server.connect(QString::fromUtf16(user));
    }
    // Keeps two outcomes apart: a call that failed altogether fails the test here, while a refusal
    // is a successful call whose answer carries the reason. A call expected to fail must therefore
    // look at the CallResult itself.
    static DiagnosticsAnswer answerOf(const remote::CallResult &r)
    {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return DiagnosticsAnswerFromJson(r.result.toString());
    }

    testsupport::RightsBoundServer server;
};

TEST_F(DiagnosticsOnServer, EachMethodAsksTheRightsOfTheUserLoggedIn)
{
    auto clerk = connect(u"clerk");
    const DiagnosticsAnswer saved =
        answerOf(clerk->call(QStringLiteral("TDiagnosticsService.SaveLab"), {ToJson(lab(true, 0, 0, "Hormones"))}));
    EXPECT_TRUE(saved.ok());
    EXPECT_EQ(saved.id, 3);
    // Laboratory 3 has just been added and has no tests, and item 110 in the next call is used by
    // no analysis. Nothing but the missing delete right can refuse either one.
    EXPECT_EQ(answerOf(clerk->call(QStringLiteral("TDiagnosticsService.DeleteLab"), {3})).refusal,
              DiagnosticsRefusal::NoPermission);
    EXPECT_EQ(answerOf(clerk->call(QStringLiteral("TDiagnosticsService.DeleteAllItems"), {1, 11})).refusal,
              DiagnosticsRefusal::NoPermission);
    // The two seeded laboratories and the one the clerk added, which the refused delete left in
    // place.
    EXPECT_EQ(count("Labs"), 3);
    EXPECT_EQ(count("Test_Items", "Test_ID = 11"), 1);
    EXPECT_EQ(answerOf(clerk->call(QStringLiteral("TDiagnosticsService.SaveRadiologyReport"),
                                   {RadiologyReportToJson(report(DiagnosticKind::XRay, 0))}))
                  .refusal,
              DiagnosticsRefusal::NoPermission);
    EXPECT_EQ(count("XRays"), 0);

    // The text is valid JSON but lacks every field except isNew. It must end as a failed call and
    // not as an answer with a refusal, so answerOf is not used here.
    const remote::CallResult malformed =
        clerk->call(QStringLiteral("TDiagnosticsService.SaveItem"), {QStringLiteral("{\"isNew\": true}")});
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.contains(QStringLiteral("is missing"))) << malformed.error.toStdString();
}

// The kind passed in is only what the request declares; the stored analysis may be of the other
// kind, and the tests below depend on that difference.
AnalysisHeader analysis(int id, AnalysisType declared, const char *comment, bool deleted = false)
{
    AnalysisHeader h;
    h.transId = id;
    h.type = declared;
    h.custId = 77;
    h.refDoctorId = 5;
    h.pathologistId = 6;
    h.labId = 1;
    h.date = 20260301;
    h.time = 930;
    h.comment = QString::fromUtf8(comment);
    h.deleted = deleted;
    return h;
}

// Old ids of 0 add a row, others name the row to be edited. The result is always "changed", so an
// edit that gets through shows in the stored text.
AnalysisRow analysisRow(int id, AnalysisType declared, int oldTest, int oldItem, int test, int item)
{
    AnalysisRow r;
    r.transId = id;
    r.type = declared;
    r.oldTestId = oldTest;
    r.oldItemId = oldItem;
    r.testId = test;
    r.itemId = item;
    r.result = QStringLiteral("changed");
    return r;
}

// A user with the right of ordinary analyses only, declaring that kind for
// a stored culture analysis, changes nothing of it; the kind the request
// declares does not count for a stored analysis either way.
TEST_F(DiagnosticsOnServer, AnAnalysisChangeAsksTheRightOfTheStoredKind)
{
    // 50 ordinary, 51 culture with a row, 52 culture and empty (the last).
    run("Insert Into Analysis_a (Trans_ID, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, Analysis_Date, "
        "Rep_Comment, Deleted, AnalysisType) Values (50, 77, 5, 6, 1, 20260301, 'kept', 0, 0);"
        "Insert Into Analysis_a (Trans_ID, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, Analysis_Date, "
        "Rep_Comment, Deleted, AnalysisType) Values (51, 77, 5, 6, 1, 20260301, 'kept', 0, 1);"
        "Insert Into Analysis_a (Trans_ID, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, Analysis_Date, "
        "Rep_Comment, Deleted, AnalysisType) Values (52, 77, 5, 6, 1, 20260301, 'kept', 0, 1);"
        "Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) Values (50, 1, 10, 100, "
        "'95');"
        "Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) Values (51, 1, 11, 110, "
        "'E. coli')");
    // One text for headers and rows, starting as "50:0:kept:0 51:1:kept:0 52:1:kept:0/50:10:100:95
    // 51:11:110:E. coli". The inner selects fix the order in which the rows are joined. The limit
    // of 50 leaves out the fixture's own row of analysis 1.
    const auto stored = [&] {
        return row("Select Group_Concat(Trans_ID || ':' || AnalysisType || ':' || Rep_Comment || ':' || Deleted, ' ') "
                   "From (Select * From Analysis_a Where Trans_ID >= 50 Order By Trans_ID)")
               + QLatin1Char('/')
               + row("Select Group_Concat(Trans_Id || ':' || Test_ID || ':' || Item_ID || ':' || Test_Result, ' ') "
                     "From (Select * From Analysis_Test_Items Where Trans_Id >= 50 Order By Trans_Id, Item_ID)");
    };
    const QString before = stored();
    const auto O = AnalysisType::Ordinary;
    const auto S = AnalysisType::Sensitivity;
    const QString m = QStringLiteral("TDiagnosticsService.");
    struct Case
    {
        const char *what;
        QString method;
        QVariantList args;
        DiagnosticsRefusal refusal;
    };
    // Each request declares the ordinary kind, for which user 8 has every right, against a stored
    // culture analysis. The calls without a JSON request pass 0 first, the number stored for an
    // ordinary analysis. The voiding case sends the comment unchanged, so the flag is its only
    // change, and the added row is of an ordinary test, which must not help either.
    const Case refused[] = {
        {"editing the culture header",
         m + "SaveAnalysis",
         {ToJson(analysis(51, O, "changed"))},
         DiagnosticsRefusal::NoPermission},
        {"voiding the culture header",
         m + "SaveAnalysis",
         {ToJson(analysis(51, O, "kept", true))},
         DiagnosticsRefusal::NoPermission},
        {"editing a culture row",
         m + "SaveAnalysisRow",
         {ToJson(analysisRow(51, O, 11, 110, 11, 110))},
         DiagnosticsRefusal::NoPermission},
        {"adding a row to the culture analysis",
         m + "SaveAnalysisRow",
         {ToJson(analysisRow(51, O, 0, 0, 10, 100))},
         DiagnosticsRefusal::NoPermission},
        {"deleting a culture row", m + "DeleteAnalysisRow", {0, 51, 11, 110}, DiagnosticsRefusal::NoPermission},
        {"deleting all culture rows", m + "DeleteAllAnalysisRows", {0, 51}, DiagnosticsRefusal::NoPermission},
        {"closing the empty culture analysis", m + "CloseEmptyAnalysis", {0, 52}, DiagnosticsRefusal::NoPermission},
    };
    auto analyst = connect(u"analyst");
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiagnosticsRefusalName(answerOf(analyst->call(c.method, c.args)).refusal),
                  DiagnosticsRefusalName(c.refusal));
        // Checked after every call so that the trace names the request that changed something. One
        // earlier text serves for all, since no refused call may alter it.
        EXPECT_EQ(stored(), before);
    }

    // Its own kind, whatever the request declares.
    const Case allowed[] = {
        {"editing the ordinary header declared as culture",
         m + "SaveAnalysis",
         {ToJson(analysis(50, S, "changed"))},
         DiagnosticsRefusal::None},
        {"editing an ordinary row declared as culture",
         m + "SaveAnalysisRow",
         {ToJson(analysisRow(50, S, 10, 100, 10, 100))},
         DiagnosticsRefusal::None},
        {"a new ordinary analysis", m + "SaveAnalysis", {ToJson(analysis(0, O, "new"))}, DiagnosticsRefusal::None},
        {"a new culture analysis",
         m + "SaveAnalysis",
         {ToJson(analysis(0, S, "new"))},
         DiagnosticsRefusal::NoPermission},
    };
    // The last two cases have no stored analysis to ask, so there the declared kind decides:
    // features 15 allow the new ordinary analysis, while features 1 only open culture ones and the
    // new one is refused.
    for (const Case &c : allowed) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiagnosticsRefusalName(answerOf(analyst->call(c.method, c.args)).refusal),
                  DiagnosticsRefusalName(c.refusal));
    }
    // Analysis 50 has the new comment and result but keeps kind 0 although culture was declared.
    // The new analysis follows 52 as number 53. Nothing of 51 or 52 has changed, and the refused
    // culture analysis left no row.
    EXPECT_EQ(stored(), QStringLiteral("50:0:changed:0 51:1:kept:0 52:1:kept:0 53:0:new:0/"
                                       "50:10:100:changed 51:11:110:E. coli"));
}

TEST_F(DiagnosticsOnServer, ClientsSavingNewReportsAtOnceEachKeepTheirs)
{
    constexpr int perClient = 12;
    // One list for each thread, so neither needs a lock to add to its own. They are read only
    // after both threads have been joined.
    std::vector<int> ids[2];
    // Each client has a connection, and so a session, of its own, made on its thread.
    const auto work = [&](int side) {
        const auto c = connect(u"Admin");
        for (int i = 0; i < perClient; ++i) {
            RadiologyReport r = report(DiagnosticKind::UltraSound, 0);
            // Marks the report with its client. This text is stored in the Liver column, which the
            // last check searches.
            r.texts[0] = QStringLiteral("client %1 report %2").arg(side).arg(i);
            const remote::CallResult answer =
                c->call(QStringLiteral("TDiagnosticsService.SaveRadiologyReport"), {RadiologyReportToJson(r)});
            // A failed call is noted as 0 and checked after the joins, so the thread goes on with
            // its remaining reports and the list still gets one entry per report.
            ids[side].push_back(answer.ok ? DiagnosticsAnswerFromJson(answer.result.toString()).id : 0);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // Both joins must come before the lists are read and before the locals the threads use by
    // reference go out of scope; destroying a thread that was not joined would end the program.
    a.join();
    b.join();
    std::set<int> distinct;
    for (int side = 0; side < 2; ++side) {
        for (int id : ids[side])
            EXPECT_GT(id, 0);
        distinct.insert(ids[side].begin(), ids[side].end());
    }
    // Two clients with 12 reports each must give 24 different numbers; a number handed out twice
    // would make the set smaller.
    EXPECT_EQ(distinct.size(), size_t(2 * perClient));
    // 24 rows show that no report replaced another, and the 12 rows marked as client 1's show that
    // each row still holds the text its own client sent.
    EXPECT_EQ(count("UltraSoundTrans"), 2 * perClient);
    EXPECT_EQ(count("UltraSoundTrans", "Liver Like 'client 1 report %'"), perClient);
}

} // namespace
