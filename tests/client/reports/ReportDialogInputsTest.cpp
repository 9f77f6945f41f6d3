// The report dialogs' date inputs offscreen, with the calendar answered by
// the test: the date-range box after one and two picks (Hijri with
// UseHijri), and the date pair, whose edits show the dates the filter uses:
// a picked date is stored and shown, a date typed by hand is read when the
// edit is left, one that is no date is refused with the date message and
// keeps its text, and both edits empty are refused on Ok. A dialog whose
// report previews without its template shows its built-in layout after the
// load error, against the application server on loopback.
#include "client/reports/PrintsOnServer.h"

#include "client/reports/ReportDialog.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/TvelBitBtn.h"

#include <QCoreApplication>
#include <QFocusEvent>

namespace {

class ReportDateInputsOffscreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = CurrentReportDatePicker();
        CurrentReportDatePicker() = [this](int) { return picks.empty() ? 0 : picks.takeFirst(); };
        SetupData = TAppSetupDataRec();
    }
    void TearDown() override { CurrentReportDatePicker() = saved; }

    // Moves the focus out of the edit, as leaving it does.
    static void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    ReportDatePicker saved;
    QList<int> picks;
    RecordingMessageService messages;
};

TEST_F(ReportDateInputsOffscreen, TheDateRangeBoxTakesOneAndTwoPicks)
{
    QWidget form;
    TReportDateRange box(&form);
    box.clear();
    picks = {20240301, 20240305, 20240310, 0};
    box.ButtonClick();
    EXPECT_EQ(box.text(), QStringLiteral("01/03/2024"));
    box.ButtonClick();
    EXPECT_EQ(box.text(), QStringLiteral("01/03/2024 05/03/2024"));
    box.ButtonClick();
    EXPECT_EQ(box.text(), QStringLiteral("01/03/2024 10/03/2024"));
    box.ButtonClick(); // cancelled: the box stays
    EXPECT_EQ(box.text(), QStringLiteral("01/03/2024 10/03/2024"));
    const ReportPeriod period = box.period();
    EXPECT_EQ(period.first, 20240301);
    EXPECT_EQ(period.last, 20240310);

    // With UseHijri today is a Hijri date.
    SetupData.UseHijri = true;
    box.setToday();
    const int today = TodayIntDate({true, 0, false});
    EXPECT_GT(today / 10000, 1400);
    EXPECT_EQ(box.text(), IntDateToSlashText(today));
}

TEST_F(ReportDateInputsOffscreen, TheDatePairUsesWhatItsEditsShow)
{
    QWidget form;
    TReportDatePair pair(&form, QStringLiteral("Please enter date or date range."), QStringLiteral("أدخل التاريخ"));
    pair.setDates(20240301, 20240301);
    picks = {20240305};
    pair.DateTo->ButtonClick();
    EXPECT_EQ(pair.DateTo->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(pair.last(), 20240305);

    // A date typed by hand counts once the edit is left.
    pair.DateFrom->setText(QStringLiteral("02/03/2024"));
    leave(pair.DateFrom);
    EXPECT_EQ(pair.first(), 20240302);
    EXPECT_EQ(messages.count(), 0);

    // One that is no date is refused with the date message and keeps its text.
    pair.DateFrom->setText(QStringLiteral("31/02/2024"));
    leave(pair.DateFrom);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter date or date range."));
    EXPECT_EQ(pair.DateFrom->text(), QStringLiteral("31/02/2024"));
    EXPECT_EQ(pair.first(), 20240302);
    EXPECT_THROW(pair.period(), SilentAbort);

    // A cleared edit leaves its side open; both cleared are refused.
    pair.DateFrom->clear();
    const ReportPeriod open = pair.period();
    EXPECT_EQ(open.first, 0);
    EXPECT_EQ(open.last, 20240305);
    pair.DateTo->clear();
    messages.clear();
    EXPECT_THROW(pair.period(), SilentAbort);
    EXPECT_EQ(messages.count(), 1);
}

// A member that previews without its template: its own layout stands in.
class BuiltInLayoutDialog : public TReportDialog
{
public:
    BuiltInLayoutDialog() : TReportDialog(memberSetup())
    {
        addDateRange();
        checkDateNotEmpty(1);
    }
    static ReportDialogSetup memberSetup()
    {
        ReportDialogSetup s;
        s.number = QStringLiteral("445");
        s.captionA = QStringLiteral("ايراد دخل مستخدم");
        s.templateName = QStringLiteral("missing_445");
        s.messages =
            TxBiStrings{{1, QStringLiteral("أدخل التاريخ"), QStringLiteral("Please enter date or date range.")}};
        s.builtInLayout =
            R"({"kind": "table", "dataset": "db2", "title": "[_Title]", "variables": {"_Title": "'User funds'"},
            "columns": [{"caption": "Bill", "field": "Bill_id"}, {"caption": "Total", "field": "Total_Cost",
                         "format": "#,##0.00", "total": "sum"}]})";
        return s;
    }

protected:
    QString buildSql(const ReportPeriod &period) override
    {
        return QStringLiteral("Select Bill_id, Total_Cost From Bills_a Where Bill_date Between %1 And %2")
            .arg(period.first)
            .arg(period.last);
    }
};

class ReportDialogOnServer : public PrintsOnServer
{};

TEST_F(ReportDialogOnServer, AReportThatPreviewsWithoutItsTemplateShowsItsOwnLayout)
{
    BuiltInLayoutDialog dialog;
    EXPECT_EQ(dialog.setup().provider, QStringLiteral("Rep_445db2")); // from the catalogue
    EXPECT_EQ(dialog.setup().reportDataset, QStringLiteral("db2"));
    EXPECT_TRUE(dialog.setup().previewsWithoutTemplate);
    dialog.show();
    dialog.DateRange->setText(QStringLiteral("05/03/2024"));
    dialog.btnOk->click();
    ASSERT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")));
    ASSERT_EQ(outputs.size(), 1u);
    const QStringList lines = texts(outputs[0].pages).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("156.00"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("User funds")));
    // The variables are skipped after a failed load: the title stays empty.
    EXPECT_TRUE(dialog.report.variable(QStringLiteral("_Title")).isNull());

    // An empty box is refused before anything is opened.
    dialog.DateRange->clear();
    dialog.btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter date or date range."));
    EXPECT_EQ(outputs.size(), 1u);
}

} // namespace
