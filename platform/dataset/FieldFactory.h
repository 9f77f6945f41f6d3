// Makes the field for a packet column from its declared type: MONEY becomes
// a currency field, BIT a Boolean, SMALLINT a smallint, INT an integer,
// VARCHAR(n) a string of size n, TEXT a memo, FLOAT a float, DATETIME a
// date-time, and so on for the types the database declares.
#pragma once

#include "Field.h"

#include <memory>

struct PacketColumn;

namespace FieldFactory {

std::unique_ptr<Field> create(const PacketColumn &column);

} // namespace FieldFactory
