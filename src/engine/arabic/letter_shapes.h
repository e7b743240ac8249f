// Questions about a letter's ink on the OCR image, row by row from its top: the black runs of each row between the
// letter's edges tell a closed counter, a letter joined on both sides, and a simple blob.
#pragma once

#include "engine/arabic/fix_context.h"

namespace velmora {

// A closed counter, as in meem: below the top row a band of at least 4 rows of exactly two runs that ends before the
// letter's last row.
bool has_counter_band(AraFixContext& context, int index);
// Ink that reaches both edges (widened by a pixel) in the middle third of the letter's rows.
bool joins_both_sides(AraFixContext& context, int index);
// Ink in every row, and at most one row of two runs or more; `free` tells that no row touches the widened edges.
bool is_simple_blob(AraFixContext& context, int index, bool* free);

}  // namespace velmora
