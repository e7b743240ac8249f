// PCX files, and DCX files, which keep PCX pages behind a directory of their offsets.
#include "codec/coder.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/file_codec.h"
#include "imagefile/line_routines.h"

namespace velmora {
namespace {

constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kOldestVersion = 0;  // whose header holds no palette either
constexpr uint8_t kWithoutPalette = 3;
constexpr uint8_t kNewestVersion = 5;
constexpr uint8_t kRunLength = 1;
constexpr uint8_t kPaletteMarker = 12;
// A byte above this mark holds a run length in its low six bits, hence the longest run of 63: 0xC0
// + 63 is 0xFF. The byte to repeat follows it.
constexpr int kRunMark = 0xC0;
constexpr size_t kLongestRun = 63;

// Read and written as raw bytes, so the order and width of the fields are the file's layout; the
// assertion below catches padding or a field of the wrong size.
struct PcxHeader {
  uint8_t manufacturer, version, encoding, plane_bits;
  uint16_t left, top, right, bottom;  // inclusive
  uint16_t x_resolution, y_resolution;
  uint8_t palette[48];
  uint8_t reserved, planes;
  uint16_t plane_bytes;
  uint16_t palette_kind;  // 1 colour or black and white, 2 gray
  uint8_t filler[58];
};
static_assert(sizeof(PcxHeader) == 128);

// Codes one plane, so no run crosses into the next. The bytes 05 05 05 C1 become C3 05 C1 C1: a
// single byte of 0xC0 or more also needs a count of one before it, or it could be taken for a run
// mark.
void AppendRuns(ByteSpan plane, Bytes& coded) {
  for (size_t at = 0, run = 0; at < plane.size(); at += run) {
    for (run = 1; run < kLongestRun && at + run < plane.size() && plane[at + run] == plane[at];) ++run;
    if (run > 1 || plane[at] >= kRunMark) coded.push_back(static_cast<uint8_t>(kRunMark + run));
    coded.push_back(plane[at]);
  }
}

// Equal red, green and blue for each entry, from 0 up to 255. With 16 colours entry 1 is 255 / 15
// = 17. At least two colours are needed, or the divisor would be zero.
Bytes GrayRamp(int colours) {
  Bytes ramp(3 * colours);
  for (int i = 0; i < 3 * colours; ++i) ramp[i] = static_cast<uint8_t>(i / 3 * 255 / (colours - 1));
  return ramp;
}

// LoadPage and StartPage work at any position in the file, so the derived class can reuse them for
// pages that lie behind a directory.
class CPCX : public CIMF {
 public:
  CPCX() {
    nType = FT_PCX;
    nFormat = FF_PCX;
  }

  RECERR PagesInImage(int* count) override {
    *count = 1;
    return REC_OK;
  }

  RECERR LoadImageHeader(int, tagIMAGE* description) override { return LoadPage(0, hFile.Size(), description); }

  // Each call delivers one plane of a line.
  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    if (!input_) return IMF_READ_ERR;
    // Here nLinesRead counts planes, not lines. The first plane decodes the whole line into line_
    // and the others are copied from there, so the planes have to be asked for in order.
    const size_t plane = nLinesRead % header_.planes;
    const size_t bytes = std::min(size, PackedBytes(static_cast<int>(nWidth), header_.plane_bits));
    if (plane == 0 && !DecodeLine()) {
      std::fill_n(line, bytes, 0);
      return IMF_CODEC_ERR;
    }
    std::copy_n(line_.data() + plane * header_.plane_bytes, bytes, line);
    return REC_OK;
  }

  void EndPage() override { input_.reset(); }
  // A run of the longest length in two bytes, of pixels of one bit.
  uint64_t MostPixelsPerCodedByte() const override { return kLongestRun * kBitsPerByte / 2; }

  RECERR WriteImHeader(tagIMAGE* description, bool, IMF_FORMAT format) override {
    return format == FF_PCX ? StartPage(*description) : IMF_FILETYPE_ERR;
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    const size_t bytes = PackedBytes(description->size.cx, header_.plane_bits);
    // The plane is as long as the file's padded one and starts as zeros. Only the pixel bytes are
    // filled and inverted below, so the padding stays zero.
    Bytes plane(header_.plane_bytes), coded;
    for (int y = 0; y < count; ++y, ++nLinesWritten) {
      const uint8_t* line = lines + size_t{description->bytes_per_line} * y;
      for (int channel = 0; channel < header_.planes; ++channel) {
        // Separates interleaved pixels: for 24 bits, channel 1 takes bytes 1, 4, 7 and so on. With
        // one plane this is a plain copy.
        for (size_t i = 0; i < bytes; ++i) plane[i] = line[i * header_.planes + channel];
        if (header_.plane_bits == 1) InvertBuffer(plane.data(), bytes);
        AppendRuns(plane, coded);
      }
    }
    return Write(coded);
  }

  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT) override {
    // An 8-bit page ends with a marker byte and 256 colours directly behind its last line, where
    // LoadPalette looks for them by counting back from the page's end. A gray image gets a ramp.
    if (description->bits_per_pixel == 8) {
      RETURN_IF_FAILED(Write(&kPaletteMarker, sizeof kPaletteMarker));
      RETURN_IF_FAILED(Write(IsPalette() ? pPalette : GrayRamp(IMG_PALETTE_COLORS)));
    }
    // Replaces the height that StartPage took from the description by the lines really written.
    // The edge is inclusive, so 100 lines give 99.
    header_.bottom = static_cast<uint16_t>(nLinesWritten - 1);
    return Failed(hFile.AtOffset(page_start_).Write(&header_, sizeof header_)) ? IMF_WRITE_ERR : REC_OK;
  }

 protected:
  // Loads the page that occupies the bytes from start to end; end matters only for finding the
  // palette. Once this succeeds, input_ stands ready for the first line.
  RECERR LoadPage(uint64_t start, uint64_t end, tagIMAGE* description) {
    EndPage();
    Seek(start);
    RETURN_IF_FAILED(Read(&header_, sizeof header_));
    if (header_.manufacturer != kManufacturer || header_.version == 1 || header_.version > kNewestVersion ||
        header_.encoding != kRunLength) {
      return IMF_FILETYPE_ERR;
    }
    const int bits = header_.plane_bits * header_.planes;
    // Either three planes of 8 bits, or one plane of 1, 4 or 8. This also rules out zero planes,
    // by which LoadImgLine divides.
    if (header_.planes == 3 ? bits != 24 : header_.planes != 1 || (bits != 1 && bits != 4 && bits != 8))
      return IMF_NOTSUPPORTED_ERR;
    // Both edges are inclusive, hence the + 1. The full range of 65536 wraps to 0 and is refused
    // below. The check of plane_bytes keeps LoadImgLine's copy within line_.
    const auto width = static_cast<uint16_t>(header_.right - header_.left + 1);
    if (width == 0 || header_.bottom < header_.top || header_.plane_bytes < PackedBytes(width, header_.plane_bits)) {
      return IMF_FILETYPE_ERR;
    }
    SetGeometry(width, header_.bottom - header_.top + 1, bits);
    if (bits == 1) nFileLineBytes = nLineBytes = PaddedBytes(width, 1, 2);
    SetResolution(header_.x_resolution, header_.y_resolution);
    nPhotometric = bits == 1 && HasLightColourFirst() ? kMinIsWhite : kMinIsBlack;
    nPlanes = header_.planes;
    nLinesRead = 0;
    // Needs the depth from SetGeometry, and must run before Describe so that the page is described
    // with its palette.
    RETURN_IF_FAILED(LoadPalette(start, end));
    Describe(description);
    line_.resize(size_t{header_.planes} * header_.plane_bytes);
    CODEC_INFO source = {};
    AttachFile(*this, source);
    input_ = std::make_unique<CodedInput>(source);
    return REC_OK;
  }

  // At the file's position.
  RECERR StartPage(const tagIMAGE& image) {
    const int bits = image.bits_per_pixel;
    if (!IsStandardDepth(bits) || bits == 32) return IMF_NOTSUPPORTED_ERR;
    // The width limit is one lower than the height limit: 65535 pixels of 8 bits would be padded
    // to 65536 bytes, which plane_bytes cannot hold.
    if (image.size.cx >= UINT16_MAX || image.size.cy > UINT16_MAX) return IMG_SIZE_ERR;
    header_ = {};
    header_.manufacturer = kManufacturer;
    // For this version HasLightColourFirst reports the common order without looking at the
    // header's colours, which matches the inverted bits that WriteImLines stores.
    header_.version = bits == 1 ? kWithoutPalette : kNewestVersion;
    header_.encoding = kRunLength;
    header_.plane_bits = static_cast<uint8_t>(std::min(bits, 8));
    header_.right = static_cast<uint16_t>(image.size.cx - 1);
    header_.bottom = static_cast<uint16_t>(image.size.cy - 1);
    header_.x_resolution = static_cast<uint16_t>(image.resolution.cx);
    header_.y_resolution = static_cast<uint16_t>(image.resolution.cy);
    header_.planes = bits == 24 ? 3 : 1;
    header_.plane_bytes = static_cast<uint16_t>(PaddedBytes(image.size.cx, header_.plane_bits, 2));
    header_.palette_kind = bits == 1 || bits == 24 ? 1 : 2;
    // A 4-bit palette image keeps its own colours in the header's table.
    if (bits == 4) std::copy_n((IsPalette() ? pPalette : GrayRamp(16)).data(), sizeof header_.palette, header_.palette);
    // WriteImEnd comes back to this position to rewrite the header.
    page_start_ = Tell();
    nLinesWritten = 0;
    return Write(&header_, sizeof header_);
  }

  uint64_t page_start_ = 0;

 private:
  RECERR LoadPalette(uint64_t start, uint64_t end) {
    constexpr size_t kTrailerBytes = sizeof kPaletteMarker + IMG_PALETTE_BYTES;
    pPalette.clear();
    if (nBitsPerPixel == 4) {
      const Bytes colours(std::begin(header_.palette), std::end(header_.palette));
      // A gray ramp or a table left empty means a gray page, so the palette stays empty. Any other
      // table is taken over and filled up with zeros to the full palette size.
      if (colours == GrayRamp(16) || colours == Bytes(colours.size())) return REC_OK;
      pPalette = colours;
      pPalette.resize(IMG_PALETTE_BYTES);
    } else if (nBitsPerPixel == 8 && header_.version == kNewestVersion &&
               end >= start + sizeof header_ + kTrailerBytes) {
      Bytes trailer;
      // Counted back from the end of the page, not of the file. The condition above makes sure
      // that the trailer cannot overlap the header; if the marker is missing, the page stays gray.
      if (Failed(hFile.AtOffset(end - kTrailerBytes).ReadBytes(kTrailerBytes, &trailer))) return IMF_READ_ERR;
      if (trailer.front() == kPaletteMarker) pPalette.assign(trailer.begin() + 1, trailer.end());
    }
    return REC_OK;
  }

  // A clear bit is commonly black, but a black-and-white page may name white as its first colour in the header, as some
  // writers do for a blank page or by choice; a file of a version without a palette means the common order, whatever
  // its header holds.
  bool HasLightColourFirst() const {
    if (header_.version == kOldestVersion || header_.version == kWithoutPalette) return false;
    const auto lightness = [&](int colour) {
      const uint8_t* rgb = header_.palette + 3 * colour;
      return rgb[0] + rgb[1] + rgb[2];
    };
    // Two colours of equal lightness count as the common order.
    return lightness(0) > lightness(1);
  }

  // Fills all planes of a line, and a run may go from one plane into the next: C3 05 gives three
  // bytes of 05. The byte 0xC0 itself is not above the mark and stands for itself.
  bool DecodeLine() {
    for (size_t at = 0, run = 0; at < line_.size(); at += run) {
      int value = input_->NextByte();
      run = 1;
      if (value > kRunMark) {
        // A run that goes past the end of the line is cut there, and its rest is not carried into
        // the next line.
        run = std::min<size_t>(value - kRunMark, line_.size() - at);
        value = input_->NextByte();
      }
      // This one test serves both reads above, so data that ends between a count and its byte
      // fails as well.
      if (value == CodedInput::kEnd) return false;
      std::fill_n(line_.data() + at, run, value);
    }
    return true;
  }

  PcxHeader header_ = {};
  std::unique_ptr<CodedInput> input_;
  Bytes line_;  // all its planes
};

// Each page is a complete PCX page found through the directory. The directory is read afresh for
// every header, loaded or written, so pages_ reflects the file at that moment.
class CDCX final : public CPCX {
 public:
  CDCX() { nType = FT_DCX; }

  RECERR PagesInImage(int* count) override {
    const RECERR result = ReadDirectory();
    *count = static_cast<int>(pages_.size());
    return result;
  }

  RECERR LoadImageHeader(int page, tagIMAGE* description) override {
    RETURN_IF_FAILED(ReadDirectory());
    if (page < 0 || page >= std::ssize(pages_)) return IMF_PAGENUMBER_ERR;
    nFormat = FF_DCX;
    // A page ends where the next entry begins, and the last one at the end of the file.
    // LoadPalette depends on this to find a page's trailer.
    return LoadPage(pages_[page], page + 1 < std::ssize(pages_) ? pages_[page + 1] : hFile.Size(), description);
  }

  RECERR WriteImHeader(tagIMAGE* description, bool append, IMF_FORMAT format) override {
    if (format != FF_DCX) return IMF_FILETYPE_ERR;
    // A new file starts with a directory of full size, all entries zero. It takes 4 + 1024 * 4 =
    // 4100 bytes, and the first page follows it.
    if (!append || hFile.Size() == 0) {
      ByteWriter directory;
      directory.Write(kIdentifier);
      directory.WriteZeros(kEntries * sizeof(uint32_t));
      Seek(0);
      RETURN_IF_FAILED(Write(directory.Data()));
    }
    RETURN_IF_FAILED(ReadDirectory());
    if (pages_.size() >= kMostPages) return IMF_PAGENUMBER_ERR;
    // A file whose directory is only as long as its pages need has no room for another.
    if (!pages_.empty() && std::ranges::min(pages_) < EntryPosition(pages_.size() + 2)) return IMF_APPEND_ERR;
    // Directory entries are 32 bits wide, so a page cannot start beyond that range.
    if (hFile.Size() > UINT32_MAX) return IMF_WRITE_ERR;
    page_start_ = hFile.Size();
    // Set before anything of the page is written, so that AbandonPage also removes a header that
    // was only partly written.
    unfinished_ = true;
    Seek(page_start_);
    return StartPage(*description);
  }

  // The page enters the directory only when it is complete.
  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT format) override {
    RETURN_IF_FAILED(CPCX::WriteImEnd(description, format));
    // pages_ still holds the directory as it was before this page, so its size is the index of the
    // first free entry.
    Seek(EntryPosition(pages_.size()));
    RETURN_IF_FAILED(WriteDWord(static_cast<uint32_t>(page_start_)));
    unfinished_ = false;
    return REC_OK;
  }

  // The last page's palette is looked for at the end of the file, so nothing may stay behind it.
  void AbandonPage() override {
    const SavedError keep_the_cause;
    // The flag stays set if the file could not be shortened, so a later call tries again.
    if (unfinished_) unfinished_ = Failed(hFile.Resize(page_start_));
  }

 private:
  static constexpr uint32_t kIdentifier = 987654321;
  static constexpr size_t kEntries = 1024;
  static constexpr size_t kMostPages = 1000;

  static uint64_t EntryPosition(size_t page) { return sizeof kIdentifier + page * sizeof(uint32_t); }

  // Reads the identifier and then offsets up to the first zero. A list that runs out without that
  // zero is refused, even though pages_ then holds the offsets read so far.
  RECERR ReadDirectory() {
    pages_.clear();
    Bytes directory;
    if (Failed(hFile.AtOffset(0).ReadBytes(std::min(EntryPosition(kEntries), hFile.Size()), &directory)))
      return IMF_READ_ERR;
    ByteReader reader(directory);
    if (reader.Read<uint32_t>() != kIdentifier) return reader.Ok() ? IMF_FILETYPE_ERR : IMF_READ_ERR;
    while (const auto offset = reader.Read<uint32_t>()) pages_.push_back(offset);
    return reader.Ok() ? REC_OK : IMF_FILETYPE_ERR;
  }

  std::vector<uint32_t> pages_;
  bool unfinished_ = false;
};

}  // namespace

std::unique_ptr<CIMF> NewPcxFile() { return std::make_unique<CPCX>(); }
std::unique_ptr<CIMF> NewDcxFile() { return std::make_unique<CDCX>(); }

}  // namespace velmora
