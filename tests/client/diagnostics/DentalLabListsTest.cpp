// The dental laboratories and technicians lists against the real server on
// loopback: numbering at saving, a blank name copied, both blank refused, a
// row a laboratory transaction names kept from deletion (by the server too,
// for a row a transaction came to name after the list showed it) and deleted
// once no transaction names it, and the rights of each list's screen key.
#include "client/MasterListsOnServer.h"

#include "client/diagnostics/Dental_Lab_list.h"
#include "client/diagnostics/Dental_Technical.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QImage>
#include <functional>

namespace {

// Each test below loops over this table, so both lists go through the same steps. The two
// functions differ: make only builds the form, which still has to be opened, while show runs the
// call that checks the Open right and leaves a window behind.
struct DentalList
{
    const char *name;
    std::function<TMasterList *()> make;
    std::function<void()> show;
    // These names go into the SQL text itself, because a ? parameter can stand for a value but not
    // for a table or a column. transField is the column of DentalLabTrans that holds the list's
    // key.
    const char *table, *key, *transField;
};

const DentalList Lists[] = {
    {"laboratories", [] { return new TDentalLabList; }, ShowDentalLabList, "DentalLab", "Lab_id", "Lab_ID"},
    {"technicians", [] { return new TDentalTechnical; }, ShowDentalTechnical, "Technicians", "Techn_id", "Techn_Id"},
};

class DentalLabLists : public MasterListsOnServer
{
protected:
    // Gives nullptr when the list refuses to open, so each caller asserts the result before using
    // it. The caller owns the form, which is destroyed at the end of its loop pass, before the
    // next list opens.
    std::unique_ptr<TMasterList> open(const DentalList &l)
    {
        std::unique_ptr<TMasterList> list(l.make());
        if (!list->OpenList())
            return nullptr;
        return list;
    }
    // Adds a row with the names through the toolbar; the key it got.
    int add(TMasterList &list, const QString &nameA, const QString &nameE)
    {
        list.btnAdd->click();
        EXPECT_EQ(list.db().State(), DataSetState::Insert) << messages.lastText().toStdString();
        list.db().FieldByName(QStringLiteral("Name_a")).SetAsString(nameA);
        list.db().FieldByName(QStringLiteral("Name_e")).SetAsString(nameE);
        list.btnSave->click();
        // The key is read only after the save: until then the new row carries key 0, as the first
        // test checks.
        return list.db().FieldByName(list.Spec().keyField).AsInteger();
    }
    // Asks the database with a query of its own instead of reading the list's dataset, so a name
    // that was only shown and not stored would fail the test.
    QString name(const DentalList &l, const char *field, int key)
    {
        return value(QStringLiteral("Select %1 From %2 Where %3 = ?")
                         .arg(QLatin1String(field), QLatin1String(l.table), QLatin1String(l.key)),
                     {key})
            .toString();
    }
};

TEST_F(DentalLabLists, NewRowsAreNumberedAtSavingWithBothNames)
{
    for (const DentalList &l : Lists) {
        SCOPED_TRACE(l.name);
        auto list = open(l);
        ASSERT_TRUE(list);
        // Both names blank: refused, and the row keeps its key 0.
        list->btnAdd->click();
        list->btnSave->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Arabic and English names."));
        EXPECT_EQ(list->db().State(), DataSetState::Insert);
        EXPECT_EQ(list->db().FieldByName(QString::fromLatin1(l.key)).AsInteger(), 0);
        EXPECT_EQ(count(QString::fromLatin1(l.table)), 0);
        // Cancelling leaves the refused row, so that add can start a fresh one. Clearing the
        // messages lets the later count of 0 speak for the two good saves alone.
        list->btnCancel->click();
        messages.clear();

        // Each row leaves the other name blank, so the copying is checked in both directions: the
        // English name into Name_a, then the Arabic one into Name_e. The refused row used up no
        // number, so the keys are 1 and 2.
        const int first = add(*list, QString(), QStringLiteral("Smile Lab"));
        const int second = add(*list, QStringLiteral("مختبر النور"), QString());
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        EXPECT_EQ(name(l, "Name_a", first), QStringLiteral("Smile Lab"));
        EXPECT_EQ(name(l, "Name_e", second), QStringLiteral("مختبر النور"));
    }
}

TEST_F(DentalLabLists, ARowATransactionNamesIsNotDeleted)
{
    // The one transaction names laboratory 2 and technician 2, which leaves row 1 of both tables
    // free. The loops below rely on this split.
    run("Insert Into DentalLab Values (1, 'أ', 'A'); Insert Into DentalLab Values (2, 'ب', 'B');"
        "Insert Into Technicians Values (1, 'أ', 'A'); Insert Into Technicians Values (2, 'ب', 'B');"
        "Insert Into DentalLabTrans (Trans_Id, Cust_ID, Lab_ID, Techn_Id, Tooth_id) Values (1, 1, 2, 2, 11)");
    for (const DentalList &l : Lists) {
        SCOPED_TRACE(l.name);
        auto list = open(l);
        ASSERT_TRUE(list);
        // The button follows the current row: moving to row 2 disables Delete, and moving on to
        // row 1 enables it again without reopening the list.
        ASSERT_TRUE(list->db().Locate(QString::fromLatin1(l.key), 2));
        EXPECT_FALSE(list->btnDelete->isEnabled());
        ASSERT_TRUE(list->db().Locate(QString::fromLatin1(l.key), 1));
        EXPECT_TRUE(list->btnDelete->isEnabled());
    }
    // A row that a transaction came to name after the list showed it, with
    // Delete still enabled here: the server keeps it.
    for (const DentalList &l : Lists) {
        SCOPED_TRACE(l.name);
        auto list = open(l);
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->db().Locate(QString::fromLatin1(l.key), 1));
        ASSERT_TRUE(list->btnDelete->isEnabled());
        // The row goes in after the button was found enabled, and the list is not reopened, so it
        // still offers Delete. For laboratories %1 becomes Lab_ID, and the new transaction names
        // laboratory 1.
        run(QStringLiteral("Insert Into DentalLabTrans (Trans_Id, Cust_ID, %1, Tooth_id) Values (2, 1, 1, 11)")
                .arg(QLatin1String(l.transField)));
        // The answer has to be waiting before the click, because the question is asked while the
        // click is still running.
        messages.queueAnswer(MessageButton::Yes);
        RunGuarded([&] { list->btnDelete->click(); });
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("appears in another related data")))
            << messages.lastText().toStdString();
        EXPECT_EQ(count(QString::fromLatin1(l.table), QStringLiteral("%1 = 1").arg(QLatin1String(l.key))), 1);
        // The next pass inserts Trans_Id 2 again for the other list, so this one is removed first.
        run("Delete From DentalLabTrans Where Trans_Id = 2");
    }
    // Once no transaction names it, it goes, after the question.
    run("Delete From DentalLabTrans");
    for (const DentalList &l : Lists) {
        SCOPED_TRACE(l.name);
        auto list = open(l);
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->db().Locate(QString::fromLatin1(l.key), 2));
        ASSERT_TRUE(list->btnDelete->isEnabled());
        messages.queueAnswer(MessageButton::Yes);
        list->btnDelete->click();
        // The question is still the last message after the click, so no refusal followed the Yes.
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("This record will be deleted.")));
        EXPECT_EQ(count(QString::fromLatin1(l.table), QStringLiteral("%1 = 2").arg(QLatin1String(l.key))), 0);
    }
}

TEST_F(DentalLabLists, EachListChecksTheRightsOfItsScreenKey)
{
    run("Insert Into DentalLab Values (1, 'أ', 'A'); Insert Into Technicians Values (1, 'أ', 'A')");
    const QString refused = QStringLiteral("You do not have permission to do this task");
    for (const DentalList &l : Lists) {
        SCOPED_TRACE(l.name);
        // A form is built just to read its right's key, and another for its window name. Each is a
        // temporary destroyed at the end of its statement, so FindOpenForm below cannot find
        // either of them.
        const QString key = std::unique_ptr<TMasterList>(l.make())->Spec().unitName;
        const QString window = std::unique_ptr<TMasterList>(l.make())->objectName();
        // Bit 1 is the right to open. With 2 | 4 | 8 = 14 the list may do everything else and
        // still shows no window; with 1 alone, further down, it opens but refuses to add, edit and
        // delete.
        allowOnly(key, 2 | 4 | 8);
        messages.clear();
        RunGuarded(l.show);
        EXPECT_EQ(FindOpenForm(window), nullptr);
        EXPECT_EQ(messages.lastText(), refused);

        allowOnly(key, 1);
        RunGuarded(l.show);
        QWidget *shown = FindOpenForm(window);
        EXPECT_NE(shown, nullptr);
        // The window must go before the next list of the same kind is opened. Deleting a null
        // pointer does nothing, so the check above need not stop the test.
        delete shown;
        auto list = open(l);
        ASSERT_TRUE(list);
        messages.clear();
        list->btnAdd->click();
        EXPECT_EQ(list->db().State(), DataSetState::Browse);
        EXPECT_EQ(messages.lastText(), refused);
        messages.clear();
        // Edit is called on the dataset itself, with no button in between, so this refusal does
        // not depend on a disabled control.
        RunGuarded([&] { list->db().Edit(); });
        EXPECT_EQ(list->db().State(), DataSetState::Browse);
        EXPECT_EQ(messages.lastText(), refused);
        messages.clear();
        // With a Yes waiting, an unanswered question cannot be what keeps the row: the refusal
        // must do it, and the count of 1 confirms that the row is still there.
        messages.queueAnswer(MessageButton::Yes);
        list->btnDelete->click();
        EXPECT_EQ(count(QString::fromLatin1(l.table)), 1);
        EXPECT_EQ(messages.lastText(), refused);
    }
}

TEST_F(DentalLabLists, ScreenshotsInEnglishAndArabic)
{
    ToolkitStart::run();
    run("Insert Into DentalLab Values (1, 'مختبر الابتسامة', 'Smile Lab'); Insert Into DentalLab Values (2, 'مختبر النور', 'Noor Lab');"
        "Insert Into Technicians Values (1, 'سالم أحمد', 'Salem Ahmad'); Insert Into Technicians Values (2, 'هدى علي', 'Huda Ali')");
    for (const bool arabic : {false, true}) {
        // The direction is set before the forms are built, and each one is then checked to have
        // taken it.
        Vel::SetAppRightToLeft(arabic);
        for (const DentalList &l : Lists) {
            auto list = open(l);
            ASSERT_TRUE(list);
            list->show();
            EXPECT_EQ(list->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_TRUE(list->grab().toImage().save(
                testsupport::screenshotFolder()
                + QStringLiteral("/%1-%2.png").arg(list->Spec().unitName, arabic ? "ar" : "en")));
        }
    }
}

} // namespace
