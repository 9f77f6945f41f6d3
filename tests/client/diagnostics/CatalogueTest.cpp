// The laboratory catalogue against the real server: its three levels saved
// through the screen with the English name in both name columns, refusals
// that keep the row being edited, the item grid's columns following the
// test's kind, Copy (duplicates under new numbers; nothing without the Add
// right), Delete All kept by an analysis, the item types (a used type stays),
// the two pickers with their literal name filter, the progress dialog's
// percentage, the printed catalogue 425 of two laboratories, printed too by
// a double click on its node of the report browser, the registrations, and
// screenshots in both languages.
#include "DiagnosticsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/CatalogueRules.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/diagnostics/Labs_Tests_items_Details.h"
#include "client/diagnostics/ProgBar.h"
#include "client/diagnostics/Rep_425.h"
#include "client/diagnostics/Select_Lab_Test.h"
#include "client/diagnostics/Select_Test_item.h"
#include "client/diagnostics/Test_Item_Type.h"
#include "client/reports/Rep_Generic.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "common/ScreenRegistry.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/report/ReportOutput.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "client/CheckMarks.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/TvelPageControl.h"

#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// Each test starts from the same small set of rows and drives a screen, a picker or a report as a
// user would: through buttons, through typed keys, or through the dataset behind the grid. It then
// checks the result twice, in the screen's datasets and with SQL on the server, so a value that
// only looks saved is caught. Refusals are read from the recorded messages, and printed pages from
// the captured outputs. A modal dialog blocks its caller, so its handler or its queued answer must
// be set up before the call that opens it. The writing direction is shared by the whole program,
// so tests that change it set it back.
class Catalogue : public DiagnosticsOnServer
{
protected:
    // The base set-up can fail with an ASSERT, which only leaves that function, so the failure is
    // checked before any SQL runs. Rows are deleted from the analysis lines up to the laboratories
    // and inserted the other way round, so no row is without its parent. The highest numbers,
    // laboratory 2, test 20 and item 111, decide the new numbers that later tests expect: 3, 21
    // and 112.
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // Laboratory 1: ordinary test 10 (items 100 and 101) and culture test
        // 11 (a culture item 110 and a sensitivity item 111); laboratory 2:
        // culture test 20 without items. An analysis uses item 100.
        for (
            const char *sql :
            {"Delete From Analysis_Test_Items", "Delete From Test_Items", "Delete From Lab_Tests", "Delete From Labs",
             "Insert Into Labs (Lab_Id, NameA, NameE) Values (1, 'Chemistry', 'Chemistry'), (2, 'Microbiology', "
             "'Microbiology')",
             "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
             "(10, 1, 'Glucose', 'Glucose', 30, 0), (11, 1, 'Urine culture', 'Urine culture', 80, 1), "
             "(20, 2, 'Blood culture', 'Blood culture', 90, 1)",
             "Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Lab_ID, Test_ID, Normal, Item_Order, "
             "SenstivityItem) Values (100, 'Fasting', 'Fasting', 1, 1, 10, '70-110', 1, 0), "
             "(101, 'Random', 'Random', 2, 1, 10, '< 140', 1, 0), (110, 'Organism', 'Organism', 0, 1, 11, '', 1, 0), "
             "(111, 'Amoxicillin', 'Amoxicillin', 0, 1, 11, '', 1, 1)",
             "Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) Values (1, 1, 10, 100, '95')"})
            run(QString::fromLatin1(sql));
    }

    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The screen
    // is therefore returned even when Open fails, and the test goes on with the failure recorded.
    std::unique_ptr<TLabsTestsitemsDetails> openScreen()
    {
        auto s = std::make_unique<TLabsTestsitemsDetails>();
        EXPECT_TRUE(s->Open()) << messages.lastText().toStdString();
        return s;
    }
    // Sends real key events to the focused box, so the box's own key handling decides what is
    // accepted. Setting the text directly would bypass that.
    static void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
};

TEST_F(Catalogue, ThreeLevelsAreSavedThroughTheScreenInEnglish)
{
    auto s = openScreen();
    // The screen opens on laboratory 1 and its test 10, so the counts are of that laboratory's
    // tests and that test's items, not of the whole tables.
    EXPECT_EQ(s->Labs().RecordCount(), 2);
    EXPECT_EQ(s->Tests().RecordCount(), 2);
    EXPECT_EQ(s->Items().RecordCount(), 2);
    EXPECT_EQ(s->Items().FieldByName(QStringLiteral("TypeNameE")).AsString(), QStringLiteral("Physical Exam"));
    EXPECT_TRUE(s->GItems->Columns(2).Visible) << "Normal shows for an ordinary test";
    EXPECT_FALSE(s->GItems->Columns(5).Visible);
    // Tests 10 and 11 both have two items, so the count alone would not show that the items
    // followed the move. The change of visible columns does.
    s->Tests().Next();
    EXPECT_EQ(s->Items().RecordCount(), 2) << "the culture test's items";
    EXPECT_FALSE(s->GItems->Columns(2).Visible);
    EXPECT_FALSE(s->GItems->Columns(3).Visible);
    EXPECT_EQ(s->GItems->Columns(5).Width(), 49);

    s->btnLabAdd->click();
    ASSERT_EQ(s->Labs().State(), DataSetState::Insert);
    // The laboratory being inserted has no tests yet, so the level below must be empty and not
    // still show those of laboratory 1.
    EXPECT_EQ(s->Tests().RecordCount(), 0);
    type(s->xLabNameE, QStringLiteral("Hormones"));
    s->btnLabSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(s->Labs().FieldByName(QStringLiteral("Lab_Id")).AsInteger(), 3);
    // Only the English box was typed in; the server row must hold the same text in both columns.
    EXPECT_EQ(value(QStringLiteral("Select NameA || '|' || NameE From Labs Where Lab_Id = 3")).toString(),
              QStringLiteral("Hormones|Hormones"));

    s->btnTestAdd->click();
    ASSERT_EQ(s->Tests().State(), DataSetState::Insert);
    s->Tests().FieldByName(QStringLiteral("NameE")).SetAsString(QStringLiteral("TSH"));
    // The price is parsed from decimal text and later compared as Currency, so 55.25 is checked
    // exactly, without passing through floating point.
    s->Tests().FieldByName(QStringLiteral("Price")).SetAsCurrency(*Currency::parse(u"55.25"));
    s->btnTestSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Test numbers run across all laboratories: the first test of laboratory 3 gets 20 + 1 = 21,
    // not 1.
    EXPECT_EQ(value(QStringLiteral("Select Lab_ID From Lab_Tests Where Test_ID = 21")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("Select Price From Lab_Tests Where Test_ID = 21")).value<Currency>(),
              *Currency::parse(u"55.25"));

    s->btnItemAdd->click();
    ASSERT_EQ(s->Items().State(), DataSetState::Insert);
    s->Items().FieldByName(QStringLiteral("NameE")).SetAsString(QStringLiteral("TSH level"));
    s->Items().FieldByName(QStringLiteral("Normal")).SetAsString(QStringLiteral("0.4-4.0"));
    s->Items().FieldByName(QStringLiteral("Item_Type")).SetAsInteger(2);
    s->btnItemSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Item numbers also run across all tests, so 111 is followed by 112. The order within the test
    // is separate: this first item of test 21 gets 1, although the test never sets it.
    EXPECT_EQ(s->Items().FieldByName(QStringLiteral("Item_ID")).AsInteger(), 112);
    EXPECT_EQ(s->Items().FieldByName(QStringLiteral("Item_Order")).AsInteger(), 1);
    EXPECT_EQ(
        value(QStringLiteral("Select NameA || '|' || Normal || '|' || Item_Order From Test_Items Where Item_ID = 112"))
            .toString(),
        QStringLiteral("TSH level|0.4-4.0|1"));
}

TEST_F(Catalogue, ARefusalShowsItsMessageAndKeepsTheRowBeingEdited)
{
    auto s = openScreen();
    s->btnLabAdd->click();
    // Nothing was typed, so the save fails on the empty name. The dataset stays in Insert, and the
    // row has to be cancelled before the screen can move on to the first laboratory.
    s->btnLabSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Laboratory name must be entered. "));
    EXPECT_EQ(s->Labs().State(), DataSetState::Insert);
    s->btnLabCancel->click();
    s->btnFirst->click();

    // A laboratory that has tests keeps its number: its box takes no key.
    type(s->xLab_Id, QStringLiteral("7"));
    // An accepted key would have put the dataset into Edit. Browse together with the unchanged
    // text "1" shows that the key was dropped before it reached the row.
    EXPECT_EQ(s->Labs().State(), DataSetState::Browse);
    EXPECT_EQ(s->xLab_Id->text(), QStringLiteral("1"));

    s->Tests().Edit();
    s->Tests().FieldByName(QStringLiteral("Price")).SetAsCurrency(-Currency(5));
    s->btnTestSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Test Price Invalid."));
    EXPECT_EQ(s->Tests().State(), DataSetState::Edit);
    // The valid price is put back first; with -5 still in the row, the save would stop at the
    // price again and not reach the check on the test's kind. Test 10 has items 100 and 101, so
    // its kind may not change.
    s->Tests().FieldByName(QStringLiteral("Price")).SetAsCurrency(Currency(30));
    s->Tests().FieldByName(QStringLiteral("CultureSenstivityTest")).SetAsBoolean(true);
    s->btnTestSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't change the test type after adding items to it."));
    s->btnTestCancel->click();

    s->Items().Last();
    s->Items().Edit();
    // The last item is renamed to the name of item 100 in capitals. The refusal shows that names
    // within a test are compared without regard to case, and the typed text stays in the row for
    // correction.
    s->Items().FieldByName(QStringLiteral("NameE")).SetAsString(QStringLiteral("FASTING"));
    s->btnItemSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This item name already exist in same test."));
    EXPECT_EQ(s->Items().State(), DataSetState::Edit);
    EXPECT_EQ(s->Items().FieldByName(QStringLiteral("NameE")).AsString(), QStringLiteral("FASTING"));
    s->btnItemCancel->click();

    // The first item is number 100, the one that the analysis uses. The three deletes then go up
    // the levels, each refused because of rows that depend on it: the analysis line, the test's
    // items, the laboratory's tests.
    s->Items().First();
    s->btnItemDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record used by another records."));
    s->btnTestDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You can't delete Test has test items."));
    s->btnLabDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record used in another data."));
    // All four items and both laboratories are still on the server after the three refusals.
    EXPECT_EQ(count(QStringLiteral("Test_Items")), 4);
    EXPECT_EQ(count(QStringLiteral("Labs")), 2);
}

TEST_F(Catalogue, CopyAddsTheItemsOfAnotherTestUnderNewNumbersAndNothingWithoutTheAddRight)
{
    auto s = openScreen();
    // The handler is set before CopyItems because that call waits in the picker. Row 1 of the list
    // is the second test of laboratory 1, and the result is the number of items copied into the
    // current test, 10.
    const auto copyFromCultureTest = [&] {
        onModal<TSelectLabTestForm>([](TSelectLabTestForm &picker) {
            picker.List->setCurrentRow(1); // test 11
            picker.accept();
        });
        return s->CopyItems();
    };
    EXPECT_EQ(copyFromCultureTest(), 2);
    EXPECT_EQ(copyFromCultureTest(), 2) << "copied again: duplicates are allowed";
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Two items of its own plus two copies made twice gives 2 + 2 + 2 = 6. The copies take the
    // numbers 112 to 115, so the highest is 115.
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10")), 6);
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10 And NameE = 'Amoxicillin'")), 2);
    EXPECT_EQ(value(QStringLiteral("Select Max(Item_ID) From Test_Items")).toInt(), 115);
    // Source item 111 is a sensitivity item, but its copies in test 10 are not marked as such.
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10 And SenstivityItem = 1")), 0)
        << "the kind is not copied";
    EXPECT_EQ(s->Items().RecNo(), 1);
    EXPECT_TRUE(s->GItems->isEnabled());

    // The second flag is the Add right, withheld here while the others stay granted. The copy must
    // then abort without adding a row.
    allow("Labs_Tests_items_Details", true, false, true, true);
    EXPECT_THROW(copyFromCultureTest(), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You don't have the permition to add."));
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10")), 6);
    // The abort leaves CopyItems by an exception, yet the grid must be enabled again and the
    // dataset back in Browse, or the screen would be stuck after a refusal.
    EXPECT_TRUE(s->GItems->isEnabled());
    EXPECT_EQ(s->Items().State(), DataSetState::Browse);

    // The Add right is still withheld here, yet a cancelled picker gives 0 without an exception:
    // with nothing chosen there is nothing to refuse.
    onModal<TSelectLabTestForm>([](TSelectLabTestForm &picker) { picker.reject(); });
    EXPECT_EQ(s->CopyItems(), 0);
}

TEST_F(Catalogue, DeleteAllIsKeptByAnAnalysis)
{
    auto s = openScreen();
    // The Yes is queued before the call, which asks its question at once. The deletion is then
    // refused because the analysis uses item 100.
    messages.queueAnswer(MessageButton::Yes);
    EXPECT_THROW(s->DeleteAllItems(), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record used by another records."));
    // The first message is the question and the last one the refusal. No is the default button, so
    // pressing Enter by habit deletes nothing.
    EXPECT_EQ(messages.shown().first().text, QStringLiteral("All items will be deleted. Are you sure?"));
    EXPECT_EQ(messages.shown().first().defaultButton, MessageButton::No);
    // Item 101 is used by no analysis but stays as well: one used item keeps the whole set.
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10")), 2);
    // With the analysis line gone nothing holds the items, so from here on only the answer
    // decides.
    run(QStringLiteral("Delete From Analysis_Test_Items"));
    messages.queueAnswer(MessageButton::No);
    s->DeleteAllItems();
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10")), 2) << "answered No";
    messages.queueAnswer(MessageButton::Yes);
    s->DeleteAllItems();
    EXPECT_EQ(count(QStringLiteral("Test_Items"), QStringLiteral("Test_ID = 10")), 0);
    EXPECT_EQ(s->Items().RecordCount(), 0);
}

TEST_F(Catalogue, AnItemTypeInUseCannotBeDeleted)
{
    TTestItemType types;
    ASSERT_TRUE(types.OpenList());
    // Type 1 belongs to item 100. The button is disabled for it, and the delete is also called on
    // the dataset directly, to show that the rule holds without the button.
    ASSERT_TRUE(types.db().Locate(QStringLiteral("Type_Id"), 1));
    EXPECT_FALSE(types.btnDelete->isEnabled());
    EXPECT_THROW(types.db().Delete(), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete or edit this record because it is already deployed."));
    ASSERT_TRUE(types.db().Locate(QStringLiteral("Type_Id"), 3));
    EXPECT_TRUE(types.btnDelete->isEnabled());
    types.btnDelete->click();
    // The single message is the earlier refusal of type 1; deleting the unused type 3 added none.
    EXPECT_EQ(messages.count(), 1) << "no question before the delete";
    EXPECT_EQ(count(QStringLiteral("Test_Item_Type")), 2);

    types.btnAdd->click();
    types.db().FieldByName(QStringLiteral("NameE")).SetAsString(QStringLiteral("Serology"));
    types.btnSave->click();
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    // The new type takes number 3 again, the one just freed, and its English name is also stored
    // as NameA.
    EXPECT_EQ(value(QStringLiteral("Select NameA From Test_Item_Type Where Type_Id = 3")).toString(),
              QStringLiteral("Serology"));
    types.btnAdd->click();
    types.btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Arabic and English names."));
}

TEST_F(Catalogue, PickersAnswerZeroWhenNothingIsChosenAndFilterByTheLiteralPrefix)
{
    EXPECT_EQ(SelectLabTest(0, CatalogueRules::AnyTest), 0);
    // Both start at -1, so the zeros below prove that the picker wrote them and did not merely
    // leave them alone.
    int test = -1, item = -1;
    // Laboratory 2 has only the culture test 20, so asking for ordinary tests leaves the list
    // empty. Accepting the dialog then still means that nothing was chosen.
    onModal<TSelectTestItemForm>([](TSelectTestItemForm &picker) {
        EXPECT_EQ(picker.Tests->count(), 0);
        picker.accept();
    });
    SelectTestItem(2, CatalogueRules::OrdinaryTest, &test, &item);
    EXPECT_EQ(test, 0);
    EXPECT_EQ(item, 0);

    // The names are chosen to upset a filter built as SQL text or as a pattern: a quote, a percent
    // sign, and near matches without them. All four go into test 10, next to 100 and 101.
    run(QStringLiteral("Insert Into Test_Items (Item_ID, NameA, NameE, Lab_ID, Test_ID) Values "
                       "(120, 'أَلْبُومِين', 'O''Brien index', 1, 10), (121, 'بروتين', '100% pure', 1, 10), "
                       "(122, 'بروتين كلي', '1000 units', 1, 10), (123, 'ألبومين بالبول', 'Obrien', 1, 10)"));
    struct Case
    {
        bool arabic;
        const char *typed;
        std::vector<int> items;
    };
    // The quote counts, so "o'b" finds 120 but not "Obrien" (123). Read as wildcards, "100%" would
    // also find "1000 units" (122), and "1_0" would find both 121 and 122. An empty filter shows
    // all six items of test 10.
    const Case cases[] = {
        {false, "o'b", {120}},       {false, "100%", {121}},
        {false, "1_0", {}},          {false, "", {100, 101, 120, 121, 122, 123}},
        {true, "البوم", {120, 123}}, // diacritics and the hamza do not count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The language is set before the picker is built; in Arabic the typed text is matched
        // against the Arabic names.
        Vel::SetAppRightToLeft(c.arabic);
        TSelectTestItemForm picker(1, CatalogueRules::OrdinaryTest);
        ASSERT_TRUE(picker.Load());
        EXPECT_EQ(picker.CurrentTest(), 10);
        picker.xName->setText(QString::fromUtf8(c.typed));
        std::vector<int> shown;
        ClientDataSet &items = picker.Items();
        for (items.First(); !items.Eof(); items.Next())
            shown.push_back(items.FieldByName(QStringLiteral("Item_ID")).AsInteger());
        // The picker lists items by name, while this check is only about which items remain, so
        // the numbers are sorted before comparing.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.items);
    }
    Vel::SetAppRightToLeft(false);

    onModal<TSelectTestItemForm>([](TSelectTestItemForm &picker) {
        picker.Tests->setCurrentRow(1); // the culture test 11, by name: Amoxicillin first
        picker.accept();
    });
    SelectTestItem(1, CatalogueRules::AnyTest, &test, &item);
    EXPECT_EQ(test, 11);
    EXPECT_EQ(item, 111);
    // The variables still hold 11 and 111 from the last choice, so cancelling must overwrite them
    // with zeros.
    onModal<TSelectTestItemForm>([](TSelectTestItemForm &picker) { picker.reject(); });
    SelectTestItem(1, CatalogueRules::AnyTest, &test, &item);
    EXPECT_EQ(test, 0);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(Catalogue, TheProgressDialogShowsItsPercentage)
{
    // Two steps of one out of a total of four give 50%, shown in brackets after the English
    // caption. The window stays on top but is not modal, so it does not block the work it reports
    // on.
    TProg prog(0, QStringLiteral("Please wait until copying test items"), QStringLiteral("الرجاء الانتظار"), 4);
    prog.Step(1);
    prog.Step(1);
    EXPECT_EQ(prog.windowTitle(), QStringLiteral("Please wait until copying test items[50%]"));
    EXPECT_EQ(prog.Bar()->value(), 2);
    EXPECT_TRUE(prog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(prog.isModal());
    // Each row is done, total and expected percentage. Exact halves go to the even number: 1/8 is
    // 12.5 and gives 12, 3/8 is 37.5 and gives 38, 5/8 is 62.5 and gives 62. A total of zero gives
    // 100 instead of a division by zero.
    const int cases[][3] = {{2, 4, 50}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {1, 3, 33}, {0, 0, 100}, {3, 0, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(ProgressPercent(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST_F(Catalogue, ThePrintedCatalogueListsEachLaboratoryWithItsTestsAndItems)
{
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        // Cleared in each round, so the single output expected below belongs to the current
        // language.
        outputs.clear();
        PrintRep425();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("425.json"));
        const QString all = texts(outputs[0].pages);
        // Only the labels change with the language. The seeded rows hold the same English text in
        // both name columns, so "Chemistry" is expected after the Arabic label too.
        const QStringList shows =
            arabic ? QStringList{QStringLiteral("المختبر 1: Chemistry"), QStringLiteral("التحليل 20: Blood culture")}
                   : QStringList{QStringLiteral("Laboratory 1: Chemistry"),
                                 QStringLiteral("Laboratory 2: Microbiology"),
                                 QStringLiteral("Test 10: Glucose"),
                                 QStringLiteral("Test 11: Urine culture"),
                                 QStringLiteral("Test 20: Blood culture"),
                                 QStringLiteral("Fasting"),
                                 QStringLiteral("70-110"),
                                 QStringLiteral("Physical Exam"),
                                 QStringLiteral("Amoxicillin"),
                                 QStringLiteral("Price: 30.00")};
        for (const QString &t : shows)
            EXPECT_TRUE(all.contains(t)) << t.toStdString() << "\n" << all.toStdString();
        // Fasting belongs to test 10 and Amoxicillin to test 11, so their positions show that
        // items are printed under their own tests, in test order.
        EXPECT_LT(all.indexOf(QStringLiteral("Fasting")), all.indexOf(QStringLiteral("Amoxicillin")));
        EXPECT_TRUE(
            ReportOutput::pageImage(outputs[0].pages.pages.front(), 4)
                .save(testsupport::screenshotFolder() + QStringLiteral("/Rep_425-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Back to English first, because the refusal checked below is the English text.
    Vel::SetAppRightToLeft(false);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Without the right to the report, printing must abort before any output is produced.
    allow("Rep_425", false, true, true, true);
    outputs.clear();
    EXPECT_THROW(PrintRep425(), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_TRUE(outputs.empty());
}

TEST_F(Catalogue, TheReportBrowsersAnalysisDetailsPrintsTheCatalogue)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    ReportEntryScope entries;
    // Commands and report entries are registered before the browser is created, and the node is
    // then looked up by the command's name.
    RegisterDiagnosticsCommands();
    RegisterReportsEntries();
    TRepGenric browser;
    browser.resize(1040, 560);
    browser.show();
    TMyTreeNode *node = browser.nodeOf(QStringLiteral("PrintRep425"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Analysis Details"));
    // A tree gives no usable rectangle for an item that is collapsed or scrolled out of view, so
    // the parent is opened and the node scrolled to before its centre is taken.
    node->parent()->setExpanded(true);
    browser.tv1->scrollToItem(node);
    const QPoint at = browser.tv1->visualItemRect(node).center();
    outputs.clear();
    // The events go to the viewport because the item's rectangle is in viewport coordinates. A
    // plain click precedes the double click, as with a real mouse, and the two together must print
    // just once.
    QTest::mouseClick(browser.tv1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(browser.tv1->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("425.json"));
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("Test 20: Blood culture")));
    EXPECT_EQ(browser.pgc1->PageCount(), 0); // printed at once, no page
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(Catalogue, ScreensAndProceduresAreRegistered)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterDiagnosticsCommands();
    for (const char *name :
         {"ShowLabsTestsItemsDetails", "ShowTestItemType", "PrintRep425", "ShowXRays", "ShowUltraSound"})
        EXPECT_TRUE(CommandRegistered(QString::fromLatin1(name))) << name;
    for (const char *key :
         {"X_Rays", "UltraSound", "Rep_433", "Rep_439", "Labs_Tests_items_Details", "Test_Item_Type", "Rep_425"})
        EXPECT_FALSE(ScreenCaption(QString::fromLatin1(key), false).isEmpty()) << key;
    EXPECT_EQ(ScreenCaption(u"Labs_Tests_items_Details", false), QStringLiteral("Analysis details"));

    // The catalogue opens once; run again it comes to the front.
    RunCommand(QStringLiteral("ShowLabsTestsItemsDetails"));
    RunCommand(QStringLiteral("ShowLabsTestsItemsDetails"));
    EXPECT_EQ(windowsOf<TLabsTestsitemsDetails>(), 1);
    // RunCommand hands back no pointer, so the window is found among the application's top-level
    // widgets and closed here; otherwise it would remain open after the test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<TLabsTestsitemsDetails *>(w))
            w->close();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(Catalogue, Screenshots)
{
    ToolkitStart::run();
    // The first index is the language, 0 for English and 1 for Arabic; the second is the screen, 0
    // for the catalogue and 1 for the item types.
    QImage shots[2][2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        {
            // Each screen lives in its own block, created after the direction is set and destroyed
            // before the next round changes it.
            auto s = openScreen();
            s->show();
            // The culture tests and the sensitivity items are marked, not "True" or "False".
            ASSERT_TRUE(s->Tests().Locate(QStringLiteral("Test_ID"), 11));
            testsupport::ExpectCheckMarks(*s->GTests, s->Tests(), "CultureSenstivityTest");
            testsupport::ExpectCheckMarks(*s->GItems, s->Items(), "SenstivityItem");
            shots[arabic][0] = s->grab().toImage();
            EXPECT_TRUE(
                shots[arabic][0].save(testsupport::screenshotFolder()
                                      + QStringLiteral("/LabsTestsitemsDetails-%1.png").arg(arabic ? "ar" : "en")));
            EXPECT_EQ(s->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        }
        {
            TTestItemType types;
            ASSERT_TRUE(types.OpenList());
            types.show();
            shots[arabic][1] = types.grab().toImage();
            EXPECT_TRUE(shots[arabic][1].save(testsupport::screenshotFolder()
                                              + QStringLiteral("/TestItemType-%1.png").arg(arabic ? "ar" : "en")));
        }
        {
            TSelectTestItemForm picker(1, CatalogueRules::AnyTest);
            ASSERT_TRUE(picker.Load());
            picker.show();
            EXPECT_TRUE(picker.grab().toImage().save(
                testsupport::screenshotFolder() + QStringLiteral("/SelectTestItem-%1.png").arg(arabic ? "ar" : "en")));
        }
    }
    Vel::SetAppRightToLeft(false);
    // The same screen must look different in the two languages; equal images would mean that the
    // direction and the captions had no effect on it.
    EXPECT_NE(shots[0][0], shots[1][0]);
    EXPECT_NE(shots[0][1], shots[1][1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
