// Blank tests of dataset fields: the Vel test (any field, by its text) and
// the Zep test (text fields only).
#pragma once

class Field;

namespace Vel {

// True when the field's text is empty after trimming (a null field is blank).
bool FieldIsBlank(const Field *field);

} // namespace Vel

namespace Zep {

// True for a text field whose value is empty after trimming; false for every
// other field type, whatever it holds.
bool ZepIsBlankField(const Field *field);

} // namespace Zep
