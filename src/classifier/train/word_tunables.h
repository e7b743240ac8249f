// The tunables of the word features' files.
#pragma once

#include "core/tunables/tunable.h"

namespace velmora::DC {

extern INT_THRESHOLD docclfr_verbose;   // 1: word files also carry the words of their entries
extern INT_THRESHOLD docclfr_save2zip;  // 1: the project word list is stored as a zip archive

}  // namespace velmora::DC
