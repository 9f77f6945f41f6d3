// Dates, money and marks as a receptionist meets them on the patient and
// master screens, against the real server on loopback, the windows driven
// by mouse clicks and typed keys offscreen, in English and in Arabic: a
// contract's start date is typed as a date (never appended to the stored
// number) and a day that does not exist is refused in the interface
// language with the text kept; the services list marks its active services
// with check marks that stay when its rows are read again.
#include "client/patients/PatientsOnServer.h"
#include "support/ContractRows.h"

#include "client/patients/List_Company.h"
#include "client/patients/List_Proc_b.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QTest>

namespace {

// Brings the patient fixture together with the helpers that drive a screen as a user would: find a
// row by its value, click it, and type over a field. The helpers use ASSERT, which leaves just the
// helper, so callers wrap the calls where a failure must end the test.
class ScreenForms : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        PatientsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        ToolkitStart::run();
    }
    void TearDown() override
    {
        // Put back here and not at the end of a test, because TearDown runs even when an ASSERT
        // has ended the test early in Arabic.
        Vel::SetAppRightToLeft(false);
        PatientsOnServer::TearDown();
    }

    // Pending events are handled first so that the grid is laid out and the cell has a place. The
    // click goes to the viewport, whose coordinates visualRect uses.
    static void clickRow(TqalDBGrid &grid, int row, int column = 0)
    {
        QApplication::processEvents();
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        ASSERT_TRUE(cell.isValid()) << "row " << row;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Returns the first matching row counted from 0, or -1 if there is none. The scope makes
    // FieldByName read the row of the loop, so no click or Locate is needed to look through the
    // rows.
    static int rowOf(ClientDataSet &ds, const char *field, int value)
    {
        for (int row = 0; row < ds.RowCount(); ++row) {
            ClientDataSet::ActiveRecordScope scope(ds, row);
            if (ds.FieldByName(QString::fromLatin1(field)).AsInteger() == value)
                return row;
        }
        return -1;
    }
    // The click gives the field the focus, End and then Shift+Home select its whole text, and the
    // first typed key replaces it. Without the selection the new date would be inserted into the
    // old one.
    static void typeInto(QWidget *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(ScreenForms, AContractDateIsTypedAsADateAndOnlyARealDayIsTaken)
{
    run(testsupport::CompanySql(3, QStringLiteral("Acme")) + QLatin1Char(';')
        + testsupport::ContractSql(7, 3, 20250101, 20251231) + QLatin1Char(';')
        + testsupport::ContractDetailsSql(7, 2, 12));
    // The rows depend on each other: the English pass stores 20250201, which the Arabic pass
    // expects to see first as 01/02/2025. The day comes first in both languages, and 15/3/2025
    // shows that a month of one digit is taken.
    const struct
    {
        bool arabic;
        const char *shownFirst;
        const char *typed;
        int stored;
        const char *refusal;
    } cases[] = {
        {false, "01/01/2025", "01/02/2025", 20250201, "Invalid date value."},
        {true, "01/02/2025", "15/3/2025", 20250315, "قيمة التاريخ غير صحيحة."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        messages.clear();
        TListCompany screen;
        // A fixed day inside the contract's year, 20250101 to 20251231, so that the outcome does
        // not depend on when the test runs.
        screen.Today = [] { return 20250615; };
        ASSERT_TRUE(screen.OpenScreen()) << messages.lastText().toStdString();
        screen.resize(1200, 720);
        screen.show();
        screen.activateWindow();
        // Keys and focus changes need an active window, and the refusal further down depends on
        // the field losing the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        ASSERT_NO_FATAL_FAILURE(clickRow(*screen.GCompanies, rowOf(screen.Companies(), "Company_id", 3)));
        // Clicking the company must have made contract 7 the current one, or the date would be
        // typed into another row.
        ASSERT_EQ(screen.Contracts().FieldByName(QStringLiteral("Contract_id")).AsInteger(), 7);
        EXPECT_EQ(screen.xDate_Start->text(), QString::fromLatin1(c.shownFirst));

        typeInto(screen.xDate_Start, QString::fromLatin1(c.typed));
        QTest::mouseClick(screen.btnContractSave, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(value("Select Date_Start From company_Contracts Where Contract_id = 7").toInt(), c.stored);
        // After the save the field shows the stored number written out in full: 20250315 becomes
        // 15/03/2025, not the typed 15/3/2025.
        EXPECT_EQ(screen.xDate_Start->text(), QDate::fromString(QString::number(c.stored), QStringLiteral("yyyyMMdd"))
                                                  .toString(QStringLiteral("dd/MM/yyyy")));

        // A day February does not have: refused as the edit is left, the text stays to be mended.
        typeInto(screen.xDate_Start, QStringLiteral("31/02/2025"));
        QTest::keyClick(screen.xDate_Start, Qt::Key_Tab);
        // Waits for the message, because it need not be there yet when the key press returns.
        ASSERT_TRUE(testsupport::waitFor([&] { return messages.count() > 0; }));
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(screen.xDate_Start->text(), QStringLiteral("31/02/2025"));
        // The refused text stands in the field alone; the dataset keeps the last good date.
        EXPECT_EQ(screen.Contracts().FieldByName(QStringLiteral("Date_Start")).AsInteger(), c.stored);
        QApplication::processEvents();
        EXPECT_TRUE(screen.grab().save(
            testsupport::screenshotFolder()
            + (c.arabic ? QStringLiteral("/ContractDate-ar.png") : QStringLiteral("/ContractDate-en.png"))));
        // Drops the refused edit. The check after it makes sure that leaving this way wrote
        // nothing to the database.
        QTest::mouseClick(screen.btnContractCancel, Qt::LeftButton);
        EXPECT_EQ(value("Select Date_Start From company_Contracts Where Contract_id = 7").toInt(), c.stored);
    }
}

TEST_F(ScreenForms, ActiveServicesAreMarkedAndStayMarkedWhenTheRowsAreReadAgain)
{
    // Makes sure that the group has at least one inactive service, so that both marks can be
    // compared.
    run("Update Proc_b Set Is_active = 0 Where Proc_id = 12");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TListProc_b services;
        ASSERT_TRUE(services.OpenList()) << messages.lastText().toStdString();
        services.resize(1100, 600);
        services.show();
        const int group = value("Select Group_id From Proc_b Where Proc_id = 12").toInt();
        // The lowest numbered group other than that of service 12, to click away to. Numbers of 0
        // and below are left out.
        const int other =
            value(QStringLiteral("Select Min(Item_id) From Proc_a Where Item_id > 0 And Item_id <> %1").arg(group))
                .toInt();
        const int column = FindGridColumn(*services.G, QStringLiteral("Is_active"));
        ASSERT_GE(column, 0);
        // Two rounds, since the marks must come from the data at each reading and not just from
        // the first filling of the grid.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first reading" : "read again");
            // Clicking another group and back reads the services of the group anew.
            ASSERT_NO_FATAL_FAILURE(clickRow(*services.GMaster, rowOf(services.Master(), "Item_id", other)));
            ASSERT_NO_FATAL_FAILURE(clickRow(*services.GMaster, rowOf(services.Master(), "Item_id", group)));
            ASSERT_EQ(services.Master().FieldByName(QStringLiteral("Item_id")).AsInteger(), group);
            int marks = 0;
            for (int row = 0; row < services.db().RowCount(); ++row) {
                ClientDataSet::ActiveRecordScope scope(services.db(), row);
                const bool active = services.db().FieldByName(QStringLiteral("Is_active")).AsBoolean();
                // Reads the text the grid's model shows for the cell: P for an active service, O
                // for an inactive one, compared with the field of the same row.
                const QString shown = services.G->model()->index(row, column).data().toString();
                EXPECT_EQ(shown, active ? QStringLiteral("P") : QStringLiteral("O")) << "row " << row;
                // Counts the inactive rows. Without service 12 among them the loop could pass
                // having seen one kind of mark or no rows at all.
                marks += !active;
            }
            EXPECT_GE(marks, 1) << "service 12 is inactive";
        }
        QApplication::processEvents();
        EXPECT_TRUE(services.grab().save(
            testsupport::screenshotFolder()
            + (arabic ? QStringLiteral("/ServicesMarks-ar.png") : QStringLiteral("/ServicesMarks-en.png"))));
    }
}

} // namespace
