// What the text blocks of a PDF page say about its text layer, and the block outputs beside the zones.
#pragma once

#include <span>
#include <vector>

#include "layout/pdfzones/pdf_records.h"
#include "page/letters/letter_store.h"

namespace velmora {

// Pairs of kept letters with one code drawn at nearly the same origin that do not cover each other: the marks of a
// text layer that does not match what the page shows. `store` holds the letters' extension records.
int CountConflictingDuplicates(const CLetterCont& store, std::span<const LETTER> kept);

struct PdfLayerFigures {
  int keptLetters = 0;
  int conflictingDuplicates = 0;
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
