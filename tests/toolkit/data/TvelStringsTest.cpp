/*
 * Checks that TvelStrings keeps its own copy of the lines, unaffected by later changes to the
 * caller's list, and has the form as parent.
 */
#include "toolkit/data/TvelStrings.h"

#include <gtest/gtest.h>

TEST(TvelStrings, SettingTheListCopiesTheLines)
{
    QObject form;
    auto *script = new TvelStrings(&form);
    QStringList lines{QStringLiteral("CREATE TABLE A (X INT)"), QStringLiteral("GO")};
    script->SetStrings(lines);
    lines << QStringLiteral("DROP TABLE A");
    EXPECT_EQ(script->Strings(), QStringList({QStringLiteral("CREATE TABLE A (X INT)"), QStringLiteral("GO")}));
    EXPECT_EQ(script->parent(), &form);
}
