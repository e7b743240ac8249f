/*
 * Estimates the paper's brightness at each pixel and computes a new gray from the pair of pixel
 * and paper. CloseOver makes the estimate on a reduced copy, and Relate looks each pair up in a
 * table of 256 x 256 results. The corrections run in that order on a gray copy of the source, and
 * InvertInverzArea uses the same steps with an inverted background to find dark areas.
 */
#include "imaging/binarize/shading.h"

#include <cstring>
#include <vector>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/convert/enlarge.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/binarize/inverse_print.h"
#include "imaging/binarize/threshold.h"
#include "imaging/binarize/threshold_trace.h"
#include "imaging/filters/ero_dil.h"

namespace velmora {
namespace {

DOUBLE_THRESHOLD img_bin_s1("img_bin_s1", 0.7);
INT_THRESHOLD img_bin_inverz("img_bin_inverz", 0);
// For diagnosis: ShadingCorrImgNew gives the difference image; the stages are saved in the temporary folder.
INT_THRESHOLD img_bin_makediffimage("img_bin_makediffimage", 0);
INT_THRESHOLD img_bin_camerasaveimg2("img_bin_camerasaveimg2", 0);

constexpr int kReduction = 4;
constexpr int kSmallestSide = 8;
constexpr int kSmallestCorrectedSide = 80;
// The windows of the closings, in reduced pixels.
constexpr int kPrintWindow = 3;
// 15 reduced pixels span 60 of the image, against 12 for kPrintWindow, so the corrections close
// over much thicker print than EstimateBackgroundImg does.
constexpr int kShadingWindow = 15;

constexpr SIZE RoundedUp(SIZE size, int step) { return {RoundUp(size.cx, step), RoundUp(size.cy, step)}; }

// The result for each pair of pixel and background, the background first.
using PairTable = std::vector<std::array<uint8_t, 256>>;

// Calls the function once for each of the 65536 pairs, so that only a lookup remains per pixel.
// Results are cast to a byte, so the function must stay within 0 to 255.
template <class Function>
PairTable Tabulate(Function function) {
  PairTable table(256);
  for (int background = 0; background < 256; ++background) {
    for (int pixel = 0; pixel < 256; ++pixel)
      table[background][pixel] = static_cast<uint8_t>(function(pixel, background));
  }
  return table;
}

// The ratio of pixel to paper, scaled to 240, less half their distance, which darkens print
// further. Pixel 100 on paper 200 gives 120 - 50 = 70; a pixel equal to its paper gives 240,
// capped at 235.
const PairTable& NormalisedValues() {
  static const PairTable table = Tabulate([](int pixel, int background) {
    constexpr double kGain = 240, kLeastRatio = 0.25;
    // Paper of 0 must not reach the division. Pixel 0 on it takes the least ratio below and gives
    // 60.
    if (background == 0 && pixel > 0) return double{kPaperLevel};
    const double ratio = pixel == 0 ? kLeastRatio : std::max(static_cast<double>(pixel) / background, kLeastRatio);
    return std::clamp(kGain * ratio - 0.5 * std::abs(pixel - background), 0.0, double{kPaperLevel});
  });
  return table;
}

const PairTable& Differences() {
  static const PairTable table =
      Tabulate([](int pixel, int background) { return std::min(2 * std::abs(pixel - background), 255); });
  return table;
}

// `target` becomes of `size`. Outside the common area it is white, or with `keep_rest` the image where there is one.
bool Relate(const CImage& image, const CImage& background, const PairTable& table, SIZE size, bool keep_rest,
            CImage& target) {
  CImage result;
  if (!result.Create(size, image.GetResolution(), 8)) return false;
  {
    const ImageReadLock reading(image), reading_background(background);
    const ImageWriteLock writing(result);
    if (!reading || !reading_background || !writing) return false;
    const RECT common = Intersection(Intersection(image.Bounds(), background.Bounds()), result.Bounds());
    ParallelFor(size.cy, ThreadsForArea(size.cx, size.cy), [&](int y) {
      uint8_t* row = result.Row(y);
      std::memset(row, 255, size.cx);
      if (keep_rest && y < image.Height()) std::memcpy(row, image.Row(y), std::min(size.cx, image.Width()));
      // Below the common area there may be no row to read in one of the images, so what was filled
      // in above stands.
      if (y >= common.bottom) return;
      const uint8_t *pixels = image.Row(y), *paper = background.Row(y);
      const auto* values = table.data();
      for (int x = 0, end = common.right; x < end; ++x) row[x] = values[paper[x]][pixels[x]];
    });
  }
  return target.Attach(result);
}

bool Pad(const CImage& source, int step, CImage& target) {
  const SIZE size = RoundedUp(source.GetSize(), step);
  // Built apart, because CloseOver and ShadingCorrImg pass one image as both source and target.
  CImage padded;
  if (!padded.Create(size, source.GetResolution(), 8)) return false;
  {
    const ImageReadLock reading(source);
    const ImageWriteLock writing(padded);
    if (!reading || !writing) return false;
    const int width = source.Width();
    for (int y = 0; y < size.cy; ++y) {
      // Rows past the end repeat the last one, and columns likewise: a row of 10 pixels padded to
      // 12 gets its last pixel twice more. Added white would count as light paper in the maximum
      // that CloseOver takes.
      const uint8_t* row = source.Row(std::min(y, source.Height() - 1));
      std::fill_n(std::copy_n(row, width, padded.Row(y)), size.cx - width, row[width - 1]);
    }
  }
  return target.Attach(padded);
}

bool TakeExtremes(CImage& image, int size, GrayExtreme extreme) {
  return !Failed(EroDil(&image, extreme == GrayExtreme::kMaximum, size));
}

bool Crop(CImage& image, SIZE size) {
  const RECT kept = RectOfSize(size);
  return image.GetSize() == size || image.GetImageArea(&image, &kept);
}

// The result is separate from the source even where that is plain gray already, so callers can
// attach, pad or invert it without touching the source.
ImagePtr InGray(const CImage& source) {
  ImagePtr gray;
  if (!RequireDepth(source, {4, 8, 24, 32})) return nullptr;
  if (IsPlainGray(source)) return source.Copy();
  return Failed(ImgTransform(&source, nullptr, nullptr, 8, &gray)) ? nullptr : std::move(gray);
}

// Goes by the longer side, rounded up to a multiple of 4: 76 is too small, while 77 counts as 80
// and is corrected.
bool IsTooSmallToCorrect(const CImage& image) {
  return RoundUp(std::max(image.Width(), image.Height()), kReduction) < kSmallestCorrectedSide;
}

// The gray image with the print closed over, padded to a multiple of kReduction.
bool CloseOver(const CImage& gray, int window, CImage& background) {
  CImage padded, half;
  if (!Pad(gray, kReduction, padded)) return false;
  const SIZE size = padded.GetSize();
  const SIZE reduced_size{size.cx / kReduction, size.cy / kReduction};
  ImagePtr reduced;
  if (Failed(ImgTransform(&padded, nullptr, &reduced_size, 8, &reduced))) return false;
  // The maximum wipes out dark strokes narrower than the window, and the minimum then brings
  // larger dark areas back to their extent. The other order would wipe out light details instead.
  if (!Pad(*reduced, window, *reduced) || !TakeExtremes(*reduced, window, GrayExtreme::kMaximum) ||
      !TakeExtremes(*reduced, window, GrayExtreme::kMinimum)) {
    return false;
  }
  // Two doublings undo the reduction by 4. Padding to the window has made the image too large:
  // with a window of 15, 100 pixels become 25, then 30, then 120, and Crop brings them back to
  // 100.
  if (Failed(ImgDup(&half, reduced.get(), nullptr)) || Failed(ImgDup(&background, &half, nullptr))) return false;
  background.SetResolution(gray.GetResolution());
  return Crop(background, size);
}

void SaveStage(const CImage& image, const char* name) {
  if (img_bin_camerasaveimg2) SaveTracePicture(image, name);
}

}  // namespace

bool PadImgToMultiple(const CImage* source, int step, CImage* target) {
  if (!RequireDepth(*source, {8})) return false;
  if (step < 1) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (std::min(source->Width(), source->Height()) < kSmallestSide) return SetImgErrorCodeB(IMG_SIZE_ERR);
  return Pad(*source, step, *target);
}

bool MorpGrayImg(const CImage* source, int size, GrayExtreme extreme, CImage* target) {
  return PadImgToMultiple(source, size, target) && TakeExtremes(*target, size, extreme);
}

bool MorpGrayImgDirect(const CImage* source, int size, GrayExtreme extreme, CImage* target) {
  return RequireDepth(*source, {8}) && target->GetImageArea(source, nullptr) && TakeExtremes(*target, size, extreme);
}

// Both results cover both images: 100 x 80 and 96 x 84 give 100 x 84. Where only the background is
// lacking, the normalised image keeps the source's pixels and the difference is white.
bool ShadingNormalize(const CImage* image, const CImage* background, CImage* difference, CImage* normalised) {
  if (!RequireDepth(*image, {8}) || !RequireDepth(*background, {8})) return false;
  const SIZE size = SizeOf(BoundingBox(image->Bounds(), background->Bounds()));
  return (!difference || Relate(*image, *background, Differences(), size, false, *difference)) &&
         (!normalised || Relate(*image, *background, NormalisedValues(), size, true, *normalised));
}

bool EstimateBackgroundImg(const CImage* source, CImage* target) {
  const ImagePtr gray = InGray(*source);
  if (!gray) return false;
  if (IsTooSmallToCorrect(*gray)) return target->Attach(*gray);
  return CloseOver(*gray, kPrintWindow, *target) && Crop(*target, gray->GetSize());
}

bool ShadingCorrImg(const CImage* source, CImage* target, CImage* difference) {
  if (!target) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  const ImagePtr gray = InGray(*source);
  if (!gray || (img_bin_inverz && !InvertInverzArea(gray.get()))) return false;
  if (IsTooSmallToCorrect(*gray)) return target->Attach(*gray);
  CImage background;
  // CloseOver leaves the background padded to a multiple of 4, so the gray image is padded alike
  // and the two match up to the edges.
  if (!CloseOver(*gray, kShadingWindow, background) || !Pad(*gray, kReduction, *gray)) return false;
  if (!ShadingNormalize(gray.get(), &background, difference, target)) return false;
  SaveStage(background, "background.pgm");
  SaveStage(*target, "shading_corrected.pgm");
  return true;
}

bool ShadingCorrImgNew(const CImage* source, CImage* target, double strength) {
  if (!target) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  const ImagePtr gray = InGray(*source);
  if (!gray) return false;
  if (IsTooSmallToCorrect(*gray)) return target->Attach(*gray);
  CImage background;
  if (!CloseOver(*gray, kShadingWindow, background)) return false;
  SaveStage(background, "background.pgm");
  const PairTable& normalised = NormalisedValues();
  // Built at each call, as it depends on the strength: with 0.7, pixel 100 on paper 200, whose
  // normalised value is 70, becomes 0.7 * 100 + 0.3 * 70 = 91. A strength of 1 leaves the gray as
  // it is.
  const PairTable blended = Tabulate([&, share = std::clamp(strength, 0.0, 1.0)](int pixel, int paper) {
    return share * pixel + (1 - share) * normalised[paper][pixel];
  });
  return Relate(*gray, background, img_bin_makediffimage == 1 ? Differences() : blended, gray->GetSize(), false,
                *target);
}

double ShadingStrength() { return img_bin_s1; }

bool BackgroundCorrImg(const CImage* source, const CImage* background, CImage* target) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  CImage estimate;
  // A copy, so that the caller's background stays as it was. An estimate of 210 against 200
  // compares 45 with 55 and gives 191; one of 150 compares 105 with 55 and is capped at 235.
  const ImagePtr inverted = background->Copy();
  return inverted && inverted->InvertRect(nullptr) && EstimateBackgroundImg(source, &estimate) &&
         estimate.InvertRect(nullptr) && ShadingNormalize(&estimate, inverted.get(), nullptr, target);
}

// Ground of level 40 is set against 215 and falls to 0, while paper of 230 is set against 25 and
// reaches 235, so the cut at kDarkAreaLevel parts them. Light print on the dark ground also turns
// light, which leaves its shape for ImageIsInverse to judge.
bool InvertInverzArea(CImage* image) {
  constexpr int kDarkAreaLevel = 80, kSmallestAreaSide = 129, kMargin = 2;
  if (!image) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  // Against the inverse of its background, a dark area stays dark and paper with its print turns light.
  CImage estimate, contrasted, dark;
  if (!EstimateBackgroundImg(image, &estimate) || !estimate.InvertRect(nullptr) ||
      !ShadingNormalize(image, &estimate, nullptr, &contrasted) ||
      !ImageCutThreshold(&dark, &contrasted, kDarkAreaLevel, nullptr)) {
    return false;
  }
  std::vector<ImageObject> objects;
  if (!SegmCollectBands(&dark, nullptr, objects)) return false;
  for (const ImageObject& object : objects) {
    if (std::min(Width(object.box), Height(object.box)) < kSmallestAreaSide) continue;
    const RECT box{std::max(object.box.left - 1, 0), std::max(object.box.top - 1, 0), object.box.right,
                   object.box.bottom};
    bool inverse = false;
    // An area over four fifths of the image is left as it is. The test reads `dark`, which the
    // inversions of `image` below do not change.
    if (Area(box) > 8 * Area(dark.Bounds()) / 10 || !ImageIsInverse(&dark, &box, &inverse) || !inverse) continue;
    const RECT area = Intersection(Inflate(box, kMargin, kMargin), dark.Bounds());
    if (!image->InvertRect(&area)) return false;
  }
  return true;
}

}  // namespace velmora
