/*
 * Turns the entries of a TIFF directory into a PageLayout: how the pixels are coded, what their
 * samples mean and where the strips or tiles lie. PageLayout::Interpret clears the layout and lets
 * an Interpreter fill it step by step, with later steps reading fields that earlier ones have set.
 * The first entry that cannot be handled ends the run with an error and leaves the layout partly
 * filled. LineReader builds on what is checked here, such as sizes above zero and a byte count for
 * each segment offset.
 */
#include "imagefile/tiff/page_layout.h"

#include <velmora/codec.h>
#include <velmora/image_types.h>

namespace velmora::tiff {
namespace {

// Fills a layout from a directory, one aspect after another.
class Interpreter {
 public:
  Interpreter(const Directory& directory, PageLayout& page) : ifd_(directory), page_(page) {}

  // The order matters: the compression decides the default photometric, the photometric decides
  // which sample counts are known, the sample size decides how many colours a map needs, and the
  // page size bounds the tiles. ReadResolution compares with the width and cannot fail.
  RECERR Run(uint64_t file_size) {
    RETURN_IF_FAILED(CheckSubfileType());
    ReadCompression();
    RETURN_IF_FAILED(ReadPhotometric());
    RETURN_IF_FAILED(ReadSamples());
    RETURN_IF_FAILED(ReadColourMap());
    RETURN_IF_FAILED(ReadSubsampling());
    RETURN_IF_FAILED(ReadSize());
    RETURN_IF_FAILED(CheckPlanesAndSubsampling());
    RETURN_IF_FAILED(ReadSegments(file_size));
    ReadResolution();
    return REC_OK;
  }

 private:
  RECERR RefuseEntry(Tag tag, PlacedFormat reason, uint32_t value) const {
    return Refuse(IMF_NOTSUPPORTED_ERR, reason, value, IndexOf(tag));
  }
  // The entry's position in the directory, for use in messages, or -1 where the tag is absent.
  int IndexOf(Tag tag) const { return ifd_.Find(tag) ? static_cast<int>(ifd_.Find(tag) - ifd_.entries.data()) : -1; }
  bool IsJpeg() const { return page_.format == FF_TIFJPGNEW; }
  // Holds only while the fax formats stand together in IMF_FORMAT, from FF_TIFHU to FF_TIFG4.
  bool IsFax() const { return page_.format >= FF_TIFHU && page_.format <= FF_TIFG4; }

  RECERR CheckSubfileType() const {
    constexpr uint32_t kTransparencyMask = 4;
    const uint32_t flags = ifd_.Number(kNewSubfileType);
    // Bits 0 and 1 are let through, so 0 to 3 pass; 4 is refused as a mask and 8 as an unknown
    // flag.
    if (flags < kTransparencyMask) return REC_OK;
    return Refuse(IMF_NOTSUPPORTED_ERR,
                  flags & kTransparencyMask
                      ? "Transparency mask (bit 2 in NewSubfileType (tag 0xFE)) is not supported in the %i. entry!"
                      : "Unknown flag in NewSubfileType (tag 0xFE) is not supported in the %i. entry!",
                  IndexOf(kNewSubfileType));
  }

  void ReadCompression() {
    constexpr uint32_t kHorizontalDifferencing = 2;
    page_.compression = static_cast<uint16_t>(ifd_.Number(kCompression, kNone));
    page_.fill_order = ifd_.Number(kFillOrder) == CODEC_LSB_FIRST ? CODEC_LSB_FIRST : CODEC_MSB_FIRST;
    page_.t4_options = ifd_.Number(kT4Options);
    // A predictor entry beside any compression but LZW is ignored.
    page_.differenced = page_.compression == kLzw && ifd_.Number(kPredictor) == kHorizontalDifferencing;
    // Comes last because Format reads both the compression and the T.4 options.
    page_.format = Format();
  }

  IMF_FORMAT Format() const {
    switch (page_.compression) {
      case kNone: return FF_TIFNO;
      case kPackBits: return FF_TIFPB;
      case kHuffman: return FF_TIFHU;
      case kT4: return page_.t4_options & CCITT_OPTION_2D ? FF_TIFG32 : FF_TIFG31;
      case kT6: return FF_TIFG4;
      case kLzw: return FF_TIFLZW;
      // Both JPEG compressions share one format, so code that must tell them apart looks at the
      // compression, as ReadPhotometric does.
      case kOldJpeg:
      case kJpeg: return FF_TIFJPGNEW;
      // An unlisted compression does not end the run; the rest of the layout is still read.
      default: return FF_ASFILE;
    }
  }

  RECERR ReadPhotometric() {
    // The default depends on the order of IMF_FORMAT: formats up to FF_TIFG4 are taken as
    // white-is-zero, later ones as black-is-zero.
    const uint32_t value = ifd_.Number(kPhotometric, page_.format <= FF_TIFG4 ? kWhiteIsZero : kBlackIsZero);
    if (value > kYCbCr || value == kMask) {
      return RefuseEntry(kPhotometric,
                         "Photometric interpretation (value is %i) (tag 0x106) is not supported in the %i. entry!",
                         value);
    }
    if (value == kYCbCr && !IsJpeg()) {
      return Refuse(IMF_NOTSUPPORTED_ERR,
                    "YCbCr photometric interpretation (tag 0x106) is supported only for JPEG in the %i. entry!",
                    IndexOf(kPhotometric));
    }
    page_.photometric = page_.compression == kOldJpeg && value == kWhiteIsZero ? uint32_t{kBlackIsZero} : value;
    return REC_OK;
  }

  RECERR ReadSamples() {
    const std::span<const uint32_t> sizes = ifd_.Numbers(kBitsPerSample);
    if (sizes.size() > 4) {
      return RefuseEntry(
          kBitsPerSample,
          "Count of bits per sample is invalid (count is %i) (tag 0xFE) is not supported in the %i. entry!",
          sizes.size());
    }
    const bool colour = page_.photometric == kRgb || page_.photometric == kYCbCr;
    // Some writers give an index one size for each colour of its map; the map tells how large the index is.
    const bool palette_of_three = page_.photometric == kPalette && sizes.size() == 3;
    // Without SamplesPerPixel the count follows from the sizes or, where there is at most one,
    // from the photometric. Sizes of 8, 8, 8, 8 give 4, a single size on an RGB page gives 3, and
    // three sizes on a palette page give 1.
    uint32_t samples_by_sizes = colour ? 3 : 1;
    if (sizes.size() > 1 && !palette_of_three) samples_by_sizes = static_cast<uint32_t>(sizes.size());
    const uint32_t samples = ifd_.Number(kSamplesPerPixel, samples_by_sizes);
    // Must come before IsKnownCombination, which knows no black-is-zero page of three samples.
    if (samples == 3 && page_.photometric == kBlackIsZero) page_.photometric = kRgb;
    if (!IsKnownCombination(samples)) {
      return RefuseEntry(kSamplesPerPixel,
                         "Samples per pixel (value is %i) (tag 0x115) is not supported in the %i. entry!", samples);
    }
    uint32_t bits = ifd_.Number(kBitsPerSample, 1);
    // Pixels of several samples have 4 or 8 bits for each, so 16 bits occur only with a single
    // sample; UndoPredictor relies on that.
    bool known = samples == 1 ? (bits >= 1 && bits <= 8) || bits == 16 : bits == 4 || bits == 8;
    const bool sized_by_map = palette_of_three && samples == 1;
    if (sized_by_map) {
      constexpr size_t kSixteenColours = 3 * 16;
      known = std::ranges::all_of(sizes, [](uint32_t size) { return size == 4 || size == 8; });
      // The map overrules the sizes: 48 values are 16 colours and mean 4 bits, even where the
      // sizes say 8.
      bits = ifd_.Numbers(kColorMap).size() == kSixteenColours ? 4 : 8;
    }
    // Samples of unequal size are refused, such as 8, 8, 4.
    known &= sized_by_map || std::ranges::all_of(sizes, [&](uint32_t size) { return size == bits; });
    if (!known || (IsFax() && bits != 1) || (IsJpeg() && bits != 8)) {
      return RefuseEntry(kBitsPerSample, "Bits per sample (value is %i) (tag 0xFE) is not supported in the %i. entry!",
                         bits);
    }
    page_.samples = static_cast<int>(samples);
    page_.sample_bits = static_cast<int>(bits);
    // A single sample makes a single plane, whatever the entry says.
    page_.separate_planes = samples > 1 && ifd_.Number(kPlanarConfiguration, 1) != 1;
    return REC_OK;
  }

  // Two samples are a gray level or an index with one more beside it; four are CMYK, or RGB with
  // one more.
  bool IsKnownCombination(uint32_t samples) const {
    const uint16_t photometric = page_.photometric;
    switch (samples) {
      case 1: return photometric != kRgb;
      case 2: return photometric == kBlackIsZero || photometric == kPalette;
      case 3: return photometric == kRgb || photometric == kYCbCr;
      case 4: return photometric == kRgb || photometric == kCmyk;
      default: return false;
    }
  }

  RECERR ReadColourMap() {
    const std::span<const uint32_t> map = ifd_.Numbers(kColorMap);
    // A map that is there holds colours: one of none would leave a palette page without any, and one of fewer colours
    // than its indices can name would leave their pixels without any.
    if (map.size() % 3 != 0 || (ifd_.Find(kColorMap) && (map.empty() || HasIndicesBeyond(map.size() / 3)))) {
      return RefuseEntry(kColorMap,
                         "Length of color map is invalid (value is %i) (tag 0x140) is not supported in the %i. entry!",
                         map.size());
    }
    // The map's length is checked on other pages too, but only a palette page uses it. A palette
    // page without a map keeps an empty palette, and LineReader then scales its samples like gray
    // levels.
    if (page_.photometric != kPalette || map.empty()) return REC_OK;
    // Some writers store 8-bit values where 16 bits are due.
    const int shift = std::ranges::max(map) > UINT8_MAX ? 8 : 0;
    const size_t colours = map.size() / 3;
    // As only the high byte of a 16-bit index counts, the palette takes colours at even distances:
    // with 65536 colours for 256 palette entries the step is 256, and entry 2 takes colour 512.
    const size_t step = std::max<size_t>(page_.sample_bits == 16 ? colours / IMG_PALETTE_COLORS : 1, 1);
    page_.palette.resize(IMG_PALETTE_BYTES);
    for (size_t i = 0; i < std::min<size_t>(map.size(), IMG_PALETTE_BYTES); ++i) {
      // The map holds all reds, then all greens, then all blues, while the palette goes colour by
      // colour. With 256 colours, i = 4 is the green of colour 1 and comes from map[1 * 256 + 1].
      page_.palette[i] = static_cast<uint8_t>(map[i % 3 * colours + i / 3 * step] >> shift);
    }
    // A page of two colours keeps them, as a palette page of more keeps its own: red text on white stays red. The
    // darker of them is its black where the page is taken as black and white.
    if (page_.sample_bits == 1) {
      const auto brightness = [&](int at) { return page_.palette[at] + page_.palette[at + 1] + page_.palette[at + 2]; };
      // The brightness offsets are in bytes, so 3 is the second colour. White followed by red
      // gives 765 and 255, hence white-is-zero, as does a tie. The photometric is no longer
      // kPalette after this, but the palette stays filled.
      page_.photometric = brightness(0) < brightness(3) ? kBlackIsZero : kWhiteIsZero;
    }
    return REC_OK;
  }

  // Whether a palette page's indices reach past a map of this many colours. A 16-bit index is read by its high byte.
  bool HasIndicesBeyond(size_t colours) const {
    constexpr int kWidestIndex = 8;
    // An index of 4 bits needs 16 colours; one of 16 bits counts as 8 and needs 256.
    return page_.photometric == kPalette && colours < size_t{1} << std::min(page_.sample_bits, kWidestIndex);
  }

  RECERR ReadSubsampling() {
    // With fewer than two factors the layout keeps its defaults.
    if (const auto factors = ifd_.Numbers(kYCbCrSubSampling); factors.size() >= 2) {
      if (factors[0] > UINT8_MAX) {
        return Refuse(IMF_READ_ERR, "YCbCrSubSampleHoriz's value (%i) is invalid (tag 0x212) in the %i. entry!",
                      factors[0], IndexOf(kYCbCrSubSampling));
      }
      if (factors[1] > UINT8_MAX) {
        return Refuse(IMF_READ_ERR, "YCbCrSubSampleVert's value (%i) is invalid (tag 0x212) in the %i. entry!",
                      factors[1], IndexOf(kYCbCrSubSampling));
      }
      page_.subsampling_x = factors[0];
      page_.subsampling_y = factors[1];
    }
    return REC_OK;
  }

  RECERR CheckPlanesAndSubsampling() const {
    // Separate planes are read as equal in size, a sample for each pixel, so factors such as 2 by
    // 2 cannot be served.
    if (IsJpeg() && page_.separate_planes && page_.subsampling_x * page_.subsampling_y != 1) {
      return Refuse(IMF_NOTSUPPORTED_ERR, "Mixing of color planes and subsampling is not supported!");
    }
    return REC_OK;
  }

  static RECERR TooFewEntries() {
    return Refuse(IMF_TAGMISSING_ERR, "Not enough entries to describe the sizes and colors of the image!");
  }

  RECERR ReadSize() {
    if (!ifd_.Has(kImageWidth) || !ifd_.Has(kImageLength) || !(ifd_.Has(kStripOffsets) || ifd_.Has(kTileOffsets))) {
      return TooFewEntries();
    }
    page_.width = ifd_.Number(kImageWidth);
    page_.height = ifd_.Number(kImageLength);
    // The height limit leaves room within 32 bits for twice the height in ReadSegments and for
    // three times the height in LineReader's line count. Refusing 0 keeps LineReader's division by
    // the height valid.
    const bool fits =
        page_.width > 0 && page_.width <= kLongestSide && page_.height > 0 && page_.height <= INT32_MAX / 4;
    return fits ? REC_OK : IMG_SIZE_ERR;
  }

  RECERR ReadSegments(uint64_t file_size) {
    const uint32_t tile_width = ifd_.Number(kTileWidth);
    const uint32_t tile_length = ifd_.Number(kTileLength);
    // Tiles may reach past the page, but each side must stay below twice the page's: at a width of
    // 100, 199 passes and 200 does not. Tile sizes beside strip offsets are held to this too.
    if (tile_width >= 2 * page_.width || tile_length >= 2 * page_.height) {
      return Refuse(IMF_NOTSUPPORTED_ERR,
                    "Tile size is too big (tile width = %i, image width = %i, tile height = %i, image height = %i)!",
                    tile_width, page_.width, tile_length, page_.height);
    }
    const bool in_strips = ifd_.Has(kStripOffsets);
    const auto offsets = ifd_.Numbers(in_strips ? kStripOffsets : kTileOffsets);
    // Strip byte counts are taken first, even where the offsets are those of tiles.
    const auto counts = ifd_.Numbers(ifd_.Has(kStripByteCounts) ? kStripByteCounts : kTileByteCounts);
    page_.offsets.assign(offsets.begin(), offsets.end());
    page_.counts.assign(counts.begin(), counts.end());
    // A lone segment can do without a count and gets the file's size, capped to 32 bits.
    if (offsets.size() == 1 && counts.empty())
      page_.counts = {static_cast<uint32_t>(std::min<uint64_t>(file_size, UINT32_MAX))};
    // SegmentDecoder::Open checks a segment number against the offsets alone and then reads its
    // count too, so there must be no fewer counts than offsets.
    if (page_.counts.size() < offsets.size()) return TooFewEntries();

    // A tile size beside strip offsets describes no tiles: the page is read in its strips.
    page_.tiled = !in_strips && tile_width > 0 && tile_length > 0;
    if (page_.tiled) {
      page_.segment_width = tile_width;
      page_.segment_height = tile_length;
      // Each plane needs its full set of tiles: a page of 100 by 100 with tiles of 64 by 64 has 4,
      // so three separate planes need 12. Missing strips are not noticed here but when Open gets
      // to them.
      return offsets.size() < page_.SegmentsInPlane() * page_.Planes() ? TooFewEntries() : REC_OK;
    }
    const uint32_t rows = ifd_.Number(kRowsPerStrip);
    // Without a strip height, a strip has to hold its whole plane, so there may be no more strips
    // than planes.
    if (rows == 0 && offsets.size() > static_cast<size_t>(page_.Planes())) {
      return Refuse(IMF_READ_ERR, "Internal error: RowsPerStrip is 0, but there are multiple strips!");
    }
    page_.segment_width = page_.width;
    // Stays above zero, as LineReader takes row numbers modulo it. A strip height beyond the
    // page's is cut to the page.
    page_.segment_height = rows == 0 ? page_.height : std::min(rows, page_.height);
    return REC_OK;
  }

  void ReadResolution() {
    constexpr double kLeastCredible = 72;  // without a unit, smaller values are an aspect ratio
    const double x = ifd_.Real(kXResolution);
    const uint32_t unit = ifd_.Number(kResolutionUnit, kInch);
    // A value without a unit is believed from 72 upwards unless it equals the page's width;
    // otherwise the resolution keeps its default. So 300 counts as dots per inch, while 1 is
    // passed over.
    if (unit != kInch && unit != kCentimetre && !(unit == kNoUnit && x >= kLeastCredible && x != page_.width)) return;
    const auto dots_per_inch = [&](double value) {
      // 118 dots per centimetre are 118 * 254 / 100 = 299.72, which the added half rounds to 300.
      const double dots = (unit == kCentimetre ? value * 254 / 100 : value) + 0.5;
      // The range is tested before the cast, because converting a double that does not fit is
      // undefined. A value outside it, or one that is not a number, gives 0.
      return dots > 0 && dots < UINT32_MAX ? static_cast<int>(static_cast<uint32_t>(dots) & UINT16_MAX) : 0;
    };
    page_.resolution = {dots_per_inch(x), dots_per_inch(ifd_.Real(kYResolution))};
  }

  const Directory& ifd_;
  PageLayout& page_;
};

}  // namespace

// Clearing first keeps values of a page read earlier from standing in for entries that this one
// lacks.
RECERR PageLayout::Interpret(const Directory& directory, uint64_t file_size) {
  *this = {};
  return Interpreter(directory, *this).Run(file_size);
}

// Samples of 2 or 16 bits come out as 8 because LineReader widens or narrows them; only single
// samples of 1 or 4 bits stay packed.
int PageLayout::DeliveredBits() const {
  if (samples >= 3) return 24;
  return samples == 1 && (sample_bits == 1 || sample_bits == 4) ? sample_bits : 8;
}

}  // namespace velmora::tiff
