/*
 * Works out the correction of an image, from a plain rotation to perspective and curved text
 * lines, and draws the corrected picture. Image3DDeskew has Prepare3DAnalysis fill a model that
 * points at its local maps, fits the output frame, builds a page shape if lines are to be
 * straightened, and warps the source into the target. Success does not mean that a picture was
 * made: several paths return REC_OK with the target untouched, so callers test it for pixels. The
 * colour helpers choose and paint the ground on which the warped picture is laid.
 */
#include "preprocess/deskew3d/deskew3d_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/settings/keys/image.h"
#include "geometry/page_shape/page_shape.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_settings.h"
#include "imaging/dewarp/frame_fit.h"
#include "imaging/dewarp/straightening.h"
#include "imaging/dewarp/tunables.h"
#include "imaging/warp/warp.h"
#include "page/page.h"
#include "preprocess/deskew3d/page_analysis.h"

namespace velmora {
namespace {

constexpr int kBandDivisor = 10;  // each border band is a tenth of the side
constexpr int kLeastBand = 2;
constexpr int kMostGrowth = 2;   // the corrected page may be at most twice as large
constexpr int kLeastShrink = 2;  // and at least half as large
constexpr double kLeastKeptArea = 0.66667;
constexpr double kMostMargin = 30;  // pixels of side margin that a page shape may leave before the frame is refitted
constexpr int kPasses = 2;

enum FrameFit { kFitByShifts = 1, kFitByAnchors = 2 };
enum BasePointVersion { kVersion2 = 2, kVersion3 = 3 };

bool StraighteningEnabled() { return sts_ImgStraightenTextLines && sts_ImgDeskew3DEnableTextLineStraightening; }

// Serves depths below 8, with the leftmost pixel in the highest bits: at depth 4, pixel 3 starts
// at bit 12, which is the low half of byte 1, so the shift is 0.
uint32_t PixelValue(const uint8_t* row, int x, int depth) {
  const int bit = x * depth;
  const int shift = 8 - depth - bit % 8;
  return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

}  // namespace

uint32_t DeskewPaddingValue(const CImage& image) {
  const int padding = GetDeskewPadding();
  return padding == -1 ? image.GetPaddingValue() : static_cast<uint32_t>(padding);
}

// Does nothing when the image cannot be locked or has no rows. The lowest byte of `color` comes
// first in a pixel: 0x112233 is written as 0x33, 0x22, 0x11. At 4 bits, 0xA becomes 0xAA to fill
// two pixels at once.
void ImageFillColor(CImage& image, uint32_t color) {
  const ImageWriteLock lock(image);
  if (!lock || image.Height() == 0) return;
  const int depth = image.GetBitsPerPixel();
  const size_t line = static_cast<size_t>(image.GetBytesPerLine());
  const auto fill_bytes = [&](uint8_t value) {
    for (int y = 0; y < image.Height(); ++y) std::memset(image.Row(y), value, line);
  };
  const uint8_t b0 = color & 0xFF, b1 = (color >> 8) & 0xFF, b2 = (color >> 16) & 0xFF;
  switch (depth) {
    case 1: return fill_bytes((color & 1) != 0 ? 0xFF : 0x00);
    case 4: return fill_bytes(static_cast<uint8_t>((color & 0xF) * 0x11));
    case 8: return fill_bytes(b0);
    default: break;
  }
  if (b0 == b1 && b1 == b2) return fill_bytes(b0);
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) row[3 * x] = b0, row[3 * x + 1] = b1, row[3 * x + 2] = b2;
  }
}

uint32_t ImageBorderMeanColor(const CImage& image) {
  const ImageReadLock lock(image);
  const int w = image.Width(), h = image.Height();
  // An image of 1000 by 800 gets bands 100 wide and 80 high. The limits in the loops keep the
  // bands of tiny images apart: at a height of 3, rows 0 and 1 form the upper band and row 2 the
  // lower, so no pixel counts twice.
  const int band_h = std::max(kLeastBand, h / kBandDivisor), band_w = std::max(kLeastBand, w / kBandDivisor);
  const int depth = image.GetBitsPerPixel();
  std::array<uint64_t, 3> sums = {};
  uint64_t count = 0;
  const auto add_span = [&](int y, int x0, int x1) {
    if (y < 0 || y >= h) return;
    const uint8_t* row = image.Row(y);
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      if (depth == 24) {
        for (int c = 0; c < 3; ++c) sums[static_cast<size_t>(c)] += row[3 * x + c];
      } else if (depth < 8) {
        sums[0] += PixelValue(row, x, depth);
      } else {
        sums[0] += row[x * (depth / 8)];
      }
      ++count;
    }
  };
  if (!lock) return DeskewPaddingValue(image);
  for (int y = 0; y < std::min(band_h, h); ++y) add_span(y, 0, w);
  for (int y = std::max(band_h, h - band_h); y < h; ++y) add_span(y, 0, w);
  for (int y = band_h; y < h - band_h; ++y) {
    add_span(y, 0, band_w);
    add_span(y, std::max(band_w, w - band_w), w);
  }
  if (count == 0) return DeskewPaddingValue(image);
  uint32_t color = 0;
  for (int c = 0; c < 3; ++c) color |= static_cast<uint32_t>((sums[static_cast<size_t>(c)] / count) & 0xFF) << (8 * c);
  return color;
}

RECERR Image3DDeskew(CImage* source, CImage* target, CTransform* transform, float* x_height, bool no_perspective,
                     int* slope, bool* rotation_only, bool detection_only) {
  const bool straighten = StraighteningEnabled();
  if (!straighten) img_3d_straightenline_dbg = 0;
  *rotation_only = false;
  CTransform map, measured;
  Cimg3d model;
  model.srcImage = source;
  model.transform = &map;
  model.transform2 = &measured;
  model.keepInversion = detection_only;
  float scale = 1.0f;

  RETURN_IF_FAILED(Prepare3DAnalysis(source, &model, no_perspective, slope, &scale));
  if (model.noResult) {
    if (model.kind == Correction3D::kNone) {
      *slope = 0;
      *rotation_only = true;
    }
    return REC_OK;
  }
  const SIZE source_size = source->GetSize();
  const BoundingBox box = TransformedBoundingBox(source_size, map);
  const int box_w = static_cast<int>(box.xMax - box.xMin), box_h = static_cast<int>(box.yMax - box.yMin);
  // Longer side is compared with longer and shorter with shorter, so a quarter turn does not
  // matter. For a source of 1000 by 1400, a box with a side over 2800 or under 500 ends the work
  // without a correction.
  if (std::max(box_w, box_h) > kMostGrowth * std::max(source_size.cx, source_size.cy) ||
      std::min(box_w, box_h) < std::min(source_size.cx, source_size.cy) / kLeastShrink) {
    return REC_OK;
  }

  // A second pass has to start from the map as analysed, not from one that the first fit has
  // changed.
  const CTransform saved = map;
  std::vector<IMG3DOBJ> saved_objects;
  if (straighten) saved_objects = model.objects;
  SIZE out_size = source_size;
  int margin_left = 0, margin_right = 0;
  std::unique_ptr<CPageShapeInfo> shape;
  // The second pass runs only when the first finds a page shape with too wide a margin. It
  // measures no margins itself, so it ends at the break.
  for (int pass = 0; pass < kPasses; ++pass) {
    if (pass == 1) {
      map = saved;
      model.objects = saved_objects;
    }
    out_size = source_size;
    bool quarter_turn = false;
    if (img_3d_szamolgat == kFitByAnchors) {
      FitOutputFrameAnchors(*source, out_size, map, quarter_turn, margin_left, margin_right);
    } else if (img_3d_szamolgat == kFitByShifts) {
      FitOutputFrameShifts(*source, out_size, map, quarter_turn);
    }
    if (x_height) *x_height = model.xHeight * scale;
    // Detection ends here, with the map of the fitted frame and no line straightening.
    if (!target) {
      if (transform) *transform = map;
      return REC_OK;
    }

    shape.reset();
    if (straighten) {
      model.outSize = out_size;
      // Rounded up, so that a remainder gets a strip of its own: 1000 pixels at a unit of 64 make
      // 1063 / 64 = 16.
      model.nStripsX = (out_size.cx + model.xUnit - 1) / model.xUnit;
      model.nStripsY = (out_size.cy + model.xUnit - 1) / model.xUnit;
      if (model.strips.empty()) {
        try {
          model.strips.resize(static_cast<size_t>(std::max(0, model.nStripsX)));
        } catch (const std::bad_alloc&) {
          // Running out of memory counts as no correction: the target stays empty.
          return REC_OK;
        }
      }
      BasePointSearch(&model);
      FitStripSlopeModels(&model);
      if (CPage* page = source->GetParentPage(); page && model.smoothBend)
        page->SetPageFlag(PageFlag::k3DAnalysed, true);
    }
    if (straighten && model.straighten) {
      CPage* page = source->GetParentPage();
      shape = std::make_unique<CPageShapeInfo>();
      shape->Init(out_size, BuildTextLineCurves(model), page ? !page->Has(PageFlag::k3DAnalysed) : false);
      shape->BuildStraightening();
      shape->ReleaseWorkData();
    }

    double left = 0, right = 0;
    std::array<CTPoint, 4> corners;
    if (pass == 0 && shape && img_3d_szamolgat == kFitByAnchors) {
      const ShapeMargins margins = PageShapeMargins(out_size, map, *shape, quarter_turn);
      std::copy(std::begin(margins.corners), std::end(margins.corners), corners.begin());
      left = margins.left, right = margins.right;
    } else {
      const double w = out_size.cx, h = out_size.cy;
      corners = {map.XY2UV(CTPoint(0, 0)), map.XY2UV(CTPoint(w, 0)), map.XY2UV(CTPoint(0, h)),
                 map.XY2UV(CTPoint(w, h))};
    }
    const auto pixel = [](const CTPoint& p) { return POINT{static_cast<int>(p.x), static_cast<int>(p.y)}; };
    // The order 0, 2, 3, 1 walks round the outline; taking the corners as stored would make it
    // cross itself.
    const std::array<POINT, 4> polygon = {pixel(corners[0]), pixel(corners[2]), pixel(corners[3]), pixel(corners[1])};
    const double area = PolygonRectArea(polygon, RECT{0, 0, source_size.cx, source_size.cy});
    // Straightening that keeps less than about two thirds of the source is given up, and the map
    // alone is used. The margins are zeroed with it, since wide ones would start a second pass.
    if (shape && std::abs(area) / (static_cast<double>(source_size.cx) * source_size.cy) < kLeastKeptArea) {
      shape.reset();
      left = right = 0;
    }
    if (left > kMostMargin || right > kMostMargin) {
      margin_left = static_cast<int>(left), margin_right = static_cast<int>(right);
      shape.reset();
      continue;
    }
    // From here the map carries the shape, so the warp below and the caller's copy both follow the
    // curves.
    map.SetPSI(std::move(shape));
    break;
  }

  if (!map.GetPSI() && model.kind != Correction3D::kPerspective) {
    *rotation_only = true;
    // With no turn to make, the caller may get the map but no picture, and its image stays as it
    // is.
    if (img_3d_ezaz && *slope == 0) {
      if (transform) *transform = map;
      return REC_OK;
    }
  }
  if (!target->Create(out_size, source->GetResolution(), source->GetBitsPerPixel())) return GetImgErrorCode();
  // Painted before the warp, so that places the source does not reach show the mean colour of its
  // border.
  ImageFillColor(*target, ImageBorderMeanColor(*source));
  if (!Image3DTransform(*source, *target, nullptr, POINT{0, 0}, map)) return GetImgErrorCode();
  if (transform) *transform = map;
  return REC_OK;
}

}  // namespace velmora
