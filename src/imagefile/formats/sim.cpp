// CSIM: the binary netpbm forms, and raw bilevel lines behind their length and count.
#include <charconv>
#include <optional>

#include "core/settings/keys/image_file.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/single_page_file.h"
#include "imagefile/line_routines.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

// A netpbm header must end within these bytes, comments included. Past them the parser sees '\0',
// which is neither a digit nor white space, and so gives up.
constexpr size_t kMaxHeaderBytes = 300;
// The raw header is two 16-bit words: the bytes of a line, then at offset 2 the number of lines.
constexpr uint64_t kRawHeaderBytes = 4, kRawHeightOffset = 2;

// The defaults are those of the raw form, which has neither depth nor resolution. A resolution of
// 0 makes SetResolution take the default one.
struct SimHeader {
  uint32_t width = 0, height = 0;
  int bits_per_pixel = 1;
  SIZE resolution = {};
  uint64_t data_offset = kRawHeaderBytes;
};

// Reads with one character in hand: `position_` is always just past `current_`, or at the end of
// the text.
class NetpbmParser {
 public:
  explicit NetpbmParser(ByteSpan head) : text_(reinterpret_cast<const char*>(head.data()), head.size()) {}

  std::optional<SimHeader> Parse() {
    if (text_.size() < 2 || text_[0] != 'P' || text_[1] < '4' || text_[1] > '6') return std::nullopt;
    header_.bits_per_pixel = text_[1] == '4' ? 1 : text_[1] == '5' ? 8 : 24;
    Advance();
    header_.width = TakeNumber();
    header_.height = TakeNumber();
    if (header_.bits_per_pixel > 1 && TakeNumber() != 255) return std::nullopt;
    // Exactly one white-space character ends the header, and nothing is read beyond it, so a first
    // pixel byte equal to '#' is not taken for a comment. In "P4\n8 2\n" the last line end is at
    // 6, and the data begins at `position_`, 7.
    if (header_.width == 0 || header_.height == 0 || !IsAsciiSpace(current_)) return std::nullopt;
    header_.data_offset = position_;
    return header_;
  }

 private:
  // A comment reads as the line end that closes it.
  void Advance() {
    // An unclosed comment runs to the end of the text and yields '\0'. Since the closing line end
    // is then read as a character, a comment directly after digits also ends their number.
    if (position_ < text_.size() && text_[position_] == '#') {
      const size_t end = std::min(text_.find_first_of("\r\n", position_), text_.size());
      ReadComment(text_.substr(position_, end - position_));
      position_ = end;
    }
    current_ = position_ < text_.size() ? text_[position_++] : '\0';
  }

  void ReadComment(std::string_view comment) {
    constexpr std::string_view kResolution = "#DPI: ";
    if (!comment.starts_with(kResolution)) return;
    header_.resolution = {};
    const char* end = comment.data() + comment.size();
    // A number that cannot be read leaves its axis at 0. "#DPI: 300" alone thus gives 300 across
    // and the default resolution down.
    const char* next = std::from_chars(comment.data() + kResolution.size(), end, header_.resolution.cx).ptr;
    if (next != end && *next == ' ') std::from_chars(next + 1, end, header_.resolution.cy);
  }

  // 0 unless white space and then a number follow.
  uint32_t TakeNumber() {
    constexpr uint32_t kTooLarge = 100'000'000;
    if (!IsAsciiSpace(current_)) return 0;
    while (IsAsciiSpace(current_)) Advance();
    uint32_t value = 0;
    // Stopping at the limit keeps the sum within 32 bits: the last step starts below 100,000,000
    // and so gives at most 999,999,999.
    for (; IsAsciiDigit(current_) && value < kTooLarge; Advance()) value = value * 10 + (current_ - '0');
    return value < kTooLarge ? value : 0;
  }

  std::string_view text_;
  size_t position_ = 2;
  char current_ = 0;
  SimHeader header_;
};

std::optional<SimHeader> ParseHeader(ByteSpan head, uint64_t file_size) {
  if (head.size() < kRawHeaderBytes) return std::nullopt;
  if (const std::optional<SimHeader> header = NetpbmParser(head).Parse()) return header;
  ByteReader reader(head);
  const uint32_t line_bytes = reader.Read<uint16_t>(), lines = reader.Read<uint16_t>();
  // The raw form has no signature, so it is recognised only by an exact file size: 100 lines of
  // 216 bytes need 21,604 bytes, and give a width of 1,728.
  if (uint64_t{line_bytes} * lines + kRawHeaderBytes != file_size) return std::nullopt;
  // The width is not cut to 16 bits: lines of 8,192 bytes or more would otherwise read as narrower than they are.
  return SimHeader{.width = line_bytes * 8, .height = lines};
}

class CSIM final : public SinglePageFile {
 public:
  CSIM() : SinglePageFile(FT_SIM, FF_SIM) {}

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    uint8_t head[kMaxHeaderBytes];
    Seek(0);
    const size_t size = ReadBuffered(head, sizeof head);
    if (size < kRawHeaderBytes) return IMF_READ_ERR;
    const std::optional<SimHeader> header = ParseHeader({head, size}, hFile.Size());
    // A raw header of no lines matches a file of just 4 bytes, so empty sizes have to be refused
    // here.
    if (!header || header->width == 0 || header->height == 0) return IMF_FILETYPE_ERR;
    SetWordPaddedGeometry(header->width, header->height, header->bits_per_pixel);
    SetResolution(header->resolution.cx, header->resolution.cy);
    // Neither value makes ReadLine invert: a set bit is already black, and in the deeper forms 0
    // is.
    nPhotometric = nBitsPerPixel == 1 ? kMinIsWhite : kMinIsBlack;
    // ReadBuffered has read past the header by now. Seek drops those bytes, so that the first line
    // starts at the first pixel.
    Seek(header->data_offset);
    Describe(description);
    return REC_OK;
  }

  RECERR LoadImgLine(uint8_t* line, size_t) override {
    // A file cut short gives its lines so far and the read error, which the loader turns into a partial page.
    if (ReadBuffered(line, nInvertBytes) == nInvertBytes) return REC_OK;
    // The rest of the buffer may hold part of a line, so it is cleared as a whole.
    std::fill_n(line, nInvertBytes, 0);
    return IMF_READ_ERR;
  }

  // The pixels lie one after another, a bilevel one in a bit.
  uint64_t MostPixelsPerCodedByte() const override { return nBitsPerPixel == 1 ? kBitsPerByte : 1; }

  RECERR WriteImHeader(tagIMAGE* description, bool, IMF_FORMAT) override {
    const auto [width, height] = description->size;
    const auto [x_dpi, y_dpi] = description->resolution;
    const int depth = description->bits_per_pixel;
    if (depth != 1 && depth != 8 && depth != 24) return IMF_NOTSUPPORTED_ERR;
    // Kept for WriteImEnd, which has a line count to settle only in the raw form.
    raw_ = depth == 1 && !sts_ImfSIMWritePBM;
    if (raw_) {
      // Both values must fit the 16-bit words of the raw header.
      if (nInvertBytes > UINT16_MAX || height > UINT16_MAX) return IMG_SIZE_ERR;
      RETURN_IF_FAILED(WriteWord(nInvertBytes));
      return WriteWord(height);
    }
    if (depth == 1) return Write(BytesOf(Format("P4\n#DPI: %d %d\n%d %d\n", x_dpi, y_dpi, width, height)));
    // An image with a palette becomes a colour file, since WriteImLines turns each index into
    // three bytes.
    const char form = depth == 24 || IsPalette() ? '6' : '5';
    return Write(BytesOf(Format("P%c\n#DPI: %d %d\n%d %d\n255\n", form, x_dpi, y_dpi, width, height)));
  }

  // Netpbm has no palettes, so their colours are written out.
  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    const bool indexed = description->bits_per_pixel == 8 && IsPalette();
    // At 8 bits a line has one byte for each pixel, so 640 pixels need 1,920 bytes here.
    colours_.resize(indexed ? 3 * size_t{nInvertBytes} : 0);
    // The source advances by its padded line length, while only `nInvertBytes` of each line, or
    // their colours, are written. A line that fails leaves the loop before it is counted.
    for (int i = 0; i < count; ++i, ++nLinesWritten, lines += description->bytes_per_line) {
      if (indexed) Index8ToRgb24(lines, colours_.data(), nInvertBytes, pPalette.data());
      RETURN_IF_FAILED(indexed ? Write(colours_) : Write(lines, nInvertBytes));
    }
    return REC_OK;
  }

  // Puts the number of lines really written in place of the height announced by WriteImHeader.
  // Length times count must match the file size, or ParseHeader will not know the file again.
  RECERR WriteImEnd(tagIMAGE*, IMF_FORMAT) override {
    if (!raw_) return REC_OK;
    Seek(kRawHeightOffset);
    return WriteWord(nLinesWritten);
  }

 private:
  bool raw_ = false;
  Bytes colours_;
};

}  // namespace

bool IsSIM(ByteSpan head, uint64_t file_size) { return ParseHeader(head, file_size).has_value(); }

std::unique_ptr<CIMF> NewSimFile() { return std::make_unique<CSIM>(); }

}  // namespace velmora
