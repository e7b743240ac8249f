// Turned and vertical text of a PDF page: zoned as horizontal text on a page turned a quarter, and turned back.
#pragma once

#include <velmora/types.h>

#include <cstdint>
#include <span>
#include <vector>

#include "page/letters/letter_store.h"

namespace velmora {

class CPage;

enum class PdfTurnedText {
  kUpward,    // read upward: lefttext zones
  kDownward,  // read downward: righttext zones
  kVertical,  // upright letters in columns, with text read downward: vertical zones
};

// What the letters of a page held beside horizontal text.
struct PdfTurnedNotes {
  bool upward = false, downward = false, vertical = false;
};

// One mark for each letter: set for the letters of vertical columns, and for short snippets of upright text that
// stand in such a column between its letters.
std::vector<uint8_t> MarkVerticalColumns(std::span<const LETTER> letters);

// A letter of 300 pixels or more that holds a smaller one is a frame or a background drawn as a glyph.
bool IsFrameGlyph(std::span<const LETTER> letters, int i);

// Zones the turned text that `notes` name, adding its zones to the page; an upward pass that fails with more than
// "nothing found" keeps the downward one from running. The passes' results do not count.
void ZoneTurnedText(CPage& page, const PdfTurnedNotes& notes, std::span<const uint8_t> marks, bool hidden_text,
                    const CLetterCont& letters);

// The pixels of a page show no zone for its turned lines of text where it found them in its image: zones that turned
// text of the page's text layer with the passes above, beside the zones that the page has.
void ZoneTurnedTextLayer(CPage& page);

RECERR DecompPdfRotatedText(CPage& page, PdfTurnedText kind, std::span<const uint8_t> marks, bool hidden_text,
                            const CLetterCont& letters);

}  // namespace velmora
