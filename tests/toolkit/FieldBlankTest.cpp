// Blank tests of fields: the Vel test takes any field by its text, the Zep
// test only text fields.
#include "toolkit/FieldBlank.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <gtest/gtest.h>

// Writes each row of a table into the same appended record and runs both blank tests on a text
// field and a number field. They agree on text, where spaces and tabs alone count as blank, but
// differ on numbers and on a null pointer, which is blank to Vel and not to Zep.
TEST(FieldBlank, VelTakesAnyFieldByItsTextZepOnlyTextFields)
{
    ClientDataSet ds;
    Field &name = ds.Add<StringField>(QStringLiteral("Name"), 30);
    Field &days = ds.Add<IntegerField>(QStringLiteral("Days"));
    ds.CreateDataSet();
    ds.Append();
    const struct
    {
        const char *name;
        // An empty QVariant leaves the field without a value, hence blank; 0 is a value and is
        // not.
        QVariant days;
        bool nameBlank, daysBlank;
    } cases[] = {
        {"", QVariant(), true, true},
        {"  \t", QVariant(0), true, false},
        {" Huda ", QVariant(7), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        name.SetAsString(QString::fromLatin1(c.name));
        days.SetAsVariant(c.days);
        EXPECT_EQ(Vel::FieldIsBlank(&name), c.nameBlank);
        EXPECT_EQ(Zep::ZepIsBlankField(&name), c.nameBlank);
        EXPECT_EQ(Vel::FieldIsBlank(&days), c.daysBlank);
        EXPECT_FALSE(Zep::ZepIsBlankField(&days)) << "a number field is never blank to the Zep test";
    }
    EXPECT_TRUE(Vel::FieldIsBlank(nullptr));
    EXPECT_FALSE(Zep::ZepIsBlankField(nullptr));
}
