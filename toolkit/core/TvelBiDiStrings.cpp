// The bilingual message table holder; see TvelBiDiStrings.h.
#include "TvelBiDiStrings.h"
