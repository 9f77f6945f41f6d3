/*
 * Covers two ways of writing text as letters and reading it back. EncodeLetters takes characters
 * up to U+00FF and writes two letters for each, while EncodeUrlLetters also carries Arabic text.
 * UrlEncodeAnsi and UrlDecodeAnsi are tested on their own for the URL form. Failures come back in
 * TextResult, so callers test ok() before using the text.
 */
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <gtest/gtest.h>

using namespace Vel;

// Each character becomes two letters, A for 0 up to P for 15, with the low half first. For example
// "a" is 0x61, so 1 gives B and 6 gives G.
TEST(VelLetters, EncodesLowFourBitsFirst)
{
    struct Case
    {
        const char16_t *plain;
        const char16_t *letters;
    };
    const Case cases[] = {
        {u"abc", u"BGCGDG"},    {u"", u""}, {u"\u0001", u"BA"}, {u"\u00ff", u"PP"}, {u"\u0010\u0001", u"ABBA"},
        {u"%d9+", u"FCEGJDLC"},
    };
    for (const Case &c : cases) {
        const TextResult encoded = EncodeLetters(QString::fromUtf16(c.plain));
        ASSERT_TRUE(encoded.ok()) << encoded.error.toStdString();
        EXPECT_EQ(encoded.text, QString::fromUtf16(c.letters));
        const TextResult decoded = DecodeLetters(encoded.text);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.text, QString::fromUtf16(c.plain));
    }
}

// Runs from 0 to 255, so a zero character inside the text must not end it early. Two letters for
// each of 256 characters make 512.
TEST(VelLetters, RoundTripsEveryByte)
{
    QString all;
    for (int i = 0; i < 256; ++i)
        all += QChar(char16_t(i));
    const TextResult encoded = EncodeLetters(all);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.text.size(), 512);
    EXPECT_EQ(DecodeLetters(encoded.text).text, all);
}

TEST(VelLetters, RefusesCharactersAboveByteRange)
{
    // The position in the message counts from 1, so the third character is position 3. The two
    // good characters before it are not handed back as a partial result.
    const TextResult r = EncodeLetters(u"ab\u0628c");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_TRUE(r.error.contains(QStringLiteral("U+0628"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("position 3"))) << r.error.toStdString();
    EXPECT_FALSE(EncodeLetters(u"\u0100").ok());
}

TEST(VelLetters, RefusesMalformedLetterText)
{
    // Odd lengths, letters past P, lower case, blanks and Arabic are refused. "BG G" and the
    // Arabic case have even lengths, so the characters themselves must be checked too.
    const char16_t *bad[] = {u"B", u"BGC", u"BQ", u"ZG", u"bg", u"BG G", u"BG\u0628A"};
    for (const char16_t *text : bad) {
        const TextResult r = DecodeLetters(QString::fromUtf16(text));
        EXPECT_FALSE(r.ok()) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("DecodeLetters:")));
    }
    EXPECT_FALSE(DecodeLetterPair(u"AQ").has_value());
    EXPECT_FALSE(DecodeLetterPair(u"A").has_value());
    EXPECT_EQ(DecodeLetterPair(u"BG"), QChar(u'a'));
}

TEST(UrlLetters, KeepsArabicQuotesPercentAndPlusThroughTheTransportForm)
{
    struct Case
    {
        const char16_t *plain;
        const char *url;
    };
    // A blank becomes "+", so a real plus has to be written as %2b and a real percent as %25.
    // Arabic letters take one byte each, as in Windows-1256, where U+0645 is e3.
    const Case cases[] = {
        {u"Name = 'x%' + 1", "Name+%3d+'x%25'+%2b+1"},
        {u"\u0645\u062d\u0645\u062f", "%e3%cd%e3%cf"},
        {u"a!$'()*-.@_z", "a!$'()*-.@_z"},
        {u"\r\n", "%0d%0a"},
        {u"", ""},
    };
    for (const Case &c : cases) {
        const QString plain = QString::fromUtf16(c.plain);
        EXPECT_EQ(UrlEncodeAnsi(plain), QByteArray(c.url));
        const QString letters = EncodeUrlLetters(plain);
        const TextResult back = DecodeUrlLetters(letters);
        ASSERT_TRUE(back.ok()) << back.error.toStdString();
        EXPECT_EQ(back.text, plain);
    }
}

TEST(UrlLetters, RefusesBrokenUrlForms)
{
    const char *bad[] = {"%", "%4", "%zz", "abc%1"};
    for (const char *url : bad)
        EXPECT_FALSE(UrlDecodeAnsi(QByteArrayView(url)).ok()) << url;
    // Three letters cannot form whole pairs.
    EXPECT_FALSE(DecodeUrlLetters(u"ABC").ok());
    EXPECT_EQ(UrlDecodeAnsi("%41%42+c").text, QStringLiteral("AB c"));
}
