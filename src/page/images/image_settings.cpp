// The image settings of a page, and what preprocessing has measured on it.
#include <utility>

#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "page/coordinates/truncate.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"

namespace velmora {
namespace {

constexpr int kWeightSum = 256;
constexpr GrayWeights kNeutral;
// Serves both as the value stored for a zero sum and as the mark by which GetDropOutColorWeights
// recognises that no colour is dropped.
constexpr std::array kNeutralWeights = {kNeutral.red, kNeutral.green, kNeutral.blue};

// Marks the page changed when the value differs, and returns the former.
template <class Value>
Value Update(CPage& page, Value& field, Value value) {
  // Some callers already hold the page lock when they come here, so the lock has to nest.
  const PageLock lock(page);
  if (field != value) page.OnPageChanged();
  return std::exchange(field, value);
}

// These fields count as a change whatever their value.
void ReplacePreprocField(CPage& page, uint32_t mask, uint32_t value) {
  page.SetPreprocFlags(mask, value);
  page.OnPageChanged();
}

// Scales a weight so that the three add up to about 256. The sum must not be zero. Integer
// division cuts towards zero, so half the sum is added with the sign of the weight to round to the
// nearest: 2 of 3 gives (512 + 1) / 3 = 171, and 1 of 3 gives 257 / 3 = 85. Three equal weights
// thus come to 255, not 256.
int NormalisedWeight(int64_t weight, int64_t sum) {
  // With a negative sum both signs are turned, which leaves the quotient as it was and lets the
  // rounding below count on a positive divisor.
  if (sum < 0) return NormalisedWeight(-weight, -sum);
  const int64_t half = weight < 0 ? -(sum / 2) : sum / 2;
  return static_cast<int>((kWeightSum * weight + half) / sum);
}

// The lower bound keeps a strong reduction from ending below a usable value. With 1 a resolution
// never becomes zero; with 0 one that is unknown may stay zero.
SIZE ScaledResolution(SIZE resolution, double x_factor, double y_factor, int least) {
  return {std::max(least, RoundCoordinate(resolution.cx * x_factor)),
          std::max(least, RoundCoordinate(resolution.cy * y_factor))};
}

}  // namespace

int CPage::GetFaxCorrection() const { return GetPreprocFlags(Preproc::kFaxCorrected) != 0; }
void CPage::SetFaxCorrection() { SetPreprocFlags(Preproc::kFaxCorrected, Preproc::kAll); }
int CPage::GetInversion() const { return GetPreprocFlags(Preproc::kInverted) != 0; }
void CPage::SetInversion(int inverted) { SetPreprocFlags(Preproc::kInverted, inverted ? Preproc::kAll : 0u); }
uint32_t CPage::GetBookSide() const { return GetPreprocFlags(Preproc::kBookSideMask); }
void CPage::SetBookSide(uint32_t side) { ReplacePreprocField(*this, side, side); }
uint32_t CPage::GetFilterType() const { return GetPreprocFlags(Preproc::kFilterTypeMask); }
void CPage::SetFilterType(uint32_t type) { ReplacePreprocField(*this, Preproc::kFilterTypeMask, type); }
uint32_t CPage::GetOcrRes() const { return GetPreprocFlags(Preproc::kOcrResMask); }
void CPage::SetOcrRes(uint32_t resolution) { ReplacePreprocField(*this, Preproc::kOcrResMask, resolution); }

IMG_RESENH CPage::GetResEnh() const { return state_->settings.resolution_enhancement; }

void CPage::SetResEnh(IMG_RESENH mode) {
  const PageLock lock(*this);
  state_->settings.resolution_enhancement = mode;
  OnPageChanged();
}

bool CPage::GetResEnhBW() const { return state_->settings.enhance_black_and_white; }
void CPage::SetResEnhBW(bool enabled) { state_->settings.enhance_black_and_white = enabled; }
int CPage::GetBinMode() const { return state_->settings.binarization_mode; }
int CPage::GetSecondaryBinMethod() const { return state_->settings.secondary_method; }
int CPage::GetThreshold() const { return state_->settings.threshold; }
int CPage::GetBrightness() const { return state_->settings.brightness; }
int CPage::GetTradeOff() const { return state_->settings.trade_off; }
int CPage::GetDownsample() const { return state_->settings.downsample; }

// The three values are written in either case; the result only tells whether they differ from the
// neutral ones. None of the pointers may be null.
bool CPage::GetDropOutColorWeights(int* red, int* green, int* blue) const {
  const PageLock lock(*this);
  const std::array<int, 3>& weights = state_->settings.dropout_weights;
  *red = weights[0];
  *green = weights[1];
  *blue = weights[2];
  return weights != kNeutralWeights;
}

void CPage::SetDropOutColorWeights(int red, int green, int blue) {
  const PageLock lock(*this);
  // Added in 64 bits, since three large int values could overflow. A sum of zero cannot be divided
  // by and selects the neutral weights. The weights 1, 2, 1 are stored as 64, 128, 64.
  const int64_t sum = int64_t{red} + green + blue;
  state_->settings.dropout_weights =
      sum == 0 ? kNeutralWeights
               : std::array{NormalisedWeight(red, sum), NormalisedWeight(green, sum), NormalisedWeight(blue, sum)};
}

// Despeckling, dithering and large-noise removal are separate bits of one settings byte.
int CPage::GetDespeckle() const { return (state_->settings.despeckle & PreprocSettings::kDespeckle) != 0; }
int CPage::GetDithering() const { return (state_->settings.despeckle & PreprocSettings::kDithering) != 0; }
int CPage::GetLargeNoiseDespeckle() const { return (state_->settings.despeckle & PreprocSettings::kLargeNoise) != 0; }

void CPage::SetDespeckle(int on) {
  const PageLock lock(*this);
  uint8_t& bits = state_->settings.despeckle;
  // Switching on keeps the other bits of the byte, while switching off stores 0 and so clears
  // dithering and large-noise removal as well. The page is marked changed only if the byte
  // differs.
  Update(*this, bits, static_cast<uint8_t>(on ? bits | PreprocSettings::kDespeckle : 0));
}

SIZE CPage::GetOriginalSize() const { return state_->original.size; }
SIZE CPage::GetOriginalDPI() const { return state_->original.resolution; }
SIZE CPage::GetActOriginalDPI() const { return state_->original.actual_resolution; }
IMF_TYPE CPage::GetImfType() const { return state_->original.file_type; }
void CPage::SetImfType(IMF_TYPE type) { state_->original.file_type = type; }
IMG_ROTATE CPage::GetOrientation() const { return state_->original.orientation; }

// The data stream is given the same resolution, so that it agrees with the page's record.
void CPage::SetActOriginalDPI(SIZE resolution) {
  state_->original.actual_resolution = resolution;
  SetDataStreamResolution(resolution);
}

// Filled from the page's record of the original, so it works without an original image in its
// slot. The resolution is the actual one, which SetImgResolution may have rescaled, and the bytes
// per line are given as 0.
void CPage::GetOriginalImgInfo(_IMG_INFO* info) const {
  const PageLock lock(*this);
  const OriginalImage& original = state_->original;
  *info = {.Size = original.size,
           .DPI = original.actual_resolution,
           .BytesPerLine = 0,
           .IsPalette = original.has_palette,
           .BitsPerPixel = original.bits_per_pixel,
           .ExifHandle = ExifHandle()};
}

// True when width and height were exchanged. The exchange works on the stored values, so a 2480 by
// 3508 original becomes 3508 by 2480, and a second call with a quarter turn would turn it back.
bool CPage::SetOrientation(IMG_ROTATE orientation) {
  OriginalImage& original = state_->original;
  original.orientation = orientation;
  if (!IsQuarterTurn(orientation)) return false;
  std::swap(original.size.cx, original.size.cy);
  std::swap(original.resolution.cx, original.resolution.cy);
  return true;
}

// Gives the current image the new resolution and scales the others by the same ratio, so that
// their physical sizes stay in step. Going from 200 to 300 gives a factor of 1.5, and a derived
// image at 100 goes to 150. If the current image already has this resolution nothing is done, and
// the estimated mark stays as it was.
void CPage::SetImgResolution(SIZE resolution, bool estimated) {
  const PageLock lock(*this);
  CImage* current = GetImage(II_CURRENT);
  if (!current || current->GetResolution() == resolution) return;
  // An unknown former resolution of 0 gives no ratio, so the other images then keep theirs.
  const auto factor = [](int to, int from) { return from > 0 ? static_cast<double>(to) / from : 1.0; };
  const double x_factor = factor(resolution.cx, current->GetResolution().cx);
  const double y_factor = factor(resolution.cy, current->GetResolution().cy);
  // Both factors must be worked out before this line, which overwrites the resolution they are
  // measured from.
  current->SetResolution(resolution);
  OnPageChanged();
  SetActOriginalDPI(ScaledResolution(GetActOriginalDPI(), x_factor, y_factor, 0));

  for (const IMAGEINDEX ii : kImageSlots) {
    CImage* image = state_->images.Distinct(ii);
    if (!image || image == current) continue;
    // Slots before II_CURRENT hold the page as it was before rotation. After a quarter turn their
    // x axis is the current image's y axis, so the factors change places: with 1.5 across and 1
    // down, an original at 200 by 200 becomes 200 by 300.
    const bool crosswise = ii < II_CURRENT && IsQuarterTurn(GetRotation());
    image->SetResolution(
        ScaledResolution(image->GetResolution(), crosswise ? y_factor : x_factor, crosswise ? x_factor : y_factor, 1));
  }
  // An exact resolution clears the flag, and leaves the former estimate in place. Only the
  // horizontal value is kept as the estimate.
  SetPageFlag(PageFlag::kResolutionChanged, estimated);
  if (estimated) SetEstimatedDPI(resolution.cx);
}

IMG_ROTATE CPage::GetRotation() const { return state_->measures.rotation; }

// The turn holds a number of quarter turns in its value modulo 4, and possibly the mirror bit. It
// is added to the rotation so far, not put in its place.
void CPage::AdjustRotation(uint8_t turn) {
  if (turn == 0) return;
  const PageLock lock(*this);
  PageMeasures& measures = state_->measures;
  const int mirror = turn & kRotationMirrorBit;
  if (mirror) {
    // Mirroring makes a line that rose fall, so the measured slopes change sign.
    measures.slope = -measures.slope;
    // A slope that was never measured stays unmeasured rather than turning into a measured one.
    if (measures.actual_slope != kSlopeNotMeasured) measures.actual_slope = -measures.actual_slope;
  }
  measures.rotation = CombineRotations(measures.rotation, static_cast<IMG_ROTATE>((ROT_NO + turn % 4) | mirror));
  OnPageChanged();
}

int CPage::GetSlope() const { return state_->measures.slope; }

void CPage::AdjustSlope(int added) {
  // Held over both the reading and the storing, or two threads adding at once could lose one of
  // the amounts. Adding 0 does not mark the page changed.
  const PageLock lock(*this);
  Update(*this, state_->measures.slope, GetSlope() + added);
}

int CPage::GetActSlope() const { return state_->measures.actual_slope; }
void CPage::SetActSlope(int slope) { Update(*this, state_->measures.actual_slope, slope); }
float CPage::GetPageGradient() const { return state_->measures.gradient; }
// Stored without marking the page changed, as are the x-height, the estimated resolution and the
// descriptor. The colours, the actual slope and the filling method go through Update, which does
// mark it.
void CPage::SetPageGradient(float gradient) { state_->measures.gradient = gradient; }
uint16_t CPage::GetXHeight() const { return state_->measures.x_height; }
void CPage::SetXHeight(uint16_t height) { state_->measures.x_height = height; }
int CPage::GetEstimatedDPI() const { return state_->measures.estimated_resolution; }
void CPage::SetEstimatedDPI(int resolution) { state_->measures.estimated_resolution = resolution; }
COLORREF CPage::GetTransparentColor() const { return state_->measures.transparent_color; }
// Hands back the former colour, so that a caller can restore it later.
COLORREF CPage::SetTransparentColor(COLORREF color) { return Update(*this, state_->measures.transparent_color, color); }
COLORREF CPage::GetPageColor() const { return state_->measures.page_color; }
COLORREF CPage::SetPageColor(COLORREF color) { return Update(*this, state_->measures.page_color, color); }
FILLINGMETHOD CPage::GetDetectedFM() const { return state_->measures.detected_filling_method; }
void CPage::SetDetectedFM(FILLINGMETHOD method) { Update(*this, state_->measures.detected_filling_method, method); }
unsigned CPage::GetPageDescriptor() const { return state_->measures.descriptor; }
void CPage::SetPageDescriptor(unsigned descriptor) { state_->measures.descriptor = descriptor; }

}  // namespace velmora
