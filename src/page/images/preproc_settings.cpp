// What the settings of the thread's collection mean for a page's preprocessing.
#include "core/settings/keys/image.h"
#include "core/settings/keys/recognition.h"
#include "image/kernels/resolution.h"
#include "imaging/despeckle/despeckle_settings.h"
#include "page/images/binarize_options.h"
#include "page/images/page_image_settings.h"
#include "page/page_state.h"
#include "page/ports.h"

namespace velmora {
namespace {

// Values of Kernel.OcrMgr.TradeOff.PreProc.
constexpr int kTradeOffOfRecognition = -1;
constexpr int kTradeOffFast = 2;

// The preprocessing setting wins unless it is -1, which defers to recognition. In that case the
// fast engine preference counts only together with the embedded engine; with just one of the two,
// the recognition trade-off is used.
int PreprocTradeOff() {
  if (const int own = PreprocessingTradeOff(); own != kTradeOffOfRecognition) return own;
  return sts_PreferFastEngine && sts_EmbeddedEngine ? kTradeOffFast : RecognitionTradeOff();
}

uint8_t DespeckleBits(bool fast) {
  const int halftone = sts_ImgDespeckleHalftone;
  uint8_t bits = 0;
  if (sts_imgDespeckleMode) bits |= PreprocSettings::kDespeckle;
  // Halftone 0 leaves the bit off and 1 sets it at any speed. Another value, such as 2, sets it
  // only when the trade-off is not fast.
  if (halftone == 1 || (halftone != 0 && !fast)) bits |= PreprocSettings::kDithering;
  if (sts_ImgDespeckleLargeNoise) bits |= PreprocSettings::kLargeNoise;
  return bits;
}

PreprocSettings CurrentPreprocSettings() {
  const int trade_off = PreprocTradeOff();
  const bool fast = trade_off == kTradeOffFast;
  IMG_RESENH enhancement = sts_imgResolEnhancement.As<IMG_RESENH>();
  // RE_AUTO is resolved here, so the stored settings hold a definite mode, and a change of
  // trade-off can change it.
  if (enhancement == RE_AUTO) enhancement = fast ? RE_LEGACY : RE_STANDARD;
  return {.trade_off = trade_off,
          .resolution_enhancement = enhancement,
          .enhance_black_and_white = sts_ImgResolutionEnhancementEnabledForBW,
          .binarization_mode = sts_ImgBinarizationSecondaryMode,
          .secondary_method = sts_ImgBinarizationSecondaryModeAutoMethod,
          .threshold = sts_ImgBinarizationThreshold,
          .brightness = sts_ImgBinarizationBrightness,
          .despeckle = DespeckleBits(fast),
          .downsample = sts_imgViewDownsample,
          .dropout_weights = {sts_ImgDropoutColorRed, sts_ImgDropoutColorGreen, sts_ImgDropoutColorBlue}};
}

// The largest factor is tested first and wins if several bits are set. No bit gives nullopt,
// meaning no wish, which differs from kNone, the wish to keep the size.
std::optional<Enlargement> WantedEnlargement(uint32_t ocr_resolution) {
  if (ocr_resolution & Preproc::kOcrResDouble) return Enlargement::kDouble;
  if (ocr_resolution & Preproc::kOcrResOneAndHalf) return Enlargement::kOneAndHalf;
  if (ocr_resolution & Preproc::kOcrResSame) return Enlargement::kNone;
  return std::nullopt;
}

}  // namespace

// True if the settings differ from those stored in the page. OnPageChanged runs only then, so
// calling this again with unchanged settings does not count as a change. The comparison and the
// store share one lock, so no other holder of it can come between them.
bool CPage::SetPreprocSettings() {
  const PreprocSettings settings = CurrentPreprocSettings();
  const PageLock lock(*this);
  if (settings == state_->settings) return false;
  state_->settings = settings;
  OnPageChanged();
  return true;
}

// Results recorded in the page's flags are used before a test is run, and without an installed
// port the answer is false.
bool CPage::IsScreenCapture() {
  const ScreenCapturePort* tests = InstalledPagePorts().screen_capture;
  switch (sts_ImgScreenCapture.As<ScreenCaptureMode>()) {
    case ScreenCaptureMode::kAuto:
      // Once the test has been made, its result stands, be it yes or no.
      if (Has(PageFlag::kScreenCaptureTested)) return Has(PageFlag::kScreenCapture);
      return tests && tests->DetectScreenCapture(*this);
    case ScreenCaptureMode::kYes:
      // In this mode a full result counts only when positive. Otherwise the quick test decides,
      // for which a possible screen capture is enough: a page that the full test turned down can
      // still pass here.
      if (Has(PageFlag::kScreenCapture)) return true;
      if (Has(PageFlag::kQuickCaptureTested)) return Has(PageFlag::kMayBeScreenCapture);
      return tests && tests->CanBeScreenCapture(*this);
    default: return false;
  }
}

// Translates what is stored in the page, not the current settings, into options for binarization.
// Weights that are all 0 count as absent too, and options.weights then keeps its default.
BinarizeOptions BinarizeOptionsOf(const CPage& page) {
  BinarizeOptions options;
  // A page that was made without settings has no weights.
  if (GrayWeights weights; page.GetDropOutColorWeights(&weights.red, &weights.green, &weights.blue) &&
                           (weights.red || weights.green || weights.blue)) {
    options.weights = weights;
  }
  options.enlargement = WantedEnlargement(page.GetOcrRes());
  if (const uint32_t filter = page.GetFilterType()) {
    // A filter value other than 0 that lacks the kFilterType1 bit selects the second set; 0 leaves
    // the default.
    options.filter = filter & Preproc::kFilterType1 ? kFilterSet1 : kFilterSet2;
  }
  options.fast = page.GetTradeOff() == kTradeOffFast;
  return options;
}

}  // namespace velmora
