/*
 * Codes a packed bitmap line by line, each against the one before, into a local bit buffer that is
 * appended to the caller's bytes only at the end, so a rejected call leaves them untouched.
 */
#include "codec/ccitt/line_encoder.h"
#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/status.h"

namespace velmora::jbig2 {

int g4Encode(const uint32_t* rows, uint32_t width, int32_t height, int32_t words_per_row, Bytes* coded,
             bool end_of_block) {
  // The product is formed in 64 bits so that it cannot overflow; 33 pixels need two words per row.
  if (width > static_cast<uint32_t>(ccitt::kMaxWidth) || words_per_row < 0 ||
      static_cast<uint64_t>(words_per_row) * 32 < width) {
    return kInvalidParameter;
  }
  BitWriter bits;
  // An empty image has no lines but can still get its end-of-block code.
  if (width > 0 && height > 0) {
    ccitt::LineEncoder lines(static_cast<int>(width));
    Bytes line(size_t{static_cast<uint32_t>(words_per_row)} * 4);
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* row = rows + size_t{static_cast<uint32_t>(words_per_row)} * y;
      for (int32_t i = 0; i < words_per_row; ++i) {
        for (int byte = 0; byte < 4; ++byte) line[4 * i + byte] = static_cast<uint8_t>(row[i] >> (24 - 8 * byte));
      }
      lines.TakeLine(line.data());
      lines.Encode2D(bits);
      lines.NextLine();
    }
  }
  if (end_of_block) {
    bits.Put(ccitt::kEol.bits, ccitt::kEol.length);
    bits.Put(ccitt::kEol.bits, ccitt::kEol.length);
  }
  bits.Align();
  const auto stored = bits.Stored();
  coded->insert(coded->end(), stored.begin(), stored.end());
  return kOk;
}

}  // namespace velmora::jbig2
