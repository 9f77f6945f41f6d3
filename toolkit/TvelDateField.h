// The names under which the client's screens know the Integer date and
// Integer time fields of the client datasets.
#pragma once

#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerTimeField.h"

using TvelDateField = IntegerDateField;
using TvelTimeField = IntegerTimeField;
