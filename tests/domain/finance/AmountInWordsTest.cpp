// Amounts in words: Arabic with its singular, dual, plural and accusative
// forms at every scale, English with its plural scales and "And" joints,
// rounding to two decimals, and amounts without words.
#include "domain/finance/AmountInWords.h"

#include <gtest/gtest.h>

namespace {

// A table amount that does not parse is reported here by its text and then counts as zero, so the
// remaining cases still run.
Currency money(const char *text)
{
    const std::optional<Currency> value = Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Currency());
}

struct WordsCase
{
    const char *amount;
    // Compared byte for byte, so the doubled, leading and trailing spaces in the tables are part
    // of the expected result.
    const char *words; // UTF-8
};

TEST(AmountInWords, ArabicWithRiyalNames)
{
    // The currency's form follows the end of the number: 5 takes the plural, 21 the accusative,
    // 100 the singular, and 101 ends in "one riyal". A scale word of 11 to 99 takes its accusative
    // when more follows, as in 13005, but not in 11000. The sign is dropped, and decimals count
    // only through rounding: 12.75 stays twelve, while 0.999 becomes 1.00.
    const WordsCase cases[] = {
        {"0", " ريال"},
        {"1", "ريال واحد"},
        {"2", "ريالان"},
        {"5", "خمسة ريالات"},
        {"10", "عشرة ريالات"},
        {"11", "أحد عشر  ريالاً"},
        {"12", "إثنا عشر  ريالاً"},
        {"15", "خمسة عشر  ريالاً"},
        {"20", "عشرون ريالاً"},
        {"21", "واحد وعشرون ريالاً"},
        {"99", "تسعة وتسعون ريالاً"},
        {"100", "مائة ريال"},
        {"101", "مائة وريال واحد"},
        {"200", "مائتان ريال"},
        {"345", "ثلاثمائة وخمسة وأربعون ريالاً"},
        {"1000", "ألف ريال"},
        {"1001", "ألف وريال واحد"},
        {"2000", "ألفان ريال"},
        {"3000", "ثلاثة آلاف ريال"},
        {"11000", "أحد عشر  ألف ريالاً"},
        {"13005", "ثلاثة عشر  ألفاً وخمسة ريالات"},
        {"2500", "ألفان وخمسمائة ريال"},
        {"1000000", "مليون ريال"},
        {"1001000", "مليون وألف ريال"},
        {"1500000", "مليون وخمسمائة ألف ريال"},
        {"2000000", "مليونان ريال"},
        {"5000000", "خمسة ملايين ريال"},
        {"15000000", "خمسة عشر  مليون ريالاً"},
        {"101000", "مائة وواحد ألف ريال"},
        {"102000", "مائة واثنان ألف ريال"},
        {"101500", "مائة وواحد ألف وخمسمائة ريال"},
        {"302001", "ثلاثمائة واثنان ألف وريال واحد"},
        {"201000000", "مائتان وواحد مليون ريال"},
        {"102000000000", "مائة واثنان مليار ريال"},
        {"103000", "مائة وثلاثة آلاف ريال"},
        {"2000000000", "ملياران ريال"},
        {"11000000000", "أحد عشر  مليار ريالاً"},
        {"999999999999", "تسعمائة وتسعة وتسعون ملياراً وتسعمائة وتسعة وتسعون مليوناً "
                         "وتسعمائة وتسعة وتسعون ألفاً وتسعمائة وتسعة وتسعون ريالاً"},
        {"12.75", "إثنا عشر  ريالاً"},
        {"0.999", "ريال واحد"},
        {"0.004", " ريال"},
        {"-5", "خمسة ريالات"},
        {"1000000000000", ""},
    };
    const AmountInWords::CurrencyNames riyal = AmountInWords::CurrencyNames::initial();
    for (const WordsCase &c : cases)
        EXPECT_EQ(AmountToArabicWords(money(c.amount), riyal).toStdString(), std::string(c.words)) << c.amount;
}

TEST(AmountInWords, ArabicFeminineCurrencyName)
{
    // The names stand in the order singular, dual, plural, accusative. No gender is passed, yet
    // "one" must come out feminine for 1 and 301; the seven keeps the same form that numbers take
    // with riyals.
    const AmountInWords::CurrencyNames lira{QStringLiteral("ليرة"), QStringLiteral("ليرتان"), QStringLiteral("ليرات"),
                                            QStringLiteral("ليرةً")};
    const WordsCase cases[] = {
        {"1", "ليرة واحدة"},       {"2", "ليرتان"},      {"7", "سبعة ليرات"},
        {"14", "أربعة عشر  ليرةً"}, {"1000", "ألف ليرة"}, {"301", "ثلاثمائة وليرة واحدة"},
    };
    for (const WordsCase &c : cases)
        EXPECT_EQ(AmountToArabicWords(money(c.amount), lira).toStdString(), std::string(c.words)) << c.amount;
}

TEST(AmountInWords, English)
{
    // No currency name is added, so zero gives an empty text, unlike the Arabic. "And" joins 1000
    // and 5 but not 1000000 and 1.
    const WordsCase cases[] = {
        {"0", ""},
        {"1", "One "},
        {"13", "Thirteen "},
        {"21", "Twenty One "},
        {"40", "Forty  "},
        {"105", "One Hundred And Five "},
        {"200", "Two Hundreds  "},
        {"2000", "Two Thousands "},
        {"1005", "One Thousand And Five "},
        {"1000000", "One Million  "},
        {"2500000", "Two Millions And Five Hundreds  Thousands "},
        {"3000000000", "Three Billions   "},
        {"1000001", "One Million  One "},
        {"12.75", "Twelve "},
        {"0.999", "One "},
        {"1000000000000", ""},
    };
    for (const WordsCase &c : cases)
        EXPECT_EQ(AmountToEnglishWords(money(c.amount)).toStdString(), std::string(c.words)) << c.amount;
}

TEST(AmountInWords, AmountsBeyondTwelveDigitsHaveNoWords)
{
    const AmountInWords::CurrencyNames riyal = AmountInWords::CurrencyNames::initial();
    // The limit applies to the rounded magnitude. INT64_MIN is here because its positive
    // counterpart does not fit in 64 bits. The last value is 999,999,999,999.995, which rounds up
    // to a thirteenth digit.
    for (int64_t raw : {INT64_MIN, INT64_MAX, int64_t(-1'000'000'000'000) * Currency::Scale,
                        int64_t(999'999'999'999) * Currency::Scale + 9950}) {
        EXPECT_EQ(AmountToArabicWords(Currency::fromRaw(raw), riyal), QString()) << raw;
        EXPECT_EQ(AmountToEnglishWords(Currency::fromRaw(raw)), QString()) << raw;
    }
    // One raw unit less is .9949, which rounds to .99 and stays within twelve digits, so words are
    // given; checking their start is enough to show that.
    EXPECT_EQ(AmountToEnglishWords(Currency::fromRaw(int64_t(999'999'999'999) * Currency::Scale + 9949)).left(12),
              QStringLiteral("Nine Hundred"));
}

} // namespace
