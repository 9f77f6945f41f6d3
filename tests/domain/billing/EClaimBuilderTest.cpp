// The e-claims built from checked navigator lines: one claim per invoice
// with the header amounts once, a service billed twice combined into one
// line that still adds up, 0-priced lines left out, the general
// information's values (Null only where the record holds none, a name
// "Null" and a symptom with "(" and ";" kept as texts), the refusals, and
// the claim read back from its JSON under a comma-decimal locale.
#include "domain/billing/EClaimBuilder.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace billing;

namespace {

// Feeds sample invoice rows through EClaimBuilder and compares the resulting claims, their column
// lists and their JSON with fixed expected figures. invoice71 and invoice72 supply the header
// values, line adds one service to a copy of such a header, and checkedLines mixes the rows of
// both invoices into the list that several tests build from. The claim JSON tests start from a
// built claim, write it with EClaimToJson, and read it or altered copies of it with
// EClaimFromJson. Header and line amounts of the samples depend on one another, so changing one
// means reworking the others and the expectations.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// A fixed day handed to the builder. It comes back as CLAIMDATE, so the expectations do not depend
// on the clock.
const QDate today(2026, 12, 14);

// Invoice 71 of a female patient: root canal 100 on two lines (teeth 11 and
// 12), cleaning 35, a free follow-up; the company bears 198.5, the patient 10.
EClaimSourceLine invoice71()
{
    EClaimSourceLine r;
    r.billId = 71;
    r.billDate = QDate(2026, 11, 3);
    r.clinicId = 42;
    r.doctorId = 43;
    // These three amounts equal the sums of the invoice's rows in checkedLines: prices 100 + 35 +
    // 100 = 235, company 90 + 28.5 + 80 = 198.5, patient 5 + 5 + 0 = 10. A test compares the
    // combined services with this header, so the rows and the header have to change together.
    r.totalCost = money("235");
    r.coDisc = money("198.5");
    r.patDisc = money("10");
    r.diagnosisCode = QStringLiteral("K04.0");
    r.diagnosisDescription = QStringLiteral("Pulpitis");
    r.mainSymptom = QStringLiteral("Pain (night; cold)");
    r.temperature = money("37.2");
    r.pulse = 80;
    r.lastMenstruationPeriod = QDate(2026, 10, 20);
    r.fileId = QStringLiteral("120");
    r.firstNameE = QStringLiteral("Null");
    r.lastNameE = QStringLiteral("Saeed");
    r.fullNameE = QStringLiteral("Null Saeed");
    r.memberId = QStringLiteral("M-778");
    r.nationality = QStringLiteral("Saudi");
    r.nationalId = 2;
    r.birthDate = QDate(1990, 5, 1);
    r.age = 36;
    // Decides GENDER and also whether lastMenstruationPeriod reaches the claim.
    r.female = true;
    r.policyNo = QStringLiteral("POL-9");
    r.payerId = QStringLiteral("PAY-1");
    r.doctorName = QStringLiteral("Dr. Mona");
    r.clinicName = QStringLiteral("Dental");
    r.departmentCode = QStringLiteral("DEN");
    return r;
}

// The header row comes in by value, so one invoice can serve as the base of several lines without
// one line's service values leaking into the next.
EClaimSourceLine line(EClaimSourceLine r, int proc, const char *name, int qty, const char *price, const char *co,
                      const char *pat, const char *tooth = "")
{
    r.procId = proc;
    r.procName = QString::fromLatin1(name);
    r.qty = qty;
    r.unitPrice = money(price);
    r.lineCoDisc = money(co);
    r.linePatDisc = money(pat);
    r.toothNo = QString::fromLatin1(tooth);
    return r;
}

// Invoice 72 of a male patient without birth date, nationality or payer.
EClaimSourceLine invoice72()
{
    EClaimSourceLine r;
    r.billId = 72;
    r.billDate = QDate(2026, 11, 4);
    r.clinicId = 42;
    // Doctor 0 is expected in the claim as the text "0", neither as Null nor as "N/A".
    r.doctorId = 0;
    r.totalCost = money("50");
    // patDisc is left unset and has to count as 0: the claim then shows a patient share of 50 - 40
    // = 10 and a net of 40.
    r.coDisc = money("40");
    r.fileId = QStringLiteral("121");
    r.firstNameE = QStringLiteral("Omar");
    r.fullNameE = QStringLiteral("Omar");
    r.lastMenstruationPeriod = QDate(2026, 10, 1); // not a female patient's: never written
    return r;
}

QList<EClaimSourceLine> checkedLines()
{
    // The row of invoice 72 stands between the rows of 71, and the two root canal rows are not
    // neighbours either. Grouping that merely compared a row with the one before it would give too
    // many claims and services.
    const EClaimSourceLine a = invoice71(), b = invoice72();
    return {line(a, 911, "Root canal filling", 1, "100", "90", "5", "11"), line(b, 912, "Cleaning", 1, "50", "40", "0"),
            line(a, 912, "Cleaning", 1, "35", "28.5", "5"),
            line(a, 911, "Root canal filling", 1, "100", "80", "0", "12"), line(a, 913, "Follow-up", 1, "0", "0", "0")};
}

// Searches by column name, so the cases below need not know a column's position.
QVariant column(const EClaimColumns &columns, const char *name)
{
    for (const auto &[n, v] : columns)
        if (n == QLatin1String(name))
            return v;
    // A missing column must fail here: the invalid QVariant returned next equals the QVariant()
    // that several cases expect for Null, so a misspelt name would otherwise pass as a Null
    // column.
    ADD_FAILURE() << "no column " << name;
    return {};
}

// Builds the five mixed rows and follows them into two claims, first the header amounts and then
// the combined services, whose sums have to lead back to the header.
TEST(EClaimBuilder, OneClaimPerInvoiceWithItsHeaderAmountsOnceAndItsServicesCombined)
{
    const EClaimBuild built = EClaimBuilder(QStringLiteral("Al Shifa Medical Centre"), today).build(checkedLines());
    ASSERT_EQ(built.fault, EClaimBuildFault::None);
    ASSERT_EQ(built.claims.size(), 2);

    const EClaim &a = built.claims[0];
    EXPECT_EQ(a.claimNo(), QStringLiteral("71"));
    EXPECT_EQ(a.invoice.invoiceNo, QStringLiteral("71"));
    EXPECT_EQ(a.invoice.invoiceDate, QDate(2026, 11, 3));
    EXPECT_EQ(a.invoice.invoiceDept, QStringLiteral("42"));
    // The net is what the two discounts cover, 198.5 + 10 = 208.5, and the patient share is the
    // remainder, 235 - 208.5 = 26.5. Adding the header up once per row would multiply these
    // figures, since the header values are repeated on the invoice's four rows.
    const EClaimAmounts header{money("235"), Currency(), money("26.5"), money("208.5")};
    EXPECT_EQ(a.invoice.totals, header);
    EXPECT_EQ(a.info.totals, header);
    EXPECT_EQ(a.illnessType, QStringLiteral("N/A"));

    // Root canal twice is one line of quantity 2; the free follow-up is left out.
    ASSERT_EQ(a.services.size(), 2);
    const EClaimService &rootCanal = a.services[0];
    EXPECT_EQ(rootCanal.serviceCode, QStringLiteral("911"));
    EXPECT_EQ(rootCanal.qty, 2);
    EXPECT_EQ(rootCanal.unitPrice, money("100"));
    // The teeth of both root canal rows are joined with a comma, in row order.
    EXPECT_EQ(rootCanal.toothNo, QStringLiteral("11,12"));
    EXPECT_EQ(rootCanal.unitType, QStringLiteral("N/A"));
    EXPECT_EQ(rootCanal.serviceDate, QDate(2026, 11, 3));
    // Gross 100 + 100 = 200; net (90 + 5) + (80 + 0) = 175; patient share 200 - 175 = 25.
    EXPECT_EQ(rootCanal.totals, (EClaimAmounts{money("200"), Currency(), money("25"), money("175")}));
    const EClaimService &cleaning = a.services[1];
    // The cleaning row names no tooth, and the claim carries "0" for it.
    EXPECT_EQ(cleaning.toothNo, QStringLiteral("0"));
    // Net 28.5 + 5 = 33.5, which leaves 35 - 33.5 = 1.5 to the patient.
    EXPECT_EQ(cleaning.totals, (EClaimAmounts{money("35"), Currency(), money("1.5"), money("33.5")}));
    // The lines add up to the invoice.
    EXPECT_EQ(rootCanal.totals.gross + cleaning.totals.gross, a.invoice.totals.gross);
    // Net 175 + 33.5 = 208.5 and, below, patient share 25 + 1.5 = 26.5, the header's own figures.
    // Leaving out the free follow-up changes neither sum.
    EXPECT_EQ(rootCanal.totals.net + cleaning.totals.net, a.invoice.totals.net);
    EXPECT_EQ(rootCanal.totals.patientShare + cleaning.totals.patientShare, a.invoice.totals.patientShare);

    const EClaim &b = built.claims[1];
    EXPECT_EQ(b.claimNo(), QStringLiteral("72"));
    EXPECT_EQ(b.invoice.totals, (EClaimAmounts{money("50"), Currency(), money("10"), money("40")}));
    ASSERT_EQ(b.services.size(), 1);
    // Invoice 72 sets no diagnosis code, which gives an empty list and not a diagnosis with blank
    // fields.
    EXPECT_TRUE(b.diagnoses.isEmpty());
}

// Turns the general information of both claims into column lists and looks up single values in
// them. The female patient's record is nearly full and the male patient's nearly empty, so the
// same column can be seen both filled and missing.
TEST(EClaimBuilder, GeneralInformationTakesThePatientContractAndClinicalValues)
{
    const EClaimBuild built =
        EClaimBuilder(QStringLiteral("Al Shifa Medical Centre and Dental Clinics"), today).build(checkedLines());
    ASSERT_EQ(built.claims.size(), 2);
    // The claim number is passed in and appears as the first column, PROVCLAIMNO.
    const EClaimColumns female = built.claims[0].info.columns(built.claims[0].claimNo());
    const EClaimColumns male = built.claims[1].info.columns(built.claims[1].claimNo());
    struct Case
    {
        const EClaimColumns *columns;
        const char *name;
        QVariant expected;
    };
    // Missing values take three forms: QVariant() for Null (NATIONALITY, LASTNAME), the text "N/A"
    // (PAYERID, TPAID) and "0" for the doctor's number. PROVIDERID is the firm's name cut to 20
    // characters, which ends inside "Centre". Money is wrapped with QVariant::fromValue because
    // Currency is not one of QVariant's built-in types.
    const Case cases[] = {
        {&female, "PROVCLAIMNO", QStringLiteral("71")},
        {&female, "PROVIDERID", QStringLiteral("Al Shifa Medical Cen")},
        {&female, "PAYERID", QStringLiteral("PAY-1")},
        {&female, "TPAID", QStringLiteral("N/A")},
        {&female, "MEMBERID", QStringLiteral("M-778")},
        {&female, "POLICYNO", QStringLiteral("POL-9")},
        {&female, "PLANTYPE", QVariant()},
        {&female, "FULLNAME", QStringLiteral("Null Saeed")},
        {&female, "FIRSTNAME", QStringLiteral("Null")},
        {&female, "PATFILENO", QStringLiteral("120")},
        {&female, "MEMBERDOB", QDate(1990, 5, 1)},
        {&female, "MEMBERAGE", 36},
        {&female, "GENDER", QStringLiteral("Female")},
        {&female, "NATIONALITY", QStringLiteral("Saudi")},
        {&female, "PHYID", QStringLiteral("43")},
        {&female, "DEPTCODE", QStringLiteral("DEN")},
        {&female, "VISITTYPE", QStringLiteral("followUp")},
        {&female, "CLAIMDATE", today},
        {&female, "CLAIMTYPE", QStringLiteral("outpatient")},
        {&female, "MAINSYMPTOM", QStringLiteral("Pain (night; cold)")},
        {&female, "SIGNIFICANTSIGN", QVariant()},
        {&female, "TEMPERATURE", QVariant::fromValue(money("37.2"))},
        {&female, "PULSE", 80},
        {&female, "WEIGH", QVariant()},
        {&female, "LASTMENSTRUATIONPERIOD", QDate(2026, 10, 20)},
        {&female, "TOTCLAIMNETAMT", QVariant::fromValue(money("208.5"))},
        {&male, "GENDER", QStringLiteral("Male")},
        {&male, "LASTMENSTRUATIONPERIOD", QVariant()},
        {&male, "MEMBERDOB", QVariant()},
        {&male, "NATIONALITY", QVariant()},
        {&male, "PAYERID", QStringLiteral("N/A")},
        {&male, "PHYID", QStringLiteral("0")},
        {&male, "LASTNAME", QVariant()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(*c.columns, c.name), c.expected) << c.name << " of claim " << (c.columns == &male ? 72 : 71);
    // Every column of the table, in its order.
    EXPECT_EQ(female.size(), 39);
    EXPECT_EQ(female.first().first, QStringLiteral("PROVCLAIMNO"));
    EXPECT_EQ(female.last().first, QStringLiteral("TOTCLAIMNETAMT"));
    EXPECT_EQ(built.claims[0].diagnoses.size(), 1);
    EXPECT_EQ(built.claims[0].diagnoses[0].code, QStringLiteral("K04.0"));
}

// Four rows of one service become a single line although their prices differ, so the unit price
// has to be derived from the total.
TEST(EClaimBuilder, LinesOfOneServiceAtDifferentPricesAndLongTextsFitTheirColumns)
{
    const QString longName = QString(95, u'x');
    const EClaimSourceLine a = invoice71();
    const EClaimBuild built =
        EClaimBuilder(QStringLiteral("Centre"), today)
            .build({line(a, 911, "", 1, "100", "0", "0", "11"), line(a, 911, "", 2, "40", "0", "0", "12"),
                    line(a, 911, "", 1, "100", "0", "0", "13"), line(a, 911, "", 1, "100", "0", "0", "14")});
    ASSERT_EQ(built.claims.size(), 1);
    ASSERT_EQ(built.claims[0].services.size(), 1);
    const EClaimService &s = built.claims[0].services[0];
    // Quantity 1 + 2 + 1 + 1 = 5 and gross 100 + 2 × 40 + 100 + 100 = 380, which gives an average
    // unit price of 380 / 5 = 76. For the teeth, "11,12,13" takes 8 characters and adding ",14"
    // would make 11, so tooth 14 is left out whole.
    EXPECT_EQ(s.qty, 5);
    EXPECT_EQ(s.totals.gross, money("380"));
    EXPECT_EQ(s.unitPrice, money("76"));
    // Whole tooth numbers as far as they fit ten characters.
    EXPECT_EQ(s.toothNo, QStringLiteral("11,12,13"));

    // The 95-character name goes into two columns with different limits: the service description
    // keeps 80 characters, the first name 30.
    EClaimSourceLine named = line(a, 911, "", 1, "100", "0", "0");
    named.procName = longName;
    named.firstNameE = longName;
    // The claim is copied because the build result is a temporary. value(0) yields a default claim
    // when the list is empty, so a refused build fails at the assertion below and not by reading
    // past the end.
    const EClaim c = EClaimBuilder(QStringLiteral("Centre"), today).build({named}).claims.value(0);
    ASSERT_EQ(c.services.size(), 1);
    EXPECT_EQ(c.services[0].description.size(), 80);
    EXPECT_EQ(c.info.firstName.size(), 30);
}

// A firm name of nothing but spaces counts as missing. The third case has no lines either and
// still expects NoFirmName, so the firm is checked before the lines.
TEST(EClaimBuilder, NoFirmNameOrNothingCheckedBuildsNoClaim)
{
    struct Case
    {
        const char *firm;
        bool lines;
        EClaimBuildFault fault;
        const char *english;
    };
    const Case cases[] = {
        {"", true, EClaimBuildFault::NoFirmName, "Incorrect PMA Name."},
        {"  ", true, EClaimBuildFault::NoFirmName, "Incorrect PMA Name."},
        {"", false, EClaimBuildFault::NoFirmName, "Incorrect PMA Name."},
        {"Centre", false, EClaimBuildFault::NothingChecked, "No invoice is checked: nothing was sent."},
    };
    for (const Case &c : cases) {
        const EClaimBuild built = EClaimBuilder(QString::fromLatin1(c.firm), today)
                                      .build(c.lines ? checkedLines() : QList<EClaimSourceLine>{});
        EXPECT_EQ(built.fault, c.fault) << c.firm;
        EXPECT_TRUE(built.claims.isEmpty()) << c.firm;
        // The flag selects the language: false must give the exact English text, while for true
        // the test asks for a text that is not empty and differs from the English one.
        EXPECT_EQ(EClaimBuilder::faultText(c.fault, false), QString::fromLatin1(c.english));
        EXPECT_FALSE(EClaimBuilder::faultText(c.fault, true).isEmpty());
        EXPECT_NE(EClaimBuilder::faultText(c.fault, true), EClaimBuilder::faultText(c.fault, false));
    }
}

TEST(EClaimJson, AClaimReadsBackAsItWasWhateverTheLocale)
{
    // A default-constructed QLocale holds the current default, which is put back further down so
    // that later tests do not run under German settings.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const EClaimBuild built = EClaimBuilder(QStringLiteral("Centre"), today).build(checkedLines());
    ASSERT_EQ(built.claims.size(), 2);
    const EClaim &claim = built.claims[0];
    const QString json = EClaimToJson(claim);
    // Building and writing happen under the German default; the reading below runs under the saved
    // one again.
    QLocale::setDefault(saved);
    // Amounts are written as text with a point and dates in ISO form, where German formatting
    // would give "208,5". The search text has no space after the colon, so it also relies on
    // compact JSON.
    EXPECT_TRUE(json.contains(QStringLiteral("\"TOTINVNETAMT\":\"208.5\""))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"INVOICEDATE\":\"2026-11-03\""))) << json.toStdString();

    QString why;
    const std::optional<EClaim> back = EClaimFromJson(json, &why);
    ASSERT_TRUE(back) << why.toStdString();
    // The claims are compared through their column lists, which hold the values in the form that
    // is passed on.
    EXPECT_EQ(back->invoice.columns(), claim.invoice.columns());
    EXPECT_EQ(back->info.columns(claim.claimNo()), claim.info.columns(claim.claimNo()));
    // Equal sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(back->services.size(), claim.services.size());
    for (qsizetype i = 0; i < claim.services.size(); ++i)
        EXPECT_EQ(back->services[i].columns(claim.claimNo()), claim.services[i].columns(claim.claimNo()));
    ASSERT_EQ(back->diagnoses.size(), 1);
    EXPECT_EQ(back->diagnoses[0].description, QStringLiteral("Pulpitis"));
    EXPECT_EQ(back->illnessType, QStringLiteral("N/A"));
}

// Takes one good claim and spoils a single value in each copy, so a refusal can be traced to that
// value. The remaining cases are texts that are no claim at all.
TEST(EClaimJson, AMalformedClaimIsRefusedNamingWhatIsWrong)
{
    const QString good = EClaimToJson(EClaimBuilder(QStringLiteral("Centre"), today).build(checkedLines()).claims[0]);
    struct Case
    {
        QString json;
        const char *why;
    };
    QString badAmount = good, badDate = good, badQty = good, noNumber = good;
    // replace leaves the text alone when the pattern is not found. If the writer's format changes,
    // the copy stays a valid claim and the EXPECT_FALSE below fails.
    badAmount.replace(QStringLiteral("\"TOTINVNETAMT\":\"208.5\""), QStringLiteral("\"TOTINVNETAMT\":\"208,5x\""));
    badDate.replace(QStringLiteral("\"INVOICEDATE\":\"2026-11-03\""), QStringLiteral("\"INVOICEDATE\":\"03/11/2026\""));
    // Matches the combined root canal line, whose quantity is 2. A quantity of 2.5 has to be
    // refused, not cut to a whole number.
    badQty.replace(QStringLiteral("\"QTY\":2"), QStringLiteral("\"QTY\":2.5"));
    noNumber.replace(QStringLiteral("\"INVOICENO\":\"71\""), QStringLiteral("\"INVOICENO\":null"));
    const Case cases[] = {
        {QStringLiteral("[1]"), "not an object"},
        {QStringLiteral("{"), ""},
        {badAmount, "TOTINVNETAMT"},
        {badDate, "INVOICEDATE"},
        {badQty, "QTY"},
        {noNumber, "no number"},
        {QStringLiteral("{\"invoice\":1}"), "invoice"},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_FALSE(EClaimFromJson(c.json, &why)) << c.json.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

// EClaimStageAnswerFromJson returns an answer even for text it cannot use: the outcome is then
// Failed with a message, so a caller checks ok() and needs no separate parse error.
TEST(EClaimJson, StageAnswersReadBackAndUnreadableOnesAreFailures)
{
    const EClaimStageAnswer staged{EClaimStaged::LinesAdded, 2, QString()};
    const EClaimStageAnswer back = EClaimStageAnswerFromJson(EClaimStageAnswerToJson(staged));
    EXPECT_EQ(back.outcome, EClaimStaged::LinesAdded);
    EXPECT_EQ(back.servicesWritten, 2);
    EXPECT_TRUE(back.ok());
    EXPECT_TRUE(back.wroteSomething());
    // The last text is well-formed JSON, but its outcome is not a known one; it must not be taken
    // for a success.
    for (const char *bad : {"", "{}", "{\"outcome\":\"Sent\"}"}) {
        const EClaimStageAnswer a = EClaimStageAnswerFromJson(QString::fromLatin1(bad));
        EXPECT_EQ(a.outcome, EClaimStaged::Failed) << bad;
        EXPECT_FALSE(a.ok());
        EXPECT_FALSE(a.message.isEmpty());
    }
}

} // namespace
