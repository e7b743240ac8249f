/*
 * Writes a page's anchors as readable text for diagnostics. Dump goes through the anchors by index
 * and adds whatever the parallel lists hold for each: the rectangle, image statistics and letter
 * boxes. It only reads the borrowed images and letters, which must still be alive.
 */
#include "page/anchors/page_anchors.h"

#include <array>
#include <ostream>

#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "support/format.h"

namespace velmora {
namespace {

void DumpImage(std::ostream& out, const CImage& image) {
  const SIZE resolution = image.GetResolution();
  out << Format("size(x,y): %d,%d\nDPI(x,y): %d,%d\n", image.Width(), image.Height(), resolution.cx, resolution.cy);
  std::array<uint32_t, IMG_PALETTE_COLORS> histogram{};
  ImageHistogram(&image, nullptr, histogram.data());
  // In a 1-bit image the pixel value 1 is black and 0 is white.
  const uint64_t black = histogram[1];
  const uint64_t white = histogram[0];
  // The percentage is rounded down: 1 black and 2 white pixels give 33. Testing for 0 black also
  // avoids dividing by zero when nothing was counted.
  out << Format("number of black/white pixels - black ratio%%: %Iu/%Iu - %Iu%%\n\n", black, white,
                black == 0 ? 0 : black * 100 / (black + white));
}

void DumpLetters(std::ostream& out, std::span<const LETTER> letters) {
  out << "letters(l t w h#code): ";
  for (const LETTER& letter : letters) {
    out << Format("[%u %u %u %u#%u]", letter.left, letter.top, letter.width, letter.height, unsigned{letter.code});
  }
  out << '\n';
}

}  // namespace

void CPageAnchorMng::Dump(std::ostream& out) const {
  out << Format("number of anchors: %d\n\n", count);
  for (int i = 0; i < count; ++i) {
    out << Format("# ANCHOR[%d]\n", i);
    // A list may be empty, so each one is checked against its own size and not against `count`.
    if (i < std::ssize(rects)) {
      out << Format("rect(l,r,t,b): %d,%d,%d,%d\n", rects[i].left, rects[i].right, rects[i].top, rects[i].bottom);
    }
    if (i < std::ssize(images) && images[i]) DumpImage(out, *images[i]);
    if (i < std::ssize(letters) && !letters[i].empty()) DumpLetters(out, letters[i]);
  }
  out.flush();
}

}  // namespace velmora
