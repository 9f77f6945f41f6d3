// The Arabic amount words of the printed forms take the currency words of the
// settings: the riyal before any settings are loaded, the stored words after.
#include "common/AmountWords.h"

#include <gtest/gtest.h>

TEST(AmountWords, TheProgramsCurrencyWordsStartAsTheRiyalAndFollowTheSettings)
{
    const TCurrNames before = CurrNames;
    EXPECT_EQ(AmountToArabicWords(Currency(1)), QStringLiteral("ريال واحد"));
    EXPECT_EQ(AmountToArabicWords(Currency(2)), QStringLiteral("ريالان"));
    EXPECT_EQ(AmountToArabicWords(Currency(15)), QStringLiteral("خمسة عشر  ريالاً"));

    CurrNames = {QString(), QStringLiteral("ليرة"), QStringLiteral("ليرتان"), QStringLiteral("ليرات"),
                 QStringLiteral("ليرةً")};
    EXPECT_EQ(AmountToArabicWords(Currency(1)), QStringLiteral("ليرة واحدة"));
    EXPECT_EQ(AmountToArabicWords(Currency(7)), QStringLiteral("سبعة ليرات"));
    CurrNames = before;
}
