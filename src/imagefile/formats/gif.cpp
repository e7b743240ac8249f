// CGIF: the first image of a GIF file.
#include <optional>
#include <utility>

#include "codec/codec.h"
#include "image/convert/quantizer.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/single_page_file.h"
#include "imaging/binarize/line_converter.h"

namespace velmora {
namespace {

constexpr std::string_view kSignature87 = "GIF87a", kSignature89 = "GIF89a";

enum Introducer : uint8_t { kExtension = '!', kImage = ',', kTrailer = ';' };
enum Label : uint8_t { kPlainText = 0x01, kGraphicControl = 0xF9, kApplication = 0xFF };
// The bits of the screen's and the image's packed byte.
enum Packed : uint8_t { kHasColourTable = 0x80, kEightBitPrimaries = 0x70, kInterlaced = 0x40, kTableSize = 0x07 };
// The bit of a graphic control block's packed byte that makes one colour of the table see-through.
constexpr uint8_t kHasClearColour = 0x01;

constexpr int kMaxRootBits = 8;
constexpr uint64_t kLongestLzwString = 4096, kWidestLzwCode = 12;
constexpr uint8_t kGraphicControlBytes = 4, kApplicationBytes = 11, kPlainTextBytes = 12;

#pragma pack(push, 1)
struct ScreenDescriptor {
  uint16_t width, height;
  uint8_t packed, background, aspect_ratio;
};

struct ImageDescriptor {
  uint16_t left, top, width, height;
  uint8_t packed;
};

struct GraphicControl {
  uint8_t packed;
  uint16_t delay;
  uint8_t clear_index;
};
#pragma pack(pop)
static_assert(sizeof(ScreenDescriptor) == 7 && sizeof(ImageDescriptor) == 9 && sizeof(GraphicControl) == 4);

class CGIF final : public SinglePageFile {
 public:
  CGIF() : SinglePageFile(FT_GIF, FF_GIF) {}

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    uint8_t signature[kSignature89.size()];
    ScreenDescriptor screen;
    Seek(0);
    pPalette.clear();
    RETURN_IF_FAILED(Take(&signature));
    RETURN_IF_FAILED(Take(&screen));
    if (!IsGIF(signature)) return IMF_FILETYPE_ERR;
    RETURN_IF_FAILED(ReadColourTable(screen.packed));
    clear_index_.reset();
    RETURN_IF_FAILED(SkipToImage());

    ImageDescriptor image;
    RETURN_IF_FAILED(Take(&image));
    if (image.width == 0 || image.height == 0) return IMF_FILETYPE_ERR;
    RETURN_IF_FAILED(ReadColourTable(image.packed));
    if (!IsPalette()) return IMF_READ_ERR;
    ShowClearColourWhite();
    nPhotometric = pPalette[0] || pPalette[1] || pPalette[2] ? kMinIsBlack : kMinIsWhite;
    // The depth follows the table that the indices refer to: the image's own when it has one. Two colours are black
    // and white, unless one of them is see-through: then both may show as white, which only the table can say.
    SetWordPaddedGeometry(image.width, image.height, colours_ == 2 && !clear_index_ ? 1 : 8);
    SetResolution(0, 0);
    nConvFlags = image.packed & kInterlaced ? unsigned{ConvFlag::kInterlaced} : 0;
    Describe(description);
    return StartDecoder();
  }

  // What the data does not reach is cleared. Data closed early by its terminator gives blank lines; data that the
  // file's end cuts short is a read error, which the loader turns into a partial page.
  RECERR LoadImgLine(uint8_t* line, size_t) override {
    if (!decoder_.IsOpen()) return IMF_READ_ERR;
    std::fill_n(line, nInvertBytes, 0);
    const RECERR result = decoder_.GetData(line, nWidth);
    // The decoder reads ahead, so the cut is told at the last line, when every line the data reached has come.
    if (cut_short_ && nLinesRead + 1 >= nHeight) return IMF_READ_ERR;
    return Failed(result) && !data_ended_ && !cut_short_ ? result : REC_OK;
  }

  void EndPage() override { decoder_.End(); }
  // LZW's longest strings, of 4096 pixels, come only once its codes have grown to 12 bits.
  uint64_t MostPixelsPerCodedByte() const override { return kLongestLzwString * kBitsPerByte / kWidestLzwCode; }

  // The colours of a 24-bit image can only be chosen when all its lines are there.
  RECERR WriteImHeader(tagIMAGE* description, bool, IMF_FORMAT format) override {
    const int depth = description->bits_per_pixel;
    if (format != FF_GIF) return IMF_FILETYPE_ERR;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return IMF_NOTSUPPORTED_ERR;
    if (std::max(description->size.cx, description->size.cy) > UINT16_MAX) return IMG_SIZE_ERR;
    colour_lines_.clear();
    return depth == 24 ? REC_OK : StartImage(description->size, depth, ColourTable(depth));
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    for (int i = 0; i < count; ++i, ++nLinesWritten, lines += description->bytes_per_line) {
      if (description->bits_per_pixel == 24) {
        colour_lines_.insert(colour_lines_.end(), lines, lines + nInvertBytes);
      } else {
        RETURN_IF_FAILED(encoder_.PutData(lines, description->size.cx));
      }
    }
    return REC_OK;
  }

  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT) override {
    if (description->bits_per_pixel == 24) {
      RETURN_IF_FAILED(EncodeColourLines({description->size.cx, static_cast<int>(nLinesWritten)}));
    }
    RETURN_IF_FAILED(encoder_.End());
    coded_.insert(coded_.end(), {0, kTrailer});
    return Write(std::exchange(coded_, {}));
  }

 private:
  template <class Record>
  RECERR Take(Record* record) {
    return ReadBuffered(record, sizeof *record) == sizeof *record ? REC_OK : IMF_READ_ERR;
  }

  RECERR ReadColourTable(uint8_t packed) {
    if (!(packed & kHasColourTable)) return REC_OK;
    colours_ = size_t{2} << (packed & kTableSize);
    pPalette.assign(IMG_PALETTE_BYTES, 0);
    return ReadBuffered(pPalette.data(), 3 * colours_) == 3 * colours_ ? REC_OK : IMF_READ_ERR;
  }

  // The colour that the image's graphic control makes see-through is shown as the white of the page behind it, as a
  // viewer shows it: writers often leave that entry black, so that a page drawn on a clear ground would load as a
  // black page.
  void ShowClearColourWhite() {
    if (!clear_index_ || *clear_index_ >= colours_) return;
    std::fill_n(pPalette.begin() + 3 * *clear_index_, 3, uint8_t{255});
  }

  RECERR SkipToImage() {
    for (uint8_t introducer = 0;;) {
      RETURN_IF_FAILED(Take(&introducer));
      if (introducer != kExtension) return introducer == kImage ? REC_OK : IMF_FILETYPE_ERR;
      RETURN_IF_FAILED(SkipExtension());
    }
  }

  RECERR SkipExtension() {
    uint8_t label = 0, size = 0;
    RETURN_IF_FAILED(Take(&label));
    RETURN_IF_FAILED(Take(&size));
    if ((label == kGraphicControl && size != kGraphicControlBytes) ||
        (label == kApplication && size != kApplicationBytes) || (label == kPlainText && size != kPlainTextBytes)) {
      return IMF_FILETYPE_ERR;
    }
    if (label == kGraphicControl) return ReadGraphicControl();
    // Every other extension, also one of a label not known here, is skipped by its sub-blocks: reading the first of
    // them as the next introducer would refuse a sound file.
    while (size != 0) {
      SkipBuffered(size);
      RETURN_IF_FAILED(Take(&size));
    }
    return REC_OK;
  }

  // The graphic control block that stands last before the image is the one that governs it.
  RECERR ReadGraphicControl() {
    GraphicControl control;
    uint8_t terminator = 0;
    RETURN_IF_FAILED(Take(&control));
    RETURN_IF_FAILED(Take(&terminator));
    if (terminator != 0) return IMF_FILETYPE_ERR;
    clear_index_ = control.packed & kHasClearColour ? std::optional<uint8_t>(control.clear_index) : std::nullopt;
    return REC_OK;
  }

  RECERR StartDecoder() {
    uint8_t root_bits = 0;
    RETURN_IF_FAILED(Take(&root_bits));
    if (root_bits == 0 || root_bits > kMaxRootBits) return IMF_FILETYPE_ERR;
    block_left_ = 0;
    data_ended_ = false;
    cut_short_ = false;
    CODEC_INFO codec = LzwCodec(LZW_GIF, root_bits, nBitsPerPixel);
    codec.context = this;
    codec.readProc = [](void* self, uint8_t* buffer, uint32_t size) {
      return static_cast<CGIF*>(self)->ReadBlocks(buffer, size);
    };
    return decoder_.Init(codec);
  }

  // The image data without the length bytes of its sub-blocks.
  uint32_t ReadBlocks(uint8_t* buffer, uint32_t size) {
    uint32_t done = 0;
    while (done < size && !data_ended_) {
      if (block_left_ == 0 && Failed(Take(&block_left_))) cut_short_ = true;
      const size_t piece = cut_short_ ? 0 : ReadBuffered(buffer + done, std::min<size_t>(block_left_, size - done));
      cut_short_ = cut_short_ || (piece == 0 && block_left_ > 0);
      data_ended_ = piece == 0;
      block_left_ -= piece;
      done += piece;
    }
    return done;
  }

  RECERR StartImage(SIZE size, int depth, ByteSpan colour_table) {
    const uint16_t width = size.cx, height = size.cy;
    const uint8_t packed = kHasColourTable | kEightBitPrimaries | (depth - 1);
    constexpr uint8_t kPlainControl[] = {kExtension, kGraphicControl, kGraphicControlBytes, 0, 0, 0, 0, 0};
    ByteWriter writer;
    writer.WriteBytes(BytesOf(kSignature89));
    writer.Write(ScreenDescriptor{width, height, packed, 0, 0});
    writer.WriteBytes(colour_table);
    writer.WriteBytes(kPlainControl);
    writer.Write(kImage);
    writer.Write(ImageDescriptor{0, 0, width, height, 0});
    writer.Write(uint8_t{kMaxRootBits});
    coded_ = writer.Release();
    CODEC_INFO codec = LzwCodec(LZW_GIF, kMaxRootBits, depth);
    WriteTo(&coded_, codec);
    return encoder_.Init(codec);
  }

  RECERR EncodeColourLines(SIZE size) {
    const Bytes lines = std::exchange(colour_lines_, {});
    const ptrdiff_t stride = nInvertBytes;
    const QuantizedPalette palette =
        QuantizeImage({lines.data(), stride}, {0, 0, size.cx, size.cy}, IMG_PALETTE_COLORS);
    RETURN_IF_FAILED(StartImage(size, 8, palette.Colors()));
    Bytes indexes(size.cx);
    for (int y = 0; y < size.cy; ++y) {
      palette.MapRow(lines.data() + y * stride, size.cx, indexes.data());
      RETURN_IF_FAILED(encoder_.PutData(indexes.data(), size.cx));
    }
    return REC_OK;
  }

  size_t colours_ = 0;                  // of the table in force
  std::optional<uint8_t> clear_index_;  // the see-through entry of the table
  uint8_t block_left_ = 0;
  bool data_ended_ = false;
  // The file ended inside the data, before its terminator.
  bool cut_short_ = false;
  Decompressor decoder_;

  Bytes colour_lines_;
  Bytes coded_;  // the whole file
  Compressor encoder_;
};

}  // namespace

bool IsGIF(ByteSpan head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  return text.starts_with(kSignature87) || text.starts_with(kSignature89);
}

std::unique_ptr<CIMF> NewGifFile() { return std::make_unique<CGIF>(); }

}  // namespace velmora
