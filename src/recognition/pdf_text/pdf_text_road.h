// Pages whose text comes from their PDF text layer rather than from an engine, and the hidden text layer that a PDF
// page can add to what was recognised on it.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Whether the page's text is taken from its text layer: a page built from one, or a PDF page without letters of its
// own when the processing mode asks for text only.
bool TakesPdfTextRoad(const CPage& page);

// The page's letters from its text layer, with tables, reading order, links, the dictionary check and the text
// protection; then the hidden layer when the settings ask for it.
RECERR RecognizePdfText(CPage& page);

// Whether a recognised PDF page takes its hidden text layer too: the text-only-with-hidden-text mode asks for it.
bool MergesHiddenText(const CPage& page);
// After recognition of such a page: its hidden text joins its letters; nothing for other pages.
RECERR MergeHiddenText(CPage& page);

// Fills an empty page with the hidden text of `page`, zoned and merged.
RECERR BuildHiddenTextPage(CPage& hidden, CPage& page);
// Moves the hidden page's zones and letters into the page; nothing when it has no letters.
void MergeHiddenTextPage(CPage& page, CPage& hidden);

// The dictionary check of the page's letters and their paragraph ends.
RECERR CheckPageText(CPage& page);

}  // namespace velmora
