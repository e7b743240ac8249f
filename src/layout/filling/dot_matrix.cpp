// Tells print from dot-matrix print. Zones are measured from the largest down into running totals, which are judged
// as soon as enough objects have been gathered; a first verdict of nine pins is tried once more on fresh totals.
#include <algorithm>
#include <cstdlib>

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/filling/filling_context.h"
#include "layout/filling/filling_method.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kLowestResolution = 90;  // dpi
constexpr int kLeastComponents = 16;
// TakeDotComponent stops taking objects at the same limit, so the totals can reach this number but
// not pass it.
constexpr int kRoundSize = kMostRecords;  // objects gathered before the totals are judged
// Counted from 0 and compared with <=, so at most two rounds are judged while zones are being
// measured.
constexpr int kMostUndecidedRounds = 1;
constexpr int kLargeTypeObjects = 41;
constexpr int kDenseMembers = 201, kFairlyDenseMembers = 151;
constexpr COLORREF kNoZoneColour = 0xFFFFFF;  // and above
constexpr int kGrayTolerance = 2;             // between the channels of a gray colour

// Text in colour, or in a zone kept as a picture, is print.
bool IsColouredText(const CZone& zone) {
  if (zone.Has(kZoneKeepsPicture)) return true;
  if (zone.clr > kNoZoneColour) return false;
  const int r = zone.clr & 0xFF, g = zone.clr >> 8 & 0xFF, b = zone.clr >> 16 & 0xFF;
  const bool coloured =
      std::abs(r - g) > kGrayTolerance || std::abs(g - b) > kGrayTolerance || std::abs(r - b) > kGrayTolerance;
  // Channels that differ by no more than the tolerance are gray, so 0x808180 is not coloured and
  // the zone goes on to be measured.
  return zone.clr == 0 || coloured;
}

int64_t AreaOf(const CZone& zone) {
  int64_t area = 0;
  for (const RECT& rect : zone.Rects()) area += int64_t{Width(rect)} * Height(rect);
  return area;
}

// Counters that MeasureDotZone raises directly, kept so that DetectDotZones can take a zone's
// share back. The component total is not among them, because it grows only after a zone has been
// accepted.
struct Totals {
  int rejects, stairs, zigzags, chained_dots, small_objects;
};

Totals Remember(const FillingContext& context) {
  return {context.rejects, context.stairs, context.zigzags, context.chained_dots, context.small_objects};
}

void Restore(FillingContext& context, const Totals& totals) {
  context.rejects = totals.rejects;
  context.stairs = totals.stairs;
  context.zigzags = totals.zigzags;
  context.chained_dots = totals.chained_dots;
  context.small_objects = totals.small_objects;
}

void StartTotals(FillingContext& context) {
  context.comp_total = context.stairs = context.zigzags = context.rejects = 0;
  context.exact_dots.clear();
  context.small_dots.clear();
  context.small_stairs = context.small_zigzags = context.chained_wide = context.small_objects = 0;
  context.chained_dots = context.split_joins = 0;
  // This clears the bins but does not size them; DotTypeDetection must have assigned the histogram
  // first.
  std::ranges::fill(context.height_hist, 0);
}

bool IsDotSized(const FillingContext& context, const RECT& box) {
  return Width(box) < context.dot_max_width && Height(box) < context.dot_max_height;
}

// Text is made of lone clusters of dots; noise and pictures make dense ones.
bool LooksLikeText(const FillingContext& context) {
  // A copy, because kind serves below as a mark, 0 for free and 1 for taken, and the context's
  // records must keep theirs.
  std::vector<FillRecord> records = context.comps;
  records.insert(records.end(), context.exact_dots.begin(), context.exact_dots.end());
  records.insert(records.end(), context.small_dots.begin(), context.small_dots.end());
  for (FillRecord& record : records) record.kind = 0;
  const int reach_x = context.xres / 60 + 1, reach_y = context.yres / 60 + 1, side = context.xres / 6;
  const RECT image = context.image->Bounds();
  int clusters = 0, lone = 0;
  for (FillRecord& seed : records) {
    // Only dot-sized records start a cluster; larger ones can still be drawn into one.
    if (!IsDotSized(context, seed.box) || seed.kind != 0) continue;
    seed.kind = 1;
    RECT box = seed.box;
    int small_members = 0;
    // Each pass adds one record and widens the box, then searches from the beginning again, since
    // a record passed over before may now be in reach. At 300 dpi the reach is 6 pixels.
    for (bool grew = true; grew;) {
      grew = false;
      const RECT window = Intersection(Inflate(box, reach_x, reach_y), image);
      for (FillRecord& other : records) {
        if (other.kind != 0 || !IsOverlapRects(window, other.box)) continue;
        other.kind = 1;
        box = BoundingBox(box, other.box);
        // The seed is not counted, so 201 small members mean 202 dots in the cluster.
        small_members += IsDotSized(context, other.box);
        grew = true;
        break;
      }
    }
    ++clusters;
    if (IsDotSized(context, box)) {
      ++lone;
      continue;
    }
    const int smaller = std::min(Width(box), Height(box)), larger = std::max(Width(box), Height(box));
    // From 201 small members a cluster is dense whatever its shape. From 151 it is dense only if
    // its box is large, at 300 dpi at least 50 by 100 pixels.
    const bool dense =
        smaller >= side ? small_members >= kDenseMembers || (small_members >= kFairlyDenseMembers && larger >= 2 * side)
                        : small_members >= kDenseMembers;
    if (dense) return false;
  }
  // Passes when at most half of the clusters stayed dot-sized: 5 of 10 pass, 6 do not. Without
  // clusters it passes too.
  return 2 * lone <= clusters;
}

// Judges the running totals, so comp_total must already include the last zone. The first rule that
// holds decides, which makes their order part of the result, and FM_DEFAULT does not survive the
// call.
RECERR Decide(FillingContext& context, FILLINGMETHOD& result, int* confidence) {
  result = FM_DEFAULT;
  if (confidence) *confidence = 1;
  context.height_peaks = SummarizeHistogram(context.height_hist);
  const double n = context.comp_total;
  const int a = context.stairs, b = context.zigzags, c = context.small_objects, d = context.chained_dots;
  const int e = context.split_joins, total = context.comp_total;
  const bool tall = context.height_peaks.peaks[0].index > context.yres / 50;
  // With 100 objects, 60 zig-zags and 45 stairs pass: the lead of 15 is over a tenth and 60 is
  // over half.
  if (b - a > 0.1 * n && b > 0.5 * n) return result = FM_DRAFDOT24, REC_OK;
  if (tall && a < 0.1 * n && b < 0.1 * n && c < 0.25 * n) return result = FM_PLIXFONT, REC_OK;
  if (e > 0.05 * n) return result = FM_PLIXFONT, REC_OK;
  if (tall) {
    if (a > 0.4 * n && b > 0.15 * n && c >= 0.05 * n) return result = FM_DRAFTDOT9, REC_OK;
  } else {
    if (b > 0.3 * n && b - a > 0.1 * n) return result = FM_DRAFDOT24, REC_OK;
    const bool stairs =
        a > total / 2 || (a >= b - 2 && c >= total / 3) || (a > b - 2 && a > total / 10 && c > total / 4);
    // Chained dots are taken off both sides: of 100 objects with 50 small and 10 chained, 40 is
    // compared with 30.
    if (stairs && (a > 0.1 * n || b > 0.1 * n || c - d > (total - d) / 3)) return result = FM_DRAFTDOT9, REC_OK;
  }
  if (c > total / 2 && d < c / 2) return result = FM_DRAFTDOT9, REC_OK;
  if (a + b > total / 2 && c > 0.15 * n) return result = FM_DRAFTDOT9, REC_OK;
  result = FM_PLIXFONT;
  return REC_OK;
}

// Measures the zones of the range (one zone, or all for -1) and decides for them together. The first failure is the
// result, after the decision from what was measured.
RECERR DetectDotZones(FillingContext& context, const CImage& page_image, const FillingZones& zones, int only,
                      FILLINGMETHOD& result, int* confidence) {
  result = FM_DEFAULT;
  StartTotals(context);
  const int first = only >= 0 ? only : 0, end = only >= 0 ? only + 1 : zones.Count();
  std::vector<std::pair<int64_t, int>> order;
  int eligible = 0;
  for (int i = first; i < end; ++i) {
    const CZone& zone = zones.Zone(i);
    if (zone.type == ZT_GRAPHIC) continue;
    // One such zone settles the whole range before anything is measured.
    if (IsColouredText(zone)) return result = FM_PLIXFONT, REC_OK;
    ++eligible;
    order.push_back({AreaOf(zone), i});
  }
  // Large zones fill the totals soonest; zones of equal area keep their order.
  std::ranges::stable_sort(order, std::greater(), &std::pair<int64_t, int>::first);

  RECERR failure = REC_OK;
  bool nine_pins = false;
  int undecided_rounds = 0;
  for (const auto& [area, index] : order) {
    const CZone& zone = zones.Zone(index);
    if (IsEmpty(zone.rect)) continue;
    CImage image;
    // Leaving the loop still lets the zones measured so far be judged below, and the failure is
    // returned with that verdict.
    if (Failed(failure = ZoneImage(page_image, zone, image))) break;
    context.image = &image;
    context.zone_rect = RectOfSize(image.GetSize());
    const Totals before = Remember(context);
    MeasureDotZone(context);
    const int count = context.counted_comps;

    const HistogramPeaks peaks = SummarizeHistogram(context.height_hist);
    const int lo = std::min(peaks.peaks[0].index, peaks.peaks[1].index);
    const int hi = std::max(peaks.peaks[0].index, peaks.peaks[1].index);
    // Two common heights this large, at 300 dpi above 50 and 75 pixels, mean large type, so the
    // remaining zones need no measuring.
    if (count >= kLargeTypeObjects && lo > context.yres / 6 && hi > context.yres / 4) {
      result = FM_PLIXFONT;
      return REC_OK;
    }
    // The counters run over all zones; the differences are what this zone added.
    const int dr = context.rejects - before.rejects, ds = context.small_objects - before.small_objects;
    const int dc = context.chained_dots - before.chained_dots;
    bool checked = false;
    // With 90 objects, more than 30 rejects and small objects raise doubt, unless over half of the
    // small ones are chained.
    if (dr + ds > count / 3 && dc <= ds / 2) {
      if (!LooksLikeText(context)) {
        Restore(context, before);
        continue;
      }
      checked = true;
    }
    // A zone made up mostly of rejects is left out only if the range has another eligible zone.
    // One that LooksLikeText has passed is kept.
    if (eligible >= 2 && !checked && dr > 3 * count / 4) {
      Restore(context, before);
      continue;
    }
    context.comp_total += count;
    if (undecided_rounds <= kMostUndecidedRounds && context.comp_total >= kRoundSize) {
      FILLINGMETHOD round = FM_DEFAULT;
      RETURN_IF_FAILED(Decide(context, round, confidence));
      // Print and 24 pins are final at once. Nine pins must stand a second round on fresh totals,
      // where either of these answers still overrules it; if no such round comes about, nine pins
      // stays.
      if (round == FM_PLIXFONT || round == FM_DRAFDOT24) return result = round, REC_OK;
      if (round == FM_DRAFTDOT9 && !nine_pins) {
        nine_pins = true;
        StartTotals(context);
      }
      ++undecided_rounds;
    }
  }
  // The image was local to the loop and is gone by now.
  context.image = nullptr;
  if (nine_pins) {
    result = FM_DRAFTDOT9;
  } else if (context.comp_total >= kLeastComponents) {
    RETURN_IF_FAILED(Decide(context, result, confidence));
  }
  return failure;
}

}  // namespace

// With a result pointer the page gets one verdict for all its zones; without one, each zone still
// at FM_DEFAULT is judged alone. When the setting is off or the resolution is too low, REC_OK
// comes back and the result is not written.
RECERR DotTypeDetection(CPage& page, FILLINGMETHOD* result, int* confidence) try {
  if (!sts_OcrMgrDetectFillingMethod) return REC_OK;
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return LastError();
  FillingContext context;
  context.xres = image->GetResolution().cx;
  context.yres = image->GetResolution().cy;
  // At 300 dpi there are 150 bins, and greater heights are counted in the last one.
  context.hist_len = std::max(context.xres / 2, 1);
  context.speck_size = std::max(context.xres / 100, context.yres / 100);
  // Dividing first rounds down: 300 dpi gives 10, so a dot-sized object is at most 9 pixels wide.
  context.dot_max_width = 2 * (context.xres / 60);
  context.dot_max_height = 2 * (context.yres / 60);
  if (context.xres < kLowestResolution || context.yres < kLowestResolution) return REC_OK;
  if (image->GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR);
  context.height_hist.assign(context.hist_len, 0);

  FillingZones zones(page);
  if (result) {
    const RECERR detected = DetectDotZones(context, *image, zones, -1, *result, confidence);
    Trace(LogModule::kRecognition, *result == FM_PLIXFONT ? "OTD: PLIXFONT" : "OTD: DOT");
    return detected;
  }
  for (int i = 0; i < zones.Count(); ++i) {
    if (zones.Zone(i).fm != FM_DEFAULT) continue;
    FILLINGMETHOD method = FM_DEFAULT;
    // A failure ends the loop, but the zones before it have already been decided.
    RETURN_IF_FAILED(DetectDotZones(context, *image, zones, i, method, confidence));
    zones.Decide(i, method);
  }
  return REC_OK;
} catch (const std::bad_alloc&) {
  return SetError(MEM_NOMEMORY_ERR);
}

}  // namespace velmora
