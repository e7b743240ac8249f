// Text blocks from the letters of a PDF text layer: one pass over the letters in their order, that joins each to the
// line it continues or to the block beside it, with rule lines as barriers.
#pragma once

#include <span>

#include "layout/pdfzones/pdf_records.h"

namespace velmora {

struct PdfBlockContext {
  std::span<const LETTER> letters;  // the kept letters, at least one of them not a space
  SIZE pageSize;
  PdfUnits units;
  const PdfRuleLines& lines;
};

PdfBlockList MakePdfBlocks(const PdfBlockContext& context);

// Drops rows of one repeated character drawn on rules and, on legal pleadings, the form header; joins blocks without
// Latin letters to their neighbours on the line. Without `extras` only the joins run.
void CleanPdfBlocks(const PdfBlockContext& context, PdfBlockList& blocks, bool extras);

}  // namespace velmora
