/*
 * Answers two blank tests that differ on a missing field: the Vel test counts it as blank, the Zep
 * test does not.
 */
#include "FieldBlank.h"

#include "platform/dataset/Field.h"
#include "toolkit/core/VelText.h"
#include "toolkit/core/ZepUtils.h"

namespace Vel {

bool FieldIsBlank(const Field *field)
{
    return !field || IsBlank(field->AsString());
}

} // namespace Vel

namespace Zep {

bool ZepIsBlankField(const Field *field)
{
    return field && field->DataType() == FieldType::String && ZepIsBlank(field->AsString());
}

} // namespace Zep
