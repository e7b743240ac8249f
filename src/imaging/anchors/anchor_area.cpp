/*
 * Decides whether part of a page image can serve as an anchor that is found again by its bitmap.
 * The area is first shrunk to its black pixels, and everything after that works on the shrunk
 * rectangle. It is refused if it is too small, if its contour is long for the amount of black, or,
 * when uniqueness is asked for, if something similar lies nearby. The contour image serves two of
 * these tests: its black count measures the noise and also gives the scale for the similarity.
 */
#include "imaging/anchors/anchor_area.h"

#include <algorithm>
#include <array>

#include "core/settings/keys/form_registration.h"
#include "core/settings/keys/form_templates.h"
#include "geometry/rect.h"
#include "image/components/vert_runs.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "imaging/anchors/bitmap_position.h"
#include "imaging/binarize/histograms.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kPercent = 100;
constexpr int kPerMille = 1000;
constexpr int kNoContourPenalty = 500;  // per mille added to the similarity limit when the contour has no measure

// Turns every white pixel with a black 8-neighbour black and every other pixel white: the outer contour of the shapes.
constexpr Table3x3 MakeNeighbourTable() {
  Table3x3 table{};
  for (unsigned code = 0; code < table.size(); ++code) {
    // Code 0 is a window without black, and the centre bit means that the pixel itself is black.
    // Both give white; any other code is a white pixel that touches black.
    table[code] = code != 0 && (code & Window3x3::kCentre) == 0 ? 255 : 0;
  }
  return table;
}
constexpr Table3x3 kNeighbourTable = MakeNeighbourTable();

// Finds the first and last row with black, then the same for the columns. If the image cannot be
// locked the area comes back unchanged, and if the column pass cannot start only top and bottom
// are shrunk.
RECT ShrinkToBlack(const CImage& image, const RECT& area) {
  RECT shrunk = area;
  {
    const ImageReadLock reading(image);
    if (!reading) return shrunk;
    RunReader reader(area.left, area.right);
    int first = -1, last = -1;
    for (int y = area.top; y < area.bottom; ++y) {
      if (reader.Black(image.Row(y)).empty()) continue;
      if (first < 0) first = y;
      last = y;
    }
    // A blank area becomes an empty rectangle at its corner, with width and height 0 for the size
    // test.
    if (first < 0) return {area.left, area.top, area.left, area.top};
    shrunk.top = first;
    shrunk.bottom = last + 1;
  }
  VertRuns columns(&image, &area);
  if (!columns) return shrunk;
  std::vector<PixelRun> runs(AllocRuns(Height(area)));
  int first = -1, last = -1;
  for (int x = area.left; x < area.right; ++x) {
    if (columns.GetVertRuns(runs.data(), static_cast<int>(runs.size())) == 0) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first >= 0) {
    shrunk.left = first;
    // Right and bottom are exclusive: black in columns 12 to 30 gives left 12 and right 31.
    shrunk.right = last + 1;
  }
  return shrunk;
}

ImagePtr CopyArea(const CImage& image, const RECT& area) {
  auto copy = std::make_unique<CImage>();
  if (!copy->Create(SizeOf(area), image.GetResolution(), 1)) return nullptr;
  const RECT target = {0, 0, Width(area), Height(area)};
  if (!copy->nsW32_CopyRect(&target, &image, &area)) return nullptr;
  return copy;
}

uint32_t BlackPixels(const CImage* image, const RECT* rect) {
  uint32_t histogram[2] = {};
  ImageHistogram(image, rect, histogram);
  return histogram[1];
}

// The smallest difference of the pattern from anything near its own place once that place is blank.
unsigned NearestLikeness(const CImage& image, const CImage& pattern, const RECT& place, double surroundings) {
  // The place is blanked in a copy, so the caller's page stays as it is.
  ImagePtr page = image.Copy();
  if (!page) return UINT32_MAX;
  // Otherwise the search would find the pattern at its own place with no difference at all.
  page->ClearRect(&place);
  unsigned best = UINT32_MAX;
  POINT at = {};
  if (Failed(SearchAnchorWindowParallel(*page, pattern, {place.left, place.top}, false, surroundings, best, at)) ||
      best == UINT32_MAX) {
    return UINT32_MAX;
  }
  // The window is searched at every second pixel: look at the positions around the best one.
  SIZE best_position = {at.x, at.y};
  for (int y = std::max(0, at.y - 1); y <= at.y + 1; ++y) {
    for (int x = std::max(0, at.x - 1); x <= at.x + 1; ++x) {
      unsigned diff = 0;
      Mtestpos(page.get(), const_cast<CImage*>(&pattern), {x, y}, &best, &best_position, &diff);
    }
  }
  return best;
}

}  // namespace

RECERR TestBitmapAnchorArea(CImage* image, const RECT& area, int* usable, RECT* shrunk, bool unique,
                            double surroundings) {
  *usable = 1;
  *shrunk = ShrinkToBlack(*image, area);
  const SIZE dpi = image->GetResolution();
  // The limits scale with the resolution: a setting of 0.1 at 300 dpi asks for 30 pixels.
  if (Width(*shrunk) < sts_FormAnchorSelMinBBoxWidth * dpi.cx ||
      Height(*shrunk) < sts_FormAnchorSelMinBBoxHeight * dpi.cy) {
    *usable = 0;
    return REC_OK;
  }
  ImagePtr contour = CopyArea(*image, *shrunk);
  if (!contour) return GetImgErrorCode();
  const RECERR result = ImgCustomFilt9(contour.get(), kNeighbourTable.data());
  const uint32_t contour_black = BlackPixels(contour.get(), nullptr);
  // At least 1, to keep the division below from dividing by zero.
  const uint32_t area_black = std::max<uint32_t>(1, BlackPixels(image, shrunk));
  // With 300 contour pixels around 200 black ones the ratio is 150 percent. Ragged or speckled
  // shapes have much contour for little black.
  if (int64_t{contour_black} * kPercent / area_black > QTM_noiseanchor) *usable = 0;

  if (unique) {
    // A fresh copy, because the filter has turned the first one into its contour.
    ImagePtr pattern = CopyArea(*image, *shrunk);
    if (!pattern) return GetImgErrorCode();
    const unsigned nearest = NearestLikeness(*image, *pattern, *shrunk, surroundings);
    const int64_t contour_white = int64_t{Width(*shrunk)} * Height(*shrunk) - contour_black;
    // The smaller of the two counts is the scale: 400 contour pixels in a crop of 1500 leave 1100
    // white, so the measure is 400, and a nearest difference of 30 gives an error of 75 per mille.
    const int64_t measure = std::min<int64_t>(contour_white, contour_black);
    // No match nearby counts as the largest error. A solid black rectangle fills its crop and has
    // no contour, so the measure is 0; the fixed surcharge then lets it pass for limits up to
    // 1000.
    const int64_t error = nearest == UINT32_MAX ? INT32_MAX
                          : measure == 0        ? QTM_formregsim + kNoContourPenalty
                                                : int64_t{nearest} * kPerMille / measure;
    Log(LogModule::kImage, LogLevel::kInfo, "ANCHOR TESZT %d error\n",
        static_cast<int>(std::min<int64_t>(error, INT32_MAX)));
    // The bar is one and a half times the similarity limit: with a limit of 200, an error below
    // 300 makes the area unusable.
    if (error < QTM_formregsim * 3 / 2) *usable = 0;
  }
  // An error of the contour filter is reported only here, after both outputs have been set.
  return result;
}

}  // namespace velmora
