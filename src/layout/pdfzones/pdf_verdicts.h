// What the text blocks of a PDF page say about its text layer, and the block outputs beside the zones.
#pragma once

#include <span>
#include <vector>

#include "layout/pdfzones/pdf_records.h"
#include "page/letters/letter_store.h"

namespace velmora {

// Whether more than `most` pairs of kept letters with one code are drawn at nearly the same origin without covering
// each other: the marks of a text layer that does not match what the page shows. A layer that piles letters on one
// another beyond any real page's count of comparisons has them too. `store` holds the letters' extension records.
bool HasManyConflictingDuplicates(const CLetterCont& store, std::span<const LETTER> kept, int most);

struct PdfLayerFigures {
  const CLetterCont& store;  // the extension records of the kept letters
  std::span<const LETTER> kept;
  bool hiddenText = false;
};

// Whether the text layer is too broken to be zoned from: the page is then zoned from its image.
bool IsTextLayerUnusable(const PdfBlockList& blocks, const PdfLayerFigures& figures);

// The blocks grouped by their automatic zone, lowest first, each group in letter order.
std::vector<PdfBlock*> OrderBlocksByZone(PdfBlockList& blocks);

// Where horizontal rules run through the letters of a block: the rule's extent across the block's height.
std::vector<RECT> RuleCrossings(std::span<PdfBlock* const> blocks, std::span<const LETTER> letters,
                                const PdfRuleLines& lines);

}  // namespace velmora
