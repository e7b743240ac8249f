// Dotted and dashed column rules, which the line search leaves out as no solid rules, and whose dots the recognisers
// would read as marks beside the text of a table's cells.
#pragma once

#include <velmora/page.h>

#include <vector>

namespace velmora {

class CImage;

// The pieces of ink of a 1-bit image within `area` that stand one under another down a column, thin, short, and each
// close under the last, as the dots or dashes of a dotted or dashed rule do. Print never stacks so: the stems of the
// same letter in successive lines stand a line's white apart, and no row of dots runs down a page. The image must not
// be locked for writing.
std::vector<RECT> FindDottedColumns(const CImage& image, const RECT& area);
// Clears from `target` the pieces that stand so down the whole of `source`, a page image of the same size; neither
// may be locked for writing.
void EraseDottedColumns(const CImage& source, CImage& target);

}  // namespace velmora
