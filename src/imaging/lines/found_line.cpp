/*
 * Converts lines from the frame of a search to image records, and does the arithmetic for
 * positions and mean colours.
 */
#include "imaging/lines/found_line.h"

#include <algorithm>

namespace velmora {

// The product is formed in 64 bits and the quotient truncated towards zero: a rise of -5 over 10
// gives -2 at the middle.
int Stretch::CoarseAcrossAt(int along) const {
  if (Length() == 0) return start.y;
  return start.y + static_cast<int>(int64_t{end.y - start.y} * (along - start.x) / Length());
}

std::vector<RECLINE> LinesToRecLines(const FoundLines& found) {
  std::vector<RECLINE> lines;
  lines.reserve(found.lines.size());
  for (const FoundLine& line : found.lines) {
    const POINT start = InImage(line.start, found.vertical), end = InImage(line.end, found.vertical);
    // At least 1, because the search for frames ignores lines of width 0.
    const auto width = static_cast<uint16_t>(std::clamp<int>(line.thickness, 1, UINT16_MAX));
    lines.push_back({.x1 = start.x,
                     .y1 = start.y,
                     .x2 = end.x,
                     .y2 = end.y,
                     .colour = line.colour,
                     .width = width,
                     .style = LS_SOLID});
  }
  return lines;
}

void ColourMean::Add(COLORREF colour, int weight) {
  for (int i = 0; i < kChannels; ++i) sums_[i] += int64_t{colour >> (8 * i) & 0xFF} * weight;
  weight_ += weight;
}

COLORREF ColourMean::Get(COLORREF without_samples) const {
  if (weight_ == 0) return without_samples;
  COLORREF colour = 0;
  // Half the weight is added to round to nearest: 10 and 13 give (23 + 1) / 2 = 12.
  for (int i = 0; i < kChannels; ++i) colour |= static_cast<COLORREF>((sums_[i] + weight_ / 2) / weight_) << (8 * i);
  return colour;
}

}  // namespace velmora
