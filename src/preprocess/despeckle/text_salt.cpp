/*
 * Cleans text whose letters are riddled with tiny white holes. RemoveSaltFromText finds the text
 * lines on a scratch page, merges them into regions and judges each on the page's current image.
 * If one is salty, every region is cleaned again in the state's image, normally starting from the
 * current image's pixels. Failures are not reported; they merely end the work early.
 */
#include "core/tunables/tunable.h"
#include "image/components/segmentation.h"
#include "imaging/despeckle/level_filters.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/despeckle/work_images.h"
#include "page/page.h"
#include "preprocess/despeckle/ports.h"
#include "preprocess/despeckle/second_stage.h"
#include "preprocess/despeckle/watermark.h"
#include "support/settings/collection.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

DOUBLE_THRESHOLD img_despeckle_salt2thr("img_despeckle_salt2thr", 1.1);

constexpr int kHoleSide = 2, kHoleOutline = 8;
constexpr int kFewestHoles = 9;    // in an object
constexpr int kHolePitch = 5;      // pixels, at most, along a dotted row
constexpr int kFewestPitches = 5;  // in that row
constexpr int kFewestDottedObjects = 3;

struct TextRegion {
  RECT rect;
  bool active = true;  // not swallowed by a later one
  bool salty = false;
};

// A merged box may reach regions the line itself did not, so the search restarts from the
// beginning after each merge. Lines spanning rows 0-10 and 20-30 stay apart until one spanning
// 5-25 joins them into 0-30. Active regions therefore never overlap.
std::vector<TextRegion> MergeOverlapping(const std::vector<RECT>& lines, const RECT& bounds) {
  std::vector<TextRegion> regions;
  for (const RECT& line : lines) {
    RECT merged = Intersection(line, bounds);
    if (IsEmpty(merged)) continue;
    const auto overlaps = [&](const TextRegion& other) { return other.active && IsOverlapRects(other.rect, merged); };
    for (auto other = regions.begin(); (other = std::ranges::find_if(regions, overlaps)) != regions.end();) {
      merged = BoundingBox(merged, other->rect);
      other->active = false;
    }
    regions.push_back({merged});
  }
  return regions;
}

// Whether an object of the size of a word carries a row of tiny holes.
bool HasDottedRow(const CImage& image, const RECT& box) {
  const int dpi = image.GetResolution().cy;
  // At 300 dpi this drops objects narrower than 30 or lower than 10 pixels, and those both wider
  // than 1200 and higher than 300.
  if (Width(box) < dpi / 10 || Height(box) < dpi / 30 || (Width(box) > 4 * dpi && Height(box) > dpi)) return false;
  int holes = 0, pitches = 0;
  bool dotted = false;
  POINT previous = {0, -1};
  // The holes come in raster order.
  Segment04(&image, &box, kHoleSide, kHoleOutline, [&](const ObjData& hole) {
    ++holes;
    // A new row resets the count, while a wide gap within a row merely adds nothing. Holes
    // starting at x = 10, 14, 18, 22, 26 and 30 make five pitches, enough for a dotted row, though
    // the object still needs nine holes in all.
    pitches = hole.start.y == previous.y ? pitches + (hole.start.x - previous.x <= kHolePitch) : 0;
    dotted |= pitches >= kFewestPitches;
    previous = hole.start;
    return true;
  });
  return dotted && holes >= kFewestHoles;
}

bool IsSalty(const CImage& image, const RECT& rect) {
  const SIZE dpi = image.GetResolution();
  if (Width(rect) <= 2 * dpi.cx || Height(rect) <= dpi.cy / 5) return false;
  int dotted = 0, four_connected = 0, eight_connected = 0;
  ImageSegmentation(&image, &rect, [&](const ImageObject& object) {
    dotted += HasDottedRow(image, object.box);
    return true;
  });
  CImage inverted;
  if (dotted < kFewestDottedObjects || !inverted.GetImageArea(&image, &rect) || !inverted.InvertRect(nullptr))
    return false;
  // Holes that touch at their corners make the two counts of white regions differ.
  ImageSegmentation0(&image, &rect, [&](const ImageObject&) { return ++four_connected > 0; });
  ImageSegmentation(&inverted, nullptr, [&](const ImageObject&) { return ++eight_connected > 0; });
  // With the threshold at 1.1, 100 eight-connected regions become 110, so 120 four-connected ones
  // mean salt and 105 do not.
  return static_cast<float>(eight_connected * img_despeckle_salt2thr.Get()) < static_cast<float>(four_connected);
}

// `original` is null when the target's own pixels are to be kept.
RECERR CleanRegion(const TextRegion& region, const CImage* original, CImage& target) {
  // Copying the original back undoes earlier cleaning in this region. The copy is skipped when
  // both are the same image.
  if (original && original != &target && !target.nsW32_CopyRect(&region.rect, original, &region.rect))
    return GetImgErrorCode();
  if (region.salty) {
    RETURN_IF_FAILED(WorkOnArea(target, &region.rect, [](CImage& area) { return FilterAtLevel(area, kSalt2); }));
    RETURN_IF_FAILED(RemoveSpurs(&target, &region.rect));
  }
  return DespecklePepperSalt(&target, &region.rect, kSalt, kHoleSide);
}

bool FindLinesQuietly(CPage& scratch, const CImage& image, std::vector<RECT>& lines) {
  if (!ScratchZoning() || !scratch.Attach(II_CURRENT, image.Copy())) return false;
  // The scratch page uses one copy as both its current and its black-and-white image.
  if (!scratch.Attach(II_BW, scratch.GetImage(II_CURRENT))) return false;
  TemporaryCollection quiet;
  quiet.SilenceProgress();
  return !Failed(ScratchZoning()->FindTextLines(scratch, lines));
}

}  // namespace

void RemoveSaltFromText(DESPECKLESTATE& state) {
  const CImage* current = state.page->GetImage(II_CURRENT);
  CImage* target = state.image;
  // The sizes must agree because the same rectangles address both images.
  if (!current || !target || current->GetBitsPerPixel() != 1 || current->GetSize() != target->GetSize()) return;
  CPage scratch;
  std::vector<RECT> lines;
  if (!FindLinesQuietly(scratch, *target, lines)) return;
  // Once a watermark is gone, the original pixels must not be copied back, or it would return with
  // them.
  const bool watermarked = sts_ImgDespeckleWatermark >= 1 && RemoveWatermark(&scratch, current, target);

  std::vector<TextRegion> regions = MergeOverlapping(lines, current->Bounds());
  for (TextRegion& region : regions) region.salty = region.active && IsSalty(*current, region.rect);
  if (std::ranges::any_of(regions, &TextRegion::salty)) {
    // Swallowed regions are visited too. The region that swallowed them comes later in the list,
    // so its copy from the original, when made, overwrites their result.
    for (const TextRegion& region : regions) {
      if (Failed(CleanRegion(region, watermarked ? nullptr : current, *target))) break;
    }
  }
  // Covers the whole image, whether or not a salty region was found.
  RemoveSpurs(target, nullptr);
}

}  // namespace velmora
