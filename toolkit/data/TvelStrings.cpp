// The string-list component; see TvelStrings.h.
#include "TvelStrings.h"
