// CBMP: Windows and OS/2 bitmaps, with or without their file header.
#include <array>
#include <utility>

#include "image/kernels/line_transfer.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/bmp_rle.h"
#include "imagefile/formats/single_page_file.h"
#include "support/log.h"

namespace velmora {
namespace {

// The letters "BM" read as a little-endian number: 0x42 | 0x4D00 is 0x4D42.
constexpr uint16_t kSignature = 'B' | 'M' << 8;
constexpr uint64_t kLongestRunPixels = 255;
constexpr uint32_t kCoreHeaderBytes = 12, kVersion4HeaderBytes = 108, kVersion5HeaderBytes = 124;

enum Compression : uint32_t { kUncompressed = 0, kRle8 = 1, kRle4 = 2 };

#pragma pack(push, 1)
struct FileHeader {
  uint16_t signature;
  uint32_t file_size;
  uint32_t reserved;
  uint32_t data_offset;
};

struct InfoHeader {
  uint32_t size;
  int32_t width, height;  // a negative height means rows from the top
  uint16_t planes, bits_per_pixel;
  uint32_t compression, image_size;
  int32_t x_per_metre, y_per_metre;
  uint32_t colours_used, important_colours;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 14 && sizeof(InfoHeader) == 40);

bool IsHeaderSize(uint32_t size) {
  return size == kCoreHeaderBytes || size == sizeof(InfoHeader) || size == kVersion4HeaderBytes ||
         size == kVersion5HeaderBytes;
}

// The short header has 16-bit sides right after its size, so its bytes are read again in that
// layout. Fields it lacks become 0, which means no compression, unknown resolution and a full
// palette. `size` stays 12, and ReadPalette relies on that to expect entries of three bytes.
InfoHeader FromCoreHeader(const InfoHeader& stored) {
  ByteReader reader({reinterpret_cast<const uint8_t*>(&stored), kCoreHeaderBytes});
  InfoHeader info = {};
  info.size = reader.Read<uint32_t>();
  info.width = reader.Read<uint16_t>();
  info.height = reader.Read<uint16_t>();
  info.planes = reader.Read<uint16_t>();
  info.bits_per_pixel = reader.Read<uint16_t>();
  return info;
}

// Run-length coding is tied to its own depth. Passing this test also limits `compression` to 0, 1
// or 2, which LoadImageHeader adds to FF_BMP_NO.
bool IsReadable(const InfoHeader& info) {
  const int depth = info.bits_per_pixel;
  switch (info.compression) {
    case kUncompressed: return (depth >= 1 && depth <= 8) || depth == 16 || depth == 24;
    case kRle8: return depth == 8;
    case kRle4: return depth == 4;
    default: return false;
  }
}

// Adding 5000 rounds to the nearest: 11811 dots per metre give 3004994 / 10000, which is 300.
// DotsPerMetre turns 300 back into 11811.
int64_t DotsPerInch(int64_t per_metre) { return (per_metre * 254 + 5000) / 10000; }
int32_t DotsPerMetre(int64_t dpi) { return static_cast<int32_t>(std::min<int64_t>(dpi * 10000 / 254, INT32_MAX)); }

// From five bits a channel to blue, green, red; backwards, since it works in place.
void Widen555(uint8_t* line, size_t count) {
  // Pixel x is written from byte 3x on, while the pixels still to be read lie below byte 2x, so
  // nothing unread is overwritten. The line must have room for three bytes a pixel.
  for (size_t x = count; x-- > 0;) {
    const unsigned pixel = line[2 * x] | line[2 * x + 1] << 8;
    // The lowest five bits are blue and go to the first byte. The shift by 3 makes the full value
    // 31 into 248.
    for (int channel = 0; channel < 3; ++channel) line[3 * x + channel] = (pixel >> 5 * channel & 0x1F) << 3;
  }
}

// For reading, LoadImageHeader sets the geometry, palette and file position, after which
// LoadImgLine takes the lines in stored order. For writing, WriteImHeader checks the format,
// WriteImLines collects encoded rows, and WriteImEnd puts out the headers and the rows together;
// AbandonPage drops the rows instead.
class CBMP final : public SinglePageFile {
 public:
  CBMP() : SinglePageFile(FT_BMP, FF_BMP_NO) {}

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    FileHeader file_header;
    Seek(0);
    RETURN_IF_FAILED(Read(&file_header, sizeof file_header));
    // Without the signature the file is taken to start directly with its info header.
    const bool bare = file_header.signature != kSignature;
    const uint64_t info_offset = bare ? 0 : sizeof file_header;
    InfoHeader info;
    Seek(info_offset);
    RETURN_IF_FAILED(Read(&info, sizeof info));
    if (!IsHeaderSize(info.size)) return IMF_FILETYPE_ERR;
    if (info.size == kCoreHeaderBytes) info = FromCoreHeader(info);
    if (!IsReadable(info)) return IMF_NOTSUPPORTED_ERR;
    // Widened before abs, as the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t height = std::abs(int64_t{info.height});
    if (info.width < 0 || info.width > int64_t{kMaxSide} || height > kMaxSide) return IMG_SIZE_ERR;

    // The read above took 40 bytes whatever the header's kind; the palette starts after the size
    // the header states, be it 12, 40, 108 or 124.
    Seek(info_offset + info.size);
    RETURN_IF_FAILED(ReadPalette(info));
    // A bare file, or one that gives no offset, has its rows straight after the palette, where
    // ReadPalette has left the position.
    if (!bare && file_header.data_offset != 0) Seek(file_header.data_offset);

    stored_depth_ = info.bits_per_pixel;
    // Pixels of 16 bits are announced as 24, since LoadImgLine widens them.
    SetWordPaddedGeometry(info.width, height, stored_depth_ == 16 ? 24 : stored_depth_);
    SetResolution(DotsPerInch(info.x_per_metre), DotsPerInch(info.y_per_metre));
    nOrientation = info.height < 0 ? kLinesTopDown : kLinesBottomUp;
    // Relies on the plain, RLE8 and RLE4 formats being consecutive in the order of the compression
    // codes.
    nFormat = static_cast<IMF_FORMAT>(FF_BMP_NO + info.compression);
    decoder_ = {};
    Describe(description);
    return REC_OK;
  }

  RECERR LoadImgLine(uint8_t* line, size_t) override {
    // A file cut short gives its lines so far and the read error, which the loader turns into a partial page.
    if (nFormat != FF_BMP_NO) return decoder_.DecodeRLELine(*this, line) ? REC_OK : IMF_READ_ERR;
    const size_t size = PackedBytes(nWidth, stored_depth_);
    if (ReadBuffered(line, size) != size) {
      std::fill_n(line, size, 0);
      return IMF_READ_ERR;
    }
    // Stored rows fill up to a multiple of four bytes: three pixels of 24 bits take 9 bytes, and 3
    // more are skipped to reach the next row.
    SkipBuffered(PaddedBytes(nWidth, stored_depth_) - size);
    if (stored_depth_ == 16) Widen555(line, nWidth);
    return REC_OK;
  }

  // Bits of pixels one after another, or a run of the longest length in two bytes. The records that skip rows or end
  // the picture early leave no bound: a large page must be coded by runs.
  uint64_t MostPixelsPerCodedByte() const override {
    return nFormat == FF_BMP_NO ? kBitsPerByte : kLongestRunPixels / 2;
  }

  // The rows arrive from the top and are stored from the bottom, so they are gathered until the end.
  RECERR WriteImHeader(tagIMAGE* description, bool, IMF_FORMAT format) override {
    // Run-length coding is written for 8-bit images only; RLE4 is refused.
    if (format != FF_BMP_NO && (format != FF_BMP_RLE8 || description->bits_per_pixel != 8)) return IMF_FILETYPE_ERR;
    rows_.clear();
    return IsStandardDepth(description->bits_per_pixel) ? REC_OK : IMF_NOTSUPPORTED_ERR;
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT format) override {
    const int width = description->size.cx;
    for (int i = 0; i < count; ++i, lines += description->bytes_per_line) {
      Bytes& row = rows_.emplace_back();
      if (format == FF_BMP_RLE8) {
        EncodeRLE8Row({lines, nInvertBytes}, row);
        continue;
      }
      row.resize(PaddedBytes(width, nBitsPerPixel));
      std::copy_n(lines, nInvertBytes, row.begin());
      // The image has red first, the file blue first.
      if (nBitsPerPixel == 24) SwapRedBlueLine(row.data(), row.data(), width);
    }
    return REC_OK;
  }

  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT format) override {
    // Takes the rows out of the member, so that it is empty for the next page whichever way this
    // method returns.
    std::vector<Bytes> rows = std::exchange(rows_, {});
    // Rows are written in reverse, so the front one comes last in the file and must carry the end
    // mark.
    if (format == FF_BMP_RLE8 && !rows.empty()) EndRLE8Bitmap(rows.front());
    uint64_t data_size = 0;
    for (const Bytes& row : rows) data_size += row.size();
    // Checked before the size is narrowed to 32 bits for Headers, and low enough that adding the
    // data offset still fits there.
    if (data_size > INT32_MAX) return IMG_SIZE_ERR;
    RETURN_IF_FAILED(Write(Headers(*description, format, static_cast<int>(rows.size()), data_size)));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) RETURN_IF_FAILED(Write(*row));
    return REC_OK;
  }

  // Nothing reaches the file before WriteImEnd, so dropping the rows is enough.
  void AbandonPage() override { rows_.clear(); }

 private:
  // A bilevel file keeps no palette: its darker entry is black.
  RECERR ReadPalette(const InfoHeader& info) {
    pPalette.clear();
    nPhotometric = kMinIsBlack;
    if (info.bits_per_pixel > 8) return REC_OK;
    // A count of 0 means the full palette of the depth, such as 16 entries for 4 bits. A count
    // above the palette's capacity is treated the same way, which keeps the copy below within
    // pPalette.
    const bool all_used = info.colours_used == 0 || info.colours_used > IMG_PALETTE_COLORS || info.bits_per_pixel == 1;
    const size_t colours = all_used ? size_t{1} << info.bits_per_pixel : info.colours_used;
    const size_t entry_bytes = info.size == kCoreHeaderBytes ? 3 : 4;
    Bytes table(colours * entry_bytes);
    RETURN_IF_FAILED(Read(table.data(), table.size()));
    if (info.bits_per_pixel == 1) {
      // The entries are compared by their first byte, which is blue.
      nPhotometric = table[0] < table[entry_bytes] ? kMinIsBlack : kMinIsWhite;
      return REC_OK;
    }
    pPalette.resize(IMG_PALETTE_BYTES);
    for (size_t i = 0; i < colours; ++i) SwapRedBlueLine(&table[i * entry_bytes], &pPalette[3 * i], 1);
    return REC_OK;
  }

  // Without a colour table the pixels start at 14 + 40 = 54; each colour adds four bytes, so 256
  // colours move them to 1078.
  Bytes Headers(const tagIMAGE& description, IMF_FORMAT format, int height, uint32_t data_size) const {
    const Bytes table = nBitsPerPixel <= 8 ? ColourTable(nBitsPerPixel) : Bytes();
    const uint32_t colours = table.size() / 3;
    const uint32_t data_offset = sizeof(FileHeader) + sizeof(InfoHeader) + 4 * colours;
    // The format lets uncompressed data leave its image size at 0, but coded data must state it.
    const bool coded = format == FF_BMP_RLE8;
    ByteWriter writer;
    writer.Write(FileHeader{kSignature, data_offset + data_size, 0, data_offset});
    writer.Write(InfoHeader{.size = sizeof(InfoHeader),
                            .width = description.size.cx,
                            .height = height,
                            .planes = 1,
                            .bits_per_pixel = nBitsPerPixel,
                            .compression = coded ? kRle8 : kUncompressed,
                            .image_size = coded ? data_size : 0,
                            .x_per_metre = DotsPerMetre(description.resolution.cx),
                            .y_per_metre = DotsPerMetre(description.resolution.cy),
                            .colours_used = colours,
                            .important_colours = colours});
    for (size_t i = 0; i < table.size(); i += 3) {
      // The table holds red, green, blue; the file wants blue, green, red and a zero byte.
      writer.Write(std::array<uint8_t, 4>{table[i + 2], table[i + 1], table[i], 0});
    }
    return writer.Release();
  }

  // The depth in the file, which for 16-bit pixels differs from the 24 bits announced.
  int stored_depth_ = 0;
  BmpRleDecoder decoder_;
  // Rows of the page being written, top row first, already in their stored form.
  std::vector<Bytes> rows_;
};

}  // namespace

// Looks for a known header size at byte 14 after the signature, or at byte 0 without it. Depth and
// compression are left to LoadImageHeader, which can still refuse the file.
bool IsBMP(ByteSpan head) {
  Trace(LogModule::kImageFile, "CBMP::IsBMP");
  if (head.size() < 16) return false;
  ByteReader reader(head);
  reader.Seek(reader.Read<uint16_t>() == kSignature ? sizeof(FileHeader) : 0);
  return IsHeaderSize(reader.Read<uint32_t>());
}

std::unique_ptr<CIMF> NewBmpFile() { return std::make_unique<CBMP>(); }

}  // namespace velmora
