// The laboratory and culture-sensitivity analyses against the real server:
// one numbering for both kinds and two windows saving at once, the row
// checks with their messages, the laboratory locked by rows, Test Copy
// adding each item once and saving a new analysis first, a voided analysis
// refusing every change and Delete All, the close rule, the column widths
// kept per user, the culture-sensitivity editors following the row's kind,
// the prints 431 and 431b, and screenshots in both languages.
#include "DiagnosticsOnServer.h"

#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/Lab_Analysis.h"
#include "client/diagnostics/Lab_Analysis_Sen.h"
#include "client/diagnostics/Rep_431.h"
#include "client/diagnostics/Rep_431b.h"
#include "client/diagnostics/Select_Lab_Test.h"
#include "client/diagnostics/Select_Test_item.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/report/ReportOutput.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using diagnostics::AnalysisType;

namespace {

// Builds a small catalogue in which every row check has something to trip over: two laboratories,
// an ordinary and a culture test in the first, and items with and without a normal range. Most
// tests then write analyses straight to the tables and drive the real windows by their buttons.
class AnalysisForms : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // Laboratory 1: ordinary test 10 (items 100 and 101 of types 1 and 2),
        // culture test 11 (culture item 110, sensitivity item 111);
        // laboratory 2: ordinary test 20 (item 200).
        for (const char *sql :
             {"Delete From Analysis_Test_Items", "Delete From Test_Items", "Delete From Lab_Tests", "Delete From Labs",
              "Insert Into Labs (Lab_Id, NameA, NameE) Values (1, 'Chemistry', 'Chemistry'), (2, 'Hormones', "
              "'Hormones')",
              "Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
              "(10, 1, 'Glucose', 'Glucose', 30, 0), (11, 1, 'Urine culture', 'Urine culture', 80, 1), "
              "(20, 2, 'TSH', 'TSH', 50, 0)",
              "Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Lab_ID, Test_ID, Normal, Item_Order, "
              "SenstivityItem) Values (100, 'Fasting', 'Fasting', 1, 1, 10, '70-110', 1, 0), "
              "(101, 'Random', 'Random', 2, 1, 10, '', 1, 0), (110, 'Organism', 'Organism', 0, 1, 11, '', 1, 0), "
              "(111, 'Amoxicillin', 'Amoxicillin', 0, 1, 11, '', 1, 1), (200, 'TSH level', 'TSH level', 1, 2, 20, "
              "'0.4-4', 1, 0)"})
            run(QString::fromLatin1(sql));
    }

    // Number 0 opens a new analysis in Insert state for patient 6001; another number opens the
    // stored one. The type picks the window class, and callers rely on that when they cast the
    // result. EXPECT is used because ASSERT cannot leave a function that returns a value.
    std::unique_ptr<TAnalysisForm> newForm(AnalysisType type, int number = 0)
    {
        std::unique_ptr<TAnalysisForm> f;
        if (type == AnalysisType::Ordinary)
            f = std::make_unique<TLabAnalysis>(number, Currency(6001));
        else
            f = std::make_unique<TLabAnalysisSenstivity>(number, Currency(6001));
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        return f;
    }
    // Fills the new header's lists and saves it.
    void fillHeader(TAnalysisForm &f, int lab = 1)
    {
        // Sets the three choices in the window. Storing the header is left to the button the test
        // clicks next, either btnSave or btnTestCopy.
        choose(f.cbRefDoctor, 5);
        choose(f.cbPathologist, 6);
        choose(f.cbLab, lab);
    }
    // A saved analysis with rows written directly.
    void storeAnalysis(int id, AnalysisType type, bool deleted, std::initializer_list<std::pair<int, int>> rows,
                       int lab = 1)
    {
        // Goes past the window and its checks, which lets a test set up states such as an analysis
        // already voided, or one saved by another workstation. The values are bound in the order
        // number, laboratory, deleted, type.
        run(QStringLiteral("Insert Into Analysis_a (Trans_ID, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, "
                           "Analysis_Date, Analysis_time, Deleted, AnalysisType, Rep_Comment) "
                           "Values (?, 6001, 5, 6, ?, 20260301, 930, ?, ?, 'Fasting sample')"),
            {id, lab, deleted ? 1 : 0, int(type)});
        // Every row gets the result '95', so a test can later tell whether a refused change
        // reached the table.
        for (const auto &[test, item] : rows)
            run(QStringLiteral("Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) "
                               "Values (?, ?, ?, ?, '95')"),
                {id, lab, test, item});
    }
    // Adds a row as picking would, and saves it.
    void addRow(TAnalysisForm &f, int test, int item)
    {
        // The save goes through the button, so the window's row checks run. When one refuses, the
        // row is left unsaved in Insert state and the caller has to cancel it.
        f.Rows().Append();
        f.Rows().FieldByName(QStringLiteral("Test_ID")).SetAsInteger(test);
        f.Rows().FieldByName(QStringLiteral("Item_ID")).SetAsInteger(item);
        f.btnRowSave->click();
    }
    static void pickTest(int row)
    {
        // Has to be called before the click that opens the picker: the click does not return while
        // the modal window is open, so the answer must already be waiting. The row is a position
        // in the picker's list, not a test number.
        onModal<TSelectLabTestForm>([row](TSelectLabTestForm &picker) {
            picker.List->setCurrentRow(row);
            picker.accept();
        });
    }
};

TEST_F(AnalysisForms, BothKindsShareOneNumberingAndTwoWindowsKeepBoth)
{
    // All three windows are opened before anything is saved, so at that moment none of them can
    // know the number it will get.
    auto first = newForm(AnalysisType::Ordinary);
    auto second = newForm(AnalysisType::Sensitivity);
    auto third = newForm(AnalysisType::Ordinary);
    for (TAnalysisForm *f : {first.get(), second.get(), third.get()}) {
        EXPECT_EQ(f->Header().State(), DataSetState::Insert);
        fillHeader(*f);
    }
    EXPECT_EQ(first->xCustName->text(), QStringLiteral("هدى سعيد"));
    // Another workstation saved analysis 1 after these windows opened.
    storeAnalysis(1, AnalysisType::Ordinary, false, {});
    for (TAnalysisForm *f : {first.get(), second.get(), third.get()})
        f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(first->AnalysisNumber(), 2);
    EXPECT_EQ(second->AnalysisNumber(), 3);
    EXPECT_EQ(third->AnalysisNumber(), 4);
    // The sensitivity kind is stored as AnalysisType 1 in the same table, which is why one
    // numbering can serve both kinds.
    EXPECT_EQ(value(QStringLiteral("Select AnalysisType From Analysis_a Where Trans_ID = 3")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("Select Cust_ID From Analysis_a Where Trans_ID = 4")).value<Currency>(),
              Currency(6001));
}

TEST_F(AnalysisForms, RowChecksShowTheirMessages)
{
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}});
    storeAnalysis(2, AnalysisType::Sensitivity, false, {});
    struct Case
    {
        AnalysisType type;
        int test, item;
        const char *message;
    };
    // In order: no test, no item, a culture test in an ordinary analysis, an ordinary test in a
    // sensitivity analysis, an item that belongs to test 11 under test 10, and the pair analysis 1
    // already holds.
    const Case cases[] = {
        {AnalysisType::Ordinary, 0, 100, "Invalid test id."},
        {AnalysisType::Ordinary, 10, 0, "Invalid test item."},
        {AnalysisType::Ordinary, 11, 110, "Invalid Test ID"},
        {AnalysisType::Sensitivity, 10, 101, "Invalid Test ID"},
        {AnalysisType::Ordinary, 10, 110, "Invalid Item ID"},
        {AnalysisType::Ordinary, 10, 100, "This item alread exist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gets a new window on the stored analysis of its type, so a refused row cannot
        // carry over into the next case.
        auto f = newForm(c.type, c.type == AnalysisType::Ordinary ? 1 : 2);
        addRow(*f, c.test, c.item);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(f->Rows().State(), DataSetState::Insert) << "the row stays for the user to mend";
        f->btnRowCancel->click();
    }
    // The one row left is the one storeAnalysis wrote, so none of the six refused rows reached the
    // table.
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 1);
}

TEST_F(AnalysisForms, TheLaboratoryChangesOnlyWhileTheAnalysisHasNoRows)
{
    storeAnalysis(1, AnalysisType::Ordinary, false, {});
    auto f = newForm(AnalysisType::Ordinary, 1);
    // The analysis has no rows yet, so moving it from laboratory 1 to 2 is allowed. This also
    // makes test 20, which belongs to laboratory 2, valid for the row added next.
    choose(f->cbLab, 2);
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select Lab_ID From Analysis_a Where Trans_ID = 1")).toInt(), 2);
    addRow(*f, 20, 200);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(f->Rows().FieldByName(QStringLiteral("ItemNameE")).AsString(), QStringLiteral("TSH level"));
    // The same change back is now refused because of the row. The header stays in Edit with the
    // user's choice, while the table still says laboratory 2.
    choose(f->cbLab, 1);
    f->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You can't change Laboratory as analysis has data."));
    EXPECT_EQ(f->Header().State(), DataSetState::Edit);
    EXPECT_EQ(value(QStringLiteral("Select Lab_ID From Analysis_a Where Trans_ID = 1")).toInt(), 2);
}

// A test the catalogue holds no items for, copied as the laboratory staff
// copy a test, in either language: nothing is added, not even an empty row,
// and the window says why; the line under the grid says how rows are added.
TEST_F(AnalysisForms, ATestWithoutItemsAddsNothingAndSaysWhy)
{
    // Lipids is an ordinary test of laboratory 1, so the picker offers it, but no Test_Items row
    // refers to it.
    run(QStringLiteral("Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, Price, CultureSenstivityTest) Values "
                       "(12, 1, 'Lipids', 'Lipids', 40, 0)"));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        messages.clear();
        auto f = newForm(AnalysisType::Ordinary);
        f->show();
        fillHeader(*f);
        EXPECT_TRUE(f->lbHowToAdd->isVisible());
        EXPECT_EQ(f->lbHowToAdd->text(),
                  arabic ? QStringLiteral("لإضافة عنصر: اختر المختبر، ثم اضغط مسافة في عمود التحليل أو العنصر. "
                                          "\"نسخ تحليل\" يضيف كل عناصر تحليل.")
                         : QStringLiteral("To add an item: choose the laboratory, then press Space in the Test or "
                                          "Item column. \"Test Copy\" adds every item of a test."));
        // The test is found by its text, since its place in the list depends on how the picker
        // sorts. The handler is set up before the click, because the picker blocks the click until
        // it closes.
        onModal<TSelectLabTestForm>([](TSelectLabTestForm &picker) {
            for (int row = 0; row < picker.List->count(); ++row)
                if (picker.List->item(row)->text().contains(QStringLiteral("Lipids")))
                    picker.List->setCurrentRow(row);
            picker.accept();
        });
        QTest::mouseClick(f->btnTestCopy, Qt::LeftButton);
        // ASSERT guards the text check that follows: exactly one message may appear, so a second
        // warning about the header or an empty row would fail here.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(),
                  arabic ? QStringLiteral("لا توجد عناصر لهذا التحليل في هذا المختبر: أضف عناصره في \"بيانات "
                                          "التحاليل\" أولاً.")
                         : QStringLiteral("This test has no items in this laboratory: add its items in \"Clinical "
                                          "analysis Details\" first."));
        // Greater than zero and not a fixed number, because the second language saves a second
        // analysis with the next number.
        EXPECT_GT(f->AnalysisNumber(), 0) << "the analysis itself was saved first";
        EXPECT_EQ(f->Rows().RecordCount(), 0) << "no empty row";
        EXPECT_EQ(f->Rows().State(), DataSetState::Browse);
        EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 0);
        EXPECT_TRUE(f->grab().save(testsupport::screenshotFolder()
                                   + QStringLiteral("/Lab_Analysis-hint-%1.png").arg(arabic ? "ar" : "en")));
    }
    Vel::SetAppRightToLeft(false);
}

TEST_F(AnalysisForms, TestCopyAddsEachItemOnceAndSavesANewAnalysisFirst)
{
    auto f = newForm(AnalysisType::Ordinary);
    // Copying has to save the header first, as rows need an analysis number. With no doctor chosen
    // that save is refused and no picker opens, so none is prepared for this click.
    f->btnTestCopy->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("reference Doctor name not correct."));
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 0) << "never under number 0";
    fillHeader(*f);
    pickTest(0); // test 10
    f->btnTestCopy->click();
    // The one message is still the refusal from the first click, so the count shows that saving
    // and copying were silent.
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_EQ(f->AnalysisNumber(), 1);
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items"), QStringLiteral("Trans_Id = 1")), 2);
    // Copies test 10 again. Items 100 and 101 are already there, so the analysis keeps its two
    // rows and nothing is said about duplicates.
    pickTest(0);
    f->btnTestCopy->click();
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items"), QStringLiteral("Trans_Id = 1")), 2) << "each item once";
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items"), QStringLiteral("Trans_Id = 0")), 0);
    EXPECT_EQ(f->Rows().RecordCount(), 2);
    // After the copy the cursor stands on the first row, with the grid open for typing results.
    // That row is item 100 of type 1, whose type name is checked below.
    EXPECT_EQ(f->Rows().RecNo(), 1);
    EXPECT_TRUE(f->G->isEnabled());
    EXPECT_EQ(f->Rows().FieldByName(QStringLiteral("TypeNameE")).AsString(), QStringLiteral("Physical Exam"));
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
}

TEST_F(AnalysisForms, AVoidedAnalysisRefusesEveryChangeAndDeleteAllDoesNothing)
{
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}, {10, 101}});
    auto f = newForm(AnalysisType::Ordinary, 1);
    f->show();
    // The void asks nothing, hence no queued answer. It marks the header as deleted and leaves
    // both result rows in place.
    f->btnDelete->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_TRUE(value(QStringLiteral("Select Deleted From Analysis_a Where Trans_ID = 1")).toBool());
    EXPECT_TRUE(f->lbDeletedStatus->isVisible());
    EXPECT_EQ(f->lbDeletedStatus->text(), QStringLiteral("This record is deleted."));

    // A "Yes" is queued on purpose: if the question were asked after all, the rows would be
    // deleted and the count below would fail.
    messages.queueAnswer(MessageButton::Yes);
    f->btnDeleteAll->click();
    EXPECT_EQ(messages.count(), 0) << "no question on a voided analysis";
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 2);
    // The refusal shows its message and then throws SilentAbort, which stops the dataset before it
    // changes state. Rows and header are both guarded, for a change as well as for a new row.
    EXPECT_THROW(f->Rows().Edit(), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record has been deleted, you can't change record."));
    EXPECT_THROW(f->Header().Edit(), SilentAbort);
    EXPECT_THROW(f->Rows().Append(), SilentAbort);
    // The same guard is tried from the keyboard. Space would open a picker and a digit would start
    // typing in a cell; the dataset must stay in Browse and the stored result must still be 95.
    f->G->setFocus();
    QTest::keyClick(f->G, Qt::Key_Space);
    QTest::keyClick(f->G, Qt::Key_5);
    EXPECT_EQ(f->Rows().State(), DataSetState::Browse);
    EXPECT_EQ(value(QStringLiteral("Select Test_Result From Analysis_Test_Items Where Item_ID = 100")).toString(),
              QStringLiteral("95"));
}

TEST_F(AnalysisForms, DeleteAllRemovesTheRowsAfterTheQuestion)
{
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}, {10, 101}});
    auto f = newForm(AnalysisType::Ordinary, 1);
    // The same window is used for both answers, so "No" must leave it fit for a second try. The
    // question's text is read after the "Yes".
    messages.queueAnswer(MessageButton::No);
    f->btnDeleteAll->click();
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 2);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDeleteAll->click();
    EXPECT_EQ(messages.last().text, QStringLiteral("All items will be deleted. Are you sure?"));
    EXPECT_EQ(count(QStringLiteral("Analysis_Test_Items")), 0);
    EXPECT_EQ(f->Rows().RecordCount(), 0);
}

TEST_F(AnalysisForms, TheCloseRule)
{
    struct Case
    {
        const char *what;
        int open;
        bool secondWindowAddsARow;
        bool kept;
    };
    // The first case is the rule itself: an empty analysis with the highest number is removed on
    // closing. Each of the others breaks one condition, and then the analysis stays.
    const Case cases[] = {
        {"the last analysis, empty, goes", 3, false, false},
        {"one that is not the last stays", 2, false, true},
        {"rows saved from a second window keep it", 3, true, true},
        {"an analysis with rows stays", 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same three analyses: 1 with a row, 2 empty but not the last,
        // and 3 empty and last. The item rows are deleted before the analyses they belong to.
        run(QStringLiteral("Delete From Analysis_Test_Items"));
        run(QStringLiteral("Delete From Analysis_a"));
        storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}});
        storeAnalysis(2, AnalysisType::Sensitivity, false, {});
        storeAnalysis(3, AnalysisType::Ordinary, false, {});
        const AnalysisType type = c.open == 2 ? AnalysisType::Sensitivity : AnalysisType::Ordinary;
        // WA_DeleteOnClose makes the window delete itself, so the unique_ptr has to give it up or
        // it would be deleted twice. QPointer turns null when the window is gone, which is how the
        // test sees the end.
        QPointer<TAnalysisForm> f = newForm(type, c.open).release();
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        // The row is saved through another window, so the first one still believes that its
        // analysis is empty. It can keep the analysis only by asking the server when it closes.
        if (c.secondWindowAddsARow) {
            auto other = newForm(type, c.open);
            addRow(*other, 10, 101);
        }
        f->close();
        // Qt deletes a closed window later, from the event loop, so the test keeps processing
        // events for up to ten seconds before it looks at the table.
        QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), 10000);
        EXPECT_EQ(count(QStringLiteral("Analysis_a"), QStringLiteral("Trans_ID = %1").arg(c.open)), c.kept ? 1 : 0);
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    // Without the Delete right the empty last analysis stays.
    allow("Lab_Analysis", true, true, true, false);
    QPointer<TAnalysisForm> f = newForm(AnalysisType::Ordinary, 3).release();
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->close();
    QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), 10000);
    EXPECT_EQ(count(QStringLiteral("Analysis_a"), QStringLiteral("Trans_ID = 3")), 1);
}

TEST_F(AnalysisForms, ColumnWidthsAreKeptPerUser)
{
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}});
    {
        // The first window is closed and gone before the table is read, so the widths found there
        // were written by the time it closed.
        QPointer<TAnalysisForm> f = newForm(AnalysisType::Ordinary, 1).release();
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->G->Columns(3).SetWidth(233);
        f->G->ColumnsChanged();
        f->close();
        QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), 10000);
    }
    // A width is stored under user, form, grid and column index together. The names 'LabAnalysis'
    // and 'GResults' are part of that key, so renaming them would lose the widths users have set.
    EXPECT_EQ(value(QStringLiteral("Select Col_Width From GridSettings Where User_id = ? And Form_name = 'LabAnalysis' "
                                   "And Grid_name = 'GResults' And Col_Index = 3"),
                    {adminId})
                  .toInt(),
              233);
    // One row per column of the grid, seven in all, although a single column was changed.
    EXPECT_EQ(count(QStringLiteral("GridSettings"), QStringLiteral("Form_name = 'LabAnalysis'")), 7);
    auto again = newForm(AnalysisType::Ordinary, 1);
    EXPECT_EQ(again->G->Columns(3).Width(), 233);
    // Nothing is stored for this user number, so the new window must not pick up 233 from the
    // first user. The number is put back at the end.
    CurrentUser.User_id = adminId + 1; // another user keeps the designed widths
    auto other = newForm(AnalysisType::Ordinary, 1);
    EXPECT_NE(other->G->Columns(3).Width(), 233);
    CurrentUser.User_id = adminId;
}

TEST_F(AnalysisForms, TheCultureSensitivityEditorFollowsTheRowAndASaveMovesOn)
{
    storeAnalysis(1, AnalysisType::Sensitivity, false, {});
    auto form = newForm(AnalysisType::Sensitivity, 1);
    // The cast is valid because newForm builds this class for the Sensitivity type. The members
    // used below, such as VisibleEditor and the memo, are specific to it.
    auto &f = static_cast<TLabAnalysisSenstivity &>(*form);
    f.show();
    EXPECT_EQ(f.VisibleEditor(), nullptr) << "none on an empty list";
    pickTest(0); // the culture test 11, the one culture test listed
    f.btnTestCopy->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_EQ(f.Rows().RecordCount(), 2);
    EXPECT_EQ(f.Rows().RecNo(), 1);
    // Items 110 and 111 both have Item_Order 1, so it is not that column that puts the culture
    // item first.
    EXPECT_EQ(f.Rows().FieldByName(QStringLiteral("Item_ID")).AsInteger(), 110) << "culture items first";
    EXPECT_EQ(f.VisibleEditor(), f.xTest_Result_Memo);
    EXPECT_EQ(f.focusWidget(), f.xTest_Result_Memo);

    // Longer than the 100 characters the list shows. The table must hold all 150, while GResult,
    // checked below, has the first 100.
    const QString culture = QString(150, u'c');
    QTest::keyClicks(f.xTest_Result_Memo, culture);
    f.btnRowSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select Test_Result_Memo From Analysis_Test_Items Where Item_ID = 110")).toString(),
              culture);
    // Saving moves the cursor from item 110 to 111, and the editor changes with it: the memo for a
    // culture item, the single line for a sensitivity item. The focus follows, so the user can go
    // on typing.
    EXPECT_EQ(f.Rows().FieldByName(QStringLiteral("Item_ID")).AsInteger(), 111) << "on to the next row";
    EXPECT_EQ(f.VisibleEditor(), f.xTest_Result);
    EXPECT_EQ(f.focusWidget(), f.xTest_Result);
    f.Rows().First();
    EXPECT_EQ(f.Rows().FieldByName(QStringLiteral("GResult")).AsString(), culture.left(100));
    // Returns to item 111 after the look at the first row, since the next text must go to its
    // editor.
    f.Rows().Last();

    QTest::keyClicks(f.xTest_Result, QStringLiteral("S"));
    f.btnRowSave->click();
    EXPECT_EQ(value(QStringLiteral("Select Test_Result From Analysis_Test_Items Where Item_ID = 111")).toString(),
              QStringLiteral("S"));
    // There is no row after this one, so the save keeps the cursor, the editor and the focus where
    // they were.
    EXPECT_EQ(f.Rows().RecNo(), 2) << "the last row stays";
    EXPECT_EQ(f.VisibleEditor(), f.xTest_Result);
    EXPECT_EQ(f.focusWidget(), f.xTest_Result);
    EXPECT_EQ(f.Rows().FieldByName(QStringLiteral("GResult")).AsString(), QStringLiteral("S"));
}

TEST_F(AnalysisForms, TheResultSheetShowsTheNormalColumnOnlyWhenARowHasOne)
{
    // Analysis 1 has item 100 with the range 70-110. Analysis 2 is voided and has item 101 alone,
    // whose Normal is empty, so the two differ in both things the sheet must show.
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}, {10, 101}});
    storeAnalysis(2, AnalysisType::Ordinary, true, {{10, 101}});
    {
        auto f = newForm(AnalysisType::Ordinary, 1);
        EXPECT_TRUE(static_cast<TLabAnalysis &>(*f).RowsHaveNormal());
        auto g = newForm(AnalysisType::Ordinary, 2);
        EXPECT_FALSE(static_cast<TLabAnalysis &>(*g).RowsHaveNormal());
        // Prints from the window itself once, with the box ticked, to show that the button reaches
        // the report. The cases below call PrintRep431 directly with chosen arguments.
        static_cast<TLabAnalysis &>(*g).chkNoTable->setChecked(true);
        outputs.clear();
        g->btnPrint->click();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    }
    struct Case
    {
        int id;
        bool hasNormal, noTable;
        std::vector<QString> shows, hides;
    };
    // The texts are matched as they are spelt on the sheet, "This record id Deleted" included.
    // Case 2 is voided, without a normal range and without a table, so it also proves that the
    // heading "Normal" goes away.
    const Case cases[] = {
        {1,
         true,
         false,
         {QStringLiteral("Normal"), QStringLiteral("70-110"), QStringLiteral("Age: 1,2Year"),
          QStringLiteral("Sex: Female"), QStringLiteral("Fasting"), QStringLiteral("Physical Exam"),
          QStringLiteral("Pathologist: Dr. Mona Ali")},
         {QStringLiteral("This record id Deleted")}},
        {2,
         false,
         true,
         {QStringLiteral("This record id Deleted"), QStringLiteral("Random")},
         {QStringLiteral("Normal")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        outputs.clear();
        PrintRep431(c.id, c.hasNormal, c.noTable);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("431.json"));
        const QString all = texts(outputs[0].pages);
        for (const QString &s : c.shows)
            EXPECT_TRUE(all.contains(s)) << s.toStdString() << "\n" << all.toStdString();
        for (const QString &s : c.hides)
            EXPECT_FALSE(all.contains(s)) << s.toStdString() << "\n" << all.toStdString();
        // Counts the rectangles on the first page. With the table there must be at least one, and
        // with noTable there must be none.
        int frames = 0;
        for (const PageItem &item : outputs[0].pages.pages.front().items)
            frames += item.kind == PageItem::Kind::Rect ? 1 : 0;
        EXPECT_EQ(frames > 0, !c.noTable);
        EXPECT_TRUE(ReportOutput::pageImage(outputs[0].pages.pages.front(), 4)
                        .save(testsupport::screenshotFolder() + QStringLiteral("/Rep_431-%1.png").arg(c.id)));
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    // A missing template leaves the built-in layout, which follows the variables too.
    CurrentReportEnvironment().reportsPath = home.file(QStringLiteral("NoReports")) + u'/';
    outputs.clear();
    // Item 100 does have the range 70-110, but the call says that there is no normal column. Its
    // absence shows that the built-in layout obeys the argument and does not look at the rows.
    PrintRep431(1, false, true);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")));
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("Fasting")));
    EXPECT_FALSE(all.contains(QStringLiteral("70-110")));
}

TEST_F(AnalysisForms, TheCultureSensitivitySheetPrintsThreeAntibioticsALine)
{
    // Test 11: a culture item with a 150-character result and seven
    // antibiotics with 200-character names; test 12: a culture item only.
    run(QStringLiteral("Insert Into Lab_Tests (Test_ID, Lab_ID, NameA, NameE, CultureSenstivityTest) Values "
                       "(12, 1, 'Sputum culture', 'Sputum culture', 1)"));
    run(QStringLiteral("Insert Into Test_Items (Item_ID, NameA, NameE, Lab_ID, Test_ID, Item_Order, SenstivityItem) "
                       "Values (120, 'Growth', 'Growth', 1, 12, 1, 0)"));
    storeAnalysis(5, AnalysisType::Sensitivity, false, {{11, 110}, {12, 120}});
    // The opening text is 24 characters long, so 126 more make 150, past the 100 characters that
    // the window's list shows.
    const QString culture = QStringLiteral("Heavy growth of E. coli ") + QString(126, u'x');
    run(QStringLiteral("Update Analysis_Test_Items Set Test_Result_Memo = ? Where Item_ID = 110"), {culture});
    QStringList names;
    for (int k = 1; k <= 7; ++k) {
        // "Antibiotic1 " is 12 characters, so 188 fill letters make a name of 200. The letter
        // changes with k, from b for the first to h for the seventh, so one name cannot be
        // mistaken for another.
        const QString name = QStringLiteral("Antibiotic%1 ").arg(k) + QString(200 - 12, QChar(u'a' + k));
        names << name;
        run(QStringLiteral(
                "Insert Into Test_Items (Item_ID, NameA, NameE, Lab_ID, Test_ID, Item_Order, SenstivityItem) "
                "Values (?, ?, ?, 1, 11, ?, 1)"),
            {130 + k, name, name, k});
        // The fourth antibiotic is given a null result and the others R1 to R7 by their number.
        // The check further down wants that place left blank on the sheet.
        run(QStringLiteral("Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result) "
                           "Values (5, 1, 11, ?, ?)"),
            {130 + k, k == 4 ? QVariant() : QVariant(QStringLiteral("R%1").arg(k))});
    }
    PrintRep431b(5);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("431b.json"));
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(culture)) << "the culture result whole";
    for (const QString &name : names)
        EXPECT_TRUE(all.contains(name)) << "a name not cut";
    EXPECT_TRUE(all.contains(QStringLiteral("Test: Urine culture")));
    EXPECT_TRUE(all.contains(QStringLiteral("Test: Sputum culture")));
    EXPECT_TRUE(all.contains(QStringLiteral("Age: 1,2Year")));
    // Three lines: the antibiotics 1-3, 4-6 and 7, each line's slots side by side.
    QList<double> lineTops;
    // Item1 is the first slot of a line, so counting it counts the lines: seven antibiotics at
    // three a line need 3. All pages are searched, because the long names may push lines on to a
    // second page.
    for (const PreparedPage &page : outputs[0].pages.pages)
        for (const PageItem &item : page.items)
            if (item.name == QLatin1String("Item1"))
                lineTops << item.rect.top();
    EXPECT_EQ(lineTops.size(), 3);
    // Test 11 has sensitivity rows and test 12 has none, so the heading must appear once and not
    // once per test.
    EXPECT_EQ(all.count(QStringLiteral("Senstivity :")), 1) << "the test without sensitivity rows has no heading";
    EXPECT_FALSE(all.contains(QStringLiteral("R4"))) << "an empty result stays empty";
    EXPECT_TRUE(ReportOutput::pageImage(outputs[0].pages.pages.front(), 4)
                    .save(testsupport::screenshotFolder() + QStringLiteral("/Rep_431b-en.png")));

    // The second argument takes away the right to open Rep_431b. The print then gives no output
    // and, unlike a missing template, no message either.
    allow("Rep_431b", false, true, true, true);
    outputs.clear();
    PrintRep431b(5);
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(AnalysisForms, Screenshots)
{
    ToolkitStart::run();
    storeAnalysis(1, AnalysisType::Ordinary, false, {{10, 100}, {10, 101}});
    storeAnalysis(2, AnalysisType::Sensitivity, false, {{11, 110}, {11, 111}});
    // Gives the culture row and the sensitivity row readable results, so the saved pictures show
    // both kinds filled in.
    run(QStringLiteral(
        "Update Analysis_Test_Items Set Test_Result_Memo = 'Heavy growth of E. coli' Where Item_ID = 110"));
    run(QStringLiteral("Update Analysis_Test_Items Set Test_Result = 'Sensitive' Where Item_ID = 111"));
    // Indexed by language first and kind second, each as 0 or 1 from a bool.
    QImage shots[2][2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        for (const AnalysisType type : {AnalysisType::Ordinary, AnalysisType::Sensitivity}) {
            // The window is built after the direction is set and destroyed at the end of each
            // round, so no window has to change language while it is open.
            auto f = newForm(type, type == AnalysisType::Ordinary ? 1 : 2);
            f->show();
            const int i = type == AnalysisType::Sensitivity;
            shots[arabic][i] = f->grab().toImage();
            EXPECT_TRUE(
                shots[arabic][i].save(testsupport::screenshotFolder()
                                      + QStringLiteral("/%1-%2.png").arg(f->objectName(), arabic ? "ar" : "en")));
            EXPECT_EQ(f->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }
    Vel::SetAppRightToLeft(false);
    // Compares the two languages within each kind. Equal pictures would mean that the change of
    // language did not reach that window.
    EXPECT_NE(shots[0][0], shots[1][0]);
    EXPECT_NE(shots[0][1], shots[1][1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
