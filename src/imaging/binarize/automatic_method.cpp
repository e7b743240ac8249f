/*
 * Chooses a binarizer from the method, the conversion and the image's depth, and runs it.
 * BinarizeByMethod tries the screen binarizer first, then the gradient one, Bradley's local
 * threshold and the union of a global and a local cut, and leaves the rest to ImgConvert2BW_1.
 * Only the gradient route is handed `outcome`.
 */
#include "imaging/binarize/automatic_method.h"

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "imaging/binarize/bradley.h"
#include "imaging/binarize/emphasis.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/threshold.h"
#include "imaging/screen/screen_binarize.h"

namespace velmora {
namespace {

// 0 leaves the background alone; any other value has it subtracted before the gradient binarizer.
CIntSetting sts_ImgBinarizationFilter("Kernel.Img.Binarization.Filter", 0, 0);

struct BradleyDefaults {
  int window;
  int percent;
};
// A pixel turns black at or below about this percentage of its window's mean: for a mean of 200,
// print needs 160 or darker, faint detail only 194.
constexpr BradleyDefaults kForPrint = {63, 80};
constexpr BradleyDefaults kForFaintDetail = {13, 97};

RECERR ByBradley(const CImage* source, IMG_RESENH res_enh, BradleyDefaults defaults, const BinarizeOptions& options,
                 CImage* target) {
  CImage enlarged;
  if (res_enh != RE_NO) RETURN_IF_FAILED(ImgConvert2BResEnh(source, res_enh, options, &enlarged));
  // A setting of -1 means unset; any other value replaces the default for both uses, print and
  // faint detail.
  const auto or_default = [](int setting, int usual) { return setting == -1 ? usual : setting; };
  return BinBradleyRot(res_enh == RE_NO ? source : &enlarged, nullptr,
                       or_default(sts_ImgBinarizationSecondaryModeWindowSize, defaults.window),
                       or_default(sts_ImgBinarizationSecondaryModeParameter, defaults.percent), target,
                       options.weights);
}

// A rendered page has no noise, so whatever is a little darker than its surroundings is print.
RECERR ByGlobalAndBradley(const CImage* source, const ConversionRequest& request, const BinarizeOptions& options,
                          CImage* target) {
  RETURN_IF_FAILED(
      ImgConvert2BW_1(source, CNV_GLOBAL, request.brightness, request.threshold, request.res_enh, options, target));
  // The detail is enlarged only if the global result really was, judged by its resolution, so that
  // the two images correspond when combined.
  const bool enlarged = target->GetResolution().cx != source->GetResolution().cx;
  CImage detail;
  RETURN_IF_FAILED(ByBradley(source, enlarged ? request.res_enh : RE_NO, kForFaintDetail, options, &detail));
  // Black in either image is black in the result.
  return ImgResult(OrImgs(target, &detail));
}

RECERR ByGradients(const CImage* source, const ConversionRequest& request, const BinarizeOptions& options,
                   GradientSetup setup, CImage* target, GradientOutcome& outcome) {
  // The setting can only switch to the simple analysis; otherwise the caller's choice stands.
  if (sts_ImgBinarizationSecondaryModeAutoMethod == kSimpleGradientMethod) setup.analysis = AnalysisMode::kSimple;
  if (sts_ImgBinarizationFilter == 0) {
    return BinColorImage(source, request.res_enh, request.brightness, options, setup, target, outcome);
  }
  CImage filtered;
  RETURN_IF_FAILED(ImgConvert2BResEnh(source, request.res_enh, options, &filtered));
  RETURN_IF_FAILED(SubtractBackground(filtered));
  // The image was already enlarged before its background was subtracted, so RE_NO keeps it from
  // being enlarged twice.
  return BinColorImage(&filtered, RE_NO, request.brightness, options, setup, target, outcome);
}

}  // namespace

bool UsesGradientBinarizer(const CImage& source, IMG_CONVERSION conversion, int method, bool fast) {
  return conversion == CNV_AUTO && source.GetBitsPerPixel() != 4 &&
         (method == kSimpleGradientMethod || method == kFullGradientMethod || (method == kMethodByTradeOff && !fast));
}

RECERR BinarizeByMethod(const CImage* source, int method, const ConversionRequest& request,
                        const BinarizeOptions& options, GradientSetup setup, CImage* target, GradientOutcome& outcome) {
  const bool automatic = request.conversion == CNV_AUTO;
  if (automatic && method == kScreenCaptureAutoMethod) {
    RETURN_IF_FAILED(BinarizeScreenImage(source, target));
    // A target without pixels means the screen binarizer gave no result, and the full gradient
    // method takes over.
    if (target->HasPixels()) return REC_OK;
    method = kFullGradientMethod;
  }
  if (UsesGradientBinarizer(*source, request.conversion, method, options.fast)) {
    if (method == kSimpleGradientMethod) setup.analysis = AnalysisMode::kSimple;
    return ByGradients(source, request, options, setup, target, outcome);
  }
  if (automatic && method == kBradleyMethod) return ByBradley(source, request.res_enh, kForPrint, options, target);
  // Unlike the methods above, this one applies whatever the requested conversion, and its global
  // step uses CNV_GLOBAL instead.
  if (method == kGbrAutoMethod) return ByGlobalAndBradley(source, request, options, target);
  // Also reached by 4-bit images with a gradient method and by the trade-off method in fast mode.
  return ImgConvert2BW_1(source, request.conversion, request.brightness, request.threshold, request.res_enh, options,
                         target);
}

RECERR BinarizeByMethod(const CImage* source, int method, int brightness, int threshold, IMG_RESENH res_enh,
                        const BinarizeOptions& options, CImage* target) {
  // The outcome is dropped, as this caller has no use for it.
  GradientOutcome outcome;
  return BinarizeByMethod(source, method, {CNV_AUTO, brightness, threshold, res_enh}, options, {}, target, outcome);
}

}  // namespace velmora
