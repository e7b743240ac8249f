// Between the current image, the OCR image and twips: plain scales, each with its own rounding.
#include <optional>

#include "image/image.h"
#include "page/coordinates/truncate.h"
#include "page/page_state.h"

namespace velmora {
namespace {

constexpr float kTwipsPerInch = 1440;

// Downward for negative values too: -0.5 gives -1, where truncation alone would give 0. Saturation
// and the handling of NaN come from TruncateCoordinate.
int Floor(double value) { return TruncateCoordinate(std::floor(value)); }

std::span<POINT> Points(POINT* points, int count) { return {points, static_cast<size_t>(std::max(count, 0))}; }

// Two corners are enough, since a plain scale neither turns nor slants. They are copies, so `in`
// and `out` may be the same object; a failure leaves `out` empty.
RECERR ScaleRect(const CPage& page, RECERR (CPage::*scale)(POINT*, int) const, const RECT& in, RECT& out) {
  POINT corners[] = {{in.left, in.top}, {in.right, in.bottom}};
  const RECERR result = (page.*scale)(corners, 2);
  out = Failed(result) ? RECT{} : RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return result;
}

// The resolution that the OCR image has or would have; 0 x 0 on a page without images.
SIZE OcrResolution(const CPage& page) {
  // An image that exists is asked first. Otherwise the value is derived from the current image, or
  // from the original by way of the fax correction and quarter turn, and then scaled by the OCR
  // rate.
  const ImageSlots& slots = page.State().images;
  if (slots[II_OCR]) return slots[II_OCR]->GetResolution();
  if (slots[II_BW]) return slots[II_BW]->GetResolution();
  SIZE resolution{};
  if (slots[II_CURRENT]) {
    resolution = slots[II_CURRENT]->GetResolution();
  } else if (slots[II_ORIGINAL]) {
    page.TransOr2Pre(slots[II_ORIGINAL]->GetResolution(), resolution);
  }
  page.TransPre2Ocr(resolution, resolution);
  return resolution;
}

struct Factors {
  float x;
  float y;
};

enum class Toward { kTwips, kPixels };

std::optional<Factors> TwipsFactors(const CPage& page, Toward toward) {
  // The size conversions that OcrResolution calls lock the page again, so the lock has to allow
  // nesting.
  const PageLock lock(page);
  const SIZE resolution = OcrResolution(page);
  // Keeps a missing resolution from becoming a division by zero; the callers then report
  // API_PARAMETER_ERR and leave their output alone.
  if (resolution.cx <= 0 || resolution.cy <= 0) return std::nullopt;
  const auto factor = [&](int dpi) {
    // At 300 dpi the factor toward twips is 1440 / 300 = 4.8, so 100 pixels are 480 twips; the way
    // back uses 300 / 1440.
    return toward == Toward::kTwips ? kTwipsPerInch / static_cast<float>(dpi) : static_cast<float>(dpi) / kTwipsPerInch;
  };
  return Factors{factor(resolution.cx), factor(resolution.cy)};
}

// In single precision, on which the coordinates in stored documents depend.
double Product(int value, float factor) { return static_cast<float>(value) * factor; }

RECERR ScaleTwips(const CPage& page, Toward toward, std::span<POINT> points) {
  const std::optional<Factors> factors = TwipsFactors(page, toward);
  if (!factors) return API_PARAMETER_ERR;
  // Adding a half and rounding down is to the nearest for negative coordinates too: -0.7 gives -1.
  // The sizes below go through RoundCoordinate, which would give 0.
  for (POINT& p : points) p = {Floor(Product(p.x, factors->x) + 0.5), Floor(Product(p.y, factors->y) + 0.5)};
  return REC_OK;
}

RECERR ScaleTwips(const CPage& page, Toward toward, const SIZE& in, SIZE& out) {
  const std::optional<Factors> factors = TwipsFactors(page, toward);
  if (!factors) return API_PARAMETER_ERR;
  out = {RoundCoordinate(Product(in.cx, factors->x)), RoundCoordinate(Product(in.cy, factors->y))};
  return REC_OK;
}

// The lock ends with this call; the callers convert with their copy of the rate.
double LockedRate(const CPage& page) {
  const PageLock lock(page);
  return page.GetEnhRatePre2Ocr();
}

}  // namespace

void CPage::TransPre2Ocr(double& x, double& y) const {
  x *= GetEnhRatePre2Ocr();
  y *= GetEnhRatePre2Ocr();
}

void CPage::TransOcr2Pre(double& x, double& y) const {
  x /= GetEnhRatePre2Ocr();
  y /= GetEnhRatePre2Ocr();
}

RECERR CPage::TransPre2Ocr(POINT* points, int count) const {
  const double rate = LockedRate(*this);
  // Rounds down, while TransOcr2Pre rounds to the nearest, so a round trip can lose a pixel. At
  // rate 0.5, 7 becomes 3 and returns as 6.
  for (POINT& p : Points(points, count)) p = {Floor(p.x * rate), Floor(p.y * rate)};
  return REC_OK;
}

RECERR CPage::TransOcr2Pre(POINT* points, int count) const {
  const double rate = LockedRate(*this);
  for (POINT& p : Points(points, count)) p = {Floor(p.x / rate + 0.5), Floor(p.y / rate + 0.5)};
  return REC_OK;
}

RECERR CPage::TransPre2Ocr(const SIZE& in, SIZE& out) const {
  const double rate = LockedRate(*this);
  // Both values are computed before `out` is written, so a size can be converted in place, as
  // OcrResolution does.
  out = {TruncateCoordinate(in.cx * rate), TruncateCoordinate(in.cy * rate)};
  return REC_OK;
}

RECERR CPage::TransOcr2Pre(const SIZE& in, SIZE& out) const {
  const double rate = LockedRate(*this);
  out = {RoundCoordinate(in.cx / rate), RoundCoordinate(in.cy / rate)};
  return REC_OK;
}

RECERR CPage::TransOcr2Twips(POINT* points, int count) const {
  return ScaleTwips(*this, Toward::kTwips, Points(points, count));
}

RECERR CPage::TransTwips2Ocr(POINT* points, int count) const {
  return ScaleTwips(*this, Toward::kPixels, Points(points, count));
}

RECERR CPage::TransOcr2Twips(const SIZE& in, SIZE& out) const { return ScaleTwips(*this, Toward::kTwips, in, out); }
RECERR CPage::TransTwips2Ocr(const SIZE& in, SIZE& out) const { return ScaleTwips(*this, Toward::kPixels, in, out); }

// The parameter type of ScaleRect selects the overload for points, so rectangles inherit its
// rounding and errors.
RECERR CPage::TransPre2Ocr(const RECT& in, RECT& out) const { return ScaleRect(*this, &CPage::TransPre2Ocr, in, out); }
RECERR CPage::TransOcr2Pre(const RECT& in, RECT& out) const { return ScaleRect(*this, &CPage::TransOcr2Pre, in, out); }

RECERR CPage::TransOcr2Twips(const RECT& in, RECT& out) const {
  return ScaleRect(*this, &CPage::TransOcr2Twips, in, out);
}

RECERR CPage::TransTwips2Ocr(const RECT& in, RECT& out) const {
  return ScaleRect(*this, &CPage::TransTwips2Ocr, in, out);
}

}  // namespace velmora
