#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// The base of the formats whose files hold one page.
class SinglePageFile : public CIMF {
 public:
  SinglePageFile(IMF_TYPE type, IMF_FORMAT format) {
    nType = type;
    nFormat = format;
  }

  RECERR PagesInImage(int* count) final {
    *count = 1;
    return REC_OK;
  }

 protected:
  // Longer lines would not fit the 32 bits in which their bytes are counted.
  static constexpr uint32_t kMaxSide = 1 << 28;

  // SetGeometry for the formats that pad a bilevel line to 2 bytes.
  void SetWordPaddedGeometry(uint32_t width, uint32_t height, int bits_per_pixel) {
    SetGeometry(width, height, bits_per_pixel);
    if (bits_per_pixel == 1) nFileLineBytes = nLineBytes = PaddedBytes(static_cast<int>(width), 1, 2);
  }

  // The table of a file that needs one: the image's palette, or else the grays that its values stand for.
  Bytes ColourTable(int bits_per_pixel) const {
    if (bits_per_pixel == 1 && !IsPalette()) return {255, 255, 255, 0, 0, 0};
    const size_t colours = size_t{1} << bits_per_pixel;
    Bytes table(3 * colours);
    for (size_t i = 0; i < table.size(); ++i) table[i] = IsPalette() ? pPalette[i] : i / 3 * 255 / (colours - 1);
    return table;
  }
};

}  // namespace velmora
