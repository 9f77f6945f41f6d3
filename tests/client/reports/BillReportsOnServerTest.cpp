// The bill, voucher and income reports against the application server on
// loopback, over one day made through the money saves: cash invoice A (156,
// patient discount 10, net 146) paid 146 in cash with its first payment;
// company invoice D (194, company share 144, net 50) collected 30 in cash,
// that voucher deleted, then 50 by cheque; cash invoice V (80) voided. Each
// report is run through its dialog and its rendered pages and dataset are
// checked: the rows, the greyed voided and deleted rows of 409, 412, 429 and
// 430 (only with "ShowDeleted"), and the exact money and totals. An
// adjustment of 50 on D then shows in report 436. A missing 443 template
// previews the built-in layout after the load error.
#include "client/reports/BillReportsOnServer.h"

#include "client/reports/Rep_Generic.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Table-driven: each case opens one dialog, runs it through run() and compares the row count, the
// black texts, the grey texts and the texts after the total caption. 409 and 412 see the cash
// invoices, 429 and 430 the company invoice, so the expected rows come from different halves of
// the seeded day.
TEST_F(BillReportsOnServer, BillsAndReceiptsShowVoidedAndDeletedRowsGreyedOnlyWhenAsked)
{
    struct Case
    {
        // Given to SCOPED_TRACE, since all cases share the same EXPECT lines and a failure would
        // not otherwise tell which report it came from.
        const char *name;
        std::function<std::unique_ptr<TBillReportDialog>()> open;
        bool showDeleted;
        int rows; // in the dataset: voided and deleted ones too
        QStringList black; // printed in black
        QStringList grey; // printed in grey
        QStringList absent;
        QStringList totals; // after "Grand total" or its twin
        // Must equal a printed text exactly: totals() searches for it and returns an empty list
        // when it is not found.
        QString totalCaption;
    };
    const QString grand = QStringLiteral("Grand total");
    const QString withoutDeleted = QStringLiteral("Total without deleted records");
    // Generic over the dialog type, so the box is set while the concrete type is still known. The
    // pointer then moves into the base-class pointer that the table stores.
    const auto show = [](auto dialog, bool on) {
        dialog->cbShowDeleted->setChecked(on);
        return std::unique_ptr<TBillReportDialog>(std::move(dialog));
    };
    // Money by example: 409 lists A at 146.00 and voided V, greyed, with number 2 and 0.00, so its
    // total is 146.00 with or without the box. 430 lists the deleted 30.00 and the cheque of
    // 50.00, and its total stays 50.00, not 80.00.
    const Case cases[] = {
        // 409 reads the patient's Arabic name alone.
        {"409 with ShowDeleted",
         [&] { return show(std::make_unique<TRep409>(), true); },
         true,
         2,
         {QStringLiteral("146.00"), QStringLiteral("سالم علي")},
         {QStringLiteral("2"), QStringLiteral("0.00"), QStringLiteral("Voided")},
         {},
         {QStringLiteral("146.00")},
         grand},
        {"409 without",
         [&] { return show(std::make_unique<TRep409>(), false); },
         false,
         2,
         {QStringLiteral("146.00")},
         {},
         {QStringLiteral("Voided"), QStringLiteral("0.00")},
         {QStringLiteral("146.00")},
         grand},
        {"429",
         [&] { return show(std::make_unique<TRep429>(), true); },
         true,
         1,
         {QStringLiteral("50.00"), QStringLiteral("Nora Saad"), QStringLiteral("Dr. Mona")},
         {},
         {QStringLiteral("Voided")},
         {QStringLiteral("50.00")},
         grand},
        {"412 with ShowDeleted",
         [&] { return show(std::make_unique<TRep412>(), true); },
         true,
         1,
         {QStringLiteral("146.00"), QStringLiteral("Collecting slip")},
         {},
         {QStringLiteral("Deleted")},
         {QStringLiteral("0.00"), QStringLiteral("146.00")},
         withoutDeleted},
        {"430 with ShowDeleted",
         [&] { return show(std::make_unique<TRep430>(), true); },
         true,
         2,
         {QStringLiteral("50.00"), QStringLiteral("Nora Saad")},
         {QStringLiteral("30.00"), QStringLiteral("Deleted")},
         {},
         {QStringLiteral("0.00"), QStringLiteral("50.00")},
         withoutDeleted},
        {"430 without",
         [&] { return show(std::make_unique<TRep430>(), false); },
         false,
         2,
         {QStringLiteral("50.00")},
         {},
         {QStringLiteral("30.00"), QStringLiteral("Deleted")},
         {QStringLiteral("0.00"), QStringLiteral("50.00")},
         withoutDeleted},
    };
    // A new dialog is opened for every case, so no checkbox or dataset state passes from one case
    // to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBillReportDialog> dialog = c.open();
        // The reference points into the fixture's outputs, which the next run() clears, so it must
        // not be kept past this iteration. If nothing was previewed, run() records a failure and
        // returns an empty Output, and the checks below still run without a crash.
        const Output &out = run(*dialog);
        // The count does not depend on the box: 409 expects 2 rows and 430 expects 2 rows both
        // ways. Hidden rows are therefore left out of the pages, not out of the dataset.
        EXPECT_EQ(dialog->db.RecordCount(), c.rows);
        // Black means exactly Qt::black; printed() puts a text of any other colour in the grey
        // list.
        const QStringList black = printed(out.pages, false);
        const QStringList grey = printed(out.pages, true);
        // contains() compares whole texts, so an expected 0.00 is not satisfied by 50.00.
        for (const QString &t : c.black)
            EXPECT_TRUE(black.contains(t)) << t.toStdString() << "\n" << black.join(u'|').toStdString();
        for (const QString &t : c.grey)
            EXPECT_TRUE(grey.contains(t)) << t.toStdString() << "\n" << grey.join(u'|').toStdString();
        // A case that expects no grey demands that nothing at all is printed in another colour.
        // Without this check an unexpected greyed row would pass, as the loop above has nothing to
        // look for.
        if (c.grey.isEmpty()) {
            EXPECT_TRUE(grey.isEmpty()) << grey.join(u'|').toStdString();
        }
        // Looked for in both colours, so a hidden row may not come back as black text either.
        for (const QString &t : c.absent)
            EXPECT_FALSE(black.contains(t) || grey.contains(t)) << t.toStdString();
        // The whole list is compared, so an extra, missing or reordered total fails too. For 412
        // and 430 the first figure after the caption is 0.00 and the second is the money received.
        EXPECT_EQ(totals(out.pages, c.totalCaption), c.totals);
    }
}

// Compares the dataset of 436 bill by bill, then its grand totals, and runs the same dialog again
// after an adjustment to see which columns move and which stay.
TEST_F(BillReportsOnServer, ClinicsIncomeSumsEachBillsVouchersByKind)
{
    TRep436 dialog;
    run(dialog);
    // Reads the dataset afresh on each call, so it must be called again after every run(). The key
    // is type/number, such as 2/1 for D. Values are appended, so a bill that appeared on two rows
    // would hold 14 values instead of 7 and fail the comparison.
    const auto rows = [&] {
        std::map<QString, std::vector<QString>> out;
        ClientDataSet &db = dialog.db;
        for (db.First(); !db.Eof(); db.Next()) {
            const QString bill = db.FieldByName(QStringLiteral("Bill_type")).AsString() + u'/'
                                 + db.FieldByName(QStringLiteral("Bill_id")).AsString();
            // This order is the order of the figures in every money() list below; changing one
            // means changing the other.
            for (const char *f : {"Total_cost", "Income", "Co_disc", "Amount", "adjust", "Cash", "span"})
                out[bill].push_back(db.FieldByName(QString::fromLatin1(f)).AsString());
        }
        return out;
    };
    using Values = std::vector<QString>;
    // Dataset values come as plain numbers such as 156, while the pages print 156.00, so these
    // lists carry no decimals.
    const auto money = [](std::initializer_list<const char *> values) {
        Values out;
        for (const char *v : values)
            out.push_back(QString::fromLatin1(v));
        return out;
    };
    // A: 156 less the patient discount of 10 is an Income of 146. D: an Income of 194 less the
    // company's 144 leaves an Amount of 50, and its cheque shows under span, not under Cash.
    std::map<QString, Values> got = rows();
    // No voided V (1/2); A paid in cash, D by cheque (the deleted 30 left out).
    EXPECT_EQ(got,
              (std::map<QString, Values>{{QStringLiteral("1/1"), money({"156", "146", "0", "146", "0", "146", "0"})},
                                         {QStringLiteral("2/1"), money({"194", "194", "144", "50", "0", "0", "50"})}}));
    // Column sums of the two bills: 156 + 194 = 350, 146 + 194 = 340, 0 + 144 = 144, 146 + 50 =
    // 196, no adjustment, 146 in cash and 50 under span. The last figure, 2, matches the number of
    // bills.
    EXPECT_EQ(totals(outputs[0].pages, QStringLiteral("Grand total")),
              (QStringList{QStringLiteral("350.00"), QStringLiteral("340.00"), QStringLiteral("144.00"),
                           QStringLiteral("196.00"), QStringLiteral("0.00"), QStringLiteral("146.00"),
                           QStringLiteral("50.00"), QStringLiteral("2")}));

    // An adjustment debit of 50 on D takes its paid amount to 0.
    finance::VoucherSaveRequest adjust;
    // Unlike the collecting vouchers of the fixture, this one carries its money in debits. Type 2
    // and number 1 attach it to D.
    adjust.voucher.transType = finance::Adjustment;
    adjust.voucher.transDate = Day;
    adjust.voucher.billType = 2;
    adjust.voucher.billId = 1;
    adjust.voucher.debits = 50;
    // Fatal on failure, because the figures expected from the second run depend on this voucher.
    ASSERT_TRUE(SaveVoucher(adjust).ok());
    // The dialog is reused on purpose: pressing Ok again has to read the new voucher from the
    // server.
    run(dialog);
    got = rows();
    // Amount goes from 50 to 50 - 50 = 0 and adjust becomes -50, while span keeps the 50 of the
    // cheque. A missing bill would give an empty list through operator[] and fail here, not crash.
    EXPECT_EQ(got[QStringLiteral("2/1")], money({"194", "194", "144", "0", "-50", "0", "50"}));
    // The adjustment belongs to D, so A must keep the figures of the first run.
    EXPECT_EQ(got[QStringLiteral("1/1")], money({"156", "146", "0", "146", "0", "146", "0"}));
}

// Each case checks three things: the template that was previewed, one dataset column row by row,
// and whole lines of the pages. The deleted 30 and the voided 80 are the amounts that must not
// turn up.
TEST_F(BillReportsOnServer, IncomeOfAUserADoctorAClinicAndATechnician)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TBillReportDialog>()> open;
        const char *file;
        QString field; // a dataset column
        QStringList values; // its values, row by row
        QStringList shown; // printed
        QStringList absent;
    };
    const QString admin = QString::number(adminId);
    // The sums come from the two live bills: 146 + 50 = 196 received and, in 459, 146 + 194 = 340
    // billed. 509 has one row although technician 5 is on two lines, because the second line
    // belongs to voided V.
    const Case cases[] = {
        {"413 for the user: cash and cheque in their pay-method groups",
         [] { return std::unique_ptr<TBillReportDialog>(new TRep413); },
         "413.json",
         QStringLiteral("Credits"),
         {QStringLiteral("146"), QStringLiteral("50")},
         {QStringLiteral("Pay method: Cash"), QStringLiteral("Pay method: Cheque"), QStringLiteral("146.00"),
          QStringLiteral("50.00"), QStringLiteral("196.00")},
         {QStringLiteral("30.00")}},
        {"414 for the doctor, normal patients",
         [] {
             // The doctor is chosen after show() and before run(), which then only fills in the
             // dates and presses Ok.
             auto d = std::make_unique<TRep414>();
             d->show(); // the lists are filled before the dialog shows
             d->Doctor_id->setData(QStringLiteral("43"));
             // Doctor 43 has both bills, so it is this choice that leaves A's 146 and drops D's
             // 50.
             d->PatientKindRadios->setKind(PatientKind::Normal);
             return std::unique_ptr<TBillReportDialog>(std::move(d));
         },
         "414.json",
         QStringLiteral("Credits"),
         {QStringLiteral("146")},
         {QStringLiteral("146.00"), QStringLiteral("Salem Ali")},
         {QStringLiteral("50.00")}},
        {"414 for the doctor, company patients",
         [] {
             auto d = std::make_unique<TRep414>();
             d->show(); // the lists are filled before the dialog shows
             d->Doctor_id->setData(QStringLiteral("43"));
             // The counterpart of the case above: D's cheque of 50 remains, and the deleted 30
             // must not be counted with it.
             d->PatientKindRadios->setKind(PatientKind::Company);
             return std::unique_ptr<TBillReportDialog>(std::move(d));
         },
         "414.json",
         QStringLiteral("Credits"),
         {QStringLiteral("50")},
         {QStringLiteral("50.00")},
         {QStringLiteral("30.00")}},
        {"415 for the clinic",
         [] {
             auto d = std::make_unique<TRep415>();
             d->show(); // the lists are filled before the dialog shows
             // No patient kind is chosen here, so both A and D of clinic 42 are expected.
             d->Clinic_id->setData(QStringLiteral("42"));
             return std::unique_ptr<TBillReportDialog>(std::move(d));
         },
         "415.json",
         QStringLiteral("Credits"),
         {QStringLiteral("146"), QStringLiteral("50")},
         {QStringLiteral("196.00")},
         {QStringLiteral("30.00")}},
        {"435 two visits",
         [] { return std::unique_ptr<TBillReportDialog>(new TRep435); },
         "435.json",
         QStringLiteral("Bill_id"),
         {QStringLiteral("1"), QStringLiteral("1")},
         {QStringLiteral("Salem Ali"), QStringLiteral("Nora Saad"), QStringLiteral("Dental")},
         {}},
        {"459 the doctor's bills",
         [] { return std::unique_ptr<TBillReportDialog>(new TRep459); },
         "459.json",
         QStringLiteral("BillDate"),
         {QStringLiteral("05/03/2024"), QStringLiteral("05/03/2024")},
         {QStringLiteral("Doctor: Dr. Mona"), QStringLiteral("340.00"), QStringLiteral("196.00")},
         {QStringLiteral("80.00")}},
        {"509 the technician's lines, none of the voided bill",
         [] { return std::unique_ptr<TBillReportDialog>(new TRep509); },
         "509.json",
         QStringLiteral("Proc_id"),
         {QStringLiteral("911")},
         {QStringLiteral("Technician: Lab technician"), QStringLiteral("100.00"), QStringLiteral("05/03/2024")},
         {QStringLiteral("80.00")}},
        {"451 normal bills",
         [] {
             auto d = std::make_unique<TRep451>();
             // Set before the dialog is first shown, unlike the doctor and clinic choices above,
             // so the choice has to survive the show() inside run().
             d->PatientKindRadios->setKind(PatientKind::Normal);
             return std::unique_ptr<TBillReportDialog>(std::move(d));
         },
         "451.json",
         QStringLiteral("Bill_id"),
         {QStringLiteral("1")},
         {QStringLiteral("Salem Ali"), QStringLiteral("156.00"), QStringLiteral("10.00"), QStringLiteral("146.00")},
         {QStringLiteral("80.00"), QStringLiteral("Nora Saad")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBillReportDialog> dialog = c.open();
        const Output &out = run(*dialog);
        EXPECT_EQ(out.file, QString::fromLatin1(c.file));
        // Compares order and number of rows as well as values: 146 before 50 is part of the
        // expectation.
        EXPECT_EQ(column(dialog->db, c.field), c.values);
        // Split into lines so that contains() matches a whole line. In a plain substring search,
        // an absent 80.00 would be found inside 180.00.
        const QStringList lines = texts(out.pages).split(u'\n');
        for (const QString &t : c.shown)
            EXPECT_TRUE(lines.contains(t)) << t.toStdString() << "\n" << lines.join(u'|').toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(lines.contains(t)) << t.toStdString();
    }
    // Report 413 opens with the logged-in user chosen and titles with the user.
    TRep413 user;
    // No user is set before this run; the next check relies on the dialog having chosen one
    // itself.
    run(user);
    EXPECT_EQ(user.User_id->Data(), admin);
    // Searched in the unsplit text, since the title is one text with a line break between the user
    // and the date.
    EXPECT_TRUE(texts(outputs[0].pages).contains(admin + QStringLiteral(": Admin\r\nTue. 5 March, 2024")));
}

// The layout choice decides three things together: the template file, the name of the dataset
// given to the report, and which bill is listed. The normal layout expects the _1 template, db3
// and A; the company layout expects the plain template, db2 and D.
TEST_F(BillReportsOnServer, UserIncomeAndFundsInBothLayouts)
{
    struct Case
    {
        const char *name;
        bool funds; // 445, else 443
        bool company;
        const char *file;
        QString dataset;
        QStringList fields;
        QStringList values; // of the one row
    };
    // In 445 the Discount column holds the patient discount of 10 for A but the company share of
    // 144 for D. NetCost follows from it: 156 - 10 = 146 and 194 - 144 = 50.
    const Case cases[] = {
        {"443 normal",
         false,
         false,
         "443_1.json",
         QStringLiteral("db3"),
         {QStringLiteral("Bill_id"), QStringLiteral("Total_Cost"), QStringLiteral("Pat_disc"),
          QStringLiteral("Amount")},
         {QStringLiteral("1"), QStringLiteral("156"), QStringLiteral("10"), QStringLiteral("146")}},
        {"443 company",
         false,
         true,
         "443.json",
         QStringLiteral("db2"),
         {QStringLiteral("Bill_id"), QStringLiteral("Total_Cost"), QStringLiteral("Co_disc"), QStringLiteral("Amount"),
          QStringLiteral("Contract_Name_e")},
         {QStringLiteral("1"), QStringLiteral("194"), QStringLiteral("144"), QStringLiteral("50"),
          QStringLiteral("C3")}},
        {"445 normal",
         true,
         false,
         "445_1.json",
         QStringLiteral("db3"),
         {QStringLiteral("Bill_id"), QStringLiteral("Credit"), QStringLiteral("Debit"), QStringLiteral("Discount"),
          QStringLiteral("NetCost")},
         {QStringLiteral("1"), QStringLiteral("146"), QStringLiteral("0"), QStringLiteral("10"),
          QStringLiteral("146")}},
        {"445 company",
         true,
         true,
         "445.json",
         QStringLiteral("db2"),
         {QStringLiteral("Bill_id"), QStringLiteral("Credit"), QStringLiteral("Debit"), QStringLiteral("Discount"),
          QStringLiteral("NetCost"), QStringLiteral("TotalAmount")},
         {QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("144"), QStringLiteral("50"),
          QStringLiteral("50")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBillReportDialog> dialog;
        // Borrowed from the dialog, which keeps ownership. It is taken while the concrete type is
        // known, and stays valid after the move because only the owning pointer changes hands, not
        // the dialog itself.
        TqalLookupCombo *users = nullptr;
        if (c.funds) {
            auto d = std::make_unique<TRep445>();
            users = d->User_id;
            dialog = std::move(d);
        } else {
            auto d = std::make_unique<TRep443>();
            users = d->User_id;
            dialog = std::move(d);
        }
        dialog->show();
        users->setData(QString::number(adminId));
        // Found by object name because the dialog is held by its base type here. Both dialogs must
        // keep these two names, as the result is used without a null check.
        dialog
            ->findChild<TvelRadioButton *>(c.company ? QStringLiteral("rbCompanyLayout")
                                                     : QStringLiteral("rbNormalLayout"))
            ->setChecked(true);
        const Output &out = run(*dialog);
        EXPECT_EQ(out.file, QString::fromLatin1(c.file));
        // Fatal on failure, since the values below are read from this single row. One row also
        // shows that the other kind of bill was left out.
        ASSERT_EQ(dialog->db.RecordCount(), 1);
        // The template finds its data by this name, so the dataset must be registered under the
        // one that belongs to the chosen layout.
        EXPECT_EQ(dialog->report.context().datasets.count(c.dataset), 1u);
        QStringList values;
        dialog->db.First();
        for (const QString &f : c.fields)
            values << dialog->db.FieldByName(f).AsString();
        EXPECT_EQ(values, c.values);
        EXPECT_TRUE(texts(out.pages).contains(QStringLiteral(" Tue. 5 March, 2024"))); // the T1 title
    }
}

// Covers both outcomes of a missing template: 443 reports the error and still previews, 436
// reports the error and stops.
TEST_F(BillReportsOnServer, AMissing443TemplatePreviewsTheBuiltInLayoutAfterTheLoadError)
{
    const QString empty = home.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // Points the reports at a folder just created with nothing in it. It is done before either
    // dialog exists and holds for both of them.
    CurrentReportEnvironment().reportsPath = empty + u'/';
    TRep443 dialog;
    dialog.show();
    dialog.DateRange->setText(QStringLiteral("05/03/2024"));
    dialog.User_id->setData(QString::number(adminId));
    dialog.rbNormalLayout->setChecked(true);
    // Cleared right before Ok, so that the counts below belong to this click alone.
    messages.clear();
    outputs.clear();
    dialog.btnOk->click();
    ASSERT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")))
        << messages.lastText().toStdString();
    // The message does not replace the preview: one of each is expected from the same click.
    ASSERT_EQ(outputs.size(), 1u);
    const QStringList lines = texts(outputs[0].pages).split(u'\n');
    // The list contains Arabic text, so it is decoded as UTF-8; fromLatin1, used elsewhere for
    // plain names, would garble it. The built-in layout is expected to print the patient's Arabic
    // name.
    for (const char *t : {"User income", "سالم علي", "156.00", "10.00", "146.00"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(t))) << t << "\n" << lines.join(u'|').toStdString();
    // The title variable is left at the layout's own default.
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("March")));

    // Another report without its template shows the error and no preview.
    TRep436 clinics;
    messages.clear();
    outputs.clear();
    // Driven by hand and not through run(), which expects exactly one output and would fail where
    // none is wanted.
    clinics.show();
    clinics.btnOk->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(outputs.empty());
}

// In the report browser "Clinic's daily funds" is reached by one click from
// another report, and its Ok, by the mouse or by Enter, runs it: the
// preview, or the message that tells what is missing; never nothing (the
// focus the dialog moves to its clinic list as Ok starts no longer takes the
// mouse's press from Ok).
TEST_F(BillReportsOnServer, TheBrowsersOkAlwaysRunsTheSelectedReport)
{
    ReportEntryScope entries;
    // Comes before any browser is built, because click() below needs the tree nodes of these
    // entries.
    RegisterReportsEntries();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Set before the browser is constructed, so that the whole window is built in the
        // direction under test.
        Vel::SetAppRightToLeft(arabic);
        TRepGenric browser;
        browser.resize(1100, 560);
        browser.show();
        browser.activateWindow();
        // The keyboard and focus steps below need an active window, so the test stops here if the
        // window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
        // An ASSERT inside a lambda leaves only the lambda, which is why the calls are wrapped in
        // ASSERT_NO_FATAL_FAILURE. The parent is expanded and the node scrolled into view first,
        // because an item that is not visible has no usable rectangle to click. The rectangle is
        // in viewport coordinates, so the click goes to the viewport.
        const auto click = [&](const char *key) {
            QTreeWidgetItem *node = browser.nodeOf(QString::fromLatin1(key));
            ASSERT_NE(node, nullptr);
            node->parent()->setExpanded(true);
            browser.tv1->scrollToItem(node);
            QTest::mouseClick(browser.tv1->viewport(), Qt::LeftButton, {}, browser.tv1->visualItemRect(node).center());
        };
        ASSERT_NO_FATAL_FAILURE(click("PrintRep414"));
        ASSERT_NO_FATAL_FAILURE(click("PrintRep415"));
        // Two reports were clicked, yet one page is expected: the second choice takes the place of
        // the first.
        ASSERT_EQ(browser.pgc1->PageCount(), 1);
        auto *dialog = browser.pgc1->Pages(0)->findChild<TRep415 *>();
        ASSERT_NE(dialog, nullptr) << "the clinic's report, not the doctor's";
        dialog->DateRange->setText(QStringLiteral("05/03/2024"));

        // No clinic chosen: Ok says so.
        outputs.clear();
        messages.clear();
        // A real press and release, not the btnOk->click() that run() uses: only this way can a
        // focus change between the two take the click away from the button.
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        EXPECT_TRUE(outputs.empty());
        ASSERT_EQ(messages.count(), 1) << "Ok never shows nothing";
        // A clinic chosen: Ok by the mouse previews it, and Enter does the same.
        dialog->Clinic_id->setData(QStringLiteral("42"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        // outputs is not cleared again from here on, so the counts add up: 1 after the mouse, 2
        // after Enter.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs.back().file, QStringLiteral("415.json"));
        // Moves the focus off Ok, so that Enter is received by the date box and has to reach Ok
        // through the dialog.
        dialog->DateRange->setFocus();
        QTest::keyClick(dialog->DateRange, Qt::Key_Return);
        EXPECT_EQ(outputs.size(), 2u) << "Enter on the dialog is its Ok";
        // Enter must run the report without closing the window around it.
        EXPECT_TRUE(browser.isVisible());
        // Returns to left-to-right, the direction the first pass started with, before the next
        // pass or test.
        Vel::SetAppRightToLeft(false);
    }
}

} // namespace
