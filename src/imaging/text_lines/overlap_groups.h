#pragma once

#include "imaging/text_lines/line_table.h"

namespace velmora {

// Joins lines that overlap where they are pieces of one line, and drops tangles of them, which come from pictures.
void JoinOverlappingLines(LineTable& table);

// Whether `box` overlaps at most two valid lines, in a table that may be out of order.
bool OverlapsAtMostTwo(const LineTable& table, const RECT& box);

}  // namespace velmora
