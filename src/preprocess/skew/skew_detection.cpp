#include "preprocess/skew/skew_detection.h"

#include <cstdlib>
#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "image/kernels/resolution.h"
#include "page/page.h"
#include "preprocess/preprocess.h"
#include "preprocess/skew/char_size.h"
#include "preprocess/skew/up_down.h"

namespace velmora {

CIntSetting sts_MinLetterNum("Kernel.Img.Deskew.SkewDetect.MinLetterNum", 0, 20);

namespace {

CIntSetting sts_ForceTestRecognition("Kernel.Img.ForceTestRecognition", 0, 0);
// A test hook: 2 or more becomes 1 when a detection starts, and any other value than 0 becomes 1000 when the skew
// cannot be measured.
INT_THRESHOLD img_deskew_test("img_deskew_test", 0);
INT_THRESHOLD img_deskew_linebased("img_deskew_linebased", 0);  // read by nothing, but threshold files may name it
// Switches of debug windows and image dumps, which this library does not show: threshold files may still name them.
INT_THRESHOLD img_deskew_draw("img_deskew_draw", 0), img_deskew_displaylandscape("img_deskew_displaylandscape", 0),
    img_deskew_displayparenthesis("img_deskew_displayparenthesis", 0),
    img_deskew_displaytestimages("img_deskew_displaytestimages", 0),
    img_deskew_savetestimage("img_deskew_savetestimage", 0);

constexpr int kFullConfidence = 100;

struct Detection {
  IMG_ROTATE turn = ROT_NO;
  int slope = 0;
  int confidence = 0;
  bool landscape = false;
  bool is_axis_close = false;  // the letters spoke for both axes nearly alike
  size_t lines = 0;
};

// The test readings of a page taken for landscape give this confidence when they read no better one way round than the
// other: they then only guess which side is up.
constexpr int kGuessedSideConfidence = 5;

// A page taken for landscape by a close count of its letters, whose test readings could not tell one side from the
// other, has shown no text running down it: the dots of a light screen, which stand as thickly in rows as in
// columns, tip such a count either way.
bool IsGuessedLandscape(const Detection& detection) {
  return detection.landscape && detection.is_axis_close && detection.confidence <= kGuessedSideConfidence;
}

class DetectionPass {
 public:
  // A second pass takes the page as portrait.
  DetectionPass(CPage& page, const CImage& image, IMG_ROTATE rotation, int flags, bool is_second)
      : page_(page),
        image_(image),
        rotation_(rotation),
        axis_(is_second ? ROT_NO : rotation),
        flags_(flags),
        is_second_(is_second) {}

  // Nothing after an image error.
  std::optional<Detection> Run(int slope) {
    if (img_deskew_test >= 2) img_deskew_test = 1;
    SetImgErrorCode(REC_OK);
    std::optional<LetterSets> sets = CollectLetters(image_, WorkArea(), method_ == FM_DRAFTDOT9, scripts_.asian);
    if (!sets && GetImgErrorCode() != REC_OK) return {};
    if (sets) Progress();
    result_.slope = slope;
    const IMG_ROTATE given_turn = rotation_ == ROT_AUTO ? ROT_NO : rotation_;
    if (!sets) {
      // No letters could be taken from the page: nothing speaks against the turn it was given.
      NoteFailure();
      return Detection{.turn = given_turn, .confidence = kFullConfidence};
    }
    if (!Measure(*sets)) {
      NoteFailure();
      // A page taken for landscape whose lines then slope too steeply may be portrait after all: the second pass
      // looks at it so.
      return Detection{.turn = given_turn, .landscape = result_.landscape, .is_axis_close = result_.is_axis_close};
    }
    StepDone();
    DeskewLetterCentres(letters_, result_.landscape ? -result_.slope : result_.slope);

    CPage* owner = img_bin_resEnhRunCharsizedet ? image_.GetParentPage() : nullptr;
    const std::optional<int> corrected =
        owner ? EstimateCharSize(*owner, image_, letters_, scripts_.asian) : std::nullopt;
    const SIZE stated = corrected ? owner->GetImage(II_CURRENT)->GetResolution() : SIZE{};
    if (corrected) owner->SetImgResolution({*corrected, *corrected}, true);
    Orient();
    if (corrected && result_.confidence == 0) owner->SetImgResolution(stated, false);
    Progress();
    if (transposed_) result_.slope = -result_.slope;
    return result_;
  }

 private:
  void Progress() const {
    if (!(flags_ & kSkewSilent)) PreprocCallback();
  }
  // The steps between collecting the letters and the end report only in the first pass.
  void StepDone() const {
    if (!is_second_) Progress();
  }
  static void NoteFailure() {
    if (img_deskew_test) img_deskew_test = 1000;
  }
  static bool AreEnough(const SkewLetters& letters) { return std::ssize(letters) >= sts_MinLetterNum; }

  RECT WorkArea() const {
    const auto margin = [&](int length, int resolution) {
      return flags_ & kSkewNoMargin ? 0 : std::min(length, resolution / 10) / 30;
    };
    return Inflate(image_.Bounds(), -margin(image_.Width(), scale_.x), -margin(image_.Height(), scale_.y));
  }

  bool Measure(LetterSets& sets) {
    const bool given = result_.slope != kMeasureSlope;
    transposed_ = !sets.vertical.empty() && sets.vertical.size() >= sets.horizontal.size();
    letters_ = std::move(transposed_ ? sets.vertical : sets.horizontal);
    SkewLetters& others = transposed_ ? sets.horizontal : sets.vertical;
    if (!AreEnough(letters_)) {
      const CImage* current = page_.GetImage(II_CURRENT);
      if (const auto dpi = current ? SubstituteResolution(current->GetResolution()) : std::nullopt)
        page_.SetImgResolution({*dpi, *dpi}, true);
      return false;
    }

    bool measured = MeasureSkew();
    if (!measured) StepDone();
    if (!measured && !others.empty() && AreEnough(others)) {
      std::swap(letters_, others);
      result_.slope = kMeasureSlope;
      measured = MeasureSkew();
      measured ? void(transposed_ = !transposed_) : std::swap(letters_, others);
    }
    if (!measured) NoteFailure();
    return given || std::abs(result_.slope) <= SplitSlope::kSteepest;
  }

  bool MeasureSkew() {
    constexpr int kWorthRelinking = 101, kSteepestTrusted = 270;
    result_.landscape = DetectLandscape(letters_, scale_, axis_, &result_.is_axis_close);
    CountChains(letters_);
    if (flags_ & kSkewOrientationOnly) return true;
    if (result_.slope == kMeasureSlope) {
      MeasuredSkew measured = MeasureSkewFromChains(letters_);
      LinkReach reach = LinkReach::kLetters;
      if (!measured.slope) {
        // Too few letters stood near enough to the next to make lines: the words may stand far apart, as joined
        // script set in a monospaced face does. The first links stay when the longer ones make no lines either.
        SkewLetters farther = letters_;
        LinkLettersHorizontal(farther, scale_, 0, LinkReach::kWideGaps);
        if (MeasuredSkew wide = MeasureSkewFromChains(farther); wide.slope) {
          measured = wide;
          letters_ = std::move(farther);
          reach = LinkReach::kWideGaps;
        }
      }
      if (const std::optional<int> first = measured.slope; first && std::abs(*first) >= kWorthRelinking) {
        LinkLettersHorizontal(letters_, scale_, *first, reach);
        measured = MeasureSkewFromChains(letters_);
        measured.slope = measured.slope.value_or(*first);
      }
      uneven_ = measured.uneven;
      result_.slope = measured.slope.value_or(0) * (result_.landscape ? -1 : 1);
      if (!measured.slope) return false;
    }
    return std::abs(result_.slope) <= kSteepestTrusted;
  }

  void Orient() {
    constexpr int kSureStrength = 300;
    result_.confidence = kFullConfidence;
    result_.turn = rotation_ == ROT_AUTO ? ROT_NO : rotation_;
    if (rotation_ != ROT_AUTO || (!result_.landscape && flags_ & kSkewTrustPortrait)) return StepDone();

    const MeasuredPage measured = {page_,         image_, letters_, scripts_, scale_, result_.landscape,
                                   result_.slope, method_};
    UpDownEvidence evidence = DetectUpsideDown(measured);
    if (sts_ForceTestRecognition || scripts_.NeedsReading() || uneven_)
      evidence.sense = Sense::kUndecided, evidence.strength = 0;
    result_.lines = evidence.lines.size();
    StepDone();

    // Letters that rise above the line outnumber those that hang below it only in Latin script: Cyrillic and Greek
    // text, read with languages that do not say so, looks upside down to that count. The count alone therefore
    // only confirms an upright portrait page; a turn it asks for must be confirmed by reading sample lines.
    const bool would_turn = result_.landscape || evidence.sense == Sense::kUpsideDown;
    const bool is_sure = evidence.sense != Sense::kUndecided && !would_turn &&
                         evidence.strength >= kSureStrength + std::abs(result_.slope) * 3 / 2;
    const TestVerdict verdict =
        is_sure ? TestVerdict{evidence.sense} : OrientationByRecognition(measured, evidence, flags_ & kSkewNoRetry);
    result_.confidence = verdict.confidence;
    if (flags_ & kSkewNoRetry && (verdict.sense == Sense::kOtherAxis || verdict.confidence < 50)) return;
    if (result_.landscape) {
      result_.turn = verdict.sense == Sense::kUpright ? ROT_RIGHT : ROT_LEFT;
    } else if (verdict.sense == Sense::kUpsideDown) {
      result_.turn = ROT_DOWN;
    }
  }

  CPage& page_;
  const CImage& image_;
  const IMG_ROTATE rotation_, axis_;
  const int flags_;
  const bool is_second_;
  const SkewScale scale_{image_.GetResolution()};
  const PageScripts scripts_{page_, (flags_ & kSkewIgnoreAsian) != 0};
  const FILLINGMETHOD method_ = sts_OcrMgrDefaultFillingMethod == FM_DRAFTDOT9 ? FM_DRAFTDOT9 : FM_PLIXFONT;
  SkewLetters letters_;
  bool transposed_ = false;  // the letters are those of vertical Asian text
  bool uneven_ = false;
  Detection result_;
};

bool CheckImage(const CImage* image) { return image ? RequireDepth(*image, {1}) : SetImgErrorCodeB(IMG_NOIMAGE_ERR); }

}  // namespace

bool ImageSkewDetect(CPage* page, CImage* image, IMG_ROTATE rotation, POINT* slope, int* confidence, int flags) {
  if (!CheckImage(image)) return false;
  std::optional<Detection> best = DetectionPass(*page, *image, rotation, flags, false).Run(kMeasureSlope);
  if (!best) return false;
  if (rotation == ROT_AUTO && best->landscape && best->confidence <= 50) {
    const std::optional<Detection> portrait = DetectionPass(*page, *image, rotation, flags, true).Run(kMeasureSlope);
    if (!portrait) return false;
    const bool has_lines = portrait->lines >= best->lines / 16;
    const bool is_better = portrait->confidence > best->confidence && has_lines;
    if (is_better || portrait->confidence + best->confidence == 0 || (IsGuessedLandscape(*best) && has_lines))
      best = portrait;
  }
  if (CPage* owner = image->GetParentPage()) owner->SetActSlope(best->slope);
  *slope = SlopePoint(best->turn, best->slope);
  if (confidence) *confidence = best->confidence;
  return true;
}

bool ImageOrientDetect(CPage* page, CImage* image, int slope, IMG_ROTATE* rotation, int flags, int* confidence) {
  if (!image) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  *rotation = ROT_NO;
  if (confidence) *confidence = 0;
  // Letters are collected from the bits of a bilevel image: the bytes of a deeper one would read as noise.
  if (!CheckImage(image)) return false;
  const std::optional<Detection> found = DetectionPass(*page, *image, ROT_AUTO, flags, false).Run(slope);
  // The one pass has no portrait pass beside it to take a guessed quarter turn back.
  if (found) *rotation = IsGuessedLandscape(*found) ? ROT_NO : found->turn;
  if (found && confidence) *confidence = found->confidence;
  return found.has_value();
}

}  // namespace velmora
