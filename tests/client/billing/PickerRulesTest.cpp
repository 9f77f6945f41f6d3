// The pickers' list statements: conditions, the name search quoted as a
// literal LIKE pattern, and the orders.
#include "client/billing/Select_Service_ItemRules.h"

#include <gtest/gtest.h>

using PickerRules::Sort;

// Compares whole SQL strings, so a change of spacing, letter case or condition order fails here
// even where the statement would mean the same. In the service table, group 0 drops the group
// condition, an empty search drops the Like, and arabic searches Name_a instead of Name_e. The
// last case doubles the apostrophe and puts the percent sign in brackets, so both are matched as
// typed.
TEST(PickerRules, TheServiceListTakesTheGroupTheSearchAndTheOrder)
{
    const struct
    {
        int group;
        const char16_t *search;
        bool arabic;
        Sort sort;
        const char16_t *sql;
    } cases[] = {
        {0, u"", false, Sort::None,
         u"Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where (proc_id>0) And (Is_Active<>0)"},
        {4, u"", false, Sort::Id,
         u"Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where (Group_id=4) And (proc_id>0) And "
         u"(Is_Active<>0) order by  Proc_id"},
        {4, u"Vac", false, Sort::None,
         u"Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where (Group_id=4) And (proc_id>0) And "
         u"(Is_Active<>0) And (Name_e Like '%Vac%')"},
        {0, u"تطعيم", true, Sort::Name,
         u"Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where (proc_id>0) And (Is_Active<>0) And "
         u"(Name_a Like '%تطعيم%') order by  Name_a"},
        {0, u"O'Brien 50%", false, Sort::None,
         u"Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where (proc_id>0) And (Is_Active<>0) And "
         u"(Name_e Like '%O''Brien 50[%]%')"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PickerRules::ServiceListSql(c.group, QString::fromUtf16(c.search), c.arabic, c.sort),
                  QString::fromUtf16(c.sql));
}

TEST(PickerRules, TheTechnicianListIsAlwaysOfOneClinic)
{
    // Clinic 0 still gives a condition, (Clinic_id=0), whereas group 0 of the service list gives
    // none.
    EXPECT_EQ(PickerRules::TechnicianListSql(0, QString(), false, Sort::None),
              QStringLiteral("Select * From technical_b  Where (Tech_id>0) And (Is_Active<>0) And (Clinic_id=0)"));
    // In Like an underscore stands for any one character; written as [_] it matches only itself.
    EXPECT_EQ(PickerRules::TechnicianListSql(3, QStringLiteral("a_b"), true, Sort::Name),
              QStringLiteral("Select * From technical_b  Where (Tech_id>0) And (Is_Active<>0) And (Clinic_id=3) And "
                             "(TechName_a Like '%a[_]b%') order by  TechName_a"));
}
