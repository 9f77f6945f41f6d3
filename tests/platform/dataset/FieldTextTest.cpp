// Text rules of the fields: integer dates and times, display pictures,
// exact money and the conversions that must refuse bad input.
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ControlErrorBox.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/DateTimeField.h"
#include "platform/dataset/FloatField.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerTimeField.h"
#include "platform/dataset/NumberFormat.h"
#include "platform/dataset/StringField.h"

#include <gtest/gtest.h>

namespace {

// A one-record dataset in edit mode holding one field of each kind.
class OneRecord : public ::testing::Test
{
protected:
    // The order matters: fields are added first, CreateDataSet then builds the empty dataset from
    // them, and Append opens the record that each test writes to. The pointers kept here come from
    // references returned by Add, so the fixture borrows the fields and never deletes them.
    void SetUp() override
    {
        // Messages that would go to an error box are collected in boxes, so a test can check both
        // their text and that none appeared.
        ControlErrorBox::install([this](const QString &m) { boxes << m; });
        date = &ds.Add<IntegerDateField>(QStringLiteral("Trans_date"));
        time = &ds.Add<IntegerTimeField>(QStringLiteral("Trans_time"));
        money = &ds.Add<CurrencyField>(QStringLiteral("Debits"));
        number = &ds.Add<IntegerField>(QStringLiteral("No"));
        small = &ds.Add<SmallintField>(QStringLiteral("Small"));
        word = &ds.Add<WordField>(QStringLiteral("Word"));
        flag = &ds.Add<BooleanField>(QStringLiteral("Deleted"));
        when = &ds.Add<DateTimeField>(QStringLiteral("When"));
        ratio = &ds.Add<FloatField>(QStringLiteral("Ratio"));
        ds.CreateDataSet();
        ds.Append();
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it has to go before the fixture is
        // destroyed.
        ControlErrorBox::install(nullptr);
        // The message language is a static setting that outlives the fixture; left on Arabic, it
        // would change the texts the next test compares.
        DatabaseError::setArabicMessages(false);
    }

    ClientDataSet ds;
    IntegerDateField *date = nullptr;
    IntegerTimeField *time = nullptr;
    CurrencyField *money = nullptr;
    IntegerField *number = nullptr;
    SmallintField *small = nullptr;
    WordField *word = nullptr;
    BooleanField *flag = nullptr;
    DateTimeField *when = nullptr;
    FloatField *ratio = nullptr;
    QStringList boxes;
};

TEST_F(OneRecord, IntegerDateTexts)
{
    // A null error marks a text that must be accepted. The stored number packs year, month and
    // day: 5.3.2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305. Years up to 1500 are taken as
    // Hijri and years from 1900 as Gregorian, so 1501 and 1899 fall in the gap and are refused.
    // With no Hijri day check installed, day 30 passes in any Hijri month tried here, while 31
    // does not.
    const struct
    {
        const char *typed;
        int stored;
        const char *shown;
        const char *error;
    } cases[] = {
        {"31/12/2023", 20231231, "31/12/2023", nullptr},
        {"5.3.2024", 20240305, "05/03/2024", nullptr},
        {"29-2-2024", 20240229, "29/02/2024", nullptr},
        {"12\\9\\1445", 14450912, "12/09/1445", nullptr},
        {"30-2-1445", 14450230, "30/02/1445", nullptr},
        {"1:1:2100", 21000101, "01/01/2100", nullptr},
        {"1-1-1500", 15000101, "01/01/1500", nullptr},
        {"30.2.2024", 0, nullptr, "Invalid date value."},
        {"29-2-2023", 0, nullptr, "Invalid date value."},
        {"31-1-1445", 0, nullptr, "Invalid Hijri date."},
        {"1-1-1899", 0, nullptr, "Invalid date value."},
        {"1-1-1501", 0, nullptr, "Invalid date value."},
        {"1-13-2024", 0, nullptr, "Invalid date value."},
        {"0-1-2024", 0, nullptr, "Invalid date value."},
        {"1-1", 0, nullptr, "Invalid date value."},
        {"1-1-2024-1", 0, nullptr, "Invalid date value."},
        {"a-1-2024", 0, nullptr, "'a' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A known valid date goes in first, so that a refused text can be shown to leave the old
        // value alone.
        date->SetAsInteger(19000101);
        if (c.error) {
            // Refusals are tried through SetAsString, which raises. The try block is used instead
            // of EXPECT_THROW because the message has to be compared too; ADD_FAILURE is reached
            // only if nothing was thrown.
            try {
                date->SetAsString(QString::fromLatin1(c.typed));
                ADD_FAILURE() << "accepted";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
            }
            EXPECT_EQ(date->AsInteger(), 19000101);
            continue;
        }
        date->SetText(QString::fromLatin1(c.typed));
        EXPECT_EQ(date->AsInteger(), c.stored);
        EXPECT_EQ(date->DisplayText(), QString::fromLatin1(c.shown));
        // Display and edit text agree for dates: whichever separator was typed, both come back
        // with slashes and two-digit day and month.
        EXPECT_EQ(date->Text(), QString::fromLatin1(c.shown));
    }
    DatabaseError::setArabicMessages(true);
    // The inner catch compares the Arabic message and rethrows, so EXPECT_THROW still sees the
    // exception; if nothing is thrown, the outer check fails.
    EXPECT_THROW(
        {
            try {
                date->SetAsString(QStringLiteral("1-1-1501"));
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("قيمة التاريخ غير صحيحة."));
                throw;
            }
        },
        DatabaseError);
}

TEST_F(OneRecord, ClearingADateThroughAControlShowsIncorrectNumber)
{
    date->SetAsInteger(20240305);
    date->SetText(QString());
    EXPECT_TRUE(date->IsNull());
    // Emptying the date through SetText is reported in a box, not raised, and the field ends up
    // null.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Incorrect number.")});
    EXPECT_EQ(date->DisplayText(), QString());
    EXPECT_FALSE(date->AsDateTime().isValid());
    // Written as text (not through a control) an empty text just clears.
    date->SetAsInteger(20240305);
    // The date was set again just before, so the null seen next comes from this call; the box
    // count staying at 1 shows that this path is silent.
    date->SetAsString(QString());
    EXPECT_TRUE(date->IsNull());
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(OneRecord, IntegerDateAsDateTime)
{
    // The time of day has no place in the packed number, so 10:00 is dropped and only 20240305 is
    // kept.
    date->SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_EQ(date->AsInteger(), 20240305);
    EXPECT_EQ(date->AsDateTime().date(), QDate(2024, 3, 5));
    // A Hijri number has no Gregorian date until a converter is installed, so the result is an
    // invalid QDateTime, not a wrong day.
    date->SetAsInteger(14450912);
    EXPECT_FALSE(date->AsDateTime().isValid());
    // This stub knows a single day, 12/9/1445, and answers an invalid QDate for everything else,
    // so a match proves that year, month and day arrive in that order.
    IntegerDateField::setHijriToGregorian(
        [](int y, int m, int d) { return y == 1445 && m == 9 && d == 12 ? QDate(2024, 3, 22) : QDate(); });
    EXPECT_EQ(date->AsDateTime().date(), QDate(2024, 3, 22));
    // The converter is static and TearDown does not reset it, so the test removes it itself.
    IntegerDateField::setHijriToGregorian(nullptr);
}

TEST_F(OneRecord, IntegerTimeTexts)
{
    // Times are packed as hours * 100 + minutes: 1305 is 13:05, shown as 01:05 pm. On the 12-hour
    // clock, hour 0 and hour 12 both show as 12, told apart by the suffix. The suffix follows the
    // message language; the 24-hour form has none, so Arabic does not change 23:59.
    const struct
    {
        int value;
        bool format24;
        bool arabic;
        const char *shown;
    } shown[] = {
        {0, false, false, "12:00 am"},   {1200, false, false, "12:00 pm"}, {1305, false, false, "01:05 pm"},
        {905, false, false, "09:05 am"}, {2359, false, false, "11:59 pm"}, {1305, false, true, "01:05 م"},
        {0, false, true, "12:00 ص"},     {0, true, false, "00:00"},        {905, true, false, "09:05"},
        {2359, true, true, "23:59"},
    };
    for (const auto &c : shown) {
        SCOPED_TRACE(c.shown);
        DatabaseError::setArabicMessages(c.arabic);
        time->SetFormat24(c.format24);
        time->SetAsInteger(c.value);
        EXPECT_EQ(time->DisplayText(), QString::fromUtf8(c.shown));
    }
    // Back to English, since the typed cases below compare English messages.
    DatabaseError::setArabicMessages(false);

    // The suffix is turned into a 24-hour value: 1:05 pm is (1 + 12) * 100 + 5 = 1305, and 12.15
    // am is hour 0, stored as 15. Without a suffix, 7:45 stays 745. An hour of 13 with pm is
    // refused even though 13:00 is a real time. The -1 in refused rows is a filler that is never
    // compared.
    const struct
    {
        const char *typed;
        bool format24;
        int stored;
        const char *error;
    } typed[] = {
        {"9:05", true, 905, nullptr},
        {"09.30", true, 930, nullptr},
        {"23:59", true, 2359, nullptr},
        {"24:00", true, -1, "Invalid Time value."},
        {"10:60", true, -1, "Invalid Time value."},
        {"1:05 pm", false, 1305, nullptr},
        {"12.15 am", false, 15, nullptr},
        {"12:00 pm", false, 1200, nullptr},
        {"7:45", false, 745, nullptr},
        {"13:00 pm", false, -1, "Invalid Time value."},
        {"x", true, -1, "'x' is not a valid integer value"},
    };
    for (const auto &c : typed) {
        SCOPED_TRACE(c.typed);
        time->SetFormat24(c.format24);
        // 1111 is not the result of any row, so finding it afterwards means the refused text wrote
        // nothing.
        time->SetAsInteger(1111);
        if (c.error) {
            try {
                time->SetAsString(QString::fromUtf8(c.typed));
                ADD_FAILURE() << "accepted";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
            }
            EXPECT_EQ(time->AsInteger(), 1111);
        } else {
            time->SetAsString(QString::fromUtf8(c.typed));
            EXPECT_EQ(time->AsInteger(), c.stored);
        }
    }
}

TEST_F(OneRecord, TypingAnUnreadableTimeShowsIncorrectNumberAndClears)
{
    time->SetFormat24(true);
    time->SetAsInteger(800);
    // The same text that makes SetAsString raise and keep the value is handled differently by
    // SetText here: it shows a box and clears the field.
    time->SetText(QStringLiteral("24:00"));
    EXPECT_TRUE(time->IsNull());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Incorrect number.")});
    time->SetText(QStringLiteral("10.15"));
    EXPECT_EQ(time->AsInteger(), 1015);
    EXPECT_EQ(boxes.size(), 1);
    // The permitted keys depend on the clock: a letter of the suffix is accepted only in 12-hour
    // format.
    EXPECT_TRUE(time->IsValidChar(u':'));
    EXPECT_FALSE(time->IsValidChar(u'p'));
    time->SetFormat24(false);
    EXPECT_TRUE(time->IsValidChar(u'p'));
    EXPECT_TRUE(date->IsValidChar(u'\\'));
    EXPECT_FALSE(date->IsValidChar(u'a'));
}

TEST(NumberFormatTest, Pictures)
{
    // A 0 in a picture forces a digit, while # shows one only when needed, so "#,#" gives an empty
    // text for 0. Rounding comes before grouping: 999.6 becomes 1000 and then 1,000. A second
    // section after the semicolon is used for negatives and replaces the minus sign, so -5 shows
    // as (5.00).
    const struct
    {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"####-##-##", 20240305, "2024-03-05"},
        {"00:00", 905, "09:05"},
        {"00:00", 0, "00:00"},
        {"#,#", 1234567, "1,234,567"},
        {"#,#", 0, ""},
        {"#,#", 999.6, "1,000"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 2, "2"},
        {"#,##0.00;(#,##0.00)", -5, "(5.00)"},
        {"", 2.25, "2.25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(NumberFormat::formatFloat(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.text));
    }
    // Half a cent is exact in Currency but not in a double, so this checks that the amount is
    // rounded from its exact value: .005 goes up to .01.
    EXPECT_EQ(NumberFormat::formatCurrency(QStringLiteral("#,##0.00"), *Currency::parse(u"12345678901.005")),
              QStringLiteral("12,345,678,901.01"));
    // -0.4 rounds to zero, and the result must be empty with no stray minus sign.
    EXPECT_EQ(NumberFormat::formatCurrency(QStringLiteral("#,#"), *Currency::parse(u"-0.4")), QString());
}

TEST_F(OneRecord, ConversionsAndRanges)
{
    money->SetAsString(QStringLiteral("0.1"));
    // In binary floating point 0.1 + 0.2 is not equal to 0.3; exact money must give 0.3 in both
    // value and text.
    money->SetAsCurrency(money->AsCurrency() + *Currency::parse(u"0.2"));
    EXPECT_EQ(money->AsCurrency(), *Currency::parse(u"0.3"));
    EXPECT_EQ(money->AsString(), QStringLiteral("0.3"));
    money->SetDisplayFormat(QStringLiteral("#,##0.00"));
    money->SetAsString(QStringLiteral("1234.5"));
    EXPECT_EQ(money->DisplayText(), QStringLiteral("1,234.50"));
    // The edit text leaves out the thousands separator that the display picture adds, but still
    // has two decimals.
    EXPECT_EQ(money->Text(), QStringLiteral("1234.50"));
    number->SetDisplayFormat(QStringLiteral("####-##-##"));
    number->SetAsInteger(20240305);
    EXPECT_EQ(number->DisplayText(), QStringLiteral("2024-03-05"));

    // The numeric limits are tried at the last value that fits and one step beyond, for example
    // 32767 and 32768. The shift is done on a qlonglong because 2147483648, one above the 32-bit
    // maximum, would overflow an int. Text may have spaces around a number but no trailing
    // letters.
    const struct
    {
        Field *field;
        QVariant value;
        bool ok;
    } ranges[] = {
        {small, 32767, true},
        {small, 32768, false},
        {small, -32769, false},
        {word, 65535, true},
        {word, -1, false},
        {number, qlonglong(1) << 31, false},
        {number, QStringLiteral(" 42 "), true},
        {number, QStringLiteral("4x"), false},
        {flag, QStringLiteral("maybe"), false},
        {when, QStringLiteral("31/02/2024"), false},
        {ratio, QStringLiteral("1e3"), true},
    };
    for (const auto &c : ranges) {
        SCOPED_TRACE(c.field->FieldName().toStdString() + " " + c.value.toString().toStdString());
        if (c.ok)
            EXPECT_NO_THROW(c.field->SetAsVariant(c.value));
        else
            EXPECT_THROW(c.field->SetAsVariant(c.value), DatabaseError);
    }
    flag->SetAsString(QStringLiteral("t"));
    EXPECT_TRUE(flag->AsBoolean());
    EXPECT_EQ(flag->AsString(), QStringLiteral("True"));
    when->SetAsString(QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_EQ(when->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // The number counts days from 30 December 1899, with the time as a fraction: 10:30 is 10.5 /
    // 24 = 0.4375 of a day.
    EXPECT_DOUBLE_EQ(when->AsFloat(), 45356 + 10.5 / 24);
    // Minutes are written nn in this picture, because mm stands for the month.
    when->SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    EXPECT_EQ(when->DisplayText(), QStringLiteral("05/03/2024 10:30"));
}

} // namespace

namespace {

TEST_F(OneRecord, TextHandlersReplaceTheFieldsOwnRules)
{
    // The handler receives the field's own text and may change it in place. The flag is true for
    // DisplayText and false for Text, so the prefix never reaches the text being edited.
    number->OnGetText = [](Field &f, QString &text, bool display) {
        text = display ? QStringLiteral("No. ") + text : text;
    };
    number->SetAsInteger(7);
    EXPECT_EQ(number->DisplayText(), QStringLiteral("No. 7"));
    EXPECT_EQ(number->Text(), QStringLiteral("7"));
    // A control's text goes through OnSetText; written as a string it does not.
    QStringList seen;
    // With a handler set, SetText leaves the storing to it: even an empty text, which would
    // otherwise clear the date and show a box, ends up as 20240101.
    date->OnSetText = [&](Field &f, const QString &text) {
        seen << text;
        f.SetAsInteger(20240101);
    };
    date->SetText(QString());
    EXPECT_EQ(date->AsInteger(), 20240101);
    EXPECT_TRUE(boxes.isEmpty());
    date->SetAsString(QStringLiteral("2-2-2024"));
    EXPECT_EQ(date->AsInteger(), 20240202);
    EXPECT_EQ(seen, QStringList{QString()});
}

} // namespace

namespace {

// Money shows its halalas wherever a screen gave it no picture; the edit text
// keeps any further decimals, so editing never rounds an amount.
TEST_F(OneRecord, MoneyShowsTwoDecimals)
{
    // Display rounds to two decimals, while the edit text pads to two but cuts nothing: 12.3456
    // shows as 12.35 and is edited as 12.3456.
    const struct
    {
        const char *stored;
        const char *shown;
        const char *edited;
    } cases[] = {
        {"103.5", "103.50", "103.50"}, {"218.5", "218.50", "218.50"},   {"1234567", "1,234,567.00", "1234567.00"},
        {"0", "0.00", "0.00"},         {"12.3456", "12.35", "12.3456"}, {"-7.1", "-7.10", "-7.10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        money->SetAsString(QString::fromLatin1(c.stored));
        EXPECT_EQ(money->DisplayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(money->Text(), QString::fromLatin1(c.edited));
        EXPECT_EQ(money->AsString(), QString::fromLatin1(c.stored)) << "the value's own text is unchanged";
    }
    money->Clear();
    // A null amount shows as empty, unlike a stored 0, which shows 0.00.
    EXPECT_EQ(money->DisplayText(), QString());
}

// A whole number that holds an Integer date or time: controls show and take
// it as a date or a clock time; a typed text that is no real day or time is
// refused in the interface language and the value stays.
TEST_F(OneRecord, DateAndTimeLooksOfWholeNumbers)
{
    // The stub gives odd Hijri months 30 days and even ones 29, which is why 30/2/1446 is refused
    // below.
    IntegerDateField::setHijriDayCheck([](int, int month, int day) { return day <= (month % 2 == 1 ? 30 : 29); });
    number->SetLook(IntegerLook::Date);
    small->SetLook(IntegerLook::Time);
    const struct
    {
        IntegerField *field;
        int before;
        const char *typed;
        // In refused rows this equals the value set beforehand, since nothing may change; -1 means
        // the field must end up null.
        int stored;
        const char *shown;
        const char *english;
        const char *arabic;
    } cases[] = {
        {number, 20261215, "15/12/2026", 20261215, "15/12/2026", nullptr, nullptr},
        {number, 20261215, "1-12-2026", 20261201, "01/12/2026", nullptr, nullptr},
        {number, 20261215, "9.3.1446", 14460309, "09/03/1446", nullptr, nullptr},
        {number, 20261215, "", -1, "", nullptr, nullptr},
        {number, 20261215, "31/11/2026", 20261215, nullptr, "Invalid date value.", "قيمة التاريخ غير صحيحة."},
        {number, 20261215, "2026121520261201", 20261215, nullptr, "Invalid date value.", "قيمة التاريخ غير صحيحة."},
        {number, 20261215, "30/2/1446", 20261215, nullptr, "Invalid Hijri date.", "قيمة التاريخ الهجري غير صحيحة."},
        {small, 306, "15:45", 1545, "15:45", nullptr, nullptr},
        {small, 306, "7.05", 705, "07:05", nullptr, nullptr},
        {small, 306, "24:00", 306, nullptr, "Invalid Time value.", "قيمة الوقت غير صحيحة."},
        {small, 306, "10:75", 306, nullptr, "Invalid Time value.", "قيمة الوقت غير صحيحة."},
    };
    // The whole table runs once per language; only the messages may differ, not the stored values
    // or shown texts.
    for (bool arabic : {false, true}) {
        DatabaseError::setArabicMessages(arabic);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (arabic ? " ar" : " en"));
            c.field->SetAsInteger(c.before);
            if (c.english) {
                try {
                    // With a date or time look, SetText itself raises and keeps the number,
                    // whereas IntegerTimeField answers an unreadable text with a box and a cleared
                    // value.
                    c.field->SetText(QString::fromUtf8(c.typed));
                    ADD_FAILURE() << "accepted";
                } catch (const DatabaseError &e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(arabic ? c.arabic : c.english));
                }
                EXPECT_EQ(c.field->AsInteger(), c.stored);
                continue;
            }
            c.field->SetText(QString::fromUtf8(c.typed));
            if (c.stored < 0) {
                EXPECT_TRUE(c.field->IsNull());
                continue;
            }
            EXPECT_EQ(c.field->AsInteger(), c.stored);
            EXPECT_EQ(c.field->DisplayText(), QString::fromUtf8(c.shown));
            EXPECT_EQ(c.field->Text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(c.field->AsString(), QString::number(c.stored)) << "the number itself is kept";
        }
    }
    DatabaseError::setArabicMessages(false);
    // This check is static as well, and later tests would inherit the stub's month lengths if it
    // stayed.
    IntegerDateField::setHijriDayCheck(nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << "refusals raise, they do not clear behind a box";
    number->SetAsInteger(0);
    EXPECT_EQ(number->DisplayText(), QString()) << "0 is no date";
    EXPECT_TRUE(number->IsValidChar(u'/'));
    EXPECT_FALSE(number->IsValidChar(u'a'));
    EXPECT_TRUE(small->IsValidChar(u':'));
    EXPECT_FALSE(small->IsValidChar(u'-'));
    // Going back to a plain number restores both the digits-only display and the key filter, so
    // the slash is refused again.
    number->SetLook(IntegerLook::Number);
    number->SetAsInteger(20261215);
    EXPECT_EQ(number->DisplayText(), QStringLiteral("20261215"));
    EXPECT_FALSE(number->IsValidChar(u'/'));
}

} // namespace
