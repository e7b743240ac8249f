// Repairs of the letters of a PDF text layer before they are zoned: text that a PDF writes one character per line is
// often a vertical column, Thai marks come as letters of their own, and the pieces of a line may come in any order.
#pragma once

#include "page/letters/letter_store.h"

namespace velmora {

class CImage;

// CJK characters stacked one per line become one vertical column, with the short Latin snippets between them.
// `bw`, which may be null, is the page's black-and-white image: ink between two characters keeps them apart.
void JoinVerticalColumns(CLetterCont& letters, const CImage* bw);

// Each Thai combining mark joins the letter before it.
void JoinThaiMarks(CLetterCont& letters);

// The pieces of each line are put into reading order, with word ends where they now stand apart.
void OrderLinePieces(CLetterCont& letters);

}  // namespace velmora
