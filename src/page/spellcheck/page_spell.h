// The spell checks that need a page: words of a zone under the zone's checks, and checking a page's text.
#pragma once

#include <velmora/zones.h>

#include "spell/spell_types.h"

namespace velmora {

class CPage;

extern "C" {

// The verdict on a word under the checks that an OCR zone allows (`zone`'s low 16 bits are its index): its
// check callback, the user-dictionary section it names, and the language and extension dictionaries of the handle.
// *dictionary (when given) receives the dictionary that decided. `cut_punctuation` cuts punctuation around the word
// first. The handle remembers the zone last prepared, so it serves one thread at a time.
RECERR ChkZoneWord(HPAGE page, int zone, HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict,
                   HDICT* dictionary, int cut_punctuation);
// The (at most two) languages whose dictionaries accept the word under the zone's checks; -1 for none.
RECERR ChkZoneWord2(HPAGE page, int zone, HCHK handle, const WCHAR* word, int* language1, int* language2,
                    int cut_punctuation);
}  // extern "C"

// Names the recognition manager's relay of zone callbacks, which takes OCR-zone indexes instead of user-zone ones.
void SetZoneCheckRelay(CHECKWORD_CB relay);
// Writes back to every OCR zone of the page the sources that its checks use, as its first check would. A zone check
// changes the page only where it writes them, which takes the page's lock: once they are written, the zones may be
// checked from threads that work for the page's holder without holding its lock.
void PrepareZoneChecks(CPage& page);

extern "C" {
// Checks the recognised words of a page: marks the letters of accepted words, gives letters and OCR zones the
// languages their words were found in.
RECERR ChkText(HPAGE page, HCHK handle);
// Gives the letters and zones of a page in an Asian, Arabic, Hebrew or Thai language their languages by script.
RECERR ChkAsianText(HPAGE page);
// Gives letters without a language the first language of their zone.
RECERR ChkConsolidateLang(HPAGE page);
// Tests the text of each zone that names a check section against the data rules of the current user dictionary and
// marks the zones whose text fails.
RECERR ChkDataRules(HPAGE page);
}  // extern "C"

}  // namespace velmora
