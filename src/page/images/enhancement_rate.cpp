// The scale from the current image to the OCR image, and what has to follow when it changes.
#include <limits>

#include "image/image.h"
#include "imaging/binarize/enlargement.h"
#include "page/coordinates/truncate.h"
#include "page/images/binarize_options.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// Half of an odd length was rounded down.
bool IsOneAndAHalfTimes(int64_t enlarged, int64_t length) {
  return length != 0 && (2 * enlarged == 3 * length || 2 * enlarged + 1 == 3 * length);
}

float RateBetween(const CImage& current, const CImage& black_and_white) {
  if (IsOneAndAHalfTimes(black_and_white.Width(), current.Width()) ||
      IsOneAndAHalfTimes(black_and_white.Height(), current.Height())) {
    return 1.5f;
  }
  // Of width and resolution, the larger number gives the finer quotient.
  const bool by_resolution = current.GetResolution().cx > current.Width();
  const int to = by_resolution ? black_and_white.GetResolution().cx : black_and_white.Width();
  const int from = by_resolution ? current.GetResolution().cx : current.Width();
  return to > 0 && from > 0 ? static_cast<float>(to) / static_cast<float>(from) : 1.0f;
}

float RateOf(const CPage& page) {
  const CImage* current = page.State().images[II_CURRENT];
  if (const CImage* black_and_white = page.State().images[II_BW]) {
    return current ? RateBetween(*current, *black_and_white) : page.GetEnhRatePre2Ocr();
  }
  if (!current || current->GetBitsPerPixel() == 1) return 1.0f;
  return static_cast<float>(
      CalcEnhRate(current->GetResolution(), current->GetSize(), page.GetResEnh(), BinarizeOptionsOf(page)));
}

template <class Field>
void Scale(Field& field, float factor, int least = 0) {
  if (field == 0) return;
  const int scaled = RoundCoordinate(static_cast<float>(field) * factor);
  field = static_cast<Field>(std::clamp<int>(scaled, least, std::numeric_limits<Field>::max()));
}

void ScaleLetter(LETTER& letter, float factor) {
  for (uint16_t* field : {&letter.left, &letter.top, &letter.textSize, &letter.baseLine}) Scale(*field, factor);
  Scale(letter.width, factor, 1);
  Scale(letter.height, factor, 1);
  Scale(letter.measureA, factor);
  Scale(letter.measureB, factor);
}

}  // namespace

void CPage::SetEnhRatePre2Ocr(bool rescale) {
  const PageLock lock(*this);
  PageMeasures& measures = state_->measures;
  const float former = measures.enhancement_rate;
  const float rate = measures.enhancement_rate = RateOf(*this);
  OnPageChanged();
  if (!rescale || rate == former) return;

  const float factor = rate / former;
  TransformUserZones(factor);
  TransformOCRZones(factor);
  TransformLines(factor);
  measures.x_height = static_cast<uint16_t>(TruncateCoordinate(static_cast<float>(measures.x_height) * rate / former));
  for (LETTER& letter : state_->letters.Letters()) ScaleLetter(letter, factor);

  // The new rate is saved with the page, so what is measured by it has to be saved again too.
  const CPageParts& parts = state_->parts;
  if (!parts.user_zones.empty()) OnUserZoneChanged(false);
  if (!parts.ocr_zones.empty()) OnOCRZoneChanged(false);
  if (!parts.lines.empty()) SetChanged(Changed::kLines, Changed::kLines);
}

float CPage::GetEnhRatePre2Ocr() const { return state_->measures.enhancement_rate; }

}  // namespace velmora
