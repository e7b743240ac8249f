#include "imaging/filters/thinning.h"

#include <algorithm>
#include <array>

#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

// A black pixel goes when the pixels of `mask` are as in `pattern` (which holds the centre): it sits on the edge of a
// stroke that faces one of the eight directions.
struct PeelRule {
  unsigned mask;
  unsigned pattern;
};

constexpr std::array<PeelRule, 8> kPeelRules = {{
    {0x1D7, 0x017},  // white above, black below
    {0x0FA, 0x032},  // white above, upper right and right; black left and below
    {0x17D, 0x134},  // white right column, black left column
    {0x0BB, 0x0B0},  // white right, below and lower right; black above and left
    {0x1D7, 0x1D0},  // white below, black above
    {0x0BE, 0x098},  // white left, lower left and below; black above and right
    {0x17D, 0x059},  // white left column, black right column
    {0x1BA, 0x01A},  // white upper left, above and left; black right and below
}};

constexpr Table3x3 PeelTable(PeelRule rule) {
  return MakeTable3x3(
      [rule](Window3x3 window) { return window.IsBlack() && (window.code & rule.mask) != rule.pattern; });
}

// The neighbours clockwise from the upper left, the upper left in the highest bit.
constexpr unsigned RingCode(Window3x3 window) {
  constexpr std::array<unsigned, 8> kClockwise = {Window3x3::kTopLeft,    Window3x3::kTop,         Window3x3::kTopRight,
                                                  Window3x3::kRight,      Window3x3::kBottomRight, Window3x3::kBottom,
                                                  Window3x3::kBottomLeft, Window3x3::kLeft};
  unsigned ring = 0;
  for (unsigned pixel : kClockwise) ring = ring << 1 | (window.HasAny(pixel) ? 1 : 0);
  return ring;
}

// A line end: one neighbour, two adjacent ones, or three adjacent ones centred on a side.
constexpr bool IsLineEnd(unsigned ring) {
  constexpr std::array<unsigned, 20> kEnds = {1,  2,  4,  8,  16,  32,  64, 128, 3,   6,
                                              12, 24, 48, 96, 192, 129, 14, 56,  224, 131};
  return std::ranges::find(kEnds, ring) != kEnds.end();
}

constexpr Table3x3 kPruneTable =
    MakeTable3x3([](Window3x3 window) { return window.IsBlack() && !IsLineEnd(RingCode(window)); });

using PeelTables = std::array<Table3x3, kPeelRules.size()>;
constexpr PeelTables MakePeelTables() {
  PeelTables tables{};
  for (size_t i = 0; i < tables.size(); ++i) tables[i] = PeelTable(kPeelRules[i]);
  return tables;
}
constexpr PeelTables kPeelTables = MakePeelTables();

uint32_t BlackPixels(const CImage& image) {
  if (image.Height() == 0) return 0;
  return CountBitsInRect(image.Row(0), image.Stride(), 0, 0, image.Width(), image.Height());
}

RECERR Peel(CImage* image) {
  for (const Table3x3& table : kPeelTables) RETURN_IF_FAILED(ImgCustomFilt9(image, table.data()));
  return REC_OK;
}

}  // namespace

RECERR Thinning(CImage* image, int iterations) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  for (int round = 1; round <= iterations; ++round) {
    const bool last = round == iterations;
    const uint32_t black_before = last ? 0 : BlackPixels(*image);
    RETURN_IF_FAILED(Peel(image));
    if (!last && BlackPixels(*image) == black_before) break;
    RETURN_IF_FAILED(ImgCustomFilt9(image, kPruneTable.data()));
  }
  return REC_OK;
}

RECERR ThinningTask(CImage* image) { return Thinning(image, 1); }

bool IsImgEmpty(const CImage* image, bool white) {
  if (!image || image->Width() == 0 || image->Height() == 0) return true;
  const ImageReadLock reading(*image);
  if (!reading) return false;
  const int whole = image->Width() / 8;
  const uint8_t tail = PixelsBefore(image->Width());
  const uint8_t fill = white ? 0x00 : 0xFF;
  for (int y = 0; y < image->Height(); ++y) {
    const uint8_t* row = image->Row(y);
    if (std::any_of(row, row + whole, [fill](uint8_t byte) { return byte != fill; })) return false;
    if (image->Width() % 8 != 0 && (row[whole] & tail) != (fill & tail)) return false;
  }
  return true;
}

}  // namespace velmora
