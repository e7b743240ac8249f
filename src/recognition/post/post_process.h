// Turns what the engines have read into the page's final text.
#pragma once

#include <velmora/errors.h>

#include "page/letters/letter_store.h"

namespace velmora {

class CPage;

// The letters of a text layer that a page without a layer of its own is merged with, already in the page's
// coordinates: those of the page that it was cut from.
struct GivenPdfLetters {
  CLetterCont letters;
};

// Checks, flags and orders the page's letters. NO_TXT_WARN when it has none. *restart (when given) becomes true when
// the page is to be recognised again with every pass: its text layer turned out to need the full merge. *merges
// counts the merges with the page's PDF text layer over the caller's passes. `mostly_text` tells that the page's text
// layer was known to need the full merge before recognition (see below), so that one merge settles it.
RECERR OcrMainPostprocess(CPage& page, bool* restart = nullptr, int* merges = nullptr, bool mostly_text = false);

// Whether the page, read to keep mostly its PDF text, has a text layer already known to need the full merge. Taken
// before the page's first recognition pass.
bool KeepsMostlyPdfText(const CPage& page);

bool IsFullPostProcDisabled();

}  // namespace velmora
