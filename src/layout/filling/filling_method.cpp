// Guesses the kind of writing in the zones that have no filling method yet, from the sizes, spacing and outlines of
// their objects, by a score that each measure raises or lowers.
#include "layout/filling/filling_method.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/filling/filling_context.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// OcrTypeDetection works on one FillingContext in two ways: with a `result` it pools the zones'
// measurements into one decision, without one it measures and decides zone by zone. SetUp first
// scales the limits to the resolution. DetectZones then cuts out each undecided zone, lets
// MeasureZone add to the totals, and calls Classify once they are complete. Classify either
// returns a class early or halves its score into one, and the class indexes kMethodOfClass.
// FM_DEFAULT means undecided, both on a zone coming in and as an answer.
constexpr int kLowestResolution = 90;     // dpi; below it nothing is decided
constexpr int kHighestResolution = 2400;  // dpi; above it sizes are those of 300 dpi
constexpr int kStandInResolution = 300;
constexpr int kLeastComponents = 16;

// The classes of the score, and the filling method of each.
enum FillingClass { kHandprintClass = 1, kNothingClass = 2, kPrintClass = 3, kPlainPrintClass = 4, kBarcodeClass = 8 };
// Indexed by a FillingClass or by half the score, so the order must fit both. Entries 0, 5, 6 and
// 7 have no class name and are reached through the score alone.
constexpr FILLINGMETHOD kMethodOfClass[] = {FM_HANDPRINT, FM_HANDPRINT, FM_DEFAULT,   FM_PLIXFONT, FM_PLIXFONT,
                                            FM_DRAFTDOT9, FM_DRAFTDOT9, FM_DRAFDOT24, FM_BARCODE};

// Rounds to the nearest whole number with an exact half going down: 1 percent of 50 gives 0, of 51
// gives 1.
int Percent(int n, int p) { return (n * p + 49) / 100; }
int Third(int n) { return (n + 1) / 3; }
int Tenth(int n) { return (n + 4) / 10; }

void SetUp(FillingContext& context, SIZE resolution) {
  context.xres = resolution.cx > kHighestResolution ? kStandInResolution : resolution.cx;
  context.yres = resolution.cy > kHighestResolution ? kStandInResolution : resolution.cy;
  const int x = context.xres, y = context.yres;
  context.hist_len = x;
  // Takes whichever of 512 and 1024 is nearer to twice the resolution: 300 dpi gives 512 (88 away
  // against 424), 400 dpi gives 1024, and the tie at 384 also gives 1024.
  const bool small_profile = std::abs(512 - 2 * x) < std::abs(1024 - 2 * x);
  context.profile_len = small_profile ? 512 : 1024;
  context.step_cap = small_profile ? 128 : 256;
  // At 300 dpi this limit and the two below are 3, 100 and 30 pixels; when the axes differ, the
  // finer one sets them.
  context.speck_size = std::max(x / 100, y / 100);
  context.giant_size = std::max(x / 3, y / 3);
  context.bar_min_size = std::max(x / 10, y / 10);
  context.run_hist_len = x / 10;
  context.chain_cap = 10 * x;
  for (std::vector<int>* histogram :
       {&context.height_hist, &context.width_hist, &context.line_height_hist, &context.gap_hist}) {
    histogram->assign(context.hist_len, 0);
  }
  context.run_hist.assign(std::max(context.run_hist_len, 1), 0);
}

// The masses can be added without counting a bin twice, because SummarizeHistogram empties the
// bins of one peak before it looks for the next.
int SumOfHeavyPeaks(const HistogramPeaks& peaks, int floor) {
  int mass = 0;
  for (const HistogramPeaks::Peak& peak : peaks.peaks) {
    if (peak.value > floor) mass += peak.mass;
  }
  return mass;
}

// Few sizes that hold most objects are type; many sizes, a pen.
void ScoreSizes(const FillingContext& context, const HistogramPeaks& peaks, int& score) {
  const int n = context.comp_total, x = context.xres;
  // With 100 objects at 300 dpi the limits are 27 and 33 filled bins: fewer than 27 raise the
  // score, more than 33 lower it, and the range between leaves it alone.
  if (peaks.bins < std::min(Third(n), Percent(x, 9))) {
    ++score;
  } else if (peaks.bins > std::min(Percent(x, 12), Third(n))) {
    --score;
  }
  // Of 100 objects, only peaks higher than 10 count; together they must hold more than 45 objects
  // to raise the score, and fewer than 35 lower it.
  const int mass = SumOfHeavyPeaks(peaks, Tenth(n));
  if (mass > Percent(n, 45)) {
    ++score;
  } else if (mass < Percent(n, 35)) {
    --score;
  }
}

// Counts the objects whose height occurs just once or twice in the histogram, leaving out heights
// up to a thirtieth of an inch.
int RareHeights(const FillingContext& context) {
  int rare = 0;
  for (int i = context.xres / 30 + 1; i < context.hist_len; ++i) {
    if (context.height_hist[i] < 3) rare += context.height_hist[i];
  }
  return rare;
}

// The least distance between neighbouring left edges. The list is taken by value, so sorting it
// leaves the caller's order alone; with fewer than two members the zone's width stands in for the
// distance.
int SmallestPitch(std::vector<FillRecord> members, int zone_width) {
  if (members.size() < 2) return zone_width;
  std::ranges::sort(members, {}, [](const FillRecord& member) { return member.box.left; });
  int pitch = INT32_MAX;
  for (size_t i = 1; i < members.size(); ++i) pitch = std::min(pitch, members[i].box.left - members[i - 1].box.left);
  return pitch;
}

int Classify(FillingContext& context, bool zone_mode) {
  const int n = context.comp_total, x = context.xres, y = context.yres;
  int score = 4;
  // Comes before the component minimum, so a zone with few text-sized objects can still be found
  // to be a barcode.
  if (zone_mode && IsBarcodeZone(context)) return kBarcodeClass;
  context.height_peaks = SummarizeHistogram(context.height_hist);
  context.width_peaks = SummarizeHistogram(context.width_hist);
  context.gap_peaks = SummarizeHistogram(context.gap_hist);
  if (n < kLeastComponents) return kNothingClass;

  // The two calls move the starting score of 4 by at most 2 each, so it lies between 0 and 8
  // afterwards.
  ScoreSizes(context, context.height_peaks, score);
  ScoreSizes(context, context.width_peaks, score);
  if ((score >= 6 && score <= 8) || context.zigzags > 0.03 * n || context.stairs > 2 * n) TestDotPrint(context, score);

  if (score <= 9) {
    const auto& h = context.height_peaks.peaks;
    // The lower peak must lie within 2 pixels of five sevenths of the higher: for 35 that is 23 to
    // 27.
    const int lo = std::min(h[0].index, h[1].index), hi = std::max(h[0].index, h[1].index);
    // Capitals and small letters of type.
    if (lo > y / 30 && 5 * hi / 7 - 2 <= lo && lo <= 5 * hi / 7 + 2 && h[0].mass + h[1].mass > Percent(n, 80))
      return kPlainPrintClass;
    if (context.long_strokes > n / 10) return kPlainPrintClass;
    const int step_count = static_cast<int>(context.steps.size());
    // Without any depth steps this cannot hold, since zero level steps are not fewer than a third
    // of zero.
    if (RareHeights(context) > n / 2 && context.level_steps < Third(step_count)) return kHandprintClass;
    // Rejected specks and giants are not part of `n`, so they can outnumber it.
    if (context.rejects > 3 * n / 2) return kNothingClass;
    const auto& w = context.width_peaks.peaks;
    if (h[0].index <= y / 60 && h[0].mass > n / 3 && w[0].mass > n / 3 && w[0].index <= x / 60) return kNothingClass;
    if (zone_mode && n <= 31 && context.run_mode >= x / 20) return kPrintClass;

    // Type stands on a level base line.
    if (context.level_steps >= Percent(step_count, 55)) {
      // The cap comes before the addition, so the result is at most 8; the branch below likewise
      // stops at 0.
      score = std::min(score, 6) + 2;
    } else if (context.level_steps < Percent(step_count, 45)) {
      score = std::max(score, 2) - 2;
    }
    // And its letters follow at regular gaps.
    if (score >= 2 && score <= 7 && context.gap_runs >= 10 && context.gap_peaks.bins > 0) {
      const int mass = SumOfHeavyPeaks(context.gap_peaks, Tenth(context.gap_runs));
      if (mass > Percent(context.gap_runs, 45)) {
        ++score;
      } else if (mass < Percent(context.gap_runs, 35)) {
        --score;
      }
    }
    std::vector<FillRecord> first(context.comps.begin(),
                                  context.comps.begin() + std::min<size_t>(context.comps.size(), kMostRecords));
    // Needs `height_peaks` from above for its height filter. `comps` and `zone_rect` describe the
    // last zone measured, even when the totals cover several.
    GroupIntoLines(context, first, &context.line_members, true);
    if (score >= 2 && score <= 7 &&
        SmallestPitch(context.line_members, Width(context.zone_rect)) > std::max(x / 7, w[0].index)) {
      score -= 2;
    }
    if (score < 4) RescuePrint(context, score);
  }
  // Halving sends 0 to 3 to hand print, 4 to FM_DEFAULT, 6 to 9 to FM_PLIXFONT and 10 to 13 to
  // FM_DRAFTDOT9. A 5 would halve to 2 and stay undecided, so it is made print explicitly.
  return score == 5 ? kPrintClass : std::clamp(score / 2, 0, static_cast<int>(std::size(kMethodOfClass)) - 1);
}

void StartTotals(FillingContext& context, bool single_zone) {
  context.comp_total = context.rejects = context.long_strokes = context.stairs = context.zigzags = 0;
  context.contour_comps = context.gap_runs = context.small_objects = 0;
  context.steps.clear();
  // Zone-by-zone calls share one context, so the previous zone's counts must go. The whole-page
  // call runs once, on histograms that SetUp has just zeroed.
  if (single_zone) {
    for (std::vector<int>* histogram : {&context.height_hist, &context.width_hist, &context.gap_hist}) {
      std::ranges::fill(*histogram, 0);
    }
  }
}

// Measures the zones of the range (one zone, or all for -1) and decides for them together. A zone whose image cannot
// be made ends the measuring; the decision from the zones measured before it is still made, and the failure is the
// result.
RECERR DetectZones(FillingContext& context, const CImage& page_image, const FillingZones& zones, int only,
                   FILLINGMETHOD& result) {
  result = FM_DEFAULT;
  StartTotals(context, only >= 0);
  RECERR failure = REC_OK;
  for (int i = only >= 0 ? only : 0; i < (only >= 0 ? only + 1 : zones.Count()); ++i) {
    const CZone& zone = zones.Zone(i);
    if (zone.fm != FM_DEFAULT || IsEmpty(zone.rect)) continue;
    CImage image;
    if (Failed(failure = ZoneImage(page_image, zone, image))) break;
    context.image = &image;
    // From here on coordinates are relative to the zone image, not the page.
    context.zone_rect = RectOfSize(image.GetSize());
    RETURN_IF_FAILED(MeasureZone(context));
    // MeasureZone empties `comps` at its start, so the count has to be added up after each zone.
    context.comp_total += static_cast<int>(context.comps.size());
  }
  // A step is level when neighbouring minima differ by at most one pixel.
  context.level_steps =
      static_cast<int>(std::ranges::count_if(context.steps, [](int step) { return std::abs(step) <= 1; }));
  // The image was local to the loop and is gone, so the tests in Classify have to work from the
  // records and totals.
  context.image = nullptr;
  result = kMethodOfClass[Classify(context, only >= 0)];
  return failure;
}

}  // namespace

// The choice of list is made once, so that an index means the same zone in Count, Zone and Decide.
FillingZones::FillingZones(CPage& page) : page_(page), ocr_(page.OCRZoneCount() > 0) {}
int FillingZones::Count() const { return ocr_ ? page_.OCRZoneCount() : page_.UserZoneCount(); }
const CZone& FillingZones::Zone(int i) const { return ocr_ ? *page_.OCRZone(i) : *page_.UserZone(i); }

void FillingZones::Decide(int i, FILLINGMETHOD method) {
  if (ocr_) {
    page_.SetOCRZoneFM(i, method);
    page_.SetOCRZoneRM(i, RM_AUTO);
  } else {
    page_.SetUserZoneFM(i, method);
    page_.SetUserZoneRM(i, RM_AUTO);
  }
}

RECERR ZoneImage(const CImage& page_image, const CZone& zone, CImage& image) {
  const RECT box = zone.rect;
  if (!image.CreateCleared(SizeOf(box), page_image.GetResolution(), page_image.GetBitsPerPixel()))
    return GetImgErrorCode();
  for (const RECT& rect : zone.Rects()) {
    const RECT inside = Intersection(rect, page_image.Bounds());
    if (IsEmpty(inside)) continue;
    // Shifts from page to zone coordinates: with the box at (100, 200), a rectangle starting at
    // (130, 210) lands at (30, 10).
    const RECT target = Offset(inside, -box.left, -box.top);
    if (!image.nsW32_CopyRect(&target, &page_image, &inside)) return GetImgErrorCode();
  }
  return REC_OK;
}

RECERR OcrTypeDetection(CPage& page, FILLINGMETHOD* result) try {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return LastError();
  // Returns success with `result` and the zones left as they were.
  if (image->GetResolution().cx < kLowestResolution || image->GetResolution().cy < kLowestResolution) return REC_OK;
  if (image->GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR);

  FillingContext context;
  SetUp(context, image->GetResolution());
  FillingZones zones(page);
  if (result) return DetectZones(context, *image, zones, -1, *result);
  for (int i = 0; i < zones.Count(); ++i) {
    // DetectZones would skip such a zone too, but Decide would then overwrite its method.
    if (zones.Zone(i).fm != FM_DEFAULT) continue;
    FILLINGMETHOD method = FM_DEFAULT;
    // A failure stops the loop before this zone is decided; zones decided earlier keep their
    // methods.
    RETURN_IF_FAILED(DetectZones(context, *image, zones, i, method));
    zones.Decide(i, method);
  }
  return REC_OK;
} catch (const std::bad_alloc&) {
  return SetError(MEM_NOMEMORY_ERR);
}

}  // namespace velmora
