/*
 * Recognises 1-bit images in which rows were repeated, and trims the one-pixel tips from their
 * outlines. The two halves are independent: one only compares neighbouring rows, the other traces
 * outlines on a private copy and writes to the image itself, so that a trimmed tip cannot disturb
 * the tracing.
 */
#include "imaging/despeckle/row_doubling.h"

#include "image/contour/contours.h"
#include "image/image_rows.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

constexpr int kLongestRepeat = 3;     // rows; more are a vertical stroke
constexpr int kRowsPerRepeat = 8;     // a stretched image repeats more than one row in so many
constexpr size_t kLongOutline = 101;  // steps

struct RowComparison {
  bool same = true;
  bool plain = true;  // all that was compared is solid bytes, which would match by chance
};

// Stops at the first byte that differs, and masks the unused bits of the last byte. A row that
// first differs at a solid byte, after solid bytes only, therefore counts as plain too.
RowComparison CompareRows(const uint8_t* row, const uint8_t* above, int width) {
  RowComparison result;
  const int bytes = BytesForBits(width);
  for (int i = 0; i < bytes && result.same; ++i) {
    const uint8_t valid = i == bytes - 1 ? PixelsBefore(width) : 0xFF;
    const uint8_t pixels = row[i] & valid;
    result.plain &= pixels == 0 || pixels == valid;
    result.same = pixels == (above[i] & valid);
  }
  return result;
}

}  // namespace

bool TrimTips(const Contour& contour, size_t shortest, CImage& target) {
  bool changed = false;
  const std::span<const ChainCode> chain = contour.Chain();
  POINT corner = contour.Start();
  // A tip is two steps out, one across and two back, such as up, up, right, down, down; there the
  // pixel to the right of the second step is cleared. With a turn to the left it is a slit, whose
  // end pixel is set. Indices wrap round, so a tip that spans the start of the chain is found as
  // well.
  for (size_t i = 0; chain.size() >= shortest && i < chain.size(); ++i) {
    const auto ahead = [&](size_t steps) { return chain[(i + steps) % chain.size()]; };
    const ChainCode out = chain[i], back = TurnedRight(TurnedRight(out));
    corner = Moved(corner, out);
    if (ahead(1) != out || ahead(3) != back || ahead(4) != back) continue;
    const bool spike = ahead(2) == TurnedRight(out);
    const POINT tip = spike ? PixelOnRight(corner, out) : PixelOnLeft(corner, out);
    if (!Contains(target.Bounds(), tip)) continue;
    (spike ? ClearRowBit : SetRowBit)(target.Row(tip.y), tip.x);
    changed = true;
  }
  return changed;
}

bool HasRepeatedRows(const CImage* image) {
  const auto area = LockArea(image, nullptr, {1});
  if (!area) return false;
  int rows = 0, repeats = 0, run = 0;
  for (int y = 1; y < image->Height(); ++y) {
    const RowComparison row = CompareRows(area->rows[y], area->rows[y - 1], image->Width());
    if (row.plain) continue;
    ++rows;
    // Only the first three repeats of a run count. A plain row neither counts nor ends the run.
    repeats += row.same && run < kLongestRepeat;
    run = row.same ? run + 1 : 0;
    // Gives up early on ordinary images: at the ninth row that counts, 9 / 8 is 1, so fewer than
    // two repeats end the search.
    if (rows > kRowsPerRepeat && repeats <= rows / kRowsPerRepeat) return false;
  }
  return repeats > rows / kRowsPerRepeat;
}

bool SmoothContourSteps(CImage* image) {
  const ImageWriteLock writing(*image);
  if (!writing) return false;
  const ImagePtr original = PrivateCopy(*image);
  bool changed = false;
  ImageSegmentContour(original.get(), nullptr, ContourMode::Separate, [&](const Contour& contour) {
    changed |= TrimTips(contour, kLongOutline, *image);
    return 0;
  });
  return changed;
}

}  // namespace velmora
