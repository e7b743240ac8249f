// Anchor zones of a template page: ignore zones that carry an anchor, made and edited by hand.
#pragma once

#include <velmora/letters.h>

#include <span>
#include <string>
#include <vector>

namespace velmora {

class CPage;

// One block of letters as text: a text block, or one barcode value.
struct TextLineRecord {
  RECT rect = {0, 0, 0, 0};  // of its first letter
  std::u16string text;
};

// Splits letters into their blocks. In escape mode, codes that a text cannot carry are written as \xNN and line ends
// are left out; otherwise they become U+FFFD and line ends line feeds.
std::vector<TextLineRecord> LettersToTextLines(std::span<const LETTER> letters, bool escape);

// Marks that may stand beside an anchor's text without being part of it: punctuation, brackets and the like.
bool IsAnchorSeparator(uint16_t code);

// An anchor zone over the whole black-and-white image, at `index` (the zone count appends).
RECERR InsertAnchorZone(CPage& page, int content, int role, int index);

// Fits the anchor zone to `rect`, in the coordinates of image `ii`, and takes the anchor's text, barcode value or
// bitmap from what the page shows there. The zone is unchanged when the rectangle cannot be placed.
RECERR UpdateAnchorZone(CPage& page, IMAGEINDEX ii, const RECT& rect, int index);

// A new anchor of another content in place of the old one; text and expression pass between text and barcode.
RECERR SetAnchorContent(CPage& page, int index, int content);
// API_PARAMETER_ERR for a reference anchor that a zone still refers to.
RECERR SetAnchorType(CPage& page, int index, int role);

// Whether any user zone names zone `index` among its reference anchors.
bool IsReferencedAnchor(const CPage& page, int index);

}  // namespace velmora
