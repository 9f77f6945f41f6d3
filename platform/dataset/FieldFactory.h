// Makes the field for a packet column from its declared type: MONEY becomes
// a currency field, BIT a Boolean, SMALLINT a smallint, INT an integer,
// VARCHAR(n) a string of size n, TEXT a memo, FLOAT a float, DATETIME a
// date-time, and so on for the types the database declares; a type it does
// not name goes by the kind of value the packet says it holds. A whole-number
// column that the program names an Integer date or time gets that look; a
// money column that the program names a number (a patient's key) shows as a
// whole number.
#pragma once

#include "Field.h"
#include "IntegerField.h"

#include <functional>
#include <memory>

namespace remote {
struct PacketColumn;
}

namespace FieldFactory {

std::unique_ptr<Field> create(const remote::PacketColumn &column);

// The look of a whole-number column by its name, asked for every integer
// column made from then on; nullptr (the start) leaves them numbers.
void setIntegerLooks(std::function<IntegerLook(const QString &column)> lookOf);

// Whether a money column holds whole numbers (keys, counts), asked for every
// money column made from then on; nullptr (the start) shows them as money.
void setWholeMoneyColumns(std::function<bool(const QString &column)> isWhole);

} // namespace FieldFactory
