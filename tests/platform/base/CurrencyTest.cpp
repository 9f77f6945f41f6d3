/*
 * Checks that money is held as a whole number of ten-thousandths, so that sums stay exact, and
 * that parsing, printing, products and rounding settle on one defined value. The helper c() makes
 * amounts through Currency::parse, so the later tests rest on the parser, which the CurrencyParse
 * cases hold against raw numbers. Two readers are told apart: Currency::parse is lenient with
 * typed text, while ParsePlainDecimal takes the strict wire form. A change of scale would break
 * the raw numbers in both tables.
 */
#include "platform/base/Currency.h"
#include "platform/base/PlainDecimal.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

Currency c(const char *text)
{
    auto v = Currency::parse(QString::fromUtf8(text));
    EXPECT_TRUE(v.has_value()) << text;
    // A text that fails to parse is reported above, and the test goes on with zero instead of
    // reading an empty optional.
    return v.value_or(Currency());
}

TEST(Currency, SumsExactlyWhereDoubleDrifts)
{
    // None of the three has an exact binary form, so the double result keeps a remainder of about
    // 5.6e-17.
    EXPECT_NE(0.1 + 0.2 - 0.3, 0.0);
    EXPECT_TRUE((c("0.1") + c("0.2") - c("0.3")).isZero());
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += c("0.01");
    // One cent is 100 raw units, and a thousand of them make 100000, which is exactly 10.
    EXPECT_EQ(total, Currency(10));
}

struct ParseCase
{
    const char *text;
    // Ten-thousandths: 12.5 is 125000. A fifth decimal is rounded half away from zero, so 0.00005
    // gives 1 and 0.00004 gives 0.
    int64_t raw;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class CurrencyParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(CurrencyParse, ReadsTextWithDotWhateverTheLocale)
{
    auto v = Currency::parse(QString::fromUtf8(GetParam().text));
    // Must stop the test here, since the next line reads through the optional.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->raw(), GetParam().raw);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyParse,
                         ::testing::Values(ParseCase{"0", 0}, ParseCase{"12.5", 125000}, ParseCase{"-3.25", -32500},
                                           ParseCase{"+7", 70000}, ParseCase{".5", 5000},
                                           ParseCase{"1,234.50", 12345000},
                                           ParseCase{"12345678901.2345", 123456789012345}, ParseCase{"0.00005", 1},
                                           ParseCase{"-0.00005", -1}, ParseCase{"0.00004", 0},
                                           ParseCase{" 42 ", 420000},
                                           ParseCase{"\xd9\xa1\xd9\xa2.\xd9\xa5", 125000} /* Arabic-Indic 12.5 */),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(Currency, RefusesMalformedText)
{
    // The last text is all digits but too large: its value times 10000 does not fit in 64 bits.
    for (const char *bad : {"", "-", ".", "1.2.3", "abc", "12a", "1e5", "99999999999999999999"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

// The wire's one form of money: plain decimal text, each value it takes read
// exactly and every other spelling refused, where the typed form (above)
// would have read it, often as another amount ("1,5" as 15).
TEST(Currency, ReadsTheWireFormOnly)
{
    const struct
    {
        const char *text;
        // An empty optional means the text must be refused. The two ends of the 64-bit range are
        // still read, and one ten-thousandth past the top is not.
        std::optional<int64_t> raw;
    } cases[] = {
        {"0", 0},
        {"12.5", 125000},
        {"-3.25", -32500},
        {"-0", 0},
        {"007.0001", 70001},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5808", std::nullopt},
        {"1,5", std::nullopt},
        {"1,234.50", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"+7", std::nullopt},
        {"7-", std::nullopt},
        {"- 7", std::nullopt},
        {"1e5", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"0.00005", std::nullopt},
        {"\xd9\xa1\xd9\xa2", std::nullopt}, // Arabic-Indic 12
        {"12\xd9\xab"
         "5",
         std::nullopt}, // the Arabic decimal separator
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<Currency> v = ParsePlainDecimal(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        if (v && c.raw) {
            EXPECT_EQ(v->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Currency, PrintsWithFixedDecimals)
{
    EXPECT_EQ(c("12345678901.2345").toString(), "12345678901.2345");
    EXPECT_EQ(c("-0.5").toString(2), "-0.50");
    // Halves go away from zero on both sides: 2.345 gives 2.35 and -2.345 gives -2.35.
    EXPECT_EQ(c("2.345").toString(2), "2.35");
    EXPECT_EQ(c("-2.345").toString(2), "-2.35");
    EXPECT_EQ(c("2.5").toString(0), "3");
    EXPECT_EQ(c("12.5000").toPlainString(), "12.5");
    EXPECT_EQ(c("-3").toPlainString(), "-3");
    EXPECT_EQ(Currency::fromRaw(INT64_MIN + 1).toString(), "-922337203685477.5807");
}

TEST(Currency, MultipliesAndDividesWithDefinedRounding)
{
    EXPECT_EQ(c("100").multipliedBy(c("0.15")), c("15"));
    EXPECT_EQ(c("0.0001").multipliedBy(c("0.5")), c("0.0001")); // half away from zero
    EXPECT_EQ(c("-0.0001").multipliedBy(c("0.5")), c("-0.0001"));
    EXPECT_EQ(c("10").multipliedBy(0.333), c("3.33"));
    EXPECT_EQ(c("10").dividedBy(3).value(), c("3.3333"));
    EXPECT_EQ(c("-10").dividedBy(-3).value(), c("3.3333"));
    // 200000 raw units over 3 are 66666.67, rounded to 66667, which is 6.6667.
    EXPECT_EQ(c("20").dividedBy(3).value(), c("6.6667"));
    EXPECT_EQ(c("1").dividedBy(c("8")).value(), c("0.125"));
    EXPECT_FALSE(c("1").dividedBy(0).has_value());
    EXPECT_FALSE(c("1").dividedBy(Currency()).has_value());
}

TEST(Currency, RoundsAndTruncates)
{
    EXPECT_EQ(c("155.25").rounded(1), c("155.3"));
    EXPECT_EQ(c("155.25").rounded(0), c("155"));
    EXPECT_EQ(c("155.5").rounded(0), c("156"));
    EXPECT_EQ(c("-155.5").rounded(0), c("-156"));
    // Truncating drops the fraction towards zero, where rounding -155.75 would give -156.
    EXPECT_EQ(c("-155.75").truncated(), c("-155"));
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2), c("0.3"));
}

} // namespace
