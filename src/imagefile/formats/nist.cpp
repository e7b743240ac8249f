// NIST IHead files: a header of decimal text fields, and one black-and-white image. They are only read.
#include <algorithm>

#include "codec/codec.h"
#include "codec/coder.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/file_codec.h"
#include "imagefile/formats/single_page_file.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kHeaderBytes = 296;
constexpr uint32_t kDeclaredLength = 288;
// Byte offsets into the header. NumberAt reads up to eight characters from each.
enum Field : size_t {
  kLength = 0,
  kWidth = 114,
  kHeight = 122,
  kDepth = 130,
  kDensity = 138,
  kCoding = 146,
  kAlignment = 162,
  kBitOrder = 178
};
// The values are those of the header's coding field and also the indexes of kFormatOfCoding, so
// the order of both must agree. kGroup4 has to stay last, as the reader rejects anything above it.
enum Coding : uint32_t { kUncompressed, kGroup3, kGroup4 };
constexpr int kFormatOfCoding[] = {146, 148, 147};

// Reading stops at the first character that is no digit, so "200" followed by a zero byte gives
// 200, and an empty field gives 0. Eight digits are at most 99999999, which cannot overflow the
// result. The header must reach eight bytes past the field.
uint32_t NumberAt(ByteSpan header, Field field) {
  constexpr size_t kFieldBytes = 8;
  uint32_t number = 0;
  for (const uint8_t digit : header.subspan(field, kFieldBytes)) {
    if (digit < '0' || digit > '9') break;
    number = 10 * number + (digit - '0');
  }
  return number;
}

class CNIST final : public SinglePageFile {
 public:
  CNIST() : SinglePageFile(FT_NIST, static_cast<IMF_FORMAT>(kFormatOfCoding[kUncompressed])) {}

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    uint8_t header[kHeaderBytes];
    Seek(0);
    RETURN_IF_FAILED(Read(header, sizeof header));
    const auto number = [&](Field field) { return NumberAt(header, field); };
    if (number(kLength) != kDeclaredLength || number(kDepth) != 1 || number(kWidth) == 0 || number(kHeight) == 0 ||
        number(kDensity) == 0) {
      return IMF_FILETYPE_ERR;
    }
    if (number(kWidth) > UINT16_MAX) return IMG_SIZE_ERR;
    coding_ = number(kCoding);
    // This check has to precede the table lookup on the next line, which has three entries.
    if (coding_ > kGroup4) return IMF_NOTSUPPORTED_ERR;
    nFormat = static_cast<IMF_FORMAT>(kFormatOfCoding[coding_]);
    nPhotometric = kMinIsWhite;
    SetWordPaddedGeometry(number(kWidth), number(kHeight), 1);
    SetResolution(number(kDensity), number(kDensity));
    Describe(description);
    lowest_bit_first_ = number(kBitOrder) != 0;
    const uint32_t row_bits = number(kAlignment);
    // What lies between a row's pixels and its aligned end. With 32-bit alignment a row of 100
    // pixels takes 16 bytes, and those beyond nInvertBytes are skipped. Any alignment other than
    // 16 or 32 counts as none.
    row_padding_ =
        row_bits == 16 || row_bits == 32 ? PaddedBytes(static_cast<int>(nWidth), 1, row_bits / 8) - nInvertBytes : 0;
    return coding_ == kUncompressed ? REC_OK : StartDecoder();
  }

  // A line that cannot be had is white.
  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    if (size < nInvertBytes) return IMF_READ_ERR;
    const bool read = coding_ == kUncompressed ? ReadPlainLine(line) : decompressor_.GetData(line, nWidth) == REC_OK;
    // Zero bits are white here, because the header set kMinIsWhite. The caller gets REC_OK all the
    // same; only a buffer that is too small is an error.
    if (!read) std::fill_n(line, nInvertBytes, 0);
    return REC_OK;
  }

  void EndPage() override { decompressor_.End(); }
  // Bits of pixels one after another, or a CCITT line that repeats the one above it in a single bit.
  uint64_t MostPixelsPerCodedByte() const override {
    return coding_ == kUncompressed ? kBitsPerByte : kBitsPerByte * nWidth;
  }

 private:
  // Starts from the Group 4 parameters and changes them where Group 3 differs: T.4 coding, with an
  // end-of-line code at every line and no search for an end of page. The bit order is left to the
  // codec, unlike in ReadPlainLine.
  RECERR StartDecoder() {
    CODEC_INFO info = Group4Codec(nWidth);
    CODEC_CCITT_INFO& ccitt = info.params.ccitt;
    if (lowest_bit_first_) ccitt.fillOrder = CODEC_LSB_FIRST;
    if (coding_ == kGroup3) {
      ccitt.kind = CCITT_T4;
      ccitt.eolEveryLine = true;
      ccitt.detectEndOfPage = false;
    }
    AttachFile(*this, info);
    return decompressor_.Init(info);
  }

  bool ReadPlainLine(uint8_t* line) {
    if (ReadBuffered(line, nInvertBytes) != nInvertBytes) return false;
    // The padding must be consumed along with its row, or the next row would start inside it.
    SkipBuffered(row_padding_);
    if (lowest_bit_first_) ReverseBitOrder({line, nInvertBytes});
    return true;
  }

  Decompressor decompressor_;
  uint32_t coding_ = kUncompressed;
  bool lowest_bit_first_ = false;
  size_t row_padding_ = 0;
};

}  // namespace

// The length of its header, read as the reader reads it, and the header's numeric fields.
bool IsNIST(ByteSpan head) {
  // The size is tested first, since the field reads and the subspan below need a complete header.
  if (head.size() < kHeaderBytes || NumberAt(head, kLength) != kDeclaredLength) return false;
  // Covers everything from the width up to the bit order. Zero bytes may fill up a field, but a
  // space or a letter rules the file out.
  return std::ranges::all_of(head.subspan(kWidth, kBitOrder - kWidth),
                             [](uint8_t c) { return c == 0 || IsAsciiDigit(c); });
}

std::unique_ptr<CIMF> NewNistFile() { return std::make_unique<CNIST>(); }

}  // namespace velmora
