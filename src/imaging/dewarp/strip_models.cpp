// A bent book page shows itself in the baseline slope of each vertical strip changing linearly down the page: lines
// near the top and the bottom bend in opposite directions. The strip models decide whether the page is curved enough
// to straighten and give the curves that the page-shape model receives.
#include <algorithm>
#include <cmath>

#include "image/image.h"
#include "imaging/dewarp/straightening.h"
#include "imaging/dewarp/tunables.h"

namespace velmora {
namespace {

constexpr double kStripBand = 0.5;  // largest local slope a strip takes in
constexpr int kLeastStripPoints = 5;
constexpr double kCurvedSlope = 0.025;
constexpr double kSlopeJump = 0.3;
constexpr int kLeastModels = 3;
constexpr int kCurvedShareDivisor = 8;
constexpr int kLeastCurved = 3;

// yMin and yMax start reversed, so a strip that receives no point has no positive extent and fails
// the later test. The fitter starts around slope 0.
void ResetStrip(STRIP3D& strip, int index, const Cimg3d& m) {
  strip.a = strip.b = kAbsent3D;
  strip.fitter.Init(0, 0, kStripBand);
  strip.yMin = m.outSize.cy;
  strip.yMax = 0;
  strip.x0 = index * m.xUnit;
  strip.x1 = (index + 1) * m.xUnit;
}

// Copies the model but keeps the strip's own place on the page.
void TakeOver(STRIP3D& strip, const STRIP3D& from) {
  const int x0 = strip.x0, x1 = strip.x1;
  strip = from;
  strip.x0 = x0, strip.x1 = x1;
}

}  // namespace

void FitStripSlopeModels(Cimg3d* m) {
  std::vector<STRIP3D>& strips = m->strips;
  const int count = std::min(m->nStripsX, static_cast<int>(strips.size()));
  for (int i = 0; i < count; ++i) ResetStrip(strips[static_cast<size_t>(i)], i, *m);
  const int width = m->outSize.cx, height = m->outSize.cy;
  for (const IMG3DOBJ& o : m->objects) {
    // In this pass upperPoint holds slope and offset of the object's local baseline, and
    // lowerPoint[0] the x where its span begins.
    if ((o.flags & kBasePoint) == 0 || o.upperPoint[0] == kAbsent3D) continue;
    const double ref_x = o.lowerPoint[0];
    if (!(o.maxY >= 0 && o.maxY < height && ref_x >= 0 && ref_x < width && o.bottomSeg.x1 >= 0 &&
          o.bottomSeg.x1 < width))
      continue;
    int xa = static_cast<int>(ref_x), xb = static_cast<int>(o.bottomSeg.x1);
    if (xa > xb) std::swap(xa, xb);
    const double slope = o.upperPoint[0], offset = o.upperPoint[1];
    for (int s = xa / m->xUnit; s <= xb / m->xUnit && s < count; ++s) {
      STRIP3D& strip = strips[static_cast<size_t>(s)];
      // The baseline is evaluated at the middle of the strip. With xUnit 64, strip 1, slope 0.01
      // and offset 500 this is 96 * 0.01 + 500 = 500.96, fitted against the slope 0.01.
      const double yv = (m->xUnit / 2 + s * m->xUnit) * slope + offset;
      if (strip.fitter.Add(yv, slope, 1)) {
        strip.yMin = std::min(strip.yMin, static_cast<int>(yv));
        strip.yMax = std::max(strip.yMax, static_cast<int>(yv));
      }
    }
  }

  const int resolution = m->srcImage->GetResolution().cx;
  int y_top = height, y_bottom = 0;
  for (int i = 0; i < count; ++i) {
    STRIP3D& strip = strips[static_cast<size_t>(i)];
    // Six points are needed, spread over more pixels of height than the resolution value;
    // otherwise the slope's change down the page is not modelled and the strip stays without a
    // model.
    if (strip.fitter.Count() <= kLeastStripPoints || strip.yMax - strip.yMin <= resolution) continue;
    strip.fitter.Calc(strip.a, strip.b);
    y_top = std::min(y_top, strip.yMin);
    y_bottom = std::max(y_bottom, strip.yMax);
  }
  if (count == 0) {
    m->straighten = false;
    return;
  }

  int models = 0, curved = 0, jumps = 0;
  double previous_top = 0, previous_bottom = 0;
  for (int i = 0; i < count; ++i) {
    const STRIP3D& strip = strips[static_cast<size_t>(i)];
    if (!strip.HasModel()) continue;
    // All strips are compared at the same two heights, the extremes of the modelled ones.
    const double top = strip.a * y_top + strip.b, bottom = strip.a * y_bottom + strip.b;
    if (std::abs(top) > kCurvedSlope || std::abs(bottom) > kCurvedSlope) ++curved;
    if (models > 0) {
      // Only a drop from one modelled strip to the next counts: 0.2 followed by -0.15 is a jump of
      // 0.35.
      if (previous_top - top > kSlopeJump) ++jumps;
      if (previous_bottom - bottom > kSlopeJump) ++jumps;
    }
    previous_top = top, previous_bottom = bottom;
    ++models;
  }
  // At least four curved strips are needed, and with 32 models or more the share decides: 40
  // models need six.
  if (models < kLeastModels || curved <= models / kCurvedShareDivisor || curved <= kLeastCurved) {
    m->straighten = false;
  } else if (jumps == 0) {
    m->smoothBend = true;
  }

  for (int first = 0; first < count;) {
    if (strips[static_cast<size_t>(first)].HasModel()) {
      ++first;
      continue;
    }
    int last = first;
    while (last + 1 < count && !strips[static_cast<size_t>(last + 1)].HasModel()) ++last;
    const int preceding = first - 1, following = last + 1 < count ? last + 1 : -1;
    if (preceding < 0 && following < 0) {
      if (first == 0) m->straighten = false;
      break;
    }
    for (int s = first; s <= last; ++s) {
      // The left half of a gap copies the strip before it, the rest the strip after: in gap 3 to
      // 6, strips 3 and 4 look left, 5 and 6 right. A gap at the page edge uses its one neighbour.
      const bool early = s < (first + last + 1) / 2;
      const int from = following < 0 ? preceding : preceding < 0 ? following : early ? preceding : following;
      TakeOver(strips[static_cast<size_t>(s)], strips[static_cast<size_t>(from)]);
    }
    first = last + 1;
  }
}

std::list<TextLineCurve> BuildTextLineCurves(const Cimg3d& m) {
  std::list<TextLineCurve> curves;
  const int width = m.outSize.cx;
  if (img_3d_straightenline_cellinput) {
    for (int r = 0; r < m.nStripsY; ++r) {
      TextLineCurve curve;
      double y = r * m.xUnit + m.xUnit / 2;
      curve.points.push_back({0, y});
      for (int i = 0; i < std::min(m.nStripsX, static_cast<int>(m.strips.size())); ++i) {
        const STRIP3D& strip = m.strips[static_cast<size_t>(i)];
        if (!strip.HasModel()) continue;
        int x = (i + 1) * m.xUnit, dx = m.xUnit;
        // The last step is cut at the page edge: width 200 and xUnit 64 give strip 3 a dx of 7,
        // ending at x = 199.
        if (x > width - 1) {
          if (i * m.xUnit >= width - 1) continue;
          dx = width - 1 - i * m.xUnit;
          x = width - 1;
        }
        // Follows the slope field in steps of one strip, using the slope at the current height.
        // With a = 0 and b = 0.01, y grows by 0.64 over 64 pixels.
        y += dx * (strip.a * y + strip.b);
        curve.points.push_back({static_cast<double>(x), y});
      }
      curve.UpdateBounds();
      curves.push_back(std::move(curve));
    }
    return curves;
  }
  // Otherwise each line head yields one curve through the base points of its chain, even if that
  // curve is empty.
  for (size_t head = 0; head < m.objects.size(); ++head) {
    if ((m.objects[head].flags & kLineHead) == 0) continue;
    TextLineCurve curve;
    for (int k = static_cast<int>(head); k >= 0; k = m.objects[static_cast<size_t>(k)].next) {
      const IMG3DOBJ& o = m.objects[static_cast<size_t>(k)];
      if ((o.flags & kBasePoint) != 0) curve.points.push_back({o.bottomSeg.x0, o.maxY});
    }
    curve.UpdateBounds();
    curves.push_back(std::move(curve));
  }
  return curves;
}

}  // namespace velmora
