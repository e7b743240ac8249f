// The lines of a page's text areas, found once on its OCR image for all the engines that read the page.
#pragma once

#include <span>
#include <vector>

#include "engines/reader/lines.h"

namespace velmora {
class CImage;
class CPage;
}  // namespace velmora

namespace velmora::reader {

// How an engine takes lines that a later engine may take again.
enum class LineUse {
  kShared,  // engines read the page after this one
  kLast,    // no engine reads it after this one: the lines kept for it can go
};

// The lines of one text area of a zone, as FindLines(FindBlobs(image, area)) gives them. When the page is marked as
// read by several engines, the first to ask finds them and keeps a copy with the page for the others.
std::vector<TextLine> LinesOfArea(CPage& page, const CImage& image, int zone, std::span<const RECT> area, LineUse use);

}  // namespace velmora::reader
