// The merge of a PDF page's text layer with the letters that were recognised on it, word by word.
#pragma once

#include <velmora/spell_check.h>
#include <velmora/types.h>

namespace velmora {

class CLetterCont;
class CPage;
struct PDFINFO;

// Merges into `merged`. `pdf_letters` null takes the page's merge letters; `recognised` null merges the text layer
// alone. `horizontal` is false for the turned page of vertical zones. It may throw.
RECERR mergePD(CLetterCont& merged, CPage& page, HCHK check, PDFINFO* info, bool horizontal,
               const CLetterCont* pdf_letters, const CLetterCont* recognised, const RECT* line_rects, int line_count);

}  // namespace velmora
