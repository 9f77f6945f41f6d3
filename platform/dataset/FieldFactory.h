// Makes the field for a packet column from its declared type: MONEY becomes
// a currency field, BIT a Boolean, SMALLINT a smallint, INT an integer,
// VARCHAR(n) a string of size n, TEXT a memo, FLOAT a float, DATETIME a
// date-time, and so on for the types the database declares; a type it does
// not name goes by the kind of value the packet says it holds.
#pragma once

#include "Field.h"

#include <memory>

namespace remote {
struct PacketColumn;
}

namespace FieldFactory {

std::unique_ptr<Field> create(const remote::PacketColumn &column);

} // namespace FieldFactory
