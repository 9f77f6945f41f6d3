/*
 * Checks Base64 coding, the search for Arabic letters and the reading of key texts, mostly through
 * tables of input and expected result. The Base64 calls return a result that holds either text or
 * an error. ParseSendKeys turns a key text into a plan, a list of steps with a completeness flag,
 * and the tests compare that plan step by step. Small builder functions keep the expected lists
 * short.
 */
#include "toolkit/core/QalUtils.h"
#include "toolkit/core/SendKeys.h"

#include <gtest/gtest.h>

using namespace Qal;

TEST(QalBase64, MatchesTheRfc4648Vectors)
{
    struct Case
    {
        const char *plain;
        const char *encoded;
    };
    // Lengths 0 to 6 cover each padding case twice or more: one leftover byte ends in "==", two in
    // "=", and a multiple of three has no padding.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case &c : cases) {
        const TextResult encoded = Base64Encode(QString::fromLatin1(c.plain));
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.text, QString::fromLatin1(c.encoded));
        const TextResult decoded = Base64Decode(QString::fromLatin1(c.encoded));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.text, QString::fromLatin1(c.plain));
    }
}

TEST(QalBase64, TakesEveryCharacterAsOneByte)
{
    QString all;
    for (int i = 0; i < 256; ++i)
        all += QChar(char16_t(i));
    const TextResult encoded = Base64Encode(all);
    ASSERT_TRUE(encoded.ok());
    // 256 bytes are 85 full groups of three and one byte over, so 86 groups of four characters,
    // 344 in all.
    EXPECT_EQ(encoded.text.size(), 4 * ((256 + 2) / 3));
    // fromRawData does not copy; the temporary from toLatin1 lives to the end of the full
    // expression, long enough for toBase64 to read it.
    EXPECT_EQ(encoded.text,
              QString::fromLatin1(
                  QByteArray::fromRawData(reinterpret_cast<const char *>(all.toLatin1().constData()), 256).toBase64()));
    EXPECT_EQ(Base64Decode(encoded.text).text, all);
    // "/" is 63 and "+" is 62, so the bits 111111 111110 111111 111110 regroup into ff ef fe.
    EXPECT_EQ(Base64Decode(u"/+/+").text, QString::fromLatin1("\xff\xef\xfe"));
}

TEST(QalBase64, RefusesWhatItCannotCarry)
{
    // The lengths are 5, 1, 3 and 9, none a multiple of four; missing padding is an error and is
    // not filled in.
    const char16_t *badLength[] = {u"Zm9vY", u"Z", u"Zm9", u"Zm9vYmFy="};
    for (const char16_t *text : badLength) {
        const TextResult r = Base64Decode(QString::fromUtf16(text));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, QStringLiteral("Base64: Incorrect string format"));
    }
    // U+0645 lies above 255 and does not fit into one byte, so encoding fails instead of losing
    // the character.
    EXPECT_FALSE(Base64Encode(u"\u0645").ok());
    // A character outside the alphabet counts as "/".
    EXPECT_EQ(Base64Decode(u"Zm9*").text, Base64Decode(u"Zm9/").text);
}

TEST(QalUtils, FindsArabicLetters)
{
    struct Case
    {
        const char16_t *text;
        bool arabic;
    };
    // U+0621, U+063A and U+064A stand at the ends of the letter ranges, and U+064B, directly after
    // them, must no longer count. The joining stroke U+0640 and the sign U+00D7 do count, while
    // U+00E9 does not.
    const Case cases[] = {
        {u"Patient \u0645 here", true},
        {u"R\u00e9sum\u00e9", false},
        {u"0123456789", false},
        {u"", false},
        {u"\u00d7", true},
        {u"\u0640", true},
        {u"\u0660\u0661", false}, // Arabic-Indic digits are no letters
        {u"\u064b", false}, // nor is a diacritic
        {u"\u0621", true},
        {u"\u063a", true},
        {u"\u064a", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasArabicLetters(QString::fromUtf16(c.text)), c.arabic) << QString::fromUtf16(c.text).toStdString();
    EXPECT_TRUE(QalIsBlank(u" \t"));
    EXPECT_FALSE(QalIsBlank(u" x"));
}

namespace {

using Kind = SendKeyStep::Kind;
// The builders fill the step by position: kind, virtual key, extended flag, character, message
// text. A change in the order of the fields of SendKeyStep has to be followed in each of them.
SendKeyStep press(int vk)
{
    return {Kind::Press, vk, false, {}, {}};
}
SendKeyStep release(int vk)
{
    return {Kind::Release, vk, false, {}, {}};
}
SendKeyStep tap(int vk, bool ext = false)
{
    return {Kind::Tap, vk, ext, {}, {}};
}
SendKeyStep type(char16_t c)
{
    return {Kind::TypeChar, 0, false, QChar(c), {}};
}
SendKeyStep message(const char *text)
{
    return {Kind::Message, 0, false, {}, QString::fromLatin1(text)};
}

} // namespace

TEST(QalSendKeys, ReadsKeyTexts)
{
    struct Case
    {
        const char16_t *keys;
        QList<SendKeyStep> steps;
        // False when the text is empty or a brace is never closed; an unknown key name alone
        // leaves it true.
        bool complete;
    };
    // "+", "^" and "%" hold keys 16, 17 and 18 for the next key or bracketed group only, so "+ab"
    // releases 16 before b. In "^%~" both are pressed, 13 is tapped, and they are released in the
    // order they were pressed. An unknown name becomes a message step and reading goes on. The
    // unclosed "^{ENTER" still releases 17, so that no modifier stays down.
    const Case cases[] = {
        {u"%{Down}", {press(18), tap(40, true), release(18)}, true},
        {u"ab", {type(u'a'), type(u'b')}, true},
        {u"+ab", {press(16), type(u'a'), release(16), type(u'b')}, true},
        {u"+(ab)c", {press(16), type(u'a'), type(u'b'), release(16), type(u'c')}, true},
        {u"^%~", {press(17), press(18), tap(13), release(17), release(18)}, true},
        {u"{TAB 3}", {tap(9), tap(9), tap(9)}, true},
        {u"{f12}{F1}{F16}", {tap(123), tap(112), tap(127)}, true},
        {u"{{}{}}", {type(u'{'), type(u'}')}, true},
        {u"{DEL}{ins}{Home}{BS}", {tap(46, true), tap(45, true), tap(36, true), tap(8)}, true},
        {u"{NUMLOCK}", {{Kind::ToggleNumLock, 144, false, {}, {}}}, true},
        {u"{NOPE}x", {message("Invalid Key Name"), type(u'x')}, true},
        {u"{F17}{F0}", {message("Invalid Key Name"), message("Invalid Key Name")}, true},
        {u"^{ENTER", {press(17), message("No Close"), release(17)}, false},
        {u"", {}, false},
    };
    for (const Case &c : cases) {
        const SendKeysPlan plan = ParseSendKeys(QString::fromUtf16(c.keys));
        EXPECT_EQ(plan.steps, c.steps) << QString::fromUtf16(c.keys).toStdString();
        EXPECT_EQ(plan.complete, c.complete) << QString::fromUtf16(c.keys).toStdString();
    }
}

TEST(QalSendKeys, KnowsTheKeyNameTable)
{
    const char16_t *names[] = {u"BKSP",   u"BS",         u"BACKSPACE", u"BREAK",   u"CAPSLOCK", u"CLEAR",  u"DEL",
                               u"DELETE", u"DOWN",       u"END",       u"ENTER",   u"ESC",      u"ESCAPE", u"HELP",
                               u"HOME",   u"INS",        u"LEFT",      u"NUMLOCK", u"PGDN",     u"PGUP",   u"PRTSC",
                               u"RIGHT",  u"SCROLLLOCK", u"TAB",       u"UP"};
    int known = 0;
    for (const char16_t *name : names)
        known += SendKeysVirtualKey(name) > 0;
    // F1 to F16 are the keys 112 to 127; together with the 25 names above that makes the 41
    // expected below.
    for (int f = 1; f <= 16; ++f)
        known += SendKeysVirtualKey(QStringLiteral("F%1").arg(f)) == 111 + f;
    EXPECT_EQ(known, 41);
    EXPECT_EQ(SendKeysVirtualKey(u"PGUP"), 33);
    EXPECT_EQ(SendKeysVirtualKey(u"SCROLLLOCK"), 145);
    // A plain number conversion would accept "+1" and take this for F1, so the sign has to be
    // refused.
    EXPECT_EQ(SendKeysVirtualKey(u"F+1"), -1);
    EXPECT_FALSE(IsExtendedKey(13));
    EXPECT_TRUE(IsExtendedKey(33));
}
