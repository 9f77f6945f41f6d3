// Packet columns become fields of the kind their declared type calls for.
#include "FakeProvider.h"

#include "platform/dataset/FieldFactory.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

// Builds fields from packet columns and checks that the declared type, size, key and read-only
// marks arrive in the field. A dataset loaded straight from a packet shows that the range of a
// type is also enforced on writing. The last test installs a function that picks a look for
// whole-number columns by name, and removes it again.
TEST(FieldFactoryTest, DeclaredTypesGiveTheirFields)
{
    // The size comes from the column or, when that is 0, from the declared type: "VARCHAR(25)"
    // gives 25. A VARCHAR with no length from either becomes a memo, and DECIMAL(19,4) leaves the
    // field's size at 0.
    const struct
    {
        const char *type;
        int size;
        FieldType field;
        int fieldSize;
    } cases[] = {
        {"MONEY", 0, FieldType::Currency, 0},    {"BIT", 0, FieldType::Boolean, 0},
        {"SMALLINT", 0, FieldType::Smallint, 0}, {"INT", 0, FieldType::Integer, 0},
        {"VARCHAR", 60, FieldType::String, 60},  {"VARCHAR(25)", 0, FieldType::String, 25},
        {"TEXT", 0, FieldType::Memo, 0},         {"FLOAT", 0, FieldType::Float, 0},
        {"DATETIME", 0, FieldType::DateTime, 0}, {"BIGINT", 0, FieldType::Largeint, 0},
        {"DECIMAL(19,4)", 0, FieldType::BCD, 0}, {"VARCHAR", 0, FieldType::Memo, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        remote::PacketColumn col = column("X", c.type, c.size);
        const auto field = FieldFactory::create(col);
        EXPECT_EQ(field->DataType(), c.field);
        EXPECT_EQ(field->Size(), c.fieldSize);
    }
    remote::PacketColumn key = column("Id", "INT", 0, true);
    key.readOnly = true;
    const auto field = FieldFactory::create(key);
    EXPECT_TRUE(field->IsKey());
    EXPECT_TRUE(field->ReadOnly());
}

TEST(FieldFactoryTest, ASmallintColumnRefusesWhatItCannotHold)
{
    ClientDataSet ds;
    remote::DataPacket p;
    p.columns = {column("N", "SMALLINT")};
    p.rows = {{qlonglong(5)}};
    // SetData opens the dataset on its first record without a provider, so Edit can follow at
    // once.
    ds.SetData(p);
    ds.Edit();
    // A SMALLINT ends at 32767, so 40000 is refused with an exception, and the field must still
    // hold 5 afterwards.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("N")).SetAsInteger(40000), DatabaseError);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 5);
}

} // namespace

namespace {

// The program names its date and time columns; only whole-number columns
// take a look, and none is given once the names are taken back.
TEST(FieldFactoryTest, NamedWholeNumberColumnsTakeTheirLook)
{
    // The function is set on the factory itself, not on one field, so it applies to later calls of
    // create until it is replaced.
    FieldFactory::setIntegerLooks([](const QString &name) {
        return name == u"Trans_date"   ? IntegerLook::Date
               : name == u"Trans_time" ? IntegerLook::Time
                                       : IntegerLook::Number;
    });
    const struct
    {
        const char *name;
        const char *type;
        IntegerLook look;
    } cases[] = {
        {"Trans_date", "INT", IntegerLook::Date},
        {"Trans_time", "SMALLINT", IntegerLook::Time},
        {"Trans_id", "INT", IntegerLook::Number},
        {"Trans_date", "BIGINT", IntegerLook::Number},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type);
        const auto field = FieldFactory::create(column(c.name, c.type));
        // INT, SMALLINT and BIGINT columns must all give a field derived from IntegerField. The
        // BIGINT one stays a plain number even though its name matches.
        const auto *number = dynamic_cast<const IntegerField *>(field.get());
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->Look(), c.look);
    }
    // The name alone is not enough: a text column called Trans_date remains a string field.
    const auto text = FieldFactory::create(column("Trans_date", "VARCHAR", 10));
    EXPECT_EQ(text->DataType(), FieldType::String);
    // Passing null takes the function away, so the same name and type now give a plain number and
    // later tests are not affected.
    FieldFactory::setIntegerLooks(nullptr);
    const auto plain = FieldFactory::create(column("Trans_date", "INT"));
    EXPECT_EQ(dynamic_cast<const IntegerField &>(*plain).Look(), IntegerLook::Number);
}

} // namespace
