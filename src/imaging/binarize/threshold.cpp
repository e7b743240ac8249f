// Whole images through the line converter.
#include "imaging/binarize/threshold.h"

#include <optional>

#include "image/image_rows.h"
#include "image/kernels/resolution.h"
#include "imaging/binarize/line_converter.h"

namespace velmora {
namespace {

// An enlargement that is not set adds no flag, which differs from kNone; the default filter adds
// none either.
unsigned FlagsFor(const BinarizeOptions& options) {
  unsigned flags = 0;
  if (options.enlargement == Enlargement::kDouble) flags |= ConvFlag::kDouble;
  if (options.enlargement == Enlargement::kOneAndHalf) flags |= ConvFlag::kOneAndHalf;
  if (options.enlargement == Enlargement::kNone) flags |= ConvFlag::kNoEnlargement;
  if (options.filter == kFilterSet1) flags |= ConvFlag::kFilter1;
  if (options.filter == kFilterSet2) flags |= ConvFlag::kFilter2;
  return flags;
}

// The source is unlocked before the target is touched, so the two may be one image.
RECERR ImgConvert2BWByLines(const CImage& source, LineConvSetup setup, CImage* target, bool* map_complete = nullptr) {
  ImageReadLock reading(source);
  if (!reading) return GetImgErrorCode();
  // What describes the source is filled in here, so callers leave these fields out. Lines are
  // passed on as they lie in memory, so the flags have to tell the converter their byte order.
  setup.size = source.GetSize();
  setup.bits_per_pixel = source.GetBitsPerPixel();
  setup.resolution = source.GetResolution();
  if (setup.bits_per_pixel == 24 && source.IsBlueFirst()) setup.flags |= ConvFlag::kBlueFirst;
  if (setup.bits_per_pixel == 32) setup.flags |= ConvFlag::kFillerLast;

  LineConvPtr converter;
  RETURN_IF_FAILED(StartConv(setup, &converter));
  for (int y = 0; y < source.Height(); ++y) {
    // An early return drops the converter with its pointer, and `target` has not been passed to it
    // yet.
    if (const RECERR code = LineConv(converter.get(), source.Row(y)); code != REC_OK) return code;
  }
  reading.Release();
  return StopConv(std::move(converter), target, map_complete);
}

// The code is set again after Free, so that the conversion's error is the one the caller finds.
RECERR FreeOnFailure(RECERR code, CImage* target) {
  if (code == REC_OK) return code;
  target->Free();
  return SetImgErrorCode(code);
}

}  // namespace

RECERR ImgConvert2BW_1(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold, IMG_RESENH res_enh,
                       const BinarizeOptions& options, CImage* target) {
  return ImgConvert2BW_1Ex(source, mode, brightness, threshold, res_enh, options, target, {},
                           GlobalCut::kRunsAtThreshold, nullptr);
}

namespace {

// `global_threshold`, the source's own unless the mode sets one, is found when it is not given.
RECERR ConvertWithGlobal(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold, IMG_RESENH res_enh,
                         const BinarizeOptions& options, CImage* target, ThresholdMap map, GlobalCut cut,
                         std::optional<int> global_threshold, bool* map_complete) {
  if (!RequireDepth(*source, {4, 8, 24})) return GetImgErrorCode();
  // The mode may carry kConvFullResolution as an extra bit. It moves into the flags and is taken
  // off the mode, since the checks below compare the mode as a whole.
  LineConvSetup setup = {.flags = FlagsFor(options) | (mode & kConvFullResolution),
                         .mode = static_cast<IMG_CONVERSION>(mode & ~kConvFullResolution),
                         .threshold = threshold,
                         .brightness = brightness,
                         .res_enh = res_enh,
                         .palette = source->GetPaletteAddress(),
                         .map = map,
                         .weights = options.weights,
                         .fast = options.fast};
  if (setup.mode != CNV_AUTO && setup.mode != CNV_SET && setup.mode != CNV_GLOBAL) {
    return SetImgErrorCode(API_PARAMETER_ERR);
  }
  // CNV_SET brings its own threshold. The other modes need the global one: CNV_GLOBAL for every
  // pixel, CNV_AUTO to fall back on.
  if (setup.mode != CNV_SET) {
    // Without a target ImageCutGlobalCore only finds the threshold. A caller that converts one
    // source several times can pass it in and spare the repeated search.
    setup.fallback_threshold =
        global_threshold ? *global_threshold : ImageCutGlobalCore(nullptr, source, nullptr, {}, options.weights, cut);
    // A threshold that was found is 1 to 255, so 0 stands for a failure whose error is already
    // set.
    if (setup.fallback_threshold == 0) return FreeOnFailure(GetImgErrorCode(), target);
  }
  // With its threshold known, the global mode is a plain fixed cut, so the line converter gets
  // only CNV_AUTO or CNV_SET from here.
  if (setup.mode == CNV_GLOBAL) {
    setup.mode = CNV_SET;
    setup.threshold = setup.fallback_threshold;
  }
  return FreeOnFailure(ImgConvert2BWByLines(*source, setup, target, map_complete), target);
}

}  // namespace

RECERR ImgConvert2BW_1Ex(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold, IMG_RESENH res_enh,
                         const BinarizeOptions& options, CImage* target, ThresholdMap map, GlobalCut cut,
                         bool* map_complete) {
  return ConvertWithGlobal(source, mode, brightness, threshold, res_enh, options, target, map, cut, std::nullopt,
                           map_complete);
}

RECERR ImgConvert2BW_1ExAtGlobal(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold,
                                 IMG_RESENH res_enh, const BinarizeOptions& options, CImage* target, ThresholdMap map,
                                 int global_threshold, bool* map_complete) {
  // GlobalCut{} only fills the place: with a threshold given, `cut` is not read.
  return ConvertWithGlobal(source, mode, brightness, threshold, res_enh, options, target, map, GlobalCut{},
                           global_threshold, map_complete);
}

// Goes straight to the line loop, so no global threshold is worked out first and the setup keeps
// its default fallback.
bool ImageCutAuto(CImage* target, const CImage* source, int brightness) {
  const LineConvSetup setup = {.mode = CNV_AUTO, .brightness = brightness, .palette = source->GetPaletteAddress()};
  return FreeOnFailure(ImgConvert2BWByLines(*source, setup, target), target) == REC_OK;
}

// The target is the caller's own image, so a failure does not go through FreeOnFailure, which
// would empty it.
bool ImageCutT(CImage* image) {
  const ImageWriteLock writing(*image);
  return writing && ImgConvert2BWByLines(*image, {.mode = CNV_AUTO}, image) == REC_OK;
}

}  // namespace velmora
