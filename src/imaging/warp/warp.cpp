/*
 * Warps by looking backwards: WarpRows walks the target's pixels in bands, maps each to a point of
 * the source and hands that point to a sampler, which writes the pixel or leaves it alone. The
 * main Image3DTransform picks the sampler by depth, palette and tunables. Images that cannot be
 * blended as they are go through WarpAtDepth, which calls it again on 8-bit or 24-bit copies and
 * converts the result back. The other two overloads supply the origin or build the map from
 * points.
 */
#include "imaging/warp/warp.h"

#include <algorithm>
#include <cmath>
#include "core/tunables/tunable.h"
#include "geometry/page_shape/row_maps.h"
#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"
#include "image/worker_pool.h"
#include "imaging/binarize/threshold.h"
#include "imaging/rotate/smooth_rotation.h"

namespace velmora {
namespace {

// Nonzero selects CubicSampler and, like the next tunable, sends 1-bit and palette images through
// blending.
INT_THRESHOLD img_3d_bili("img_3d_bili", 0);
INT_THRESHOLD img_3d_forceinterpol("img_3d_forceinterpol", 1);

// Rounds halves to the even neighbour.
int Nearest(double value) { return static_cast<int>(std::lrint(value)); }

struct Sampler {
  const CImage& source;
  // 0 at one bit per pixel, 1 for gray or palette indexes, 3 for full colour.
  const int channels = source.GetBitsPerPixel() / 8;

  // With margin 0 the neighbours right of and below the point exist too; with margin 1 the whole 4
  // by 4 neighbourhood does. A NaN coordinate fails the comparisons and so counts as outside.
  bool Holds(double u, double v, int margin) const {
    return u >= margin && v >= margin && u < source.Width() - 1 - margin && v < source.Height() - 1 - margin;
  }
};

struct NearestSampler : Sampler {
  void operator()(double u, double v, uint8_t* row, int x) const {
    if (!Holds(u, v, 0)) return;
    const uint8_t* from = source.Row(Nearest(v));
    if (channels == 0) return IsBitSet(from, Nearest(u)) ? SetRowBit(row, x) : ClearRowBit(row, x);
    std::copy_n(from + Nearest(u) * channels, channels, row + x * channels);
  }
};

struct LinearSampler : Sampler {
  void operator()(double u, double v, uint8_t* row, int x) const {
    constexpr unsigned kOne = 4096;
    if (!Holds(u, v, 0)) return;
    // u = 5.25 gives left 5 and across 1024, a quarter of the next pixel. A whole u may round down
    // to the pixel before: 3 gives left 2, but across is then 4096 and puts all the weight on
    // pixel 3.
    const int left = Nearest(u - 0.5), top = Nearest(v - 0.5);
    const unsigned across = Nearest((u - left) * kOne), down = Nearest((v - top) * kOne);
    const uint8_t *above = source.Row(top) + left * channels, *below = source.Row(top + 1) + left * channels;
    for (int c = 0; c < channels; ++c) {
      const auto blend = [&](const uint8_t* pixel) {
        return pixel[c] * (kOne - across) + pixel[c + channels] * across;
      };
      // The largest sum, 255 * 4096 * 4096, just fits 32 unsigned bits; a kOne of 8192 would
      // overflow.
      row[x * channels + c] =
          static_cast<uint8_t>((blend(above) * (kOne - down) + blend(below) * down) / (kOne * kOne));
    }
  }
};

struct CubicSampler : Sampler {
  void operator()(double u, double v, uint8_t* row, int x) const {
    if (!Holds(u, v, 1)) return;
    // u = 5.25 gives left 4 and the fraction 0.25: columns 4 to 7 are weighed, with the point
    // between 5 and 6.
    const int left = Nearest(u - 1.5), top = Nearest(v - 1.5);
    const auto across = CubicWeights(u - left - 1), down = CubicWeights(v - top - 1);
    for (int c = 0; c < channels; ++c) {
      double sum = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) sum += down[j] * across[i] * source.Row(top + j)[(left + i) * channels + c];
      }
      row[x * channels + c] = static_cast<uint8_t>(Nearest(std::clamp(sum, 0.0, 255.0)));
    }
  }
};

template <class Sample>
void WarpRows(const Sample& sample, CImage& target, const RECT& rect, POINT origin, const CTransform& map) {
  // Beyond its horizon a perspective shows the page again, upside down.
  const double side = map.a[6] * (rect.left - origin.x) + map.a[7] * (rect.top - origin.y) + 1;
  ParallelBands(Height(rect), ThreadsForArea(Width(rect), Height(rect)), [&](int begin, int end) {
    // The row map is local to the band, since MapDestRow rewrites it for each row and the bands
    // may run at the same time.
    const CPageShapeInfo* shape = map.GetPSI();
    ShapeRowMap curve;
    if (shape) PrepareInverseRow(*shape, curve);
    for (int row = rect.top + begin; row < rect.top + end; ++row) {
      const int y = row - origin.y;
      if (shape) MapDestRow(*shape, y, curve);
      uint8_t* pixels = target.Row(row);
      for (int column = rect.left; column < rect.right; ++column) {
        const int x = column - origin.x;
        // With a page shape, columns outside the row's map are skipped. Otherwise the sign of the
        // denominator decides: with a[6] = -0.01, a[7] = 0 and the rectangle's corner at the
        // origin, side is 1 and columns beyond 100 are left alone.
        if (shape ? x < 0 || x >= std::ssize(curve.x) : (map.a[6] * x + map.a[7] * y + 1) * side < 0) continue;
        double u, v;
        map.XY2UV(shape ? curve.x[x] : x, shape ? curve.y[x] : y, u, v);
        sample(u, v, pixels, column);
      }
    }
  });
}

// Warps copies of another depth, and converts the result back.
bool WarpAtDepth(int depth, const CImage& source, CImage& target, const RECT* rect, POINT origin,
                 const CTransform& map) {
  ImagePtr from, to, result;
  RECERR code = ImgTransform(&source, nullptr, nullptr, depth, &from);
  // The target is converted as well, so that pixels the warp does not reach keep their content.
  if (!Failed(code)) code = ImgTransform(&target, nullptr, nullptr, depth, &to);
  if (Failed(code)) return SetImgErrorCodeB(code);
  if (!Image3DTransform(*from, *to, rect, origin, map)) return false;
  if (target.GetBitsPerPixel() == 1) return ImageCutThreshold(&target, to.get(), 128, nullptr);
  // After a warp at depth 8 just four-bit gray is left here, hence the fixed 4.
  code = depth == 24 ? ImgTransformPalette(to.get(), nullptr, nullptr, &result, {target.GetBitsPerPixel()})
                     : ImgTransform(to.get(), nullptr, nullptr, 4, &result);
  return Failed(code) ? SetImgErrorCodeB(code) : target.Attach(*result);
}

}  // namespace

bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, POINT origin, const CTransform& map) {
  const int depth = source.GetBitsPerPixel();
  if (!RequireDepth(source, {1, 4, 8, 24}) || !RequireDepth(target, {depth})) return false;
  const bool always_blends = img_3d_forceinterpol || img_3d_bili;
  // A palette image is blended in full colour and brought back to a palette of its own depth. At four bits there is
  // no other way: gray would lose the colours, and the samplers do not read four-bit pixels.
  if (source.IsPalette() && (always_blends || depth == 4)) return WarpAtDepth(24, source, target, rect, origin, map);
  if (depth == 4 || (depth == 1 && always_blends)) return WarpAtDepth(8, source, target, rect, origin, map);
  // Otherwise the indexes are copied, and must mean the source's colours.
  if (source.IsPalette()) target.SetPalette(source.GetPaletteAddress());

  const ImageReadLock source_lock(source);
  const ImageWriteLock target_lock(target);
  if (!source_lock || !target_lock) return false;
  const RECT area = Intersection(rect ? *rect : target.Bounds(), target.Bounds());
  if (IsEmpty(area)) return true;
  // The blending samplers never meet a 1-bit image: with either tunable set, those went to
  // WarpAtDepth above.
  if (img_3d_bili) {
    WarpRows(CubicSampler{{source}}, target, area, origin, map);
  } else if (depth == 1 || source.IsPalette()) {
    WarpRows(NearestSampler{{source}}, target, area, origin, map);
  } else {
    WarpRows(LinearSampler{{source}}, target, area, origin, map);
  }
  return true;
}

bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, const CTransform& map) {
  return Image3DTransform(source, target, rect, rect ? POINT{rect->left, rect->top} : POINT{}, map);
}

bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, std::span<const POINT> target_points,
                      std::span<const POINT> source_points, TransformMatrix* matrix) {
  CTransform forward;
  if (!forward.SetAnchorCoords(source_points, target_points)) return SetImgErrorCodeB(IMG_TRANSFORM_ERR);
  // Sampling needs the way from target to source, so the map between the anchors is inverted.
  // Target points count from the rectangle's corner, the origin in the overload called below. The
  // matrix is filled even if the warp then fails.
  const CTransform map = Invert(forward);
  if (matrix) *matrix = map.a;
  return Image3DTransform(source, target, rect, map);
}

}  // namespace velmora
