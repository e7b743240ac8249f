// The engine that puts blocks into reading order.
#pragma once

#include "layout/decomp/records.h"

namespace velmora {

struct RendOptions {
  int tol = 0;     // of alignment, in pixels
  int rowTol = 0;  // of the row joins
  int pageWidth = 0, pageHeight = 0;
  bool runPrepass = true, runWiden = true;
};

// Orders and joins the first `count` blocks of a table, numbers their groups, and returns their new count. When
// memory runs out it throws, and the table is as it was.
int RendBlocks(const RendOptions& options, std::vector<DECOMPBLOCK>& blocks, int count);

}  // namespace velmora
