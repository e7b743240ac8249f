// A page coded for fax in strips: Group 3 one- or two-dimensional coding (T.4) or Group 4 (T.6), with end-of-line
// codes, byte alignment, the end-of-page codes, and the uncompressed mode for lines that code badly.
#pragma once

#include <cstdint>

#include "codec/ccitt/line_encoder.h"
#include "support/bytes.h"

namespace velmora::jbig2 {

struct FaxOptions {
  bool end_of_line = false;   // an EOL before every line
  bool end_of_page = false;   // RTC, or EOFB for Group 4, and the last bits
  bool uncompressed = false;  // lines that take more than 5 bits a pixel are coded uncompressed
  bool align = false;         // each EOL, or each line without EOLs, ends or starts on a byte boundary
  bool flush = false;         // the last bits go out even without the end-of-page codes
};

// The coding of one page. The reference line and the bits that do not fill a word carry over from one strip to the
// next, so that the strips join without a seam.
class FaxPageEncoder {
 public:
  explicit FaxPageEncoder(uint32_t width);

  // Codes `count` rows, each `words_per_row` words after the one before. `k` < 0 is Group 4, 0 one-dimensional
  // Group 3, and above 0 Group 3 with every k-th line one-dimensional, starting with the first line of the call.
  // `out` takes at most `*size` bytes; `*size` receives those written. kBufferOverflow when they do not fit.
  int DoPage(const uint32_t* rows, uint32_t words_per_row, uint32_t count, int32_t k, const FaxOptions& options,
             uint8_t* out, uint32_t* size);

 private:
  // Bits of the code not yet handed out, the most significant first, from a word boundary.
  class Bits {
   public:
    void Put(uint32_t code, int length);
    uint64_t Count() const { return count_; }
    void Rewind(uint64_t count);
    // The whole words, or with `all` every bit with the last byte padded; they are then forgotten.
    size_t Take(bool all, uint8_t* out, size_t room, bool* fits);

   private:
    Bytes bytes_;
    uint64_t count_ = 0;
  };

  enum class LineMode { kOneDimensional, kTaggedOneDimensional, kTwoDimensional };

  void CodeLine(LineMode mode, bool uncompressed);
  void CodeUncompressed(LineMode mode, uint64_t start);

  ccitt::LineEncoder lines_;
  Bits bits_;
  Bytes row_;
};

}  // namespace velmora::jbig2
