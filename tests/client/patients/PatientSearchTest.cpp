// The picker's and the find dialog's conditions: inactive patients left out
// of every picker search, the name column by the interface language, phones
// containing the text in the picker and equal to it in the find dialog,
// typed wildcards matching themselves, and file numbers only as numbers.
#include "client/patients/PatientSearch.h"

#include <gtest/gtest.h>

namespace {

// Fills PickerSearch by position in the order name, family, phone, file number, class. A box left
// out is empty text, and a class left out is nullopt, which adds no class condition.
PickerSearch boxes(const char *name, const char *family = "", const char *phone = "", const char *fileNumber = "",
                   std::optional<int> classId = std::nullopt)
{
    return {QString::fromUtf8(name), QString::fromUtf8(family), QString::fromUtf8(phone), QString::fromUtf8(fileNumber),
            classId};
}

FindSearch find(const char *name, const char *phone = "", const char *fileNumber = "")
{
    return {QString::fromUtf8(name), QString::fromUtf8(phone), QString::fromUtf8(fileNumber)};
}

// The parts are joined with And in a fixed order behind the active condition. A name alone gets a
// trailing %, so it matches beginnings; with a family name the % moves between the two, so the
// stored name must begin with one and end with the other.
TEST(PickerSearch, Conditions)
{
    struct Case
    {
        const char *what;
        PickerSearch boxes;
        bool rightToLeft;
        const char *condition;
    };
    // A typed % is put in brackets so that Like takes it as a character: O'B% becomes O''B[%],
    // followed by the search's own %. A file number that is text, zero or negative is dropped,
    // which leaves the search wider and does not make it fail.
    const Case cases[] = {
        {"nothing typed", boxes(""), false, "(a.Is_Active<>0)"},
        {"name in English", boxes("Ali"), false, "(a.Is_Active<>0) And (A.Cust_name_e Like 'Ali%')"},
        {"name and family in Arabic", boxes("علي", "عمر"), true, "(a.Is_Active<>0) And (A.Cust_name Like 'علي%عمر')"},
        {"phone contains", boxes("", "", "055"), false, "(a.Is_Active<>0) And (Phone Like '%055%')"},
        {"file number and class", boxes("", "", "", " 12 ", 4), false,
         "(a.Is_Active<>0) And (A.File_id=12) And (a.Class_id=4)"},
        {"a typed percent and quote", boxes("O'B%"), false, "(a.Is_Active<>0) And (A.Cust_name_e Like 'O''B[%]%')"},
        {"no file number from text", boxes("", "", "", "12abc"), false, "(a.Is_Active<>0)"},
        {"zero", boxes("", "", "", "0"), false, "(a.Is_Active<>0)"},
        {"negative", boxes("", "", "", "-5"), false, "(a.Is_Active<>0)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PatientSearch::PickerCondition(c.boxes, c.rightToLeft), QString::fromUtf8(c.condition)) << c.what;

    EXPECT_TRUE(PatientSearch::PickerSearchSql(boxes("Ali"), false)
                    .contains(QStringLiteral(" where (a.Is_Active<>0) And (A.Cust_name_e Like 'Ali%')")));
    // The first load has a fixed condition of its own, written as =1 where the search writes <>0.
    EXPECT_TRUE(PatientSearch::PickerFirstLoadSql().contains(QStringLiteral(" Where (a.Is_Active=1) ")));
}

// Here a typed star is a wildcard and becomes %, so Sa*m gives Sa%m%. The phone gets no % of its
// own: 055 matches that number alone, 055* all that begin with it. An underscore is bracketed like
// the picker's percent sign.
TEST(FindSearch, Conditions)
{
    struct Case
    {
        const char *what;
        FindSearch boxes;
        bool rightToLeft;
        const char *condition;
    };
    const Case cases[] = {
        {"nothing typed", find(""), false, ""},
        {"name in Arabic", find("سالم"), true, "(Cust_name Like 'سالم%')"},
        {"name with a star, English", find("Sa*m"), false, "(Cust_name_e Like 'Sa%m%')"},
        {"phone is exact", find("", "055"), false, "(Phone Like '055')"},
        {"phone with a star", find("", "055*"), false, "(Phone Like '055%')"},
        {"all three", find("O'Brien", "1_2", "9"), false,
         "(Cust_name_e Like 'O''Brien%') And (Phone Like '1[_]2') And (Customers.File_id=9)"},
        {"file number as text adds nothing", find("", "", "9 or 1=1"), false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PatientSearch::FindCondition(c.boxes, c.rightToLeft), QString::fromUtf8(c.condition)) << c.what;

    // With no condition the word where has to go as well, or the statement would not parse.
    EXPECT_FALSE(PatientSearch::FindResultSql(QString()).contains(QStringLiteral(" where ")));
    // The order clause must follow the condition, so the end of the statement is checked as one
    // piece.
    EXPECT_TRUE(PatientSearch::FindResultSql(QStringLiteral("(Phone Like '055')"))
                    .endsWith(QStringLiteral(" where (Phone Like '055') order by Cust_name ")));
}

} // namespace
