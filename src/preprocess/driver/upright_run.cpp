#include "preprocess/driver/upright_run.h"

#include <cmath>

#include "core/settings/keys/image.h"
#include "core/settings/keys/times.h"
#include "image/image_settings.h"
#include "imaging/binarize/enlargement.h"
#include "page/characters/page_languages.h"
#include "page/characters/page_scripts.h"
#include "page/images/binarize_options.h"
#include "page/images/page_image_settings.h"
#include "preprocess/auto_invert.h"
#include "preprocess/bwres/resolution_enhancement.h"
#include "preprocess/derived_images.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/driver/ports.h"
#include "preprocess/preprocess.h"
#include "preprocess/skew/skew_detection.h"
#include "support/log.h"

namespace velmora {
namespace {

// Receives that of the last detection.
INT_THRESHOLD img_deskew_confidence("img_deskew_confidence", 0);

constexpr int kFullConfidence = 100;
constexpr int kHighestDoubtfulConfidence = 5;
// The least confidence of a detected turn that its test readings decided, not guessed.
constexpr int kSureConfidence = 50;
constexpr int kOrientationSteps = 8;
constexpr double kRateTolerance = 0.1;

const PreprocessEnginePort& Engines() { return *preprocess_engine_port; }

RECERR ReportStep() { return PreprocCallback() == REC_OK ? REC_OK : SetError(API_USERABORT_ERR); }

bool IsBitonal(const CPage& page) { return page.GetImage(II_CURRENT)->GetBitsPerPixel() == 1; }

// Preprocessing can do without the languages.
void FillLanguages(CPage& page, LanguageLevel level, bool force, IMG_ROTATE* rotation = nullptr) {
  if (const RECERR result = FillPageLanguage(page, level, force, rotation); Failed(result)) {
    LogError(LogModule::kApi, "FillPageLanguage: 0x%x", result);
  }
}

bool InvertBWImage(CPage& page) {
  if (page.GetImage(II_BW) == page.GetImage(II_CURRENT) && !page.SeparateImage(II_BW)) return false;
  return page.GetImage(II_BW)->InvertRect(nullptr);
}

}  // namespace

UprightRun::UprightRun(CPage& page, PreprocProgress& progress)
    : page_(page), progress_(progress), despeckler_(page.GetTradeOff()) {}

RECERR UprightRun::Run() {
  page_.ChrStrucInit();
  if (!page_.GetPreprocFlags(Preproc::kNoPixels)) {
    RETURN_IF_FAILED(ResolveModes());
    RETURN_IF_FAILED(Detect());
  } else {
    if (page_.isTextualPdf()) FillLanguages(page_, LanguageLevel::kRecognition, false);
    RETURN_IF_FAILED(SetUpsideDownTextUpright());
  }
  RETURN_IF_FAILED(ReportStep());
  RETURN_IF_FAILED(MakeFinalImage());
  FillLanguages(page_, LanguageLevel::kRecognition, false);
  return ReportStep();
}

// A page read from its text layer alone has no pixels to turn. Where its text stands upside down, the page's frame
// is still turned by half a turn, as the pixels of a page would be: its letters are then zoned, parsed and ordered
// as upright text, and the page's transform brings their boxes back onto the page as drawn.
RECERR UprightRun::SetUpsideDownTextUpright() {
  if (ImgGetRotation(&page_) != ROT_AUTO || page_.GetRotation() != ROT_NO || !IsPdfTextUpsideDown(page_)) return REC_OK;
  return ImgRotate(page_, ROT_DOWN);
}

RECERR UprightRun::ResolveModes() {
  deskew_ = page_.IsScreenCapture() ? DSK_NO : ImgGetDeskew();
  if (deskew_ != DSK_NO && deskew_ != DSK_SET) deskew_ = DSK_AUTO;
  inversion_ = ImgGetInvert(&page_);
  rotation_ = ImgGetRotation(&page_);
  res_enh_ = page_.GetResEnh();
  if (page_.isTextualPdf()) deskew_ = DSK_NO, inversion_ = INV_NO, res_enh_ = RE_NO;

  if (!img_proba && IsBitonal(page_)) {
    const TimedStep time(sts_TimesPreprocessTmpBWImg);
    if (!GetBWImg(&page_, nullptr, &despeckler_, nullptr)) return GetImgErrorCode();
  }
  if (!IsDetectSingleLanguage()) {
    FillLanguages(page_, LanguageLevel::kRecognition, false, &rotation_of_languages_);
    ApplyScriptPreprocSwitches(page_, rotation_, deskew_);
  }
  asian_fast_path_ = TakesAsianFastPath();
  return REC_OK;
}

bool UprightRun::TakesAsianFastPath() {
  const bool asian = IsDetectSingleLanguage() ? Engines().IsNonLatinLanguageSet()
                                              : sts_ImgRotationFastAsian && rotation_ == ROT_AUTO &&
                                                    Engines().IsAsianPageForPreprocess(page_);
  return asian && (!IsBitonal(page_) || BWResEnhStep(&page_) == Enlargement::kNone);
}

bool UprightRun::IsDetectionSkipped() const { return deskew_ == DSK_NO || page_.GetTradeOff() == kFastTradeOff; }

RECERR UprightRun::Detect() {
  for (bool first_pass = true;; first_pass = false) {
    RETURN_IF_FAILED(PrepareDetectionImage(first_pass));
    RETURN_IF_FAILED(Invert());
    RETURN_IF_FAILED(ReportStep());
    SettleLanguages();

    const TimedStep time(sts_TimesPreprocessRotDsk);
    if (deskew_ == DSK_NO) return Rotate();
    if (deskew_ == DSK_SET) return DeskewBySetSlope();
    POINT slope = SlopePoint(ROT_NO, 0);
    int confidence = kFullConfidence;
    RETURN_IF_FAILED(MeasureSlope(slope, confidence));
    if (first_pass && confidence <= kHighestDoubtfulConfidence && PrepareSecondPass()) continue;
    if (IsMadeAtAnotherRate()) page_.DropImage(II_BW);
    return Deskew(slope, false);
  }
}

RECERR UprightRun::PrepareDetectionImage(bool first_pass) {
  if (sts_ImgFaxCorrectionEnabled && IsBitonal(page_)) {
    const TimedStep time(sts_TimesPreprocessFax);
    RETURN_IF_FAILED(ImgFaxCorrection(page_));
  }
  RETURN_IF_FAILED(ReportStep());

  const TimedStep time(sts_TimesPreprocessTmpBWImg);
  ImagePtr provisional;
  if (first_pass && !asian_fast_path_ && !IsDetectionSkipped()) {
    CImage* image = nullptr;
    RETURN_IF_FAILED(GetBWImgForDetect(&page_, &image, &provisional));
  }
  provisional_image_ = provisional != nullptr;
  if (provisional && !page_.Attach(II_BW, std::move(provisional))) return SetImgErrorCodeFromLast();
  const CImage* image = GetBWImg(&page_);
  if (!image) return GetImgErrorCode();
  if (first_pass) page_.SetPageFlag(PageFlag::kGeneratedCharacters, Engines().GeneratedChars(*image));
  return REC_OK;
}

RECERR UprightRun::Invert() {
  const TimedStep time(sts_TimesPreprocessInversion);
  if (inversion_ == INV_YES) {
    if (!InvertBWImage(page_)) return GetImgErrorCode();
    page_.SetInversion(!page_.GetInversion());
    page_.SetPreprocFlags(Preproc::kAutoInversionMask, Preproc::kAutoInversionApplied);
    inverted_ = true;
  } else if (inversion_ == INV_AUTO) {
    if (!ImageAutoInvertRect(&page_, nullptr, false)) return GetImgErrorCode();
    inverted_ = page_.GetPreprocFlags(Preproc::kAutoInversionMask) == Preproc::kAutoInversionApplied;
  }
  return REC_OK;
}

void UprightRun::SettleLanguages() {
  FillLanguages(page_, LanguageLevel::kOrientation, true, &rotation_of_languages_);
  ApplyScriptPreprocSwitches(page_, rotation_, deskew_);
  if (!sts_ImgRotationFastAsian || rotation_ != ROT_AUTO || !Engines().IsAsianPageForPreprocess(page_)) return;
  if (rotation_of_languages_ != ROT_AUTO) {
    rotation_ = rotation_of_languages_;
  } else if (!IsDetectSingleLanguage() && !sts_EnableCCJKRecognition &&
             !Engines().DetectPageAsianScript(page_, nullptr)) {
    detection_flags_ = kSkewIgnoreAsian;
  }
}

RECERR UprightRun::FindRotation(int slope, IMG_ROTATE& rotation) {
  if (rotation_ != ROT_AUTO) {
    rotation = rotation_;
    progress_.Skip(kOrientationSteps);
    return ReportStep();
  }
  // The text layer of a page states how its text stands, where the pixels only suggest it: the Asian reader's trial
  // readings of a few lines of Arabic can take a turned window for the upright one, and the merge would then take the
  // readings of the turned image over the text layer's letters.
  if (deskew_ == DSK_NO && page_.isTextualPdf() && GetPdfTextRotation(page_, &rotation)) return REC_OK;
  CImage* image = page_.GetImage(II_BW);
  if (IsAsianOrArabicPage(page_) && detection_flags_ != kSkewIgnoreAsian) {
    return Engines().AsianDetectSkewAndOrientation(*image, nullptr, &rotation);
  }
  int confidence = 0;
  RETURN_IF_FAILED(ImgResult(ImageOrientDetect(&page_, image, slope, &rotation, detection_flags_, &confidence)));
  // The shape test of the scripts may see no Arabic on a page of few lines, or on one that lies on its side. The
  // detection from the letters then finds the lines running down the page, but where its test readings of joined
  // script tell nothing it takes one of the two quarter turns as a guess: half of such pages came out upside down.
  // That guess is left to the reading of the page in each of its turns with the Arabic data, which keeps the page as
  // it stands unless a turn reads clearly better. A page of Latin text on its side reads clearly one way up, and
  // keeps the turn its test readings found.
  if (IsArabicPage(page_) && (rotation == ROT_LEFT || rotation == ROT_RIGHT) && confidence < kSureConfidence) {
    return Engines().AsianDetectSkewAndOrientation(*image, nullptr, &rotation);
  }
  return REC_OK;
}

RECERR UprightRun::MeasureSlope(POINT& slope, int& confidence) {
  CImage* image = page_.GetImage(II_BW);
  if (!IsAsianOrArabicPage(page_) || detection_flags_ == kSkewIgnoreAsian) {
    if (!ImageSkewDetect(&page_, image, rotation_, &slope, &confidence, detection_flags_)) return GetImgErrorCode();
    img_deskew_confidence = confidence;
    return REC_OK;
  }

  int skew = 0;
  IMG_ROTATE rotation = rotation_;
  IMG_ROTATE* const wanted = rotation_ == ROT_AUTO ? &rotation : nullptr;
  if (img_deskew_Asian_Tsinghua || IsArabicPage(page_)) {
    RETURN_IF_FAILED(Engines().AsianDetectSkewAndOrientation(*image, &skew, wanted));
  } else {
    if (!ImageSkewDetect(&page_, image, ROT_NO, &slope, nullptr, 0)) return GetImgErrorCode();
    skew = SlopeToRotation(slope).PerThousand();
    if (wanted) RETURN_IF_FAILED(Engines().AsianDetectSkewAndOrientation(*image, nullptr, wanted));
  }
  slope = SlopePoint(rotation, skew);
  return REC_OK;
}

// When hardly any text was found, the image may be to blame: a provisional one, or one that was wrongly inverted.
bool UprightRun::PrepareSecondPass() {
  if (provisional_image_) return page_.DropImage(II_BW);
  if (!inverted_ || inversion_ != INV_AUTO || !InvertBWImage(page_)) return false;
  page_.SetInversion(!page_.GetInversion());
  page_.SetPreprocFlags(Preproc::kAutoInversionMask, Preproc::kAutoInversionChecked);
  inverted_ = false;
  inversion_ = INV_NO;
  return true;
}

RECERR UprightRun::Rotate() {
  IMG_ROTATE rotation = ROT_NO;
  RETURN_IF_FAILED(FindRotation(kMeasureSlope, rotation));
  progress_.Skip(1);
  RETURN_IF_FAILED(ReportStep());
  if (provisional_image_ || page_.GetEstimatedDPI() != 0) page_.DropImage(II_BW);
  return ImgRotate(page_, rotation);
}

RECERR UprightRun::DeskewBySetSlope() {
  IMG_ROTATE rotation = ROT_NO;
  RETURN_IF_FAILED(FindRotation(ImgGetSlope(), rotation));
  return Deskew(SlopePoint(rotation, ImgGetSlope()), true);
}

RECERR UprightRun::Deskew(POINT slope, bool keep_page_size) {
  if (provisional_image_) page_.DropImage(II_BW);
  return ImgResult(ImageRotateAndDeskew(&page_, &slope, EnlargementToFill(), kUsualMinSlope, false, keep_page_size));
}

// Detection may have corrected the resolution by which the image was enlarged.
bool UprightRun::IsMadeAtAnotherRate() const {
  if (provisional_image_ || IsBitonal(page_)) return false;
  const Enlargement step = ImgResEnhStep(page_.GetImage(II_CURRENT), res_enh_, BinarizeOptionsOf(page_));
  if (step > Enlargement::kDouble) return false;
  return std::abs(page_.GetEnhRatePre2Ocr() - Enlarged(2, step) / 2.0) > kRateTolerance;
}

// Enlarging before the rotation loses less than enlarging after it.
CImage* UprightRun::EnlargementToFill() {
  const CImage& current = *page_.GetImage(II_CURRENT);
  const int bits = current.GetBitsPerPixel();
  if (IsDetectionSkipped() || (bits != 8 && bits != 24) || res_enh_ == RE_NO) return nullptr;
  const SIZE resolution = current.GetResolution();
  return res_enh_ == RE_YES || std::max(resolution.cx, resolution.cy) <= ImgGetEnhRes().upper ? &enlargement_ : nullptr;
}

RECERR UprightRun::MakeFinalImage() {
  const TimedStep time(sts_TimesPreprocessBinarization);
  if (page_.GetImage(II_BW)) {
    if (IsBitonal(page_)) despeckler_.ApplyNoiseMap(&page_);
    return REC_OK;
  }

  // A new image knows nothing of what was found out about its predecessor.
  const bool found_positive = page_.GetPreprocFlags(Preproc::kAutoInversionMask) == Preproc::kAutoInversionChecked;
  if (!GetBWImg(&page_, enlargement_.HasPixels() ? &enlargement_ : nullptr, nullptr, nullptr)) return GetImgErrorCode();
  if (inverted_) {
    if (!InvertBWImage(page_)) return GetImgErrorCode();
    page_.SetPreprocFlags(Preproc::kAutoInversionMask | Preproc::kInverted,
                          Preproc::kAutoInversionApplied | Preproc::kInverted);
  } else if (found_positive) {
    page_.SetPreprocFlags(Preproc::kAutoInversionMask, Preproc::kAutoInversionChecked);
  }
  return REC_OK;
}

}  // namespace velmora
