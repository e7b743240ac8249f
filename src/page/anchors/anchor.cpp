/*
 * Implements the anchors' common properties and the kinds of content built on them. Drift is
 * stored at the anchor's own resolution and converted whenever it is set or read at another one.
 * The setters of readable anchors store the new value, match text against expression again and
 * record the outcome in the flags; a changed text, expression or drift also withdraws kChecked.
 * Clone goes through the copy constructors, which leave out the search data.
 */
#include "page/anchors/anchor.h"

#include <algorithm>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/anchors/anchor_data.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

CDoubleSetting surroundings_inches("Kernel.Form.FindAnchor.Surroundings", 0, 2.0);

constexpr size_t kShortestSafeText = 5;

bool IsResolution(SIZE resolution) { return resolution.cx >= 1 && resolution.cy >= 1; }

// Clamping comes first because converting a double outside the range of int is undefined.
int Truncated(double value) { return static_cast<int>(std::clamp<double>(value, INT32_MIN, INT32_MAX)); }

int ConvertDrift(int drift, int from, int to) {
  // Any negative drift means automatic and is not scaled. Others are rounded to the nearest unit:
  // 100 at 1440 becomes 20.83 at 300, and adding 0.5 before truncation gives 21. `from` must not
  // be 0, which the callers' resolution checks are there for.
  return drift < 0 ? CAnchor::kAutomaticDrift : Truncated(static_cast<double>(to) * drift / from + 0.5);
}

SIZE ConvertDrift(SIZE drift, SIZE from, SIZE to) {
  return {ConvertDrift(drift.cx, from.cx, to.cx), ConvertDrift(drift.cy, from.cy, to.cy)};
}

int CheckAnchorDrift(int resolution) {
  constexpr int kPartsOfInch = 30;
  constexpr int kLeastPixels = 4;
  // 300 dpi gives 10 pixels; 96 dpi would give 3 and is raised to 4.
  return std::max(resolution / kPartsOfInch, kLeastPixels);
}

RECERR CodeOfCompileError(REE_RETCODE error) {
  // The ranges are tested from the highest code down, so the order matters. Codes from
  // REE_EXCLUSIVE_SET_IN_SET up to REE_ILLEGAL_PATTERN keep their distance from the first one, so
  // both enums must list the syntax errors in the same order.
  if (error >= REE_ILLEGAL_PATTERN) return CHK_REGEXP_ERR;
  if (error >= REE_EXCLUSIVE_SET_IN_SET)
    return RE_SYNTAX_FIRST_ERR + static_cast<RECERR>(error - REE_EXCLUSIVE_SET_IN_SET);
  switch (error) {
    case REE_NOMATCH: return RE_INTERNAL_ERR;
    case REE_NULL_ARGUMENT:
    case REE_INVALID_ARGUMENT:
    case REE_EMPTY_PATTERN: return API_PARAMETER_ERR;
    default: return API_INTERNAL_ERR;
  }
}

}  // namespace

double FindAnchorSurroundings() { return surroundings_inches; }

RECERR CompileAnchorPattern(const std::u16string& expression, PatternPtr* pattern) {
  // A null result empties *pattern too, so a pattern held before does not survive a failure.
  pattern->reset(RE_NewPattern(expression.c_str()));
  return *pattern ? REC_OK : CodeOfCompileError(RE_GetLastError());
}

CAnchor::CAnchor() = default;
// Only the properties are copied; `data` starts null, as it belongs to the search of the original.
CAnchor::CAnchor(const CAnchor& other) : AnchorProperties(other) {}
CAnchor::~CAnchor() = default;

CAnchor& CAnchor::operator=(const CAnchor& other) {
  // The target keeps the `data` it has.
  AnchorProperties::operator=(other);
  return *this;
}

void CAnchor::SetResolution(SIZE new_resolution) {
  if (!IsResolution(new_resolution)) return;
  // This needs the old resolution, so it must run before the assignment below. An automatic drift
  // stays as it is.
  if (drift.cx > 0 && drift.cy > 0) drift = ConvertDrift(drift, resolution, new_resolution);
  resolution = new_resolution;
}

void CAnchor::SetDrift(SIZE new_drift, SIZE at_resolution) {
  if (!IsResolution(at_resolution)) return;
  const SIZE converted = ConvertDrift(new_drift, at_resolution, resolution);
  // The comparison is made at the anchor's resolution, so the same distance given in other units
  // does not withdraw the check unless rounding changes it.
  if (converted != drift) SetFlag(AnchorFlag::kChecked, false);
  drift = converted;
}

SIZE CAnchor::GetDrift(SIZE at_resolution) const {
  return IsResolution(at_resolution) ? ConvertDrift(drift, resolution, at_resolution) : SIZE{};
}

void CAnchor::SetDefaultDrift() {
  drift = type == AT_CHECK ? SIZE{CheckAnchorDrift(resolution.cx), CheckAnchorDrift(resolution.cy)} : resolution;
}

AnchorPoint CAnchor::GetRefPoint(const RECT& rect) const {
  return GetRefPoint(rect.left, rect.top, Width(rect), Height(rect));
}

AnchorPoint CAnchor::GetRefPoint(double x, double y, double width, double height) const {
  const auto at = [&](double across, double down) {
    return AnchorPoint{static_cast<float>(x + width * across), static_cast<float>(y + height * down)};
  };
  switch (refPoint) {
    // For a rectangle at 100,200 that is 50 wide and 20 high, this gives 125,210, or 100,200 with
    // a regular expression.
    case RefPointRule::kAuto: return GetFlag(AnchorFlag::kHasRegExp) ? at(0, 0) : at(0.5, 0.5);
    case RefPointRule::kTopLeft: return at(0, 0);
    case RefPointRule::kTopRight: return at(1, 0);
    case RefPointRule::kBottomLeft: return at(0, 1);
    case RefPointRule::kBottomRight: return at(1, 1);
    default: return at(0.5, 0.5);
  }
}

RECERR CReadableAnchor::MatchText() {
  RECERR result = REC_OK;
  // With either part missing there is nothing to compare: the result is REC_OK and kMismatch is
  // cleared. An expression that fails to compile sets the flag as well, but leaves match_result_
  // from the previous match.
  if (GetFlag(AnchorFlag::kHasRegExp) && !text_.empty()) {
    PatternPtr pattern;
    result = CompileAnchorPattern(reg_exp_, &pattern);
    if (pattern) {
      match_result_ = RE_Match(pattern.get(), text_.c_str());
      if (match_result_ != REE_MATCH) result = RE_NOMATCH_WARN;
    }
  }
  SetFlag(AnchorFlag::kMismatch, result != REC_OK);
  return result;
}

RECERR CReadableAnchor::SetText(std::u16string_view text) {
  if (text.empty()) return API_PARAMETER_ERR;
  // Setting the same text again returns here, so a warning given the first time is not repeated.
  if (text == text_) return REC_OK;
  SetFlag(AnchorFlag::kChecked, false);
  text_ = text;
  if (const RECERR result = MatchText()) return result;
  // A mismatch takes precedence over this warning. Four characters are too short for a text
  // anchor, five are enough; a barcode value may have any length.
  return GetType() == AC_TEXT && text_.size() < kShortestSafeText ? IMG_SHORTANCHOR_WARN : REC_OK;
}

RECERR CReadableAnchor::SetRegExp(std::u16string_view expression) {
  if (expression == reg_exp_) return REC_OK;
  SetFlag(AnchorFlag::kChecked, false);
  reg_exp_ = expression;
  // MatchText reads this flag, so it must be set first.
  SetFlag(AnchorFlag::kHasRegExp, !reg_exp_.empty());
  return MatchText();
}

CTextAnchor::CTextAnchor() = default;

CTextAnchor::CTextAnchor(const CLetterAnchor& source) {
  CAnchor::operator=(source);
  // The text is filled in directly, so it is neither matched nor checked for its length here.
  for (const LETTER& letter : source.letters) text_ += letter.code;
}

std::unique_ptr<CAnchor> CTextAnchor::Clone() const { return std::make_unique<CTextAnchor>(*this); }

CBarcodeAnchor::CBarcodeAnchor() = default;

std::unique_ptr<CAnchor> CBarcodeAnchor::Clone() const { return std::make_unique<CBarcodeAnchor>(*this); }

CBitmapAnchor::CBitmapAnchor() = default;
CBitmapAnchor::CBitmapAnchor(std::unique_ptr<CImage> bitmap) : image(std::move(bitmap)) {}
CBitmapAnchor::CBitmapAnchor(const CBitmapAnchor& other) : CAnchor() { *this = other; }
CBitmapAnchor::~CBitmapAnchor() = default;

CBitmapAnchor& CBitmapAnchor::operator=(const CBitmapAnchor& other) {
  CAnchor::operator=(other);
  // The image has a single owner, so a copy needs an image of its own; a null one stays null.
  image = other.image ? other.image->Copy() : nullptr;
  return *this;
}

std::unique_ptr<CAnchor> CBitmapAnchor::Clone() const { return std::make_unique<CBitmapAnchor>(*this); }

CLineAnchor::CLineAnchor() = default;

std::unique_ptr<CAnchor> CLineAnchor::Clone() const { return std::make_unique<CLineAnchor>(*this); }

CLetterAnchor::CLetterAnchor(std::vector<LETTER> anchor_letters) : letters(std::move(anchor_letters)) {
  const double inches = FindAnchorSurroundings();
  // The setting is read at construction, so a later change affects only new anchors. The
  // resolution is still the default 1440, so 2 inches give a drift of 2880 each way.
  drift = {Truncated(inches * resolution.cx), Truncated(inches * resolution.cy)};
}

std::unique_ptr<CAnchor> CLetterAnchor::Clone() const { return std::make_unique<CLetterAnchor>(*this); }

}  // namespace velmora
