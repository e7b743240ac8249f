// Taking rule lines out of a page image, so that the recognisers do not read them as strokes of print.
#pragma once

#include <velmora/page.h>

#include <span>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;

bool IsVerticalRule(const RLINE& line);
// A page line as the line search would hand it out.
RECLINE AsFound(const RLINE& line);
// Whether a found line is as stout as a stroke of print rather than a rule.
bool IsStroke(const RECLINE& line, bool vertical);
bool IsStroke(const RLINE& line);

// Erases rule lines from a 1-bit image that is locked for writing, within `area`, and keeps the strokes that cross
// them and the dashes and the bars of the letters of large print, which are as long as short rules.
void EraseRules(CImage& image, std::span<const RLINE> lines, const RECT& area);
void EraseRules(CImage& image, std::span<const RLINE> lines);
// Erases the page's rule lines from the image the recognisers read, within `area`, but none that is as stout as a
// stroke of print, as the stems of large letters and digits are found as short thick lines too, and none that is the
// row of the feet and serifs of a word of serif print, which the line search takes for a short rule at low
// resolutions.
void ErasePageRules(CImage& image, std::span<const RLINE> lines, const RECT& area);
// Whether a rule seen on the page runs across most of a table, as the rules of its grid do. The line search also
// takes the joining strokes of Arabic words for rules; such a stroke in a cell is only as long as its word.
bool IsGridRuleOf(const RLINE& line, const RECT& table);
// Erases from a 1-bit image that is locked for writing, within `area` of a table, only the rules of the table's grid.
void EraseGridRules(CImage& image, std::span<const RLINE> lines, const RECT& table, const RECT& area);

}  // namespace velmora
