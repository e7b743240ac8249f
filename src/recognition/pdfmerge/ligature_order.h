// Arabic ligatures in a PDF's text layer. A PDF that draws a ligature as one glyph hands its letters over as several
// letters that share the glyph's box, in logical or in display order as its producer chose; these routines tell
// common ligatures apart and bring such letters into the order that the library keeps right-to-left text in.
#pragma once

#include <velmora/letters.h>

namespace velmora {

// Reverses the codes of each group of 2, 3, 4, 8 or 18 consecutive letters with one box and no line or word end
// among them whose codes spell a known ligature in the order opposite to the one that
// Kernel.OcrMgr.UseDisplayOrder asks for. Only the codes move.
void order_ligature_letters(int count, LETTER* letters);

// Whether two (three) units, as they stand, are a letter sequence that Unicode encodes as a ligature in at least two
// positional forms, read in the order that Kernel.OcrMgr.UseDisplayOrder asks for.
bool is_ara_liga2(const char16_t* units);
bool is_ara_liga3(const char16_t* units);

}  // namespace velmora
