// The patient search parts built from typed text: quotes doubled, "%", "_"
// and "[" matching themselves, "*" standing for any text, the name column of
// the interface language, and file numbers entering only as numbers.
#include "common/PatientSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(PatientSearch, NameConditions)
{
    struct Case
    {
        const char *name, *family;
        bool rightToLeft;
        const char *prefix, *condition;
    };
    // A name alone is matched from its start ('Ali%'), a family alone at the end ('%Omar'), and
    // both together as 'Ali%Omar'. When both are blank the result is empty even with a prefix
    // given, so no stray "A." is left behind.
    const Case cases[] = {
        {"Ali", "", false, "", "Cust_name_e Like 'Ali%'"},
        {"Ali", "Omar", false, "A.", "A.Cust_name_e Like 'Ali%Omar'"},
        {"", "Omar", true, "A.", "A.Cust_name Like '%Omar'"},
        {"O'Brien 5%_1", "", false, "", "Cust_name_e Like 'O''Brien 5[%][_]1%'"},
        {"a[b]*c", "", false, "", "Cust_name_e Like 'a[[]b]%c%'"},
        {"", "", false, "A.", ""},
        {"  ", " ", true, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PatientNameCondition(QString::fromUtf8(c.name), QString::fromUtf8(c.family), c.rightToLeft,
                                       QString::fromLatin1(c.prefix)),
                  QString::fromUtf8(c.condition))
            << c.name << "|" << c.family;
}

TEST(PatientSearch, PhoneAndFileNumberConditions)
{
    EXPECT_EQ(PhoneCondition(u"055", true), QStringLiteral("Phone Like '%055%'"));
    // With false no wildcards are put around the number, but a typed "*" still becomes "%", as the
    // next case shows.
    EXPECT_EQ(PhoneCondition(u"055", false), QStringLiteral("Phone Like '055'"));
    EXPECT_EQ(PhoneCondition(u"05*9", false), QStringLiteral("Phone Like '05%9'"));
    EXPECT_EQ(PhoneCondition(u"0'5_", true), QStringLiteral("Phone Like '%0''5[_]%'"));
    // A blank phone must give no condition at all, since '%%' would match every phone that is not
    // null.
    EXPECT_TRUE(PhoneCondition(u" ", true).isEmpty());

    const QString column = QStringLiteral("A.File_id");
    EXPECT_EQ(FileNumberCondition(u" 42 ", column), QStringLiteral("A.File_id=42"));
    // Arabic-Indic digits come out as ASCII ones, because the number is parsed and written again.
    EXPECT_EQ(FileNumberCondition(u"٤٢", column), QStringLiteral("A.File_id=42"));
    // Zero, negative numbers, trailing text and an empty field are refused, and so is 99999999999,
    // which does not fit in 32 bits.
    for (const char16_t *refused : {u"0", u"-3", u"12 or 1=1", u"", u"99999999999"})
        EXPECT_TRUE(FileNumberCondition(refused, column).isEmpty());
}

} // namespace
