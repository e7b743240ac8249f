// The Kernel.Chr.* settings that choose characters.
#pragma once

#include <velmora/characters.h>

#include "support/settings/setting.h"

namespace velmora {

// Unicode values: what is written for a rejected character, and for one that a code page lacks.
extern CIntSetting sts_ChrRejected;
extern CIntSetting sts_ChrMissing;

inline char16_t RejectedSymbol() { return static_cast<char16_t>(sts_ChrRejected.Get()); }
inline char16_t MissingSymbol() { return static_cast<char16_t>(sts_ChrMissing.Get()); }

// The symbol for either of the two stand-ins, and any other unit as it is.
inline char16_t WithSymbols(char16_t unit) {
  if (unit == CHR_MISSING_UNICODE) return MissingSymbol();
  return unit == CHR_REJECTED_UNICODE ? RejectedSymbol() : unit;
}

// Resets the settings and makes each collection's HCHR follow them from now on, for the life of the process.
void StartCharacterSettings();

}  // namespace velmora
