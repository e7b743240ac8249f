// Letters of one line sit side by side, so the links of most components to their nearest neighbours of similar size
// follow the line; links across lines, to noise or to pictures are outvoted when the link angles are clustered.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/tools/sort.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/image_error.h"
#include "imaging/dewarp/base_lines.h"
#include "imaging/dewarp/text_model.h"

namespace velmora {
namespace {

// Finds the angle of the text lines by letting the components of the page vote.
// FindHorizontalModel drives the passes over `model.comps`: components are collected, sorted by
// left edge, linked to a nearest neighbour and given the angle of that link. The angles are then
// clustered and narrowed to those near the winner. The passes communicate through the fields of
// each component, where `state` and `linkAngle` tell which ones still count. Angles are treated as
// directions without a sense, so 0 and pi mean the same level line.
constexpr int kThinSide = 4;
constexpr int kLeastArea = 8;
constexpr int kLargestSide = 201;
constexpr int kMostElongation = 13;
constexpr int kSmallSide = 7;  // smaller in both directions: kept for the base lines but never linked
constexpr size_t kComponentGrowth = 333;
constexpr int kNoDistance = 0x7FFFFFFF;
constexpr double kMostSizeRatio = 1.3;
constexpr int kClassIterations = 8;
constexpr double kClassOutweighs = 2;
constexpr double kSameClass = 0.523;
constexpr double kRefineTolerance = 0.349;
constexpr double kPi = std::numbers::pi;

struct AngleClass {
  double weight = 0, sum = 0;
  void Add(double value, double w) { weight += w, sum += value * w; }
  double Mean() const { return weight > 0 ? sum / weight : 0; }
};

}  // namespace

// Adds one component, or skips it by size and shape. A skipped component also returns true, since
// false is reserved for running out of memory and makes the caller stop.
bool CollectComponent(const RECT& box, int x, int y, int contour_length, Cimg3d& model) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if ((w < kThinSide || h < kThinSide) && w * h < kLeastArea) return true;
  if (w >= kLargestSide || h >= kLargestSide) return true;
  // The division is in integers, so the limit takes effect from a ratio of 14: a box of 4 by 55
  // gives 13 and stays, 4 by 56 gives 14 and is skipped.
  if ((h > 0 && w / h > kMostElongation) || (w > 0 && h / w > kMostElongation)) return true;
  try {
    if (model.comps.size() == model.comps.capacity()) model.comps.reserve(model.comps.size() + kComponentGrowth);
    IMG3DCOMP c;
    c.box = box;
    c.startX = x, c.startY = y;
    c.contourLen = contour_length;
    c.height = h, c.width = w;
    c.state = w < kSmallSide && h < kSmallSide ? kCompDropped : kCompKept;
    c.weight = 1;
    c.centerX = (box.left + box.right) / 2;
    c.centerY = (box.top + box.bottom) / 2;
    model.comps.push_back(c);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Expects the components sorted by left edge, because both the moving start of the window and the
// early break rely on that order. Links are indices into the vector, so sorting it again
// afterwards would make them point at the wrong components.
void LinkNeighbours(Cimg3d& model) {
  std::vector<IMG3DCOMP>& comps = model.comps;
  const size_t n = comps.size();
  size_t window = 0;
  const auto reach = [](const IMG3DCOMP& c) { return (c.height + c.width) * 3 / 2; };
  for (size_t i = 0; i < n; ++i) {
    IMG3DCOMP& ci = comps[i];
    if (ci.state == kCompDropped) continue;
    ci.nearDist = kNoDistance;
    size_t k = window;
    while (k < n && comps[k].box.left + reach(comps[k]) <= ci.box.left) ++k;
    if (k == n) {
      window = n;
      ci.state = kCompDropped;
      continue;
    }
    // Components passed over here end too far left for this one and, as left edges only grow, for
    // those after it as well, so the next search can start from this point.
    window = k;
    int64_t best = kNoDistance;
    int found = kNoDistance;
    const int64_t reach_of_window = reach(comps[window]);
    for (k = window; k < n; ++k) {
      const IMG3DCOMP& ck = comps[k];
      if (ck.state == kCompDropped) continue;
      if (ck.box.left > ci.box.left + reach_of_window) break;
      if (k == i) continue;
      const int64_t dx = ci.centerX - ck.centerX, dy = ci.centerY - ck.centerY;
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 >= best) continue;
      const int64_t sw = ci.width + ck.width, sh = ci.height + ck.height;
      if (d2 > sw * sw + sh * sh) continue;
      const auto ratio = [](int a, int b) { return static_cast<double>(a) / static_cast<double>(b); };
      if (ratio(ci.width, ck.width) < kMostSizeRatio && ratio(ck.width, ci.width) < kMostSizeRatio &&
          ratio(ci.height, ck.height) < kMostSizeRatio && ratio(ck.height, ci.height) < kMostSizeRatio) {
        ci.state = kCompKept;
        ci.nearest = static_cast<int>(k);
        ci.nearDist = found = static_cast<int>(std::sqrt(static_cast<double>(d2)));
      } else {
        // A closer component of unlike size cancels the link found so far, and `best` still
        // shrinks to its distance. A link therefore survives only if the nearest candidate of all
        // is of similar size.
        ci.nearDist = found = kNoDistance;
      }
      best = d2;
    }
    if (found == kNoDistance) {
      ci.state = kCompDropped;
      continue;
    }
    const IMG3DCOMP& near = comps[static_cast<size_t>(ci.nearest)];
    // Stricter than the search radius above. Two boxes of 20 by 30 pass the radius up to about 72
    // pixels between centres, but the link is kept only up to (20 + 20 + 30 + 30) / 2 = 50.
    if (found > (near.width + ci.width + ci.height + near.height) / 2) ci.state = kCompDropped;
  }
}

void ComputeLinkAngles(std::span<IMG3DCOMP> comps) {
  for (IMG3DCOMP& c : comps) {
    if (c.state != kCompKept || c.nearest < 0) {
      c.linkAngle = kUnknown3D;
      continue;
    }
    const IMG3DCOMP& n = comps[static_cast<size_t>(c.nearest)];
    const int dy = std::abs(n.centerY - c.centerY);
    // The difference is taken from the upper centre to the lower one, so a link has the same angle
    // from either end and lies in 0 to pi. With equal heights the sign of `dx` depends on the side
    // of the neighbour, so a level line yields both 0 and pi.
    const int dx = n.centerY > c.centerY ? n.centerX - c.centerX : c.centerX - n.centerX;
    c.linkAngle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  }
}

// Splits the angles into three classes at two thresholds that move to the midpoints between class
// means, then picks or merges the heaviest. Returns 0 when no component has an angle.
double DominantLinkAngle(std::span<const IMG3DCOMP> comps) {
  double total = 0, sum = 0, lo = kUnknown3D, hi = -kUnknown3D;
  for (const IMG3DCOMP& c : comps) {
    if (c.linkAngle == kUnknown3D) continue;
    total += c.weight, sum += c.linkAngle * c.weight;
    lo = std::min(lo, c.linkAngle), hi = std::max(hi, c.linkAngle);
  }
  if (total == 0) return 0;
  const double mean = sum / total;
  double t1 = (lo + mean) / 2, t2 = (mean + hi) / 2;
  AngleClass low, middle, high;
  for (int iteration = 0; iteration < kClassIterations; ++iteration) {
    low = middle = high = {};
    AngleClass first_middle;
    for (const IMG3DCOMP& c : comps) {
      if (c.linkAngle == kUnknown3D) continue;
      if (c.linkAngle < t1)
        low.Add(c.linkAngle, c.weight);
      else if (c.linkAngle <= t2)
        first_middle.Add(c.linkAngle, c.weight);
    }
    // With an empty class there is no midpoint to take, so the threshold falls back to the
    // smallest angle or to the mean of the class that has members. The upper threshold follows the
    // same scheme.
    double t1_new;
    if (low.weight > 0 && first_middle.weight > 0)
      t1_new = (low.Mean() + first_middle.Mean()) / 2;
    else if (low.weight == 0)
      t1_new = lo;
    else
      t1_new = low.Mean();
    for (const IMG3DCOMP& c : comps) {
      if (c.linkAngle == kUnknown3D) continue;
      if (c.linkAngle > t2)
        high.Add(c.linkAngle, c.weight);
      else if (c.linkAngle >= t1_new)
        middle.Add(c.linkAngle, c.weight);
    }
    double t2_new;
    if (high.weight > 0 && middle.weight > 0)
      t2_new = (middle.Mean() + high.Mean()) / 2;
    else if (high.weight == 0)
      t2_new = hi;
    else
      t2_new = high.Mean();
    if (t1_new == t1 && t2_new == t2) break;
    t1 = t1_new, t2 = t2_new;
  }

  // Ranked by weight, with the ties decided as the classes lie.
  std::array<const AngleClass*, 3> rank;
  const double wl = low.weight, wm = middle.weight, wh = high.weight;
  const AngleClass* heavier_mh = wh >= wm ? &high : &middle;
  const AngleClass* lighter_mh = wh >= wm ? &middle : &high;
  if (wl <= wm && wl <= wh)
    rank = {heavier_mh, lighter_mh, &low};
  else if (wh < wl && wl <= wm)
    rank = {&middle, &low, &high};
  else if (wl > wm && wh <= wl)
    rank = {&low, heavier_mh, lighter_mh};
  else
    rank = {&high, &low, &middle};
  const double w1 = rank[0]->weight, w2 = rank[1]->weight, w3 = rank[2]->weight;
  const double m1 = rank[0]->Mean(), m2 = rank[1]->Mean(), m3 = rank[2]->Mean();
  if (w2 > 0 && w1 / w2 > kClassOutweighs) return m1;
  if (w1 + w2 > 0) {
    // Classes at opposite ends of the range may be one direction. With weight 60 at 0.03 and 40 at
    // 3.11, the second is read as 3.11 - pi = -0.032, and the result is about 0.005 instead of a
    // mean near 1.26.
    for (const double m : {m2, m2 - kPi, m2 + kPi}) {
      if (std::abs(m1 - m) < kSameClass) return (m1 * w1 + m * w2) / (w1 + w2);
    }
  }
  // The heaviest class can still lose to a direction that was split at the ends of the range.
  // Weights 35 at 0.05 and 25 at 3.10 together beat 40 at 1.5 and give about 0.012.
  if (w2 + w3 >= w1 && w2 + w3 > 0) {
    for (const double m : {m3 - kPi, m3 + kPi}) {
      if (std::abs(m2 - m) < kSameClass) return (m2 * w2 + m * w3) / (w2 + w3);
    }
  }
  return m1;
}

// Drops the values farther than `tolerance` from `*angle` and replaces it by the mean of the rest.
// Returns 1 with `*angle` unchanged when nothing is left, otherwise 0. The values are edited in
// place through their pointers.
int RefineAngles(std::span<double* const> values, double* angle, double tolerance, FunctionRef<void(size_t)> dropped) {
  double lo = *angle - tolerance, hi = *angle + tolerance;
  if (values.empty()) return 1;
  const auto drop = [&](size_t i) {
    *values[i] = kUnknown3D;
    dropped(i);
  };
  if (lo >= 0 && hi <= kPi) {
    for (size_t i = 0; i < values.size(); ++i) {
      const double a = *values[i];
      if (a != kUnknown3D && (a < lo || a > hi)) drop(i);
    }
  } else {
    // The interval crosses 0 or pi, so it wraps and the rejected part is the gap in the middle.
    // For an angle of 0.01 and a tolerance of 0.349 that gap runs from 0.359 to about 2.80. Kept
    // values above pi / 2 move down by pi so that both ends average correctly.
    if (lo < 0)
      lo += kPi;
    else
      hi -= kPi;
    for (size_t i = 0; i < values.size(); ++i) {
      const double a = *values[i];
      if (a == kUnknown3D) continue;
      if (hi < a && a < lo)
        drop(i);
      else if (a > kPi / 2)
        *values[i] = a - kPi;
    }
  }
  double sum = 0;
  int count = 0;
  for (const double* a : values) {
    if (*a != kUnknown3D) sum += *a, ++count;
  }
  if (count == 0) return 1;
  double mean = sum / count;
  if (mean > kPi / 2) mean -= kPi;
  *angle = mean;
  return 0;
}

int RefineLinkAngle(std::span<IMG3DCOMP> comps, double* angle, double tolerance) {
  std::vector<double*> values;
  values.reserve(comps.size());
  // Components without an angle are included too, which keeps the index passed to the callback
  // equal to the index in `comps`.
  for (IMG3DCOMP& c : comps) values.push_back(&c.linkAngle);
  return RefineAngles(values, angle, tolerance, [&](size_t i) { comps[i].state = kCompDropped; });
}

RECERR FindHorizontalModel(Cimg3d* model, bool no_perspective) {
  const RECT whole = {0, 0, model->image->Width(), model->image->Height()};
  bool out_of_memory = false;
  ImageSegmentation(model->image, &whole, [&](const ImageObject& object) {
    if (CollectComponent(object.box, object.start.x, object.start.y, object.steps, *model)) return true;
    out_of_memory = true;
    return false;
  });
  if (out_of_memory) return MEM_NOMEMORY_ERR;
  if (model->comps.empty()) {
    model->noResult = 1;
    return REC_OK;
  }
  model->comps.shrink_to_fit();
  if (model->noResult) return REC_OK;

  // Must come before LinkNeighbours, which needs this order and stores positions in it.
  QSort(model->comps, [](const IMG3DCOMP& a, const IMG3DCOMP& b) { return a.box.left < b.box.left ? -1 : 1; });
  LinkNeighbours(*model);
  ComputeLinkAngles(model->comps);
  model->angle = DominantLinkAngle(model->comps);
  // No usable link angle is not an error: the model is marked as having no result and the call
  // still succeeds.
  if (RefineLinkAngle(model->comps, &model->angle, kRefineTolerance) != 0) {
    model->noResult = 1;
    return REC_OK;
  }
  model->horizontal = std::abs(model->angle) < kPi / 4 ? 1 : 0;
  model->hvp = CTPoint::Direction(1000, 1000 * std::tan(model->angle));
  model->transform->Rot3D(model->hvp, model->center);
  if (FitTextPerspective(model, no_perspective)) return REC_OK;
  return GetImgErrorCode();
}

}  // namespace velmora
