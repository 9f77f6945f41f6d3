// The comparison and statistical income reports against the application
// server on loopback over March 2024 (see IncomeComparisonOnServer.h): each
// report run through its dialog, its dataset and rendered pages checked with
// exact money. The revenue charts draw one bar per clinic or doctor with its
// label; the doctors-clinics table heads its columns with the first 27
// clinics and fills its cells per doctor, and a failing cells' query shows
// its error and prints nothing; the statistics leave deleted vouchers and
// voided bills out, 437 has no row for a month with bills but no collecting
// or outlay vouchers, and 447 counts two equal bills of one month twice.
#include "client/reports/IncomeComparisonOnServer.h"

#include "toolkit/TqalLookupCombo.h"
#include <QRegularExpression>
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"

namespace {

// The bars of a chart and the labels under them, in the order drawn.
struct Bars
{
    int count = 0;
    QStringList labels;
};

Bars barsOf(const PreparedReport &report)
{
    Bars out;
    for (const PreparedPage &page : report.pages) {
        for (const PageItem &i : page.items) {
            if (i.name == QLatin1String("Chart.bar"))
                ++out.count;
            else if (i.name == QLatin1String("Chart") && i.kind == PageItem::Kind::Text
                     && !QRegularExpression(QStringLiteral("^[-0-9,.]+$")).match(i.text).hasMatch())
                out.labels << i.text; // the value above a bar is a number
        }
    }
    return out;
}

TEST_F(IncomeComparisonOnServer, RevenueChartsDrawABarPerClinicAndPerActiveDoctor)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TReportDialog>()> open;
        bool arabic;
        std::map<QString, QStringList> rows; // code: name, income
        QStringList labels;
        QStringList figures; // printed in the rows and the total
    };
    const Case cases[] = {
        // Clinic 1: 180 + 100 - 30 (the deleted 500 and the adjustment left out).
        {"417",
         [] { return std::unique_ptr<TReportDialog>(new TRep417); },
         false,
         {{QStringLiteral("1"), {QStringLiteral("Clinic 1"), QStringLiteral("250")}},
          {QStringLiteral("2"), {QStringLiteral("Clinic 2"), QStringLiteral("200")}},
          {QStringLiteral("27"), {QStringLiteral("Clinic 27"), QStringLiteral("45")}},
          {QStringLiteral("28"), {QStringLiteral("Clinic 28"), QStringLiteral("70")}}},
         {QStringLiteral("Clinic 1"), QStringLiteral("Clinic 2"), QStringLiteral("Clinic 27"),
          QStringLiteral("Clinic 28")},
         {QStringLiteral("250.00"), QStringLiteral("200.00"), QStringLiteral("565.00")}},
        // Arabic: the bars read from the right.
        {"417 in Arabic",
         [] { return std::unique_ptr<TReportDialog>(new TRep417); },
         true,
         {{QStringLiteral("1"), {QStringLiteral("Clinic 1"), QStringLiteral("250")}},
          {QStringLiteral("2"), {QStringLiteral("Clinic 2"), QStringLiteral("200")}},
          {QStringLiteral("27"), {QStringLiteral("Clinic 27"), QStringLiteral("45")}},
          {QStringLiteral("28"), {QStringLiteral("Clinic 28"), QStringLiteral("70")}}},
         {QStringLiteral("عيادة 28"), QStringLiteral("عيادة 27"), QStringLiteral("عيادة 2"), QStringLiteral("عيادة 1")},
         {QStringLiteral("565.00")}},
        // Doctor 41: 180 + 100 - 30 + 70; 43 is not active.
        {"416",
         [] { return std::unique_ptr<TReportDialog>(new TRep416); },
         false,
         {{QStringLiteral("41"), {QStringLiteral("Dr. Ali"), QStringLiteral("320")}},
          {QStringLiteral("42"), {QStringLiteral("Dr. Huda"), QStringLiteral("205")}}},
         {QStringLiteral("Dr. Ali"), QStringLiteral("Dr. Huda")},
         {QStringLiteral("320.00"), QStringLiteral("205.00"), QStringLiteral("525.00")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Vel::SetAppRightToLeft(c.arabic);
        std::unique_ptr<TReportDialog> dialog = c.open();
        const Output &out = run(*dialog);
        EXPECT_EQ(out.file, QString::fromLatin1(c.name).left(3) + QStringLiteral(".json"));
        const QString key = dialog->db.Fields(0)->FieldName();
        EXPECT_EQ(rows(dialog->db, {key}, {QStringLiteral("Name_e"), QStringLiteral("Income")}), c.rows);
        const Bars bars = barsOf(out.pages);
        EXPECT_EQ(bars.count, int(c.rows.size()));
        EXPECT_EQ(bars.labels, c.labels);
        const QString all = texts(out.pages);
        for (const QString &figure : c.figures)
            EXPECT_TRUE(all.contains(figure)) << figure.toStdString() << "\n" << all.toStdString();
    }
}

TEST_F(IncomeComparisonOnServer, DoctorsClinicsTableHeadsTheFirst27ClinicsAndFillsEachDoctor)
{
    TRep426 dialog;
    const Output &out = run(dialog);
    EXPECT_EQ(out.file, QStringLiteral("426.json"));
    EXPECT_EQ(dialog.db.RecordCount(), 3);
    // The headers: clinics 1 to 27 by code, the quote kept; the 28th absent.
    const QString all = texts(out.pages);
    EXPECT_EQ(named(out.pages, QStringLiteral("Head1")), QStringList{QStringLiteral("Clinic 1")});
    EXPECT_EQ(named(out.pages, QStringLiteral("Head3")), QStringList{QStringLiteral("Kid's")});
    EXPECT_EQ(named(out.pages, QStringLiteral("Head27")), QStringList{QStringLiteral("Clinic 27")});
    EXPECT_FALSE(all.contains(QStringLiteral("Clinic 28")));
    EXPECT_TRUE(all.contains(QStringLiteral("From 01/03/2024 to 31/03/2024")));
    // Rows by doctor: Ali (41), Huda (42), Sami (43, not active but listed).
    EXPECT_EQ(named(out.pages, QStringLiteral("Doctor")),
              (QStringList{QStringLiteral("Dr. Ali"), QStringLiteral("Dr. Huda"), QStringLiteral("Dr. Sami")}));
    struct Cells
    {
        const char *column;
        QStringList perDoctor;
    };
    const QString zero = QStringLiteral("0.00");
    for (const Cells &c :
         {Cells{"Cell1", {QStringLiteral("250.00"), zero, zero}},
          Cells{"Cell2", {zero, QStringLiteral("160.00"), QStringLiteral("40.00")}}, Cells{"Cell3", {zero, zero, zero}},
          Cells{"Cell27", {zero, QStringLiteral("45.00"), zero}},
          // Clinic 28's 70 of Ali has no column.
          Cells{"Total", {QStringLiteral("250.00"), QStringLiteral("205.00"), QStringLiteral("40.00")}}}) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(named(out.pages, QString::fromLatin1(c.column)), c.perDoctor);
    }

    // The cells' query fails: its error is shown and nothing is printed.
    dialog.cellsSqlText = QStringLiteral("Select Doctor_id, Clinic_id, Income From NoSuchTable Where @1");
    outputs.clear();
    messages.clear();
    dialog.btnOk->click();
    EXPECT_TRUE(outputs.empty());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("[GetData]: "))) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("NoSuchTable"))) << messages.lastText().toStdString();
}

TEST_F(IncomeComparisonOnServer, StatisticsByClinicAndDoctorPerMonth)
{
    const QStringList columns{QStringLiteral("Credits"),   QStringLiteral("debits"),     QStringLiteral("adjCredits"),
                              QStringLiteral("adjdebits"), QStringLiteral("Total_Cost"), QStringLiteral("Co_disc"),
                              QStringLiteral("Pat_disc"),  QStringLiteral("Amount")};
    using Rows = std::map<QString, QStringList>;
    const QString none; // a left-joined sum without rows
    const Rows byClinic{{QStringLiteral("2024/03/1"),
                         {QStringLiteral("280"), QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("10"),
                          QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("280")}},
                        // The deleted adjustment of 999 is left out.
                        {QStringLiteral("2024/03/2"),
                         {QStringLiteral("200"), QStringLiteral("0"), none, none, QStringLiteral("440"),
                          QStringLiteral("240"), QStringLiteral("0"), QStringLiteral("200")}},
                        {QStringLiteral("2024/03/27"),
                         {QStringLiteral("45"), QStringLiteral("0"), none, none, QStringLiteral("45"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("45")}},
                        // April's bill of clinic 28 has no voucher: no April row.
                        {QStringLiteral("2024/03/28"),
                         {QStringLiteral("70"), QStringLiteral("0"), none, none, QStringLiteral("70"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("70")}}};

    TRep437 clinics;
    const Output &out = run(clinics, QStringLiteral("01/03/2024 30/04/2024"));
    EXPECT_EQ(
        rows(clinics.db, {QStringLiteral("CYear"), QStringLiteral("CMonth"), QStringLiteral("Clinic_id")}, columns),
        byClinic);
    const QString all = texts(out.pages);
    for (const char *t : {"Clinic: Clinic 1", "Adjust. debit", "10.00", "440.00", "Grand total"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(t))) << t << "\n" << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("999"))) << all.toStdString();

    // The clinic box narrows to its clinic only while checked.
    clinics.Clinic_id->setData(QStringLiteral("2"));
    run(clinics, QStringLiteral("01/03/2024 30/04/2024"));
    EXPECT_EQ(clinics.db.RecordCount(), 4);
    clinics.cbClinic->setChecked(true);
    clinics.Clinic_id->setData(QStringLiteral("2"));
    run(clinics, QStringLiteral("01/03/2024 30/04/2024"));
    EXPECT_EQ(
        rows(clinics.db, {QStringLiteral("CYear"), QStringLiteral("CMonth"), QStringLiteral("Clinic_id")}, columns),
        (Rows{*byClinic.find(QStringLiteral("2024/03/2"))}));

    // Per doctor: Ali (41) has clinics 1 and 28, Sami (43) clinic 2.
    TRep448 doctors;
    run(doctors);
    const Rows byDoctor =
        rows(doctors.db, {QStringLiteral("CYear"), QStringLiteral("CMonth"), QStringLiteral("Doctor_ID")}, columns);
    EXPECT_EQ(byDoctor.at(QStringLiteral("2024/03/41")),
              (QStringList{QStringLiteral("350"), QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("10"),
                           QStringLiteral("370"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("350")}));
    EXPECT_EQ(byDoctor.size(), 3u);
    doctors.cbDoctor->setChecked(true);
    doctors.Doctor_id->setData(QStringLiteral("43"));
    const Output &sami = run(doctors);
    EXPECT_EQ(doctors.db.RecordCount(), 1);
    EXPECT_TRUE(texts(sami.pages).contains(QStringLiteral("Doctor: Dr. Sami")));
}

TEST_F(IncomeComparisonOnServer, FundsIncomeCountsEachBillOfAMonthOnce)
{
    const QStringList columns{QStringLiteral("Credit"),   QStringLiteral("Debit"),   QStringLiteral("TotalCost"),
                              QStringLiteral("Discount"), QStringLiteral("NetCost"), QStringLiteral("TotalAmount")};
    struct Case
    {
        const char *name;
        PatientKind kind;
        QStringList march;
    };
    // Bills 1/2 and 1/3 are equal (100 each) and both count; the deleted
    // 500 and its voided bill, the deleted adjustment and the deposit
    // without a clinic are left out.
    const Case cases[] = {
        {"both kinds",
         PatientKind::All,
         {QStringLiteral("595"), QStringLiteral("40"), QStringLiteral("855"), QStringLiteral("260"),
          QStringLiteral("595"), QStringLiteral("595")}},
        {"company patients",
         PatientKind::Company,
         {QStringLiteral("60"), QStringLiteral("0"), QStringLiteral("300"), QStringLiteral("240"), QStringLiteral("60"),
          QStringLiteral("60")}},
        {"normal patients",
         PatientKind::Normal,
         {QStringLiteral("535"), QStringLiteral("40"), QStringLiteral("555"), QStringLiteral("20"),
          QStringLiteral("535"), QStringLiteral("535")}},
    };
    TRep447 dialog;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.PatientKindRadios->setKind(c.kind);
        const Output &out = run(dialog, QStringLiteral("01/03/2024 30/04/2024"));
        EXPECT_EQ(rows(dialog.db, {QStringLiteral("Year_"), QStringLiteral("Month_")}, columns),
                  (std::map<QString, QStringList>{{QStringLiteral("2024/03"), c.march}}));
        EXPECT_TRUE(texts(out.pages).contains(QStringLiteral("Grand total")));
    }
}

} // namespace
