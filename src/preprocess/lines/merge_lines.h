// Bringing together the rule lines of two pages that show the same sheet.
#pragma once

#include <velmora/page.h>

#include <span>
#include <vector>

namespace velmora {

class CPage;

// The page's lines, voted against those of `source` that form grids or evenly spaced sets. Empty when there are none of
// these, or the page has no black-and-white image.
std::vector<RLINE> MergeLines(const CPage& page, const CPage& source);

// Appends the lines of `source` with these indexes; false when the page refuses one.
bool AppendSelectedLines(CPage& page, const CPage& source, std::span<const int> selection);
// The same, after deleting the page's plain lines that lie inside `rect`.
bool ReplaceLinesInRect(CPage& page, const RECT& rect, const CPage& source, std::span<const int> selection);

}  // namespace velmora
