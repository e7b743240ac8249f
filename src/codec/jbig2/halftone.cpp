// Pattern dictionaries and halftone regions: a grid of patterns chosen by a gray-scale value per cell.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "codec/jbig2/integer_coding.h"
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

constexpr uint8_t kDictionaryMmr = 0x01;
constexpr uint8_t kDictionaryReserved = 0xF8;
constexpr uint32_t kDictionaryHeaderBytes = 7;
constexpr uint8_t kRegionMmr = 0x01;
constexpr uint8_t kEnableSkip = 0x08;
constexpr uint8_t kRegionDefaultPixel = 0x80;
constexpr uint32_t kRegionHeaderBytes = kRegionInfoBytes + 21;
constexpr uint32_t kMostPlanes = 15;                   // a region of more planes is not decoded
constexpr uint64_t kMostPatterns = uint64_t{1} << 16;  // the gray values are 16 bits wide
constexpr int kGridFractionBits = 8;

constexpr std::string_view kDictionary = "jb2DecodeHTDict()";
constexpr std::string_view kRegion = "jb2DecodeHTReg()";
constexpr std::string_view kPlanes = "decodePlanes()";

int DecodeCollective(JB2File& file, DataSource& source, Segment& segment, bool mmr, uint8_t template_id,
                     Bitmap& collective, uint32_t pattern_width) {
  if (mmr) {
    if (segment.data_length == kUnknownLength || segment.data_length < kDictionaryHeaderBytes) {
      return file.Fail(kShortData, kDictionary, "bad data length");
    }
    const uint32_t size = segment.data_length - kDictionaryHeaderBytes;
    Bytes coded;
    JB2_TRY(file.reporter, kDictionary, source.ReadBytes(size, &coded));
    size_t consumed = 0;
    if (const int failure = jb2MMRDecodeImageMemory(file, coded, collective, &consumed); failure != kOk) {
      return file.Fail(failure, kDictionary, "bad G4 data");
    }
    if (consumed != coded.size()) return file.Fail(kBadStream, kDictionary, "not all MMR-encoded data consumed");
    return kOk;
  }
  GenericParams params;
  params.template_id = template_id;
  params.at_x = {-static_cast<int32_t>(pattern_width), -3, 2, -2};
  params.at_y = {0, -1, -2, -2};
  std::vector<uint8_t> contexts(jb2GenRegNumContexts(template_id));
  MqDecoder decoder = source.StartMq();
  jb2ArithDecodeImagePacked(collective, params, contexts, decoder);
  if (source.FinishMq(decoder) != kOk) return file.Fail(kMissing, kDictionary, "problem syncing MQ decoder");
  return kOk;
}

// The position of a grid cell's pattern in the region.
void CellPosition(const HalftoneRegion& region, uint32_t row, uint32_t column, int64_t* x, int64_t* y) {
  *x = (int64_t{region.grid_x} + int64_t{row} * region.vector_y + int64_t{column} * region.vector_x) >>
       kGridFractionBits;
  *y = (int64_t{region.grid_y} + int64_t{row} * region.vector_x - int64_t{column} * region.vector_y) >>
       kGridFractionBits;
}

}  // namespace

int jb2DecodeHTDict(JB2File& file, DataSource& source, Segment& segment) {
  uint8_t flags = 0, width = 0, height = 0;
  uint32_t gray_max = 0;
  JB2_TRY(file.reporter, kDictionary, source.GetByte(&flags));
  const bool mmr = flags & kDictionaryMmr;
  JB2_TRY(file.reporter, kDictionary, file.RefuseArith(!mmr, kDictionary));
  const uint8_t template_id = (flags >> 1) & 3;
  if (mmr && template_id != 0)
    return file.Fail(kBadStream, kDictionary, "MMR halftone dictionary has non-zero template");
  if (flags & kDictionaryReserved) {
    return file.Fail(kBadStream, kDictionary, "reserved bits in halftone dictionary flags aren't zero");
  }
  JB2_TRY(file.reporter, kDictionary, source.GetByte(&width));
  JB2_TRY(file.reporter, kDictionary, source.GetByte(&height));
  JB2_TRY(file.reporter, kDictionary, source.ReadU32(&gray_max));
  const uint64_t count = uint64_t{gray_max} + 1;
  const uint64_t total_width = count * width;
  // The patterns' records count too, so that a dictionary of empty patterns cannot ask for much.
  const uint64_t pattern_bytes = sizeof(Bitmap) + (uint64_t{width} + 31) / 32 * 4 * height;
  if (count > INT32_MAX || total_width > INT32_MAX || !Bitmap::Fits(total_width, height) ||
      count * pattern_bytes >= Bitmap::kMaxBytes) {
    return file.Fail(kBadStream, kDictionary, "pattern dictionary too large");
  }
  if (count > kMostPatterns) return file.Fail(kBadStream, kDictionary, "unimplemented number of patterns");
  // Patterns are drawn on the page, and all of them together may take no more pixels than the page: a few bytes of
  // white rows could otherwise ask for a bitmap of hundreds of megabytes.
  if (total_width * height > file.most_region_pixels)
    return file.Fail(kBadStream, kDictionary, "pattern dictionary larger than its page");
  Bitmap collective;
  JB2_TRY(file.reporter, kDictionary, Bitmap::Create(total_width, height, &collective));
  JB2_TRY(file.reporter, kDictionary, DecodeCollective(file, source, segment, mmr, template_id, collective, width));
  auto dictionary = std::make_shared<PatternDictionary>();
  dictionary->width = width;
  dictionary->height = height;
  dictionary->count = static_cast<uint32_t>(count);
  dictionary->collective = std::move(collective);
  segment.data = std::shared_ptr<const PatternDictionary>(std::move(dictionary));
  return kOk;
}

int jb2DecodeHTReg(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  if (referred.size() != 1 || referred[0]->type != kPatternDictionary) {
    return file.Fail(kBadStream, kRegion, "bad reference list for halftone region");
  }
  JB2_TRY(file.reporter, kRegion, jb2DecodeRegSegment(file, source, &segment.region));
  uint8_t flags = 0;
  JB2_TRY(file.reporter, kRegion, source.GetByte(&flags));
  const bool mmr = flags & kRegionMmr;
  JB2_TRY(file.reporter, kRegion, file.RefuseArith(!mmr, kRegion));
  const uint8_t template_id = (flags >> 1) & 3;
  const bool skip_enabled = flags & kEnableSkip;
  const uint8_t op = (flags >> 4) & 7;
  if (mmr && template_id != 0)
    return file.Fail(kBadStream, kRegion, "non-zero template in MMR halftone region segment");
  if (mmr && skip_enabled) return file.Fail(kBadStream, kRegion, "skip enabled in MMR halftone region segment");
  if (op > kLastCombinationOperator) {
    return file.Fail(kBadStream, kRegion, "bad combination operator in halftone region segment");
  }
  HalftoneRegion region;
  region.op = static_cast<CombinationOperator>(op);
  region.default_pixel = flags & kRegionDefaultPixel ? 1 : 0;
  region.patterns = std::get<std::shared_ptr<const PatternDictionary>>(referred[0]->data);
  JB2_TRY(file.reporter, kRegion, source.ReadU32(&region.grid_width));
  JB2_TRY(file.reporter, kRegion, source.ReadU32(&region.grid_height));
  JB2_TRY(file.reporter, kRegion, source.ReadI32(&region.grid_x));
  JB2_TRY(file.reporter, kRegion, source.ReadI32(&region.grid_y));
  JB2_TRY(file.reporter, kRegion, source.ReadU16(&region.vector_x));
  JB2_TRY(file.reporter, kRegion, source.ReadU16(&region.vector_y));
  if (!Bitmap::Fits(segment.region.width, segment.region.height) ||
      !Bitmap::Fits(region.grid_width, region.grid_height) ||
      uint64_t{region.grid_width} * region.grid_height * sizeof(uint16_t) >= Bitmap::kMaxBytes) {
    return file.Fail(kBadStream, kRegion, "halftone region too large");
  }
  // A turned grid reaches beyond a thin region, whose cells are clipped, but a grid of more cells than the page has
  // pixels would only draw its cells over each other, at the cost of decoding them all.
  if (uint64_t{region.grid_width} * region.grid_height > file.most_region_pixels) {
    return file.Fail(kBadStream, kRegion, "halftone grid larger than its page");
  }
  const uint32_t planes = ceillog2(region.patterns->count);
  if (planes > kMostPlanes) return file.Fail(kBadStream, kPlanes, "unimplemented number of planes");
  // A grid without cells shows nothing but the region's default pixel. Its planes hold no pixel either, yet decoding
  // them would still step through every one of their rows, as many as four billion.
  if (region.grid_width == 0 || region.grid_height == 0) {
    segment.data = std::move(region);
    return kOk;
  }
  std::vector<Bitmap> bits(planes);
  for (Bitmap& plane : bits)
    JB2_TRY(file.reporter, kPlanes, Bitmap::Create(region.grid_width, region.grid_height, &plane));
  if (mmr) {
    if (segment.data_length == kUnknownLength || segment.data_length < kRegionHeaderBytes) {
      return file.Fail(kShortData, kPlanes, "bad data length");
    }
    const uint32_t size = segment.data_length - kRegionHeaderBytes;
    Bytes coded;
    JB2_TRY(file.reporter, kPlanes, source.ReadBytes(size, &coded));
    ByteSpan rest = coded;
    for (uint32_t j = planes; j-- > 0;) {
      size_t consumed = 0;
      if (const int failure = jb2MMRDecodeImageMemory(file, rest, bits[j], &consumed); failure != kOk) {
        return file.Fail(failure, kPlanes, "can't MMR-decode halftone region plane");
      }
      rest = rest.subspan(consumed);
    }
  } else {
    GenericParams params;
    params.template_id = template_id;
    params.at_x = {template_id <= 1 ? 3 : 2, -3, 2, -2};
    params.at_y = {-1, -1, -2, -2};
    Bitmap skip;
    if (skip_enabled) {
      JB2_TRY(file.reporter, kPlanes, Bitmap::Create(region.grid_width, region.grid_height, &skip));
      const int64_t pattern_width = region.patterns->width, pattern_height = region.patterns->height;
      for (uint32_t m = 0; m < region.grid_height; ++m) {
        for (uint32_t n = 0; n < region.grid_width; ++n) {
          int64_t x = 0, y = 0;
          CellPosition(region, m, n, &x, &y);
          if (x + pattern_width <= 0 || x >= segment.region.width || y + pattern_height <= 0 ||
              y >= segment.region.height) {
            skip.SetPixel(n, m);
          }
        }
      }
    }
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(template_id));
    MqDecoder decoder = source.StartMq();
    for (uint32_t j = planes; j-- > 0;)
      jb2ArithDecodeImagePacked(bits[j], params, contexts, decoder, skip_enabled ? &skip : nullptr);
    if (decoder.Overrun()) return file.Fail(kBadStream, kPlanes, "arithmetic data overrun");
    if (source.FinishMq(decoder) != kOk) return file.Fail(kMissing, kPlanes, "problem syncing MQ decoder");
  }
  region.gray.assign(size_t{region.grid_width} * region.grid_height, 0);
  // The planes hold the Gray code of the index, the most significant plane first.
  for (uint32_t m = 0; m < region.grid_height; ++m) {
    uint16_t* gray = region.gray.data() + size_t{m} * region.grid_width;
    for (uint32_t j = planes; j-- > 0;) {
      const uint32_t* plane = bits[j].Row(m);
      for (uint32_t n = 0; n < region.grid_width; ++n) {
        const uint32_t bit = plane[n >> 5] >> (31 - (n & 31)) & 1;
        // A bit of the index is the one above it in the index, flipped by the plane's bit.
        const uint32_t index_bit = (gray[n] >> (j + 1) & 1) ^ bit;
        gray[n] = static_cast<uint16_t>(gray[n] | index_bit << j);
      }
    }
  }
  segment.data = std::move(region);
  return kOk;
}

namespace {

// The patterns of a dictionary, each cut from the collective bitmap the first time a cell chooses it.
class CutPatterns {
 public:
  explicit CutPatterns(const PatternDictionary& patterns) : patterns_(patterns), cut_(patterns.count) {}

  int Get(uint16_t index, const Bitmap** pattern) {
    if (!cut_[index]) {
      Bitmap columns;
      if (const int failure =
              extractColumns(patterns_.collective, uint32_t{index} * patterns_.width, patterns_.width, &columns);
          failure != kOk) {
        return failure;
      }
      cut_[index] = std::move(columns);
    }
    *pattern = &*cut_[index];
    return kOk;
  }

 private:
  const PatternDictionary& patterns_;
  std::vector<std::optional<Bitmap>> cut_;
};

// Cells side by side in rows, each a pattern's width after the last, as an upright screen lays them: a row of cells
// covers one band of the region without overlap or gap, so it can be put together first and drawn as one bitmap.
bool CellsAbutInRows(const HalftoneRegion& region, const PatternDictionary& patterns) {
  return patterns.width > 0 && region.vector_y == 0 && region.vector_x == patterns.width << kGridFractionBits;
}

// Row `row` of the patterns of a row of cells, one after another from bit `offset` of `band` on, the bits before it
// zero. Pixels are gathered in a register and written a word at a time; patterns are zero past their width.
void ComposeBandRow(std::span<const Bitmap* const> patterns, uint32_t row, uint32_t width, uint32_t offset,
                    uint32_t* band) {
  uint64_t gathered = 0;  // the pixels not yet written, from the most significant bit on
  uint32_t count = offset;
  const auto put = [&](uint32_t bits, uint32_t length) {
    gathered |= uint64_t{bits} << 32 >> count;
    count += length;
    if (count >= 32) {
      *band++ = static_cast<uint32_t>(gathered >> 32);
      gathered <<= 32;
      count -= 32;
    }
  };
  for (const Bitmap* pattern : patterns) {
    const uint32_t* bits = pattern->Row(row);
    for (uint32_t done = 0; done < width; done += 32) put(bits[done / 32], std::min<uint32_t>(32, width - done));
  }
  if (count > 0) *band = static_cast<uint32_t>(gathered >> 32);
}

// Draws abutting rows of cells, a whole row of them at a time: only the cells that reach into the region are put
// together, a pattern row at a time, into a band that starts on a word of the region's rows.
int DrawCellRows(JB2File& file, const HalftoneRegion& region, const RegionInfo& place, CutPatterns& cut,
                 Bitmap& bitmap) {
  constexpr std::string_view kWhere = "jb2RenderHTReg()";
  const PatternDictionary& patterns = *region.patterns;
  const int64_t width = patterns.width, left = int64_t{region.grid_x} >> kGridFractionBits;
  const int64_t first = left < 0 ? -left / width : 0;
  const int64_t end =
      std::min<int64_t>(region.grid_width, std::max<int64_t>(0, place.width - left + width - 1) / width);
  if (first >= end) return kOk;
  const int64_t cells_left = left + first * width, cells_right = left + end * width;
  const int64_t band_left = cells_left & ~int64_t{31};
  Bitmap band;
  JB2_TRY(file.reporter, kWhere,
          Bitmap::Create(static_cast<uint64_t>(cells_right - band_left), patterns.height, &band));
  DrawingBudget budget(place.width, place.height);
  std::vector<const Bitmap*> chosen(static_cast<size_t>(end - first));
  for (uint32_t m = 0; m < region.grid_height; ++m) {
    int64_t x = 0, y = 0;
    CellPosition(region, m, static_cast<uint32_t>(first), &x, &y);
    if (y >= place.height || y + patterns.height <= 0) continue;
    if (!budget.Take(x, y, static_cast<uint32_t>(cells_right - cells_left), patterns.height)) {
      return file.Fail(kBadStream, kWhere, "halftone cells draw too much");
    }
    const uint16_t* gray = region.gray.data() + size_t{m} * region.grid_width;
    for (int64_t n = first; n < end; ++n) JB2_TRY(file.reporter, kWhere, cut.Get(gray[n], &chosen[n - first]));
    for (uint32_t row = 0; row < patterns.height; ++row) {
      ComposeBandRow(chosen, row, patterns.width, static_cast<uint32_t>(cells_left - band_left), band.Row(row));
    }
    DgpBlat_blitBitsRectOp(bitmap, band.Words(), band.WordsPerRow(), band.Width(), band.Height(), band_left, y,
                           RasterOpOf(region.op), cells_left, y, cells_right, y + patterns.height);
  }
  return kOk;
}

// Draws the cells one by one, wherever the grid puts them.
int DrawCells(JB2File& file, const HalftoneRegion& region, const RegionInfo& place, CutPatterns& cut, Bitmap& bitmap) {
  constexpr std::string_view kWhere = "jb2RenderHTReg()";
  const PatternDictionary& patterns = *region.patterns;
  DrawingBudget budget(place.width, place.height);
  const uint32_t rows = region.grid_width == 0 ? 0 : region.grid_height;  // a grid without cells has no rows to walk
  for (uint32_t m = 0; m < rows; ++m) {
    for (uint32_t n = 0; n < region.grid_width; ++n) {
      const Bitmap* pattern = nullptr;
      JB2_TRY(file.reporter, kWhere, cut.Get(region.gray[size_t{m} * region.grid_width + n], &pattern));
      int64_t x = 0, y = 0;
      CellPosition(region, m, n, &x, &y);
      if (!budget.Take(x, y, patterns.width, patterns.height)) {
        return file.Fail(kBadStream, kWhere, "halftone cells draw too much");
      }
      DgpBlat_blitPackedOp(bitmap, *pattern, x, y, RasterOpOf(region.op));
    }
  }
  return kOk;
}

}  // namespace

int jb2RenderHTReg(JB2File& file, Segment& segment) {
  constexpr std::string_view kWhere = "jb2RenderHTReg()";
  if (segment.rendered) return kOk;
  const HalftoneRegion& region = std::get<HalftoneRegion>(segment.data);
  const PatternDictionary& patterns = *region.patterns;
  if (region.grid_width > 0 &&
      std::ranges::any_of(region.gray, [&](uint16_t index) { return index >= patterns.count; })) {
    return file.Fail(kBadStream, kWhere, "bad halftone index");
  }
  Bitmap bitmap;
  JB2_TRY(file.reporter, kWhere, Bitmap::Create(segment.region.width, segment.region.height, &bitmap));
  if (region.default_pixel) bitmap.FillOnes();
  CutPatterns cut(patterns);
  const auto draw = CellsAbutInRows(region, patterns) ? DrawCellRows : DrawCells;
  if (const int failure = draw(file, region, segment.region, cut, bitmap); failure != kOk) return failure;
  segment.bitmap = std::move(bitmap);
  segment.rendered = true;
  return kOk;
}

}  // namespace velmora::jbig2
