// Amounts in words, Arabic and English.
#include "domain/finance/AmountInWords.h"

#include <array>
#include <optional>

namespace {

// A three-digit group of the whole part: hundreds, tens and units digits.
struct Group
{
    // Each digit is 0 to 9 and indexes the word tables directly: 567 is held as h 5, t 6, u 7.
    int h = 0;
    int t = 0;
    int u = 0;

    int value() const { return h * 100 + t * 10 + u; }
    // The last two digits, 0 to 99, choose the form of the Arabic noun: 215 has the tail 15 and
    // follows the rule for fifteen.
    int tail() const { return t * 10 + u; }
    bool isZero() const { return value() == 0; }
};

// Groups of billions, millions, thousands and units (indexed by scale 3..0),
// or nullopt when the amount has more than twelve digits.
std::optional<std::array<Group, 4>> groupsOf(Currency amount)
{
    constexpr int64_t limit = (AmountInWords::MaxUnits + 1) * Currency::Scale;
    // Tested on the raw value before the sign is turned and the amount rounded, so that both steps
    // work on a bounded number; the lowest raw value of all could not be negated.
    if (amount.raw() <= -limit || amount.raw() >= limit)
        return std::nullopt;
    if (amount < Currency())
        amount = -amount;
    int64_t units = amount.rounded(2).units();
    // Rounding can carry past the limit: 999,999,999,999.999 passes the raw test but becomes
    // 1,000,000,000,000, whose thirteenth digit has no group to go to.
    if (units > AmountInWords::MaxUnits)
        return std::nullopt;
    std::array<Group, 4> groups;
    // Filled from the low end, so that the index is the scale: 1,234,567 gives 567 at 0, 234 at 1,
    // 1 at 2 and zero at 3.
    for (Group &g : groups) {
        const int v = int(units % 1000);
        units /= 1000;
        g = Group{v / 100, v / 10 % 10, v % 10};
    }
    return groups;
}

// ---- Arabic ----

const QString arabicUnits[10] = {{},
                                 QStringLiteral("واحد"),
                                 QStringLiteral("إثنان"),
                                 QStringLiteral("ثلاثة"),
                                 QStringLiteral("أربعة"),
                                 QStringLiteral("خمسة"),
                                 QStringLiteral("ستة"),
                                 QStringLiteral("سبعة"),
                                 QStringLiteral("ثمانية"),
                                 QStringLiteral("تسعة")};
// The first word of 11 to 19, by the units digit. It differs from arabicUnits at 1 and 2; entry 0
// is empty because ten has a word of its own.
const QString arabicTeenFirst[10] = {{},
                                     QStringLiteral("أحد"),
                                     QStringLiteral("إثنا"),
                                     QStringLiteral("ثلاثة"),
                                     QStringLiteral("أربعة"),
                                     QStringLiteral("خمسة"),
                                     QStringLiteral("ستة"),
                                     QStringLiteral("سبعة"),
                                     QStringLiteral("ثمانية"),
                                     QStringLiteral("تسعة")};
const QString arabicTens[10] = {{},
                                {},
                                QStringLiteral("عشرون"),
                                QStringLiteral("ثلاثون"),
                                QStringLiteral("أربعون"),
                                QStringLiteral("خمسون"),
                                QStringLiteral("ستون"),
                                QStringLiteral("سبعون"),
                                QStringLiteral("ثمانون"),
                                QStringLiteral("تسعون")};
const QString arabicHundreds[10] = {{},
                                    QStringLiteral("مائة"),
                                    QStringLiteral("مائتان"),
                                    QStringLiteral("ثلاثمائة"),
                                    QStringLiteral("أربعمائة"),
                                    QStringLiteral("خمسمائة"),
                                    QStringLiteral("ستمائة"),
                                    QStringLiteral("سبعمائة"),
                                    QStringLiteral("ثمانمائة"),
                                    QStringLiteral("تسعمائة")};
const QString arabicTwo = QStringLiteral("اثنان"); // after "and", with the joining alef
const QString arabicTen = QStringLiteral("عشرة");
const QString arabicTeen = QStringLiteral("عشر");
const QString arabicAnd = QStringLiteral("و");
const QString arabicFeminine = QStringLiteral("ة");

// The scale words of thousands, millions and billions; scale 0 takes the
// currency names instead.
struct ScaleWords
{
    QString single, dual, plural, accusative;
};

ScaleWords scaleWords(int scale, const AmountInWords::CurrencyNames &names)
{
    switch (scale) {
    case 1:
        return {QStringLiteral("ألف"), QStringLiteral("ألفان"), QStringLiteral("آلاف"), QStringLiteral("ألفاً")};
    case 2:
        return {QStringLiteral("مليون"), QStringLiteral("مليونان"), QStringLiteral("ملايين"), QStringLiteral("مليوناً")};
    case 3:
        return {QStringLiteral("مليار"), QStringLiteral("ملياران"), QStringLiteral("مليارات"),
                QStringLiteral("ملياراً")};
    default:
        return {names.single, names.dual, names.plural, names.accusative};
    }
}

// The words of the last two digits of a group; the units scale carries the
// currency name in the right form.
QString arabicTail(const Group &g, int scale, const AmountInWords::CurrencyNames &names)
{
    const ScaleWords words = scaleWords(scale, names);
    // The leading blank belongs to the name, so a round ten is followed by one blank and a teen,
    // which adds its own, by two. At the higher scales this is empty, and arabic() adds the scale
    // word after a tail above ten.
    const QString accusativeCurrency = scale == 0 ? QLatin1Char(' ') + names.accusative : QString();
    const int n = g.tail();
    if (n == 0)
        return {};
    if (n == 1) {
        if (scale != 0)
            return words.single;
        QString one = names.single + QLatin1Char(' ') + arabicUnits[1];
        // The number follows the gender of the noun: a currency name that contains this letter
        // anywhere gets the feminine "one".
        if (names.single.contains(arabicFeminine))
            one += arabicFeminine;
        return one;
    }
    if (n == 2)
        return words.dual;
    if (n < 10)
        return arabicUnits[n] + QLatin1Char(' ') + words.plural;
    if (n == 10)
        return arabicTen + QLatin1Char(' ') + words.plural;
    if (n < 20)
        return arabicTeenFirst[g.u] + QLatin1Char(' ') + arabicTeen + QLatin1Char(' ') + accusativeCurrency;
    if (g.u == 0)
        return arabicTens[g.t] + accusativeCurrency;
    // Arabic puts the units before the tens: 25 is "five", then "and" written onto "twenty"
    // without a blank.
    return arabicUnits[g.u] + QLatin1Char(' ') + arabicAnd + arabicTens[g.t] + accusativeCurrency;
}

// Puts the hundreds in front of the tail. The result includes its scale word or currency name,
// except for a tail above ten at scales 1 to 3: those words stop at the number, because the form
// of the scale word depends on whether lower groups follow, which only arabic() knows.
QString arabicGroup(const Group &g, int scale, const AmountInWords::CurrencyNames &names)
{
    if (g.isZero())
        return {};
    const QString tail = arabicTail(g, scale, names);
    if (g.h == 0)
        return tail;
    const QString hundreds = arabicHundreds[g.h];
    // After hundreds a thousands, millions or billions group ending in 1 or 2
    // is written as a number before its scale word: "a hundred and one
    // thousand", where the lone scale word would read as a thousand added.
    if (scale > 0 && (g.tail() == 1 || g.tail() == 2))
        return hundreds + QLatin1Char(' ') + arabicAnd + (g.tail() == 1 ? arabicUnits[1] : arabicTwo) + QLatin1Char(' ')
               + scaleWords(scale, names).single;
    if (!tail.isEmpty())
        return hundreds + QLatin1Char(' ') + arabicAnd + tail;
    // A round hundred takes the singular noun: 300 at scale 1 is "three hundred" and the single
    // word for thousand.
    return hundreds + QLatin1Char(' ') + scaleWords(scale, names).single;
}

// ---- English ----

const char *const englishUnits[20] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                                      "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                                      "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char *const englishTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                     "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
const char *const englishScales[4] = {"", "Thousand", "Million", "Billion"};

// Appends a blank unless the text so far is blank, then the word, even an empty one.
void appendWord(QString &text, const QString &word)
{
    if (!text.trimmed().isEmpty())
        text += QLatin1Char(' ');
    text += word;
}

void appendWord(QString &text, const char *word)
{
    appendWord(text, QString::fromLatin1(word));
}

QString englishGroup(const Group &g, int scale)
{
    if (g.isZero())
        return {};
    QString text;
    if (g.h > 0) {
        text = QString::fromLatin1(englishUnits[g.h]) + QStringLiteral(" Hundred");
        if (g.h > 1)
            text += QLatin1Char('s');
        if (g.tail() != 0)
            text += QStringLiteral(" And");
    }
    if (g.t == 0) {
        // For a round hundred this word is empty, yet it still adds a blank after "Hundred".
        appendWord(text, englishUnits[g.u]);
    } else if (g.t == 1) {
        appendWord(text, englishUnits[g.tail()]);
    } else {
        appendWord(text, englishTens[g.t]);
        appendWord(text, englishUnits[g.u]);
    }
    // At scale 0 the scale word is empty and leaves a trailing blank, so 5 gives "Five ".
    appendWord(text, englishScales[scale]);
    // The plural goes by the whole group, not its tail: 1 gives "One Thousand", 101 gives "One
    // Hundred And One Thousands".
    if (scale > 0 && g.value() > 1)
        text += QLatin1Char('s');
    return text;
}

} // namespace

AmountInWords::CurrencyNames AmountInWords::CurrencyNames::initial()
{
    return {QStringLiteral("ريال"), QStringLiteral("ريالان"), QStringLiteral("ريالات"), QStringLiteral("ريالاً")};
}

// Works from the units upwards, putting each higher group in front of the text so far. The
// currency name comes with the units group or, when that is zero, is added after the lowest group
// that is not.
QString AmountInWords::arabic(Currency amount, const CurrencyNames &names)
{
    const std::optional<std::array<Group, 4>> groups = groupsOf(amount);
    if (!groups)
        return {};
    QString result = arabicGroup((*groups)[0], 0, names);
    bool allEmpty = result.isEmpty();
    for (int scale = 1; scale <= 3; ++scale) {
        const Group &g = (*groups)[scale];
        const QString words = arabicGroup(g, scale, names);
        const ScaleWords scaleWord = scaleWords(scale, names);
        allEmpty = allEmpty && words.isEmpty();
        if (!result.isEmpty()) {
            // Lower groups follow, so a tail above ten takes the accusative scale word: 15,003 is
            // fifteen, "thousand" in the accusative, then "and" with three riyals.
            if (g.tail() > 10)
                result = words + QLatin1Char(' ') + scaleWord.accusative + QLatin1Char(' ') + arabicAnd + result;
            else if (!words.isEmpty())
                result = words + QLatin1Char(' ') + arabicAnd + result;
        } else if (g.tail() < 11) {
            // Nothing stands below this group, so the currency name closes the text: 5,000 is
            // "five thousands" and the singular name. A zero group leaves just a blank and the
            // name, cleared below while higher groups may still come.
            result = words + QLatin1Char(' ') + names.single;
        } else {
            // With no lower group the accusative moves to the currency: 15,000 is fifteen, the
            // singular "thousand", then the accusative name.
            result = words + QLatin1Char(' ') + scaleWord.single + QLatin1Char(' ') + names.accusative;
        }
        // Only the billions step leaves a lone currency name behind for zero.
        if (scale < 3 && allEmpty)
            result.clear();
    }
    return result;
}

QString AmountInWords::english(Currency amount)
{
    const std::optional<std::array<Group, 4>> groups = groupsOf(amount);
    if (!groups)
        return {};
    QString result = englishGroup((*groups)[3], 3);
    for (int lower = 2; lower >= 0; --lower) {
        const Group &upper = (*groups)[lower + 1];
        const Group &g = (*groups)[lower];
        // Joins two neighbouring groups only when neither is zero: 1,500 gives "One Thousand And
        // Five Hundreds", while 1,000,005 gets no "And" because its thousands are zero.
        if (!upper.isZero() && !g.isZero())
            result += QStringLiteral(" And");
        // Zero groups add a blank once there is text, but none before it, so an amount of zero
        // comes back empty.
        appendWord(result, englishGroup(g, lower));
    }
    return result;
}
