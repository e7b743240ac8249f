/*
 * Turns a mode, the resolution and the size of an image into a step of enlargement. The mode is
 * first resolved against the tunable and the options, then gives a wanted step, which is lowered
 * until the result fits the size limits. The image and line converter entry points share this path
 * and differ in their checks and in how they read a limit of 0. The rate functions stop at the
 * wanted step and ignore the limits.
 */
#include "imaging/binarize/enlargement.h"

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "imaging/measure/content_depth.h"

namespace velmora {
namespace {

constexpr int kSmallestEnlargedSide = 4;

INT_THRESHOLD img_bin_resEnhMode("img_bin_resEnhMode", 4, "0 never, 1 by resolution, 2 always, 3 standard, 4 as asked");

IMG_RESENH ResolveMode(IMG_RESENH mode, const BinarizeOptions& options) {
  constexpr IMG_RESENH kForcedModes[] = {RE_NO, RE_LEGACY, RE_YES, RE_STANDARD};
  // Held as unsigned, a negative setting becomes a huge number and so, like 4 and above, leaves
  // the mode as asked. A forced mode also overrides the options.
  if (const unsigned forced = img_bin_resEnhMode; forced < std::size(kForcedModes)) return kForcedModes[forced];
  if (mode != RE_AUTO) return mode;
  return options.fast ? RE_LEGACY : RE_STANDARD;
}

Enlargement StepByResolution(SIZE resolution, SIZE size) {
  const EnhancementLimits limits = ImgGetEnhRes();
  // The finer axis decides: with limits of 100 and 200, a scan of 100 x 200 counts as 200 and gets
  // one and a half.
  const int finest = std::max(resolution.cx, resolution.cy);
  if (std::min(size.cx, size.cy) < kSmallestEnlargedSide || finest > limits.upper) return Enlargement::kNone;
  return finest <= limits.lower ? Enlargement::kDouble : Enlargement::kOneAndHalf;
}

Enlargement WantedStep(SIZE resolution, SIZE size, IMG_RESENH mode, const BinarizeOptions& options) {
  switch (mode) {
    case RE_YES: return Enlargement::kDouble;
    case RE_LEGACY: return StepByResolution(resolution, size);
    case RE_STANDARD: return options.enlargement.value_or(StepByResolution(resolution, size));
    default: return Enlargement::kNone;
  }
}

// Counts in half lengths, 4 for double and 3 for one and a half, in 64 bits so that the product
// cannot overflow. With a limit of 5000 x 5000, an image of 3000 x 2000 cannot double to 6000 but
// fits at 4500 x 3000. A step is never raised.
Enlargement LowerToFit(Enlargement step, SIZE size, SIZE limit) {
  const auto fits = [&](int halves) {
    return int64_t{size.cx} * halves / 2 <= limit.cx && int64_t{size.cy} * halves / 2 <= limit.cy;
  };
  if (step == Enlargement::kDouble && fits(4)) return step;
  return step != Enlargement::kNone && fits(3) ? Enlargement::kOneAndHalf : Enlargement::kNone;
}

// With a setting of 0 as no limit.
SIZE LargestImageSize() {
  const auto limit = [](int setting) { return setting == 0 ? INT32_MAX : setting; };
  return {limit(sts_ImgMaxPixX), limit(sts_ImgMaxPixY)};
}

Enlargement StepForImage(const CImage& image, IMG_RESENH resolved_mode, const BinarizeOptions& options) {
  const SIZE size = image.GetSize();
  return LowerToFit(WantedStep(image.GetResolution(), size, resolved_mode, options), size, LargestImageSize());
}

// A length of 2 is the shortest that one and a half enlarges without rounding, to 3.
double RateOf(Enlargement step) { return Enlarged(2, step) / 2.0; }

}  // namespace

Enlargement ImgResEnhStep(const CImage* image, IMG_RESENH mode, const BinarizeOptions& options) {
  return StepForImage(*image, ResolveMode(mode, options), options);
}

RECERR ImgCheckResEnhStep(const CImage* image, IMG_RESENH mode, const BinarizeOptions& options, Enlargement* step) {
  *step = Enlargement::kNone;
  RETURN_IF_FAILED(CheckBinarizableSize(image->GetSize(), image->GetResolution()));
  if (!RequireDepth(*image, {4, 8, 24})) return GetImgErrorCode();
  mode = ResolveMode(mode, options);
  *step = StepForImage(*image, mode, options);
  // The content is measured last, and only if its answer could still change the step. The mode
  // compared here must be the resolved one, since RE_AUTO may have become RE_STANDARD.
  if (*step != Enlargement::kNone && mode == RE_STANDARD && ImgGetContentBitDepth(image) == 1)
    *step = Enlargement::kNone;
  return REC_OK;
}

Enlargement LineConvEnhStep(SIZE size, SIZE resolution, IMG_RESENH mode, const BinarizeOptions& options) {
  return LowerToFit(WantedStep(resolution, size, ResolveMode(mode, options), options), size,
                    {sts_ImgMaxPixX, sts_ImgMaxPixY});
}

RECERR CheckBinarizableSize(SIZE size, SIZE resolution) {
  if (resolution.cx < 1 || resolution.cy < 1 || size.cx < 1 || size.cy < 0) return SetImgErrorCode(API_PARAMETER_ERR);
  const SIZE limit = LargestImageSize();
  return size.cx > limit.cx || size.cy > limit.cy ? SetImgErrorCode(IMG_SIZE_ERR) : REC_OK;
}

double CalcEnhRate(SIZE resolution, SIZE size, IMG_RESENH mode, const BinarizeOptions& options) {
  // The mode is not resolved here, so the tunable has no effect on the rate.
  return RateOf(WantedStep(resolution, size, mode, options));
}

double EnhRateByResolution(SIZE resolution, SIZE size) { return RateOf(StepByResolution(resolution, size)); }

RECERR ImgConvert2BResEnh(const CImage* source, IMG_RESENH mode, const BinarizeOptions& options, CImage* target) {
  Enlargement step;
  // The target is not touched until the check and the conversion have succeeded.
  RETURN_IF_FAILED(ImgCheckResEnhStep(source, mode, options, &step));
  ImagePtr gray;
  RETURN_IF_FAILED(ImgConvert2GrayResEnh(source, &gray, step, options.filter, options.weights));
  return ImgResult(target->Attach(*gray));
}

}  // namespace velmora
