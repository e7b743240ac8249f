// Handwriting is told from print by its irregularity. Glyphs are chained into phrases, and each is judged together with
// its neighbours there: type stands on one baseline, comes in two or three heights and has straight stems, while a pen
// does none of this and draws thin.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "neurox/neurox.h"

namespace velmora::neurox {
namespace {

constexpr double kLowestGlyphInches = 0.04;
constexpr double kHighestGlyphInches = 1.0;
constexpr double kWidestGlyphInches = 4.0;
constexpr double kWidestGapInHeights = 2.0;
constexpr int kWindowReach = 7;  // the neighbours on each side with which a glyph is judged
constexpr size_t kFewestGlyphs = 3;
constexpr double kSteepestBaseline = 0.03;
constexpr double kBaselineStep = 0.005;
constexpr double kLineToleranceInHeights = 0.035;
constexpr double kShortestStemInHeights = 0.4;

// How much each sign of print counts, and the sum up to which the writing is taken for a hand's.
constexpr double kBaselineWeight = 1.0;
constexpr double kHeightWeight = 1.0;
constexpr double kStemWeight = 1.0;
constexpr double kBoldnessWeight = 2.0;
constexpr double kHandLimit = 1.85;
constexpr double kCautiousHandLimit = 1.75;

struct Glyph : ImageObject {
  int ink = 0;         // pixels of its box
  int edges = 0;       // those with white on their left
  int stem_edges = 0;  // those of them that lie in a long upright edge
  bool in_phrase = false;
};
using Phrase = std::vector<const Glyph*>;

Glyph Measure(const CImage& page, const ImageObject& object) {
  Glyph glyph = {object};
  const RECT& box = object.box;
  for (int x = box.left; x < box.right; ++x) {
    for (int y = box.top, length = 0; y <= box.bottom; ++y) {
      const bool ink = y < box.bottom && IsInk(page, x, y);
      glyph.ink += ink;
      if (ink && !IsInk(page, x - 1, y)) {
        ++length;
        continue;
      }
      glyph.edges += length;
      if (length >= kShortestStemInHeights * Height(box)) glyph.stem_edges += length;
      length = 0;
    }
  }
  return glyph;
}

// The glyphs are sorted by their left edges.
Phrase PhraseFrom(std::span<Glyph> glyphs) {
  Phrase phrase = {&glyphs.front()};
  RECT last = glyphs.front().box;
  for (Glyph& glyph : glyphs.subspan(1)) {
    if (glyph.box.left > last.right + kWidestGapInHeights * Height(last)) break;
    const int lower = std::min(Height(last), Height(glyph.box)), higher = std::max(Height(last), Height(glyph.box));
    if (glyph.in_phrase || 2 * OverlapHeight(last, glyph.box) < lower || higher > 4 * lower) continue;
    glyph.in_phrase = true;
    phrase.push_back(&glyph);
    if (glyph.box.right > last.right) last = glyph.box;
  }
  return phrase;
}

// Removes the largest set of values that lie within `tolerance` of each other, and returns its size.
int TakeLargestCluster(std::vector<double>& values, double tolerance) {
  std::ranges::sort(values);
  auto best = values.begin(), best_end = best;
  for (auto first = values.begin(); first != values.end(); ++first) {
    const auto end = std::upper_bound(first, values.end(), *first + tolerance);
    if (end - first > best_end - best) best = first, best_end = end;
  }
  const int size = static_cast<int>(best_end - best);
  values.erase(best, best_end);
  return size;
}

double Printedness(std::span<const Glyph* const> glyphs) {
  double height = 0, ink = 0, outline = 0, edges = 0, stem_edges = 0;
  for (const Glyph* glyph : glyphs) {
    height += Height(glyph->box), ink += glyph->ink, outline += glyph->steps;
    edges += glyph->edges, stem_edges += glyph->stem_edges;
  }
  const auto count = static_cast<double>(glyphs.size());
  height /= count;
  const double tolerance = std::max(kLineToleranceInHeights * height, 1.0) + 0.5;

  std::vector<double> levels;
  const auto level_out = [&](int32_t RECT::*edge, double slope) {
    levels.clear();
    for (const Glyph* glyph : glyphs) levels.push_back(glyph->box.*edge - slope * Center(glyph->box).x);
  };
  int on_baseline = 0;
  double baseline_slope = 0;
  for (double tilt = 0; tilt <= kSteepestBaseline; tilt += kBaselineStep) {
    for (const double slope : {tilt, -tilt}) {
      level_out(&RECT::bottom, slope);
      if (const int size = TakeLargestCluster(levels, tolerance); size > on_baseline)
        on_baseline = size, baseline_slope = slope;
    }
  }
  level_out(&RECT::top, baseline_slope);
  int of_usual_height = TakeLargestCluster(levels, tolerance);
  of_usual_height += TakeLargestCluster(levels, tolerance);

  const double stroke_width = 2 * ink / outline;
  return kBaselineWeight * on_baseline / count + kHeightWeight * of_usual_height / count +
         kStemWeight * stem_edges / edges + kBoldnessWeight * stroke_width / height;
}

// A phrase is decided by the majority around each glyph, so that one odd word does not change sides.
void CollectWritten(const Phrase& phrase, double limit, std::vector<const Glyph*>& written) {
  const auto window = [](const auto& items, int centre) {
    const int size = std::min<int>(2 * kWindowReach + 1, std::ssize(items));
    return std::span(items).subspan(std::clamp<int>(centre - kWindowReach, 0, std::ssize(items) - size), size);
  };
  std::vector<double> scores;
  for (int i = 0; i < std::ssize(phrase); ++i) scores.push_back(Printedness(window(phrase, i)));
  for (int i = 0; i < std::ssize(phrase); ++i) {
    const auto around = window(scores, i);
    if (2 * std::ranges::count_if(around, [limit](double score) { return score < limit; }) > std::ssize(around)) {
      written.push_back(phrase[i]);
    }
  }
}

void CopyObject(const CImage& page, POINT start, CImage& target) {
  for (std::vector<POINT> pending = {start}; !pending.empty();) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (!IsInk(page, x, y) || IsInk(target, x, y)) continue;
    target.Row(y)[x / 8] |= 0x80 >> x % 8;
    for (int i = 0; i < 9; ++i) pending.push_back({x + i % 3 - 1, y + i / 3 - 1});
  }
}

// Dots, accents and punctuation go with the writing beside them. They are in raster order.
void CopyMarksNear(const CImage& page, const RECT& box, std::span<const ImageObject> marks, CImage& target) {
  const RECT around = Inflate(box, Height(box) / 2, Height(box) / 2);
  auto mark = std::ranges::lower_bound(marks, around.top, {}, [](const ImageObject& object) { return object.box.top; });
  for (; mark != marks.end() && mark->box.top < around.bottom; ++mark) {
    if (Contains(around, mark->box)) CopyObject(page, mark->start, target);
  }
}

}  // namespace

RECERR LocateHandwriting(const CImage& page, bool cautious, CImage& handwriting) {
  if (!RequireDepth(page, {1})) return GetImgErrorCode();
  const ImageReadLock reading(page);
  if (!reading || !handwriting.CreateCleared(page.GetSize(), page.GetResolution(), 1)) return GetImgErrorCode();
  const ImageWriteLock writing(handwriting);
  const int dpi = page.GetResolution().cy > 0 ? page.GetResolution().cy : kDefaultResolution.cy;

  std::vector<Glyph> glyphs;
  std::vector<ImageObject> marks;
  const auto sort_in = [&](const ImageObject& object) {
    if (Height(object.box) > kHighestGlyphInches * dpi || Width(object.box) > kWidestGlyphInches * dpi) return true;
    if (Height(object.box) < kLowestGlyphInches * dpi) {
      marks.push_back(object);
    } else {
      glyphs.push_back(Measure(page, object));
    }
    return true;
  };
  if (!writing || !ImageSegmentation(&page, nullptr, sort_in)) return GetImgErrorCode();
  std::ranges::stable_sort(glyphs, {}, [](const Glyph& glyph) { return glyph.box.left; });

  std::vector<const Glyph*> written;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].in_phrase) continue;
    const Phrase phrase = PhraseFrom(std::span(glyphs).subspan(i));
    if (phrase.size() >= kFewestGlyphs) CollectWritten(phrase, cautious ? kCautiousHandLimit : kHandLimit, written);
  }
  for (const Glyph* glyph : written) {
    CopyObject(page, glyph->start, handwriting);
    CopyMarksNear(page, glyph->box, marks, handwriting);
  }
  return REC_OK;
}

}  // namespace velmora::neurox
