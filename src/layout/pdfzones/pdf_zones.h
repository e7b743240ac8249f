// Zones grown from the text blocks of a PDF page, and the shapes that follow their lines.
#pragma once

#include <span>

#include "layout/pdfzones/pdf_records.h"

namespace velmora {

struct PdfZoneContext {
  std::span<const LETTER> letters;
  SIZE pageSize;
  PdfUnits units;
  const PdfRuleLines& lines;
};

// Stacks the blocks, in zone order, downward into zones, then merges the zones that lie in or across one another,
// that stand side by side as single lines, or that are a large initial and its paragraph.
PdfZoneList GrowPdfZones(const PdfZoneContext& context, std::span<PdfBlock* const> ordered);

// Gives each zone its shape, stretches zones down to the underline of their last line and gives flat zones some
// height where their neighbours leave it.
void ShapePdfZones(const PdfZoneContext& context, PdfZoneList& zones);

// Whether the rectangles stack into one outline: each starts where the one above ends, and the two overlap.
bool ShapeStacks(std::span<const RECT> shape);

}  // namespace velmora
