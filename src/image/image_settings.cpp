/*
 * Starts and stops what the image layer runs on, the worker pool and the neural net, and gives
 * typed access to its settings. Most getters read a setting object directly and cast it to the
 * enum that callers expect. Two getters fall back on another source when their setting holds -1.
 * Beside the settings lie two pieces of state: a record per session, reached by reference, and one
 * pair of resolution limits that the whole process shares.
 */
#include "image/image_settings.h"

#include "core/settings/keys/image.h"
#include "core/settings/keys/recognition.h"
#include "image/neural/neural_net.h"
#include "image/worker_pool.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr int kNotSet = -1;

// Both objects are constant-initialized, so code that runs during static initialization can
// already use them.
constinit SessionSlot<SessionImgData> session_data;
// The two limits are stored and loaded as one value, so a thread that reads during a change gets
// the old pair or the new one, not a mixture.
constinit std::atomic<EnhancementLimits> enhancement_limits;

}  // namespace

RECERR ImgInit() {
  StartWorkerPool(RmGetnCores());
  return REC_OK;
}

RECERR ImgQuit() {
  LNNUnload();
  StopWorkerPool();
  return REC_OK;
}

// Works on settings and session data alone; the enhancement limits keep their values, since they
// belong to the process.
RECERR ImgSetDefault() {
  for (CSetting* setting : std::initializer_list<CSetting*>{&sts_ImgBinarizationSecondaryMode,
                                                            &sts_ImgBinarizationPrimaryMode,
                                                            &sts_ImgBinarizationThreshold,
                                                            &sts_ImgBinarizationBrightness,
                                                            &sts_imgResolEnhancement,
                                                            &sts_ImgInvert,
                                                            &sts_imgDeskew,
                                                            &sts_imgRotation,
                                                            &sts_ImgDeskewSlope,
                                                            &sts_ImgStretchMode,
                                                            &sts_ImgLineOrder,
                                                            &sts_ImgPadding,
                                                            &sts_ImgRGBOrder,
                                                            &sts_imgDespeckleMode,
                                                            &sts_imgViewDownsample,
                                                            &sts_ImgViewAntialiasing,
                                                            &sts_imgKeepOriginalImage,
                                                            &sts_ImgFaxCorrectionEnabled,
                                                            &sts_ImgThumbnailSizeX,
                                                            &sts_ImgThumbnailSizeY,
                                                            &sts_ImgThumbnailBitsPerPixel,
                                                            &sts_ImgThumbnailColor}) {
    setting->SetToDefault();
  }
  // A fresh record puts the progress back to idle and the host's image back to 1 bit at 300 dpi.
  // The host's bitmap is only forgotten, not released.
  ImgGetSessionImgData() = {};
  return REC_OK;
}

SessionImgData& ImgGetSessionImgData() { return session_data.Current(); }

EnhancementLimits ImgGetEnhRes() { return enhancement_limits; }
void ImgSetEnhRes(EnhancementLimits limits) { enhancement_limits = limits; }

// Mind the pairing: this reads the primary mode, while ImgGetBinarizationMode reads the secondary
// one.
IMG_CONVERSION ImgGetConvMode() { return sts_ImgBinarizationPrimaryMode.As<IMG_CONVERSION>(); }
IMG_CONVERSION ImgGetBinarizationMode() { return sts_ImgBinarizationSecondaryMode.As<IMG_CONVERSION>(); }
int ImgGetBinarizationPrimaryModeAutoMethod() { return sts_ImgBinarizationPrimaryModeAutoMethod; }
int ImgGetBrightness() { return sts_ImgBinarizationBrightness; }
int ImgGetThreshold() { return sts_ImgBinarizationThreshold; }
IMG_RESENH ImgGetResolEnhancement() { return sts_imgResolEnhancement.As<IMG_RESENH>(); }
IMG_DESKEW ImgGetDeskew() { return sts_imgDeskew.As<IMG_DESKEW>(); }
int ImgGetSlope() { return sts_ImgDeskewSlope; }

int ImgGetPreProcTradeOff() {
  const int own = PreprocessingTradeOff();
  // Only -1 hands over to recognition; a trade-off of 0 counts as set and is returned.
  return own != kNotSet ? own : RecognitionTradeOff();
}

IMG_STRETCHMODE ImgGetStretchMode() { return sts_ImgStretchMode.As<IMG_STRETCHMODE>(); }

IMG_LINEORDER ImgGetLineOrder() {
  Trace(LogModule::kImage, "ImgGetLineOrder(void)");
  return sts_ImgLineOrder.As<IMG_LINEORDER>();
}

IMG_PADDING ImgGetLinePadding() {
  Trace(LogModule::kImage, "ImgGetLinePadding(void)");
  return sts_ImgPadding.As<IMG_PADDING>();
}

IMG_RGBORDER ImgGetRGBOrder() {
  Trace(LogModule::kImage, "ImgGetRGBOrder(void)");
  return sts_ImgRGBOrder.As<IMG_RGBORDER>();
}

int GetReconstAngle() { return sts_ImgReconstructAngle; }
void ImgSetReconstAngle(int angle) { sts_ImgReconstructAngle = angle; }
bool ImgGetInterpolation() { return sts_ImgEnableInterpolation; }
void ImgSetInterpolation(bool enabled) { sts_ImgEnableInterpolation = enabled; }
int GetDeskewPadding() { return sts_ImgDeskewPadding; }
void ImgSetDeskewPaddingValue(int value) { sts_ImgDeskewPadding = value; }

uint8_t GetDeskewPaddingValue(const CImage* image) {
  const int setting = GetDeskewPadding();
  // The cast covers both branches and keeps the lowest byte: a setting of 255 gives 255, 256 gives
  // 0, and a padding value of 0xFFFFFF gives 255. The image is read only when the setting is -1,
  // and must not be null then.
  return static_cast<uint8_t>(setting == kNotSet ? image->GetPaddingValue() : setting);
}

}  // namespace velmora
