// Typography that shows only once a whole line or page has been read.
#pragma once

#include <velmora/letters.h>
#include <velmora/spell_check.h>
#include <velmora/zones.h>

#include <span>

#include "page/letters/letter.h"

namespace velmora {

class CLetterCont;

// Marks drop capitals and raised initials, and joins them to the rest of their word; the check handle's dictionaries,
// when given, tell a one-letter word before the next word from a capital that opens it.
// Zones of letters that stand turned in the page's frame, as the text layer alone gives them, are left as they are
// with `TurnedZones::kLeave`: their lines run across the frame in which the initials are looked for.
enum class TurnedZones { kFlag, kLeave };
void FlagDropCapLetters(CLetterCont& letters, HCHK check = nullptr, TurnedZones turned = TurnedZones::kFlag);
// Marks superscripts and subscripts.
void FlagIndexLetters(std::span<LETTER> letters);
// Snaps the letters' sizes to the few that are common on the page.
void FontsizeConsolidation(std::span<LETTER> letters);

inline bool IsBarcodeOrMark(const LETTER& letter) {
  const int method = FillingMethodId(letter);
  return method == FM_BARCODE || method == FM_BARCODE2D || method == FM_OMR;
}

}  // namespace velmora
