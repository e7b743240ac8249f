/*
 * Runs one pass over a two-colour page and collects the shape counts from which its script is
 * decided. AnalyzePageShapes clears the shared detector state, and AnalyzeZone splits the areas of
 * each text zone into components and hands them to OnShapeComponent, which traces outlines and
 * adds to votes, size histograms and line and column builders. Counts add up over the whole page,
 * while lines and pending glyphs last for one zone only. After the zones, a check of run lengths
 * may end the pass; otherwise DecideScriptByShape gives the answer, which line regularity can
 * still overturn.
 */
#include "imaging/script/detector.h"

#include <algorithm>
#include <numeric>

#include "image/components/segmentation.h"
#include "image/contour/object_at.h"
#include "image/image.h"
#include "imaging/script/contour_strings.h"
#include "imaging/script/decision.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/layout_groups.h"
#include "imaging/script/shape_pass.h"

namespace velmora {
namespace {

// Fewer components than this say nothing about their sizes.
constexpr int kFewestSizedComponents = 90;
constexpr int kHighResolution = 299;
constexpr int kFirstPeakIndex = 11;
constexpr int kMostPeaks = 16;
// Components larger than an inch are rules and pictures.
constexpr int kComplexGlyphSegments = 15;
constexpr double kBoxLikeShare = 0.6;

// Indices beyond either end are clamped, so the end bin is counted again: index 0 with radius 2
// adds bins 0, 0, 0, 1 and 2. The histogram must not be empty.
int SumAround(std::span<const int> histogram, int index, int radius) {
  int sum = 0;
  const int last = static_cast<int>(histogram.size()) - 1;
  for (int i = index - radius; i <= index + radius; ++i) sum += histogram[std::clamp(i, 0, last)];
  return sum;
}

// Works on the height as a percentage of the width: 30 by 40 pixels gives 75 and class 1, and 40
// by 30 gives 133 and class 3.
int AspectClass(int height, int width) {
  const int ratio = 100 * height / std::max(width, 1);
  if (ratio < 26) return 0;
  if (ratio <= 80) return 1;
  if (ratio <= 125) return 2;
  return ratio <= 400 ? 3 : 4;
}

// Resets what adds up over a page, but not d.lines or the pending lists, which AnalyzeZone
// empties. Resolutions are raised to at least 1, and the pixel limits are rounded down: at 200 dpi
// px50x is 4 and px30x is 6.
void ClearPass(CLangShapeDetector& d, const CImage& image) {
  d.votes = {};
  d.run_lengths = {};
  d.segment_counts = {};
  d.heights = {};
  d.widths = {};
  d.aspect_classes = {};
  d.cyrillic_heights_a = {};
  d.cyrillic_heights_b = {};
  d.components = d.wide_complex = d.tall_complex = d.tiny = 0;
  d.segment_total = d.run_total = d.traced = 0;
  d.complex_glyphs = d.square_complex_glyphs = d.japanese_tally = 0;
  d.top_edges.clear();
  d.left_edges.clear();
  d.groups = {};
  d.selected_lines.clear();
  d.has_previous_component = false;
  d.image = &image;
  d.page_width = image.Width();
  d.page_height = image.Height();
  const SIZE resolution = image.GetResolution();
  d.dpi_x = std::max<int>(resolution.cx, 1);
  d.dpi_y = std::max<int>(resolution.cy, 1);
  d.px50x = d.dpi_x / 50;
  d.px100x = d.dpi_x / 100;
  d.px100y = d.dpi_y / 100;
  d.px20x = d.dpi_x / 20;
  d.px20y = d.dpi_y / 20;
  d.px30x = d.dpi_x / 30;
  d.px30y = d.dpi_y / 30;
  ClearLineSet(d);
}

void EmptyPendingLists(CLangShapeDetector& d) {
  for (std::vector<RECT>& boxes : d.orientation_boxes) boxes.clear();
  d.lead.clear();
  d.follow_j.clear();
  d.follow_f2.clear();
  d.follow_f3.clear();
}

struct Regularity {
  int regular_row_zones = 0, regular_column_zones = 0;
  int row_members = 0, column_members = 0;
};

// Whether the zone just finished has text lines of even height, or columns of even width.
void AccumulateZoneRegularity(const CLangShapeDetector& d, Regularity& regularity) {
  const int rows = static_cast<int>(d.lines.size());
  if (rows >= 2) {
    int sum = 0, members = 0;
    for (const LineBuilder& line : d.lines) {
      sum += line.elements[0].box.bottom - line.elements[0].box.top;
      members += line.Boxes() - 1;
    }
    const int mean = sum / rows;
    int deviation = 0;
    for (const LineBuilder& line : d.lines)
      deviation += std::abs(line.elements[0].box.bottom - line.elements[0].box.top - mean);
    // The mean deviation may reach a sixth of the mean. Heights 20, 22 and 24 have a mean of 22
    // and a deviation of 4 / 3 = 1, within the limit of 3.
    if (deviation / rows <= mean / 6) {
      ++regularity.regular_row_zones;
      regularity.row_members += members;
    }
  }
  std::vector<const Column*> columns;
  for (int node = d.columns.head; node > 0; node = d.columns.nodes[node].next) {
    columns.push_back(&d.columns.nodes[node].column);
  }
  // One column is enough here, and it always passes with a deviation of 0, whereas rows need at
  // least two lines.
  if (!columns.empty()) {
    int sum = 0, members = 0;
    for (const Column* column : columns) {
      sum += column->elements[0].box.right - column->elements[0].box.left;
      members += static_cast<int>(column->elements.size()) - 2;
    }
    const int count = static_cast<int>(columns.size());
    const int mean = sum / count;
    int deviation = 0;
    for (const Column* column : columns) {
      deviation += std::abs(column->elements[0].box.right - column->elements[0].box.left - mean);
    }
    if (deviation / count <= mean / 6) {
      ++regularity.regular_column_zones;
      regularity.column_members += members;
    }
  }
}

void OnShapeComponent(CLangShapeDetector& d, const RECT& box, POINT start) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  // Drops a component longer than an inch on either side, or tiny on both. At 200 dpi a speck of 3
  // by 3 pixels goes, but a thin stroke of 2 by 30 stays.
  if (w > d.dpi_x || h > d.dpi_x || (w < d.px50x && h < d.px50x)) return;
  d.image_h = d.h = SizeBlock::Of(h);
  d.image_w = d.w = SizeBlock::Of(w);
  AddEmbracedBox(d, true, box);
  AddEmbracedBox(d, false, box);
  // Set after both calls, so that they still find the box of the component before this one.
  d.previous_component = box;
  d.has_previous_component = true;

  // Dots are counted as four-sided without being traced. They enter the component count and the
  // edge lists, but not the size histograms or aspect classes.
  if (w <= d.px30x && h <= d.px30y) {
    ++d.segment_counts[4];
    ++d.components;
    ++d.tiny;
    ++FindOrInsert(d.top_edges, box.top, 0).count;
    ++FindOrInsert(d.left_edges, box.left, 0).count;
    return;
  }
  d.chain.assign(kLongestChain + 1, ChainCode::End);
  const int length = ImageContur(d.image, start, d.chain, nullptr);
  // Outlines outside this range are not counted as components, though their boxes have already
  // joined the embraced groups.
  if (length < kShortestTracedChain || length > kLongestTracedChain) return;
  d.image_box = box;
  d.chain_start = start;
  d.chain_length = length;
  ++d.components;

  const int n = TraceContourString(d);
  ++d.segment_counts[n];
  d.segment_total += n;
  d.run_total += d.run_count;
  ++d.traced;
  // Sizes of 256 and more miss the histogram but still count in d.components, the total used by
  // ClassifySizeHistogram.
  if (h < 256) ++d.heights[h];
  if (w < 256) ++d.widths[w];
  CountComplexGlyph(d, static_cast<int>(d.raw_string.size()));
  ++d.aspect_classes[AspectClass(h, w)];
  AddToLineBuilder(d, box, n);
  AddToColumnBuilder(d, box, n);
  if (n >= kComplexGlyphSegments) {
    d.wide_complex += w > 3 * h / 2;
    d.tall_complex += h > 3 * w / 2;
  }
}

RECT BoundsOf(std::span<const RECT> rects) {
  RECT bounds = rects.front();
  for (const RECT& rect : rects) {
    bounds = {std::min(bounds.left, rect.left), std::min(bounds.top, rect.top), std::max(bounds.right, rect.right),
              std::max(bounds.bottom, rect.bottom)};
  }
  return bounds;
}

// Expects at least one rectangle, since BoundsOf starts from the first. Pairs and pending glyphs
// are counted only after the last rectangle, when the lists for the zone are complete.
void AnalyzeZone(CLangShapeDetector& d, const ShapeZone& zone) {
  EmptyPendingLists(d);
  d.lines.clear();
  ClearLineSet(d);
  d.zone_box = BoundsOf(zone.rects);
  for (const RECT& rect : zone.rects) {
    RECT area{std::max<int>(rect.left, 0), std::max<int>(rect.top, 0), std::min<int>(rect.right, d.page_width),
              std::min<int>(rect.bottom, d.page_height)};
    if (area.right <= area.left || area.bottom <= area.top) continue;
    std::vector<ImageObject> objects;
    SegmCollectBands(d.image, &area, objects);
    for (const ImageObject& object : objects) OnShapeComponent(d, object.box, object.start);
  }
  if (d.IsCandidate(LANG_CHS) && d.IsCandidate(LANG_CHT)) CollectChineseLines(d);
  for (int k = 0; k < kOrientations; ++k) d.votes.paired_boxes[k] += CountPairedBoxes(d.orientation_boxes[k]);
  // These glyphs must be turned into votes now, because the next zone empties the list. Their
  // heights are summed so that the decision can check the average size behind the box votes.
  for (const PendingGlyph& glyph : d.follow_j) {
    if (glyph.orientation < 0 || glyph.orientation >= kOrientations) continue;
    ++d.votes.japanese[glyph.orientation];
    ++d.votes.japanese_box[glyph.orientation];
    d.japanese_tally += glyph.height;
  }
}

// Broken or speckled strokes give many short runs: the image should be cleaned before it is judged.
bool RunLengthsLookNoisy(CLangShapeDetector& d, bool* noisy) {
  const auto& bins = d.run_lengths;
  const int most = ArgMaxIndex(bins);
  const bool plain = bins[1] >= (bins[1] + bins[2] + bins[3]) / 3 && (most < 4 || bins[most] <= 100);
  // With *noisy already set by the caller, the page is judged even if its runs look bad. Otherwise
  // a page that is not plain ends the pass, whether or not *noisy gets set below.
  if (plain || *noisy) return false;
  int h_peak = -1, w_peak = -1;
  ClassifySizeHistogram(d, d.heights, &h_peak, nullptr);
  ClassifySizeHistogram(d, d.widths, &w_peak, nullptr);
  // Testing most < 2 first also keeps the division from meeting a zero.
  if (most < 2 || std::max(h_peak, w_peak) / most >= 16) *noisy = true;
  return true;
}

}  // namespace

CLangShapeDetector::CLangShapeDetector(const LANG_ENA enabled, int mask) : script_mask(mask) {
  std::copy_n(enabled, LANG_SIZE, candidates.begin());
}

const uint8_t* CLangShapeDetector::Row(int y) const { return image->Row(y); }

bool StringAt(const std::string& text, size_t position, std::string_view pattern) {
  // The length check comes first because substr throws for a position past the end. A position
  // equal to the length is allowed and matches only an empty pattern.
  return position <= text.size() && std::string_view(text).substr(position).starts_with(pattern);
}

// Ties go to the lowest index, so a histogram of zeros gives 0, as an empty one does.
int ArgMaxIndex(std::span<const int> values) {
  if (values.empty()) return 0;
  return static_cast<int>(std::ranges::max_element(values) - values.begin());
}

// Finds the two heaviest peaks and returns 1 if the main one is the larger size, 0 if it is the
// smaller, and 2 if the picture is unclear. Peaks at 26 and 18 with 110 of 200 components around
// them give 0.55 < 0.6, hence 1 when 26 is the heavier.
int ClassifySizeHistogram(const CLangShapeDetector& detector, std::span<const int> histogram, int* main_peak,
                          int* second_peak) {
  *main_peak = -1;
  if (second_peak) *second_peak = -1;
  const int total = detector.components;
  if (total < kFewestSizedComponents) return 2;
  const int n = static_cast<int>(histogram.size());
  const bool high = detector.dpi_x > kHighResolution;
  const int most = ArgMaxIndex(histogram);
  const int distance = high ? (most > 19 ? 5 : 3) : (most > 19 ? 3 : 2);
  const int radius = high ? 2 : 1;

  int best = -1, second = -1, best_weight = -1, second_weight = -1, peaks = 0;
  for (int i = 1; i < n && peaks < kMostPeaks; ++i) {
    if (histogram[i] <= histogram[i - 1]) continue;
    int top = i;
    while (top + 1 < n && histogram[top + 1] >= histogram[top]) ++top;
    // Continues from the top just reached, which is the last bin of a plateau, so one hill is not
    // counted twice.
    i = top;
    if (top < kFirstPeakIndex) continue;
    ++peaks;
    const int weight = SumAround(histogram, top, radius);
    if (weight > best_weight) {
      // The former best becomes second only if it is far enough away; a closer one is taken as
      // part of the same peak.
      if (best >= 0 && std::abs(best - top) >= distance && best_weight > second_weight) {
        second = best;
        second_weight = best_weight;
      }
      best = top;
      best_weight = weight;
    } else if (weight > second_weight && std::abs(top - best) > distance) {
      second = top;
      second_weight = weight;
    }
  }
  // A histogram without a peak gives 0 for either peak; -1 stays only for pages too small to judge.
  best = std::max(best, 0);
  second = std::max(second, 0);
  *main_peak = best;
  if (second_peak) *second_peak = second;
  // A missing peak is 0 and fails here, so a histogram with a single peak gives 2. The margins
  // also keep the sums of radius 2 inside the histogram.
  const auto unusable = [n](int peak) { return peak < 3 || peak >= n - 3; };
  if (unusable(best) || unusable(second)) return 2;
  const double f = static_cast<double>(SumAround(histogram, best, 2) + SumAround(histogram, second, 2)) / total;
  if (best > second) return f < 0.6 ? 1 : 2;
  if (best < second) {
    if (f > 0.75) return 0;
    const double r = static_cast<double>(second) / best;
    return r > 1.3 && r < 1.5 && f > 0.7 ? 0 : 2;
  }
  return 2;
}

int GetAsianCandidateLang(const CLangShapeDetector& detector) {
  if (detector.IsCandidate(LANG_CHS) || detector.IsCandidate(LANG_CHT)) return LANG_CHS;
  if (detector.IsCandidate(LANG_JPN)) return LANG_JPN;
  return detector.IsCandidate(LANG_KRN) ? LANG_KRN : LANG_NO;
}

ShapeDetector::ShapeDetector(const LANG_ENA candidates, int script_mask)
    : state_(std::make_unique<CLangShapeDetector>(candidates, script_mask)) {}
ShapeDetector::~ShapeDetector() = default;

// The span points into the detector state, and the next pass that clears it makes the span
// invalid.
std::span<const LineCandidate> ShapeDetector::ChineseLines() const { return state_->selected_lines; }

// `noisy` and `stroke_mode` are read as well as written, so the caller must set them before the
// call. The other results are reset first and keep LANG_NO and 0 if the image can't be locked or
// is not 1 bit deep.
void ShapeDetector::AnalyzePageShapes(const CImage& image, std::span<const ShapeZone> zones, bool decision_flag,
                                      ShapePassResult& result) {
  CLangShapeDetector& d = *state_;
  result.runs_per_segment = 0;
  result.direction = 0;
  result.language = LANG_NO;
  const ImageReadLock lock(image);
  if (!lock || image.GetBitsPerPixel() != 1) return;
  ClearPass(d, image);

  Regularity regularity;
  bool analysed = false;
  for (const ShapeZone& zone : zones) {
    if (zone.graphic || zone.rects.empty()) continue;
    // Reads the lines of the zone before, which AnalyzeZone is about to clear. The first zone is
    // skipped because d.lines may still hold those of an earlier pass.
    if (analysed) AccumulateZoneRegularity(d, regularity);
    AnalyzeZone(d, zone);
    analysed = true;
  }
  result.runs_per_segment = d.segment_total > 0 ? static_cast<double>(d.run_total) / d.segment_total : 0;
  if (RunLengthsLookNoisy(d, &result.noisy)) return;

  int direction = 0;
  int language = DecideScriptByShape(d, &direction, decision_flag);
  // Arabic read across regular lines of the other direction is more likely Latin text.
  const int half_of_zones = static_cast<int>(zones.size()) / 2;
  const bool rows = direction == 2 || direction == 4;
  const int regular_zones = rows ? regularity.regular_row_zones : regularity.regular_column_zones;
  const int members = rows ? regularity.row_members : regularity.column_members;
  // With 5 zones and 120 components, at least 2 regular zones and more than 70 members are needed
  // to turn Arabic into English. The component count is the one lowered by DecideScriptByShape.
  if (language == LANG_ARA && direction != 0 && regular_zones >= std::max(1, half_of_zones) &&
      members > 7 * d.components / 12) {
    language = LANG_ENG;
    direction = 0;
  }
  result.language = language;
  result.direction = direction;
  // A stroke mode already chosen is kept. Otherwise a page where over 60 percent of the components
  // are four-sided, dots included, gets the mode that CompareHalfScores prefers.
  if (result.stroke_mode == StrokeMode::kNone && (language == LANG_ENG || language == kUndecidedAsianScript) &&
      d.components > 0 && static_cast<double>(d.segment_counts[4]) / d.components > kBoxLikeShare) {
    result.stroke_mode = static_cast<StrokeMode>(CompareHalfScores(d));
  }
}

}  // namespace velmora
