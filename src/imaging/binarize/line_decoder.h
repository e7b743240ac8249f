#pragma once

#include <functional>
#include <vector>

#include "imaging/binarize/line_converter.h"

namespace velmora {

// Brings the lines of a conversion to one of the working forms: bits with 1 for black, 8-bit gray, 8-bit indexes into
// KeptPalette, or red, green and blue. Colour stays only with CNV_NO. Planes are passed on as they come.
class LineDecoder {
 public:
  explicit LineDecoder(const LineConvSetup& setup);
  LineDecoder(const LineDecoder&) = delete;
  LineDecoder& operator=(const LineDecoder&) = delete;

  int BitsPerPixel() const { return bits_per_pixel_; }
  const uint8_t* KeptPalette() const { return keeps_palette_ ? palette_.data() : nullptr; }

  // Valid until the next call.
  const uint8_t* Decode(const uint8_t* line);

 private:
  void ChooseForColour(const LineConvSetup& setup, GrayWeights weights);
  void ChooseForPalette(const LineConvSetup& setup, GrayWeights weights);
  void ChooseForGray(int depth);
  void LookUp(int depth, const ByteTable& table);
  bool LoadPalette(const uint8_t* palette, int colours);

  int width_;
  int bits_per_pixel_ = 8;
  Palette palette_{};
  bool keeps_palette_ = false;
  std::function<void(const uint8_t* source, uint8_t* line, int count)> kernel_;  // none when lines are fine as they are
  std::vector<uint8_t> narrowed_;                                                // for lines of 64 bits
  std::vector<uint8_t> decoded_;
};

}  // namespace velmora
