// The prints' decisions without a window or a server: the receipt's
// template, paper and output, the outlay's template, the calculated fields
// and the receipt's QR text.
#include "client/reports/PrintRules.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace PrintRules;

// Feeds literal values to the PrintRules functions and compares what they return, mostly through
// tables whose rows name themselves in a failure by streaming their input. No test depends on
// another, so they can run in any order. The one piece of global state that is changed, the
// default locale, is put back by the test that changes it. Many rows pin what a zero, missing or
// unknown input gives.
TEST(PrintRules, ReceiptTemplateByProcedureCountAndContract)
{
    struct Case
    {
        ReceiptSource source;
        int count;
        int contract;
        const char *name;
    };
    // For a voucher without a contract only a count of exactly 1 gives 503; 0 and 3 both give
    // 503_1. A normal invoice keeps 503 at a count of 3, and a company invoice takes 503_2 even
    // with contract 0.
    const Case cases[] = {
        {ReceiptSource::Voucher, 1, 0, "503"}, // the collecting voucher screen
        {ReceiptSource::Voucher, 3, 0, "503_1"}, // one of three vouchers of an invoice
        {ReceiptSource::Voucher, 0, 0, "503_1"},        {ReceiptSource::Voucher, 1, 4, "503_2"}, // with a contract
        {ReceiptSource::NormalInvoice, 3, 0, "503"},    {ReceiptSource::CompanyInvoice, 1, 4, "503_2"},
        {ReceiptSource::CompanyInvoice, 1, 0, "503_2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReceiptTemplate(c.source, c.count, c.contract), QString::fromLatin1(c.name))
            << c.count << '/' << c.contract;
}

TEST(PrintRules, ReceiptPaperFromTheNormalOrCompanySizes)
{
    struct Case
    {
        int contract, nw, nh, cw, ch;
        bool custom;
        int w, h;
    };
    // A size that is not set is not borrowed from the other pair: row two ignores the company's 9
    // x 14 and row four the normal 8 x 12. A width of 0 is enough to reject the pair, although its
    // height is set.
    const Case cases[] = {
        {0, 8, 12, 0, 0, true, 8, 12}, // Normal_Inv_width 8, height 12: 80 x 120 mm
        {0, 0, 12, 9, 14, false, 0, 0}, // no normal size: the template's paper
        {3, 8, 12, 9, 14, true, 9, 14}, // a contract takes the company size
        {3, 8, 12, 0, 14, false, 0, 0}, // ... and the template's paper without one
    };
    for (const Case &c : cases) {
        const ReceiptPaper p = ChooseReceiptPaper(c.contract, c.nw, c.nh, c.cw, c.ch);
        EXPECT_EQ(p.custom, c.custom);
        // The zeros in the rows without a custom paper are fillers, so the size is compared only
        // where one is expected.
        if (c.custom) {
            EXPECT_EQ(p.width, c.w);
            EXPECT_EQ(p.height, c.h);
        }
    }
}

TEST(PrintRules, ReceiptOutputByDesignFlagAndPreviewSetting)
{
    EXPECT_EQ(ChooseReceiptOutput(false, true), ReceiptOutput::Preview);
    EXPECT_EQ(ChooseReceiptOutput(false, false), ReceiptOutput::Print);
    EXPECT_EQ(ChooseReceiptOutput(true, true), ReceiptOutput::Designer);
    // With the preview off the design flag does not fall through to the printer: nothing comes
    // out.
    EXPECT_EQ(ChooseReceiptOutput(true, false), ReceiptOutput::Nothing);
}

TEST(PrintRules, OutlayTemplateByPayMethod)
{
    EXPECT_EQ(OutlayTemplate(QStringLiteral("0")), QStringLiteral("405a"));
    EXPECT_EQ(OutlayTemplate(QStringLiteral("1")), QStringLiteral("405b"));
    EXPECT_EQ(OutlayTemplate(QStringLiteral("2")), QStringLiteral("405b"));
}

TEST(PrintRules, AgeNameFromWholeMonths)
{
    struct Case
    {
        int months;
        const char *name;
    };
    // Arabic counts one and two by word, 3 to 10 with the plural and 11 upwards with another form.
    // Above 12 months the age turns into years with one decimal and a comma: 15 / 12 = 1.25 gives
    // 1,3. Zero months takes the years' form too.
    const Case cases[] = {{1, "شهر واحد"}, {2, "شهران"},    {3, "3 شهور"},   {10, "10 شهور"}, {11, "11 شهراً"},
                          {12, "12 شهراً"}, {15, "1,3 عام"}, {13, "1,1 عام"}, {24, "2,0 عام"}, {0, "0,0 عام"}};
    for (const Case &c : cases)
        EXPECT_EQ(AgeName(c.months), QString::fromUtf8(c.name)) << c.months;
    // Months of 30.4375 days.
    EXPECT_EQ(AgeMonths(QDate(2023, 3, 15), QDate(2024, 6, 15)), 15);
    // 61 days / 30.4375 = 2.004, so 2 whole months.
    EXPECT_EQ(AgeMonths(QDate(2024, 4, 15), QDate(2024, 6, 15)), 2);
    // 29 days are 0.95 of a month and are cut to 0, not rounded to 1.
    EXPECT_EQ(AgeMonths(QDate(2024, 6, 1), QDate(2024, 6, 30)), 0);
    // A birth date after the reference date gives 0, not a negative age.
    EXPECT_EQ(AgeMonths(QDate(2025, 1, 1), QDate(2024, 6, 30)), 0);
}

TEST(PrintRules, OnePhoneTakesTheFirstNumber)
{
    struct Case
    {
        const char *phone, *one;
    };
    // Each separator ends the number, and leading ones are skipped first: "-0551 2" gives 0551,
    // not an empty text.
    const Case cases[] = {{"0551234 0559876", "0551234"},
                          {"0551234,0559876", "0551234"},
                          {"0551-234", "0551"},
                          {"0551/234", "0551"},
                          {"0551:2", "0551"},
                          {"0551;2", "0551"},
                          {"0551\\2", "0551"},
                          {"-0551 2", "0551"},
                          {" 0551", "0551"},
                          {"", ""},
                          {"0551", "0551"}};
    for (const Case &c : cases)
        EXPECT_EQ(OnePhone(QString::fromLatin1(c.phone)), QString::fromLatin1(c.one)) << c.phone;
}

TEST(PrintRules, AmountColumnsOfTheListsLeaveDeletedRowsOut)
{
    const DebitCredit kept = VoucherDbCr(false, Currency(5), Currency(7));
    EXPECT_EQ(kept.debits, Currency(5));
    EXPECT_EQ(kept.credits, Currency(7));
    const DebitCredit gone = VoucherDbCr(true, Currency(5), Currency(7));
    EXPECT_FALSE(gone.debits);
    EXPECT_FALSE(gone.credits);

    // The sign picks the side and is then dropped: 40 is a debit of 40, -30 a credit of 30. Zero
    // counts as a debit of zero.
    EXPECT_EQ(DueSides(Currency(40)).debits, Currency(40));
    EXPECT_FALSE(DueSides(Currency(40)).credits);
    EXPECT_EQ(DueSides(Currency()).debits, Currency());
    EXPECT_EQ(DueSides(Currency(-30)).credits, Currency(30));
    EXPECT_FALSE(DueSides(Currency(-30)).debits);

    EXPECT_EQ(BillCost(false, Currency(146)), Currency(146));
    EXPECT_EQ(BillCost(true, Currency(146)), Currency());
}

TEST(PrintRules, ReceiptDateAndTimeFallBackToTheInvoice)
{
    const WorkingCalendar calendar;
    EXPECT_EQ(StrDate(20240305, 20240301), QStringLiteral("05/03/2024"));
    EXPECT_EQ(StrDate(std::nullopt, 20240301), QStringLiteral("01/03/2024"));
    // A stored 0 counts as no date, just like a null.
    EXPECT_EQ(StrDate(0, 20240301), QStringLiteral("01/03/2024"));
    EXPECT_EQ(StrDate(std::nullopt, 0), QString());
    EXPECT_EQ(TransTimeStr(1430, 900, calendar), QStringLiteral("14:30"));
    // The hour is not padded but the minutes are: 905 becomes 9:05.
    EXPECT_EQ(TransTimeStr(std::nullopt, 905, calendar), QStringLiteral("9:05"));
    EXPECT_EQ(TransTimeStr(std::nullopt, std::nullopt, calendar), QString());
}

TEST(PrintRules, NamesAndWords)
{
    const NameTable pay{{0, {QStringLiteral("نقدي"), QStringLiteral("Cash")}},
                        {1, {QStringLiteral("شيك"), QStringLiteral("Cheque")}}};
    EXPECT_EQ(NamesOf(pay, 1).second, QStringLiteral("Cheque"));
    // A null code and a code outside the table both give two empty names instead of failing.
    EXPECT_EQ(NamesOf(pay, std::nullopt), (std::pair<QString, QString>()));
    EXPECT_EQ(NamesOf(pay, 9), (std::pair<QString, QString>()));

    const AmountInWords::CurrencyNames dinar{QStringLiteral("دينار"), QStringLiteral("ديناران"),
                                             QStringLiteral("دنانير"), QStringLiteral("ديناراً")};
    EXPECT_EQ(AmountWords(Currency(2), true, dinar), AmountToArabicWords(Currency(2), dinar));
    EXPECT_TRUE(AmountWords(Currency(2), true, dinar).contains(QStringLiteral("ديناران")));
    EXPECT_EQ(AmountWords(Currency(146), false, dinar), AmountToEnglishWords(Currency(146)));
    // Zero and negative amounts have no words, whichever language is asked for.
    EXPECT_EQ(AmountWords(Currency(), false, dinar), QString());
    EXPECT_EQ(AmountWords(Currency(-5), true, dinar), QString());
}

TEST(PrintRules, ReceiptQrWritesPointDecimalsInAnyLocale)
{
    // Copies the current default, so it has to be constructed before setDefault replaces it.
    const QLocale saved;
    // German writes a decimal comma, so a locale-aware conversion would turn 115.5 into 115,5 and
    // fail the comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = InvoiceQRText(ReceiptQr(QStringLiteral("Dr. Ali's Clinic"), QStringLiteral("300123456700003"),
                                                 20240305, *Currency::parse(u"115.5"), *Currency::parse(u"20.25"), 17));
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("Dr. Ali's Clinic\r\n300123456700003\r\n2024-03-05\r\n115.5\r\n20.25\r\n17"));
}

} // namespace
