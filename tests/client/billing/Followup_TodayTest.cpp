// Today's follow-ups against the real server on loopback: which consultation
// lines the list holds (for every doctor and for one), "Follow-up done"
// writing the line's done flag and date, the opening's refusals, the single
// window and its doctor, and the screenshots.
#include "ReceptionOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Followup_Today.h"
#include "client/core/CommandRegistry.h"
#include "client/core/SettingsCalendar.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/MoneyStamps.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelDates.h"

#include <QApplication>
#include <QDate>

#include <gtest/gtest.h>

namespace {

// The dates are counted from the running day, because the list is defined by today and fixed dates
// would stop matching. QDate does the adding, so month and year ends are crossed correctly before
// the result becomes an integer date.
int dayFromToday(int days)
{
    return Vel::QDateToIntDate(QDate::currentDate().addDays(days));
}

// One invoice line of the fixture and whether each list holds it.
struct Line
{
    // Together these are the key of one Bills_b row. The row number alone repeats from invoice to
    // invoice, and the invoice number repeats from bill type to bill type.
    int type, id, row;
    const char *what;
    bool listed; // every doctor
    bool listedForDoctor; // doctor 4 only
};

// The rows must agree with the inserts in SetUp. Each line that is left out fails for one reason:
// its procedure's group, a date already past, the done flag or the bill type. That gives three
// lines for every doctor and two for doctor 4; the voided invoice's line is among them, so voiding
// does not hide a follow-up.
const Line lines[] = {
    {1, 1, 1, "consultation, follow-up tomorrow", true, true},
    {1, 1, 2, "medicine line, follow-up tomorrow", false, false},
    {2, 1, 1, "another doctor's consultation, follow-up today", true, false},
    {1, 2, 1, "voided invoice's consultation", true, true},
    {1, 3, 1, "consultation, follow-up yesterday", false, false},
    {1, 3, 2, "consultation already followed up", false, false},
    {3, 1, 1, "consultation on an invoice of another bill type", false, false},
};

class FollowupTodayOnServer : public ReceptionOnServer
{
protected:
    void SetUp() override
    {
        ReceptionOnServer::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be looked for here before anything is stored.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) Values "
            "(1001, 1, 12, 'أحمد', 'Ahmad', 1), (1002, 1, 13, 'سارة', 'Sara', 1)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (4, 'د. سالم', 'Dr Salem', 7), "
            "(5, 'د. هدى', 'Dr Huda', 7)",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (501, 1, 'كشف', 'Consultation'), "
            "(502, 15, 'دواء', 'Medicine')",
        }));
        const int yesterday = dayFromToday(-1), today = dayFromToday(0), tomorrow = dayFromToday(1);
        // %1 stands in two invoices, 1/1 and 3/1, and one arg() call fills both. Among the listed
        // ones the oldest is 2/1 (7 days ago), then 1/2 (5 days) and 1/1 (3 days). Invoice 1/3 is
        // older still at 8 days, so it would come first if it were let in by mistake.
        const QString bills =
            QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, "
                           "Clinic_id, Total_cost, Deleted) Values (1, 1, %1, 900, 1001, 4, 1, 100, 0), "
                           "(2, 1, %2, 900, 1002, 5, 1, 100, 0), (1, 2, %3, 900, 1002, 4, 1, 100, 1), "
                           "(1, 3, %4, 900, 1001, 4, 1, 100, 0), (3, 1, %1, 900, 1001, 4, 1, 100, 0)")
                .arg(dayFromToday(-3))
                .arg(dayFromToday(-7))
                .arg(dayFromToday(-5))
                .arg(dayFromToday(-8));
        const QString billLines =
            QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Followup_date, Followup_done) "
                           "Values (1, 1, 1, 501, %2, 0), (1, 1, 2, 502, %2, 0), (2, 1, 1, 501, %1, 0), "
                           "(1, 2, 1, 501, %2, 0), (1, 3, 1, 501, %3, 0), (1, 3, 2, 501, %2, 1), "
                           "(3, 1, 1, 501, %2, 0)")
                .arg(today)
                .arg(tomorrow)
                .arg(yesterday);
        ASSERT_NO_FATAL_FAILURE(store({bills, billLines}));
    }

    void TearDown() override
    {
        delete list;
        // Windows opened through a command are not held in the list member, so they are found by
        // object name. topLevelWidgets() returns its own list, which stays valid while the widgets
        // named in it are deleted.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FollowupToday"))
                delete w;
        ReceptionOnServer::TearDown();
    }

    // Reads the column from the database and not from the screen's dataset, so a test sees what
    // was really written even when the list has not been loaded again.
    QVariant lineValue(const char *column, int type, int id, int row) const
    {
        return value(QStringLiteral("Select %1 From Bills_b Where Bill_type = %2 And Bill_id = %3 And Row_id = %4")
                         .arg(QString::fromLatin1(column))
                         .arg(type)
                         .arg(id)
                         .arg(row));
    }
    // Locate also moves the cursor to the row it finds. The tests use this both to ask whether a
    // line is shown and to select it for the FollowupDone that comes next.
    bool listed(int type, int id, int row)
    {
        return list->db().Locate(QStringLiteral("Bill_type;Bill_id;row_id"), QVariantList{type, id, row});
    }
    // The member is set before Open, so TearDown deletes the screen even when opening fails. A
    // list opened earlier must be deleted first, as its pointer is overwritten here.
    void openList(std::optional<int> doctor = std::nullopt)
    {
        list = new TFollowupToday(doctor);
        ASSERT_TRUE(list->Open());
    }

    // Owned by the test. Whoever deletes it early sets it back to null, or TearDown would delete
    // it a second time.
    TFollowupToday *list = nullptr;
};

TEST_F(FollowupTodayOnServer, ListsOpenConsultationFollowupsForEveryDoctorOrOne)
{
    for (const bool forDoctor : {false, true}) {
        openList(forDoctor ? std::optional<int>(4) : std::nullopt);
        int expected = 0;
        for (const Line &l : lines) {
            const bool shown = forDoctor ? l.listedForDoctor : l.listed;
            // The bool adds 0 or 1, so the expected count comes from the table itself: 3 for every
            // doctor, 2 for doctor 4.
            expected += shown;
            EXPECT_EQ(listed(l.type, l.id, l.row), shown) << l.what << (forDoctor ? " (doctor 4)" : "");
        }
        // Locate cannot notice a row that is not in the table or one that is listed twice; the
        // count does.
        EXPECT_EQ(list->db().RecordCount(), expected);
        // Oldest consultation first.
        list->db().First();
        // The Locate calls moved the cursor, hence First() above. Every doctor's list starts with
        // 2/1 from 7 days ago; doctor 4 has no part in that invoice, so his starts with 1/2 from 5
        // days ago.
        EXPECT_EQ(list->db().FieldByName(QStringLiteral("Bill_type")).AsInteger(), forDoctor ? 1 : 2);
        EXPECT_EQ(list->db().FieldByName(QStringLiteral("Bill_id")).AsInteger(), forDoctor ? 2 : 1);
        // The doctor has to be part of the query sent to the server, with no such condition when
        // the list is for everyone.
        EXPECT_EQ(list->LastSql().contains(QStringLiteral(" and (a.Doctor_ID=4)")), forDoctor);
        delete list;
        list = nullptr;
    }
}

TEST_F(FollowupTodayOnServer, FollowupDoneClosesTheSelectedLineOnly)
{
    openList();
    // Selects the line that the button will act on.
    ASSERT_TRUE(listed(1, 2, 1));
    EXPECT_TRUE(list->G->ReadOnly());

    // "No" changes nothing.
    messages.queueAnswer(MessageButton::No);
    list->btnDone->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Attempting to end the follow-up session.")));
    EXPECT_EQ(messages.last().buttons.size(), 2) << messages.lastText().toStdString();
    EXPECT_EQ(lineValue("Followup_done", 1, 2, 1).toInt(), 0);

    messages.queueAnswer(MessageButton::Yes);
    // The same action is reached by the hot key this time, so both ways into it are covered by one
    // answer each.
    list->btnDone->hotKeyPressed(); // Space
    EXPECT_EQ(lineValue("Followup_done", 1, 2, 1).toInt(), 1);
    EXPECT_EQ(lineValue("Followup_Actual_date", 1, 2, 1).toInt(), TodayIntDate());
    // These two lines share a row number with the closed one, and the first shares its bill type
    // too. They stay open only if the update is bound to the whole key.
    EXPECT_EQ(lineValue("Followup_done", 1, 1, 1).toInt(), 0);
    EXPECT_EQ(lineValue("Followup_done", 2, 1, 1).toInt(), 0);
    EXPECT_FALSE(listed(1, 2, 1));
    // Three lines were listed and one was closed; the screen has loaded its list again by itself.
    EXPECT_EQ(list->db().RecordCount(), 2);

    // Marking the last lines leaves an empty list open; Space on it asks and
    // writes nothing.
    for (int left = 2; left > 0; --left) {
        messages.queueAnswer(MessageButton::Yes);
        // No line is located here: after each reload the cursor stands on a line that is still
        // open, so two rounds empty the list.
        RunGuarded([this] { list->FollowupDone(); });
    }
    EXPECT_TRUE(list->db().Active());
    EXPECT_TRUE(list->db().IsEmpty());
    // Drops the questions of the loop, so that the count below belongs to the call on the empty
    // list alone.
    messages.clear();
    RunGuarded([this] { list->FollowupDone(); });
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) From Bills_b Where Followup_done = 1")).toInt(), 4);
}

TEST_F(FollowupTodayOnServer, RefusedUpdateShowsTheServersError)
{
    openList();
    ASSERT_TRUE(listed(1, 1, 1));
    // The trigger makes the database fail any update of Bills_b and undo it, which gives a refusal
    // without a second user. It is SQLite's own syntax, so it goes through executeNative.
    const sql::SqlResult trigger = db->executeNative(QStringLiteral(
        "Create Trigger refuse_followup Before Update On Bills_b Begin Select Raise(Abort, 'line is locked'); End"));
    ASSERT_TRUE(trigger.ok) << trigger.error.toStdString();
    messages.queueAnswer(MessageButton::Yes);
    RunGuarded([this] { list->FollowupDone(); });
    // The question was asked first, so the last text is the error that followed the Yes.
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("line is locked"))) << messages.lastText().toStdString();
    EXPECT_EQ(lineValue("Followup_done", 1, 1, 1).toInt(), 0);
    EXPECT_TRUE(listed(1, 1, 1));
}

TEST_F(FollowupTodayOnServer, ResavingTheInvoiceKeepsAFollowupDone)
{
    openList();
    ASSERT_TRUE(listed(1, 1, 1));
    messages.queueAnswer(MessageButton::Yes);
    RunGuarded([this] { list->FollowupDone(); });
    ASSERT_EQ(lineValue("Followup_done", 1, 1, 1).toInt(), 1);

    // The consultation's price changed afterwards, the medicine line's too.
    ClientDataSet header, lines;
    ClientDataSet *h = &header, *l = &lines;
    // Both sets are read after FollowupDone, so the stamps taken from them describe the line with
    // its flag already set.
    OpenRemoteDataSet(h, QStringLiteral("FollowupTest_a"),
                      QStringLiteral("Select * From Bills_a Where Bill_type = 1 And Bill_id = 1"));
    // The order matters: the loop below pairs procedure 501 with row 1 and 502 with row 2 by
    // position only.
    OpenRemoteDataSet(l, QStringLiteral("FollowupTest_b"),
                      QStringLiteral("Select * From Bills_b Where Bill_type = 1 And Bill_id = 1 Order By Row_id"));
    ASSERT_TRUE(header.Active() && lines.Active());
    billing::InvoiceSaveRequest r;
    r.header.billType = 1;
    r.header.billId = 1;
    r.header.doctorId = 4;
    r.header.clinicId = 1;
    r.header.custId = 1001;
    r.header.followupDate = dayFromToday(1);
    r.original = InvoiceStampOf(header);
    for (const int procId : {501, 502}) {
        billing::LineChange change;
        change.kind = billing::LineChange::Update;
        // The stamp and the row number come from the current record, so both are taken before
        // Next() at the end of the round.
        change.original = LineStampOf(lines);
        change.line.rowId = lines.FieldByName(QStringLiteral("Row_id")).AsInteger();
        change.line.procId = procId;
        change.line.unitPrice = Currency(50);
        r.lines << change;
        lines.Next();
    }
    const billing::InvoiceSaveAnswer a = SaveInvoice(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(lineValue("Followup_done", 1, 1, 1).toInt(), 1);
    EXPECT_EQ(lineValue("Followup_Actual_date", 1, 1, 1).toInt(), TodayIntDate());
    // Closing the consultation leaves the medicine line open, as the count of 4 in the earlier
    // test shows. It is the save that carries the done flag over to it.
    EXPECT_EQ(lineValue("Followup_done", 1, 1, 2).toInt(), 1);
    // The save did not go through this screen, so the list has to be loaded again before it is
    // asked.
    list->Load();
    EXPECT_FALSE(listed(1, 1, 1));
}

TEST_F(FollowupTodayOnServer, OpeningRefusesWithoutTheRightOrWithAnEmptyList)
{
    // An entry that carries only the screen key, its other members left at their defaults, is
    // enough to refuse the screen.
    TzSecUsersFormPreviliges refused;
    refused.ScreenKey = QStringLiteral("Followup_Today");
    UserPrivileges = {refused};
    list = new TFollowupToday;
    EXPECT_FALSE(list->Open());
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    delete list;
    list = nullptr;
    // Without an entry for the screen the right is given, which the openings below depend on.
    UserPrivileges.clear();

    // Doctor 9 has no open follow-up: message 101 and no window.
    messages.clear();
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    // The fixture has invoices for doctors 4 and 5 only, so the list for doctor 9 is empty.
    RunCommand(QStringLiteral("ShowFollowupTodayForDoctor"), QStringLiteral("9"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("No follow-up sessions for today."));
    // Hidden windows are in topLevelWidgets() too, so the refused screen must have been deleted
    // and not just left unshown.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("FollowupToday"));

    // One window; opened again for a doctor it keeps its list of every doctor.
    messages.clear();
    RunCommand(QStringLiteral("ShowFollowupToday"));
    RunCommand(QStringLiteral("ShowFollowupTodayForDoctor"), QStringLiteral("4"));
    EXPECT_EQ(messages.count(), 0);
    QList<TFollowupToday *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TFollowupToday *>(w))
            open << f;
    ASSERT_EQ(open.size(), 1);
    // An empty doctor shows that the window of the first command was used again; a new one would
    // hold 4 and list two lines instead of three.
    EXPECT_FALSE(open.first()->Doctor());
    EXPECT_EQ(open.first()->db().RecordCount(), 3);
    // Equal smallest and largest sizes mean that the window cannot be resized.
    EXPECT_EQ(open.first()->minimumSize(), open.first()->maximumSize());
}

TEST_F(FollowupTodayOnServer, ScreenshotsInBothLanguages)
{
    // An empty list refuses to open, so the pictures depend on the fixture's open lines. When Open
    // fails the screen is deleted here, because null is returned and its pointer would be lost.
    screenshotBothLanguages(QStringLiteral("Followup_Today"), []() -> QWidget * {
        auto *screen = new TFollowupToday;
        if (!screen->Open()) {
            delete screen;
            return nullptr;
        }
        return screen;
    });
}

// A plain TEST is enough, since registering and looking up names needs no server.
TEST(FollowupTodayCommands, BothOpenProceduresAndTheScreenKeyAreRegistered)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowFollowupToday")));
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowFollowupTodayForDoctor")));
    EXPECT_EQ(ScreenCaption(u"Followup_Today", false), QStringLiteral("Followup Today"));
    // The true argument asks for the Arabic caption. The spaces at both its ends belong to the
    // text compared.
    EXPECT_EQ(ScreenCaption(u"Followup_Today", true), QStringLiteral(" المراجعات اليوم "));
}

} // namespace
