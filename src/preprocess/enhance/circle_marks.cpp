/*
 * Searches a 1-bit work copy of the black-and-white image for circular marks, and paints marks out
 * of the page. Both detectors go through DetectMarks, which copies the asked areas, runs the
 * circle finder and the hole matcher on the copy, and maps the rectangles found back to the
 * current image. They differ in parameters, match options and the way an area past the image is
 * taken. The radio button search also runs the punch hole search, to throw out rings that are
 * really holes. EraseHoles takes rectangles in the coordinates that the detectors return.
 */
#include "preprocess/enhance/circle_marks.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/circles/circle_finder.h"
#include "imaging/circles/hole_standards.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "support/error.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

INT_THRESHOLD punchhole_display("img_punchhole_display", 0, "diagnostics only", "bool");
INT_THRESHOLD punchhole_findall("img_punchhole_findall", 0, "report every good circle, not a row of holes", "bool");
DOUBLE_THRESHOLD punchhole_areatolerance("img_punchhole_areatolerance", 0.12);
DOUBLE_THRESHOLD punchhole_minradius("img_punchhole_minradius", 0.17);
DOUBLE_THRESHOLD punchhole_maxradius("img_punchhole_maxradius", 0.35);
INT_THRESHOLD punchhole_fix("img_punchhole_fix", 0, "a row of holes reaches across the middle of the page", "bool");
CDoubleSetting punchhole_max_edge_distance("Kernel.Img.PunchHole.MaxDistFromEdge", 0, 0.0);

INT_THRESHOLD radiobutton_display("img_radiobutton_display", 0, "diagnostics only", "bool");
INT_THRESHOLD radiobutton_findall("img_radiobutton_findall", 1, "report every ring, not a row of holes", "bool");
DOUBLE_THRESHOLD radiobutton_areatolerance("img_radiobutton_areatolerance", 0.12);
DOUBLE_THRESHOLD radiobutton_minradius("img_radiobutton_minradius", 0.09);
DOUBLE_THRESHOLD radiobutton_maxradius("img_radiobutton_maxradius", 0.3);
DOUBLE_THRESHOLD radiobutton_blackratio("img_radiobutton_blackratio", 0.58);

constexpr double kHoleInnerBlackRatio = 0.4;
constexpr int kLeastPunchResolution = 75;  // dpi; a coarser scan shows no hole reliably

CircleFinderParams PunchHoleParams() {
  return {punchhole_minradius,  punchhole_maxradius,   punchhole_areatolerance,
          kHoleInnerBlackRatio, ProfileVariant::kHole, punchhole_max_edge_distance};
}

// The last value, the distance from the edge that punch holes take from a setting, is a fixed 0
// for buttons.
CircleFinderParams RadioButtonParams() {
  return {radiobutton_minradius,  radiobutton_maxradius,   radiobutton_areatolerance,
          radiobutton_blackratio, ProfileVariant::kButton, 0};
}

// How an area that reaches past the current image is taken.
enum class AreaCheck { kClip, kRefuse };

// The areas in a 1-bit copy of the black-and-white image, white elsewhere, and their union; or the whole copy.
RECERR PrepareWorkImage(CPage& page, const CImage& black_and_white, const RECT* given, int count, AreaCheck check,
                        CImage& work, RECT& searched) {
  // The copy has the size and resolution of the black-and-white image, so a rectangle found in it
  // holds there without any shift.
  if (!work.Create(black_and_white.GetSize(), black_and_white.GetResolution(), 1)) return GetImgErrorCode();
  // The sign is tested before the cast below, which would turn -1 into a huge size_t. Null areas
  // with a count of 0 pass and mean the whole image.
  if (count < 0 || (count > 0 && !given)) return SetError(API_PARAMETER_ERR);
  const std::span<const RECT> areas(given, static_cast<size_t>(count));
  if (areas.empty()) {
    const RECT whole = black_and_white.Bounds();
    searched = whole;
    return ImgResult(work.GetImageArea(&black_and_white, &whole));
  }
  // Areas arrive in current-image coordinates, so they are clipped or refused against that image;
  // the black-and-white bounds only stand in when there is none.
  const CImage* current = page.GetImage(II_CURRENT);
  const RECT bounds = current ? current->Bounds() : black_and_white.Bounds();
  // This has to come before the loop, or it would wipe out the areas already copied.
  if (!work.ClearRect(nullptr)) return GetImgErrorCode();
  // An inverted rectangle stands for "nothing yet"; starting from {0, 0, 0, 0} could draw the
  // image's corner into the union.
  searched = kInvertedRect;
  for (RECT area : areas) {
    if (check == AreaCheck::kRefuse) {
      if (current && !current->RectValidate(&area)) return GetImgErrorCode();
    } else {
      // With bounds of 1000 x 800, {-20, 50, 1200, 300} becomes {0, 50, 1000, 300}. An area wholly
      // to the right, from 1100 to 1200, ends up with right 1000 below left 1100 and is skipped by
      // the next test.
      area = {std::max<int>(area.left, 0), std::max<int>(area.top, 0), std::min<int>(area.right, bounds.right),
              std::min<int>(area.bottom, bounds.bottom)};
      if (area.right < area.left || area.bottom < area.top) continue;
    }
    RECT mapped;
    RETURN_IF_FAILED(page.TransPre2Ocr(area, mapped));
    mapped = Intersection(mapped, black_and_white.Bounds());
    if (IsEmpty(mapped)) continue;
    // Source and target rectangle are the same, so each pixel keeps its place. Overlapping areas
    // simply copy the same pixels twice.
    if (!work.nsW32_CopyRect(&mapped, &black_and_white, &mapped)) return GetImgErrorCode();
    searched = Union(searched, mapped);
  }
  // When no area was left, the inverted start value must not reach the circle search as a
  // rectangle.
  if (IsEmpty(searched)) searched = {0, 0, 0, 0};
  return REC_OK;
}

// `marks` is written only on the last step, so after a failure the caller's list is as it was.
RECERR DetectMarks(CPage& page, const RECT* areas, int area_count, int min_radius, int max_radius,
                   const CircleFinderParams& params, const HoleMatchOptions& options, AreaCheck check,
                   std::vector<RECT>& marks) {
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return GetImgErrorCode();
  CImage work;
  RECT searched;
  RETURN_IF_FAILED(PrepareWorkImage(page, *black_and_white, areas, area_count, check, work, searched));
  std::vector<RECT> found;
  RETURN_IF_FAILED(ImgFindCircles(
      work, &searched, min_radius, max_radius, params,
      [&](CircleFinder& finder) { MatchHoleStandards(finder, options); }, found));
  for (RECT& rect : found) RETURN_IF_FAILED(page.TransOcr2Pre(rect, rect));
  marks = std::move(found);
  return REC_OK;
}

}  // namespace

// The list is cleared first, so the early exits below report REC_OK with no holes; a caller cannot
// tell a page that was not searched from one without holes.
RECERR DetectPunchHoles(CPage& page, const RECT* areas, int area_count, int min_radius, int max_radius,
                        std::vector<RECT>& holes) {
  holes.clear();
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return GetImgErrorCode();
  const SIZE resolution = black_and_white->GetResolution();
  // Both axes must be too coarse: 60 x 60 dpi stops here, 60 x 200 dpi is still searched.
  if (resolution.cx < kLeastPunchResolution && resolution.cy < kLeastPunchResolution) return REC_OK;
  if (page.GetPreprocFlags(Preproc::kDefaultResolution) || page.Has(PageFlag::kCameraImage)) return REC_OK;
  const HoleMatchOptions options = {punchhole_findall != 0, false, punchhole_fix != 0, true};
  return DetectMarks(page, areas, area_count, min_radius, max_radius, PunchHoleParams(), options, AreaCheck::kClip,
                     holes);
}

RECERR DetectRadioButtons(CPage& page, const RECT* areas, int area_count, int min_radius, int max_radius,
                          std::vector<RECT>& buttons) {
  const HoleMatchOptions options = {radiobutton_findall != 0, true, false, false};
  std::vector<RECT> found;
  // Works into a local list, so `buttons` keeps its old content if this search or the hole search
  // below fails.
  RETURN_IF_FAILED(DetectMarks(page, areas, area_count, min_radius, max_radius, RadioButtonParams(), options,
                               AreaCheck::kRefuse, found));
  // The holes of a filing punch, white inside their ring of shadow, are rings of a button's size: the holes found in
  // a row down the page's side, as a punch sets them, are no buttons.
  if (!found.empty()) {
    std::vector<RECT> holes;
    // The caller's radii are meant for buttons, so the hole search gets zeros and takes its own
    // defaults.
    RETURN_IF_FAILED(DetectPunchHoles(page, areas, area_count, 0, 0, holes));
    // The centre decides: a ring {100, 100, 140, 140} with centre (120, 120) goes if a hole's
    // rectangle holds that point, while one that only touches a hole stays.
    std::erase_if(found, [&](const RECT& button) {
      return std::ranges::any_of(holes, [&](const RECT& hole) { return Contains(hole, Center(button)); });
    });
  }
  buttons = std::move(found);
  return REC_OK;
}

RECERR EraseHoles(CPage& page, std::span<const RECT> marks) {
  // Leaves before the edit begins, so with nothing to erase the thumbnail also stays.
  if (marks.empty()) return REC_OK;
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  // Marks are in current-image coordinates and must be scaled for the black-and-white image. At a
  // rate of 2, {100, 200, 140, 236} has centre (120, 218) and radius 18, and is painted there at
  // (240, 436) with radius 36.
  const double rate = page.GetEnhRatePre2Ocr();
  CImage* current = page.GetImage(II_CURRENT);
  CImage* black_and_white = page.GetImage(II_BW);
  for (const RECT& mark : marks) {
    const double cx = (mark.left + mark.right) * 0.5, cy = (mark.top + mark.bottom) * 0.5;
    const double radius = std::min(mark.right - mark.left, mark.bottom - mark.top) * 0.5;
    // Both slots can hold one image; it is then painted once, by the unscaled call below.
    if (black_and_white && black_and_white != current)
      FillCircle(*black_and_white, rate * cx, rate * cy, rate * radius);
    if (current) FillCircle(*current, cx, cy, radius);
  }
  if (page.GetImage(II_THUMBNAIL)) page.DropImage(II_THUMBNAIL);
  return REC_OK;
}

}  // namespace velmora
