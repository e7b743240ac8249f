// Dotted and dashed column rules, which the line search leaves out as no solid rules, and whose dots the recognisers
// would read as marks beside the text of a table's cells.
#pragma once

#include <velmora/page.h>

#include <span>
#include <vector>

namespace velmora {

class CImage;

// The pieces of ink of a 1-bit image within `area` that stand one under another down a column, thin, short, and each
// close under the last, as the dots or dashes of a dotted or dashed rule do. Print never stacks so: the stems of the
// same letter in successive lines stand a line's white apart, the broken strokes of small letters that stand one under
// another stand beside the rest of their letters, and no row of dots runs down a page. The image must not be locked
// for writing.
// A column that runs down one of `tables` for half its height stands beside the letters that touch it.
std::vector<RECT> FindDottedColumns(const CImage& image, const RECT& area, std::span<const RECT> tables = {});
// The same across a row, for the rows that run from one dotted column rule of `column_pieces` to another, as a dotted
// grid's rules do, that stand alone on their lines as the dashed rules of a table without column rules do, or that run
// across one of `tables` for half its width: a leader's dots run from an entry to its number and stay.
std::vector<RECT> FindDottedRows(const CImage& image, const RECT& area, std::span<const RECT> column_pieces,
                                 std::span<const RECT> tables = {});
// Clears from `target` the pieces of the dotted rules of the whole of `source`, a page image of the same size; neither
// may be locked for writing. `tables` are the page's table zones.
void EraseDottedRules(const CImage& source, CImage& target, std::span<const RECT> tables = {});

}  // namespace velmora
