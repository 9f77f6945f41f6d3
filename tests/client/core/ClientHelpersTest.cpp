// The screens' small helpers: filter conditions from typed number lists (only
// digits reach the SQL), phone texts, number texts, the field readers that
// never raise, the editable switches and the bilingual refusal.
#include "client/core/FieldReaders.h"
#include "client/core/FilterText.h"
#include "client/core/RaiseBilingual.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/VelLanguage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// Commas and spaces both separate the pieces, and empty pieces are skipped. A single number
// becomes an equality, a pair like 1-5 a Between, and the conditions are joined with Or. Any other
// piece shows a box and throws SilentAbort, so no condition is returned.
TEST(FilterText, NumberListsBecomeConditionsAndAnythingButNumbersIsRefused)
{
    RecordingMessageService messages;
    const struct
    {
        const char *list;
        const char *condition;
    } cases[] = {
        {"3", "(Bill_id = 3)"},
        {"1-5,9", "(Bill_id Between 1 And 5) Or (Bill_id = 9)"},
        {"2-4 6", "(Bill_id Between 2 And 4) Or (Bill_id = 6)"},
        {" 7 ,, 8 ", "(Bill_id = 7) Or (Bill_id = 8)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberListFilter(QString::fromLatin1(c.list), QStringLiteral("Bill_id")),
                  QString::fromLatin1(c.condition))
            << c.list;
    EXPECT_EQ(messages.count(), 0);

    // The box names the first bad piece, not the whole list: "1) Or (1=1" splits at its spaces and
    // stops at "1)", while "4;Delete" has no separator and is quoted entire.
    const struct
    {
        const char *list;
        const char *box;
    } refused[] = {
        {"   ", "No numbers."},
        {"1) Or (1=1", "'1)' is not a number or a range of two numbers."},
        {"5-", "'5-' is not a number or a range of two numbers."},
        {"1-2-3", "'1-2-3' is not a number or a range of two numbers."},
        {"4;Delete", "'4;Delete' is not a number or a range of two numbers."},
    };
    for (const auto &r : refused) {
        // Cleared for each case, so the count of 1 below proves that this list raised exactly one
        // box.
        messages.clear();
        EXPECT_THROW(NumberListFilter(QString::fromLatin1(r.list), QStringLiteral("Bill_id")), SilentAbort) << r.list;
        ASSERT_EQ(messages.count(), 1) << r.list;
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(r.box));
    }
}

TEST(FilterText, ConditionsPhonesAndNumberTexts)
{
    QString filter;
    // A blank condition adds nothing, and the filter stays empty, so the next condition still goes
    // in without a joining word.
    AddCondition(QStringLiteral("  "), filter, true);
    EXPECT_EQ(filter, QString());
    // The last argument picks the joining word, true for And and false for Or. It has no effect on
    // the first condition, as nothing stands before it.
    AddCondition(QStringLiteral("A = 1"), filter, true);
    AddCondition(QStringLiteral("B = 2"), filter, false);
    AddCondition(QStringLiteral("C = 3"), filter, true);
    EXPECT_EQ(filter, QStringLiteral("(A = 1) Or (B = 2) And (C = 3)"));

    // Digits, plus, minus and spaces are kept, and a run of spaces shrinks to one. Outer spaces
    // are trimmed before the other characters go: in "tel: +966 5" the space after the colon is
    // not an outer one, so it survives as the first character of the result.
    const std::pair<const char *, const char *> phones[] = {
        {"  (050)   123-45 ab+9  ", "050 123-45 +9"},
        {"tel: +966 5", " +966 5"},
        {"", ""},
    };
    for (const auto &[typed, kept] : phones) {
        QString text = QString::fromLatin1(typed);
        KeepPhoneChars(text);
        EXPECT_EQ(text, QString::fromLatin1(kept)) << typed;
    }

    // Only the plain written form of a whole number passes. "012", "+5" and " 5" are refused
    // although they could be read as numbers.
    const std::pair<const char *, bool> integers[] = {{"12", true},  {"-7", true},  {"0", true},   {"012", false},
                                                      {"+5", false}, {" 5", false}, {"5x", false}, {"", false}};
    for (const auto &[text, whole] : integers)
        EXPECT_EQ(IsIntegerText(QString::fromLatin1(text)), whole) << text;

    EXPECT_EQ(IntToStrZeroPad(6, 42), QStringLiteral("000042"));
    // The width is a minimum: 1234 at width 2 keeps its four digits and is not cut.
    EXPECT_EQ(IntToStrZeroPad(2, 1234), QStringLiteral("1234"));
    EXPECT_EQ(BoolToDigit(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToDigit(false), QStringLiteral("0"));
}

// One appended record is read twice, first with all its fields Null and then filled, so each
// reader is seen giving both its fallback and a real value.
TEST(FieldReaders, NullMissingAndOddValuesGiveTheFallbacks)
{
    ClientDataSet ds;
    auto &number = ds.Add<IntegerField>(QStringLiteral("No"));
    auto &word = ds.Add<WordField>(QStringLiteral("Kind"));
    auto &flag = ds.Add<BooleanField>(QStringLiteral("Deleted"));
    auto &money = ds.Add<CurrencyField>(QStringLiteral("Debits"));
    auto &text = ds.Add<StringField>(QStringLiteral("Ref"), 20);
    ds.CreateDataSet();
    // The new record stays in editing for the rest of the test, which lets the fields be set
    // further down without another Edit.
    ds.Append();

    // A record with every field Null.
    EXPECT_EQ(FieldAsIntSafe(&number), 0);
    EXPECT_EQ(FieldAsIntSafe(&text, true), 0);
    EXPECT_FALSE(FieldAsBoolSafe(&flag));
    EXPECT_FALSE(FieldAsBoolSafe(&word));
    EXPECT_EQ(FieldTextOrZero(&text), QStringLiteral("0"));
    EXPECT_EQ(FieldIntText(&number), QStringLiteral("0"));
    EXPECT_EQ(FieldCurrencyText(&money), QStringLiteral("0.00"));
    // A null pointer, as for a field that does not exist, gives the same fallback as a Null value.
    EXPECT_EQ(FieldAsIntSafe(nullptr), 0);
    EXPECT_EQ(FieldTextOrZero(nullptr), QStringLiteral("0"));
    EXPECT_FALSE(FieldAsBoolSafe(nullptr));

    number.SetAsInteger(17);
    word.SetAsInteger(2);
    flag.SetAsBoolean(true);
    money.SetAsCurrency(*Currency::parse(u"12.50"));
    text.SetAsString(QStringLiteral("A12"));
    EXPECT_EQ(FieldAsIntSafe(&number), 17);
    EXPECT_EQ(FieldAsIntSafe(&text, true), 0) << "a text that is no number";
    EXPECT_FALSE(FieldAsBoolSafe(&word)) << "a word field is true only when it holds 1";
    word.SetAsInteger(1);
    EXPECT_TRUE(FieldAsBoolSafe(&word));
    EXPECT_TRUE(FieldAsBoolSafe(&flag));
    EXPECT_EQ(FieldTextOrZero(&text), QStringLiteral("A12"));
    // Currency compares by amount, so 12.50 and 12.5 are equal; the two decimals checked next come
    // from the text function alone.
    EXPECT_EQ(FieldAsCurrencySafe(&money), *Currency::parse(u"12.5"));
    EXPECT_EQ(FieldCurrencyText(&money), QStringLiteral("12.50")) << "money shows two decimals everywhere";
    money.SetAsCurrency(*Currency::parse(u"1012.5"));
    EXPECT_EQ(FieldCurrencyText(&money), QStringLiteral("1,012.50"));
    EXPECT_EQ(FieldAsIntSafe(&text, false), 0) << "the text's integer raises inside and answers 0";

    EXPECT_EQ(StrToIntSafe(QStringLiteral("x")), 0);
    EXPECT_EQ(StrToIntSafe(QStringLiteral("25")), 25);
    EXPECT_EQ(VarTextOrZero(QStringLiteral(" ")), QStringLiteral("0"));
    EXPECT_EQ(VarTextOrZero(QStringLiteral("a")), QStringLiteral("a"));
    // Unlike FieldCurrencyText this one does not pad to two decimals: 3 stays "3". A text that is
    // no amount gives "0".
    EXPECT_EQ(VariantCurrencyText(QVariant::fromValue(Currency(3))), QStringLiteral("3"));
    EXPECT_EQ(VariantCurrencyText(QVariant(QStringLiteral("7.25"))), QStringLiteral("7.25"));
    EXPECT_EQ(VariantCurrencyText(QVariant(QStringLiteral("seven"))), QStringLiteral("0"));

    SetFieldsReadOnly({&number, &text}, true);
    EXPECT_TRUE(number.ReadOnly());
    EXPECT_TRUE(text.ReadOnly());
    // The money field was not in the list, so its state must be untouched.
    EXPECT_FALSE(money.ReadOnly());
}

// A line edit turns read-only but stays enabled, while a check box has no read-only state and is
// disabled instead.
TEST(FieldReaders, ControlsTurnEditableOrNot)
{
    QLineEdit edit;
    QCheckBox box;
    // False comes first, so the second pass also proves that the focus policy and white background
    // come back after being taken away.
    for (const bool editable : {false, true}) {
        SetControlsEditable({&edit, &box}, editable);
        EXPECT_EQ(edit.isReadOnly(), !editable);
        EXPECT_EQ(edit.focusPolicy() == Qt::StrongFocus, editable);
        EXPECT_EQ(edit.palette().color(QPalette::Base) == QColor(Qt::white), editable);
        EXPECT_TRUE(edit.isEnabled());
        EXPECT_EQ(box.isEnabled(), editable);
    }
}

// The Arabic text is found by the exact English one: "select Directory" differs from a known
// message only in case and is shown unchanged. Each call shows its box and then throws
// SilentAbort.
TEST(RaiseBilingual, FixedMessagesAreShownInArabicAndOthersAsTheyAre)
{
    RecordingMessageService messages;
    const bool was = Vel::AppRightToLeft();
    const struct
    {
        bool arabic;
        const char *english;
        QString shown;
    } cases[] = {
        {true, "Select directory", QStringLiteral("اختيار مجلد")},
        {true, "You do not have permission to do this task", QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة")},
        {true, "select Directory", QStringLiteral("select Directory")},
        {false, "Select directory", QStringLiteral("Select directory")},
    };
    for (const auto &c : cases) {
        Vel::SetAppRightToLeft(c.arabic);
        EXPECT_THROW(RaiseBilingual(QString::fromLatin1(c.english)), SilentAbort);
        EXPECT_EQ(messages.lastText(), c.shown) << c.english;
    }
    // The language flag is shared by the whole program. The loop uses only EXPECT checks, so a
    // failing case still reaches this line and later tests get the flag as it was.
    Vel::SetAppRightToLeft(was);
    EXPECT_EQ(messages.count(), 4);
}
