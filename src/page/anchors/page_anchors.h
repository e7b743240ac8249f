#pragma once

#include <velmora/letters.h>

#include <iosfwd>
#include <span>
#include <vector>

namespace velmora {

class CImage;

// The anchors of a page as form registration takes them. Each list is empty or has an entry for every anchor; images
// and letters are borrowed.
struct CPageAnchorMng {
  // For diagnostics.
  void Dump(std::ostream& out) const;

  int count = 0;
  std::vector<RECT> rects;
  std::vector<const CImage*> images;  // 1 bit deep; null for an anchor that is no bitmap
  std::vector<std::span<const LETTER>> letters;
};

}  // namespace velmora
