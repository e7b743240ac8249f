#include "recognition/pdfmerge/code_strings.h"

#include <velmora/characters.h>

#include <algorithm>
#include <array>

#include "core/settings/keys/recognition.h"
#include "support/error.h"
#include "text/align_strings.h"
#include "text/characters/character_table.h"
#include "text/normalize/hkscs_pua.h"
#include "text/normalize/normalize_uni.h"

namespace velmora {
namespace {

struct LookAlikeSequences {
  std::array<char16_t, 4> a;
  uint8_t lengthA;
  std::array<char16_t, 4> b;
  uint8_t lengthB;

  std::u16string_view A() const { return {a.data(), lengthA}; }
  std::u16string_view B() const { return {b.data(), lengthB}; }
};

#include "recognition/pdfmerge/look_alikes.inc"

constexpr char16_t kPrivateUseFirst = 0xE000;
constexpr char16_t kPrivateUseLast = 0xF8FF;
constexpr std::u16string_view kEllipsis = u"...";
constexpr std::u16string_view kThreeMiddleDots[] = {u"\u30FB\u30FB\u30FB", u"\u00B7\u00B7\u00B7"};

// Units that stand for a double quote, and the units of which two make one.
constexpr std::u16string_view kDoubleQuotes = u"\"\u030B\u030F\u02DD\u2033\u201F\uFF02\u05F2\u05F4\u201C\u201D\u201E";
constexpr std::u16string_view kHalfQuotes = u",'\u3001`\u0300\u0301\u201B\u2032\uFF07\u05F3\u00B4\u2018\u2019\u201A";
// The accents, as marks of the character table, by which two letters may differ; a letter without mark counts too.
constexpr std::string_view kAccentShapes = "'\":;o^`~v-*/,?<>$=n{}&#u.";

bool IsPrivateUse(char16_t unit) { return unit >= kPrivateUseFirst && unit <= kPrivateUseLast; }

// The replacement of one unit: HKSCS conversion first, then the compatibility mapping; 0 units when there is none.
int ReplaceUnit(char16_t unit, bool hkscs, char16_t (&own)[2], const char16_t** units) {
  if (hkscs && IsPrivateUse(unit)) {
    const int n = hkscs_PUAconvert_uni(unit, own);
    if (n > 0) {
      *units = own;
      return n;
    }
  }
  return static_cast<int>(normalizeUni(units, unit, sts_UseDisplayOrder));
}

char16_t MappedControl(char16_t unit, int offset) {
  return static_cast<char16_t>(offset < 0 ? (-offset) & 0xFFFF : (offset + unit) & 0xFFFF);
}

bool LookAlikeUnits(char16_t x, char16_t y) {
  return std::ranges::binary_search(kLookAlikeUnits, std::array<char16_t, 2>{x, y});
}

bool LookAlikeSequencesOf(std::u16string_view x, std::u16string_view y) {
  const auto before = [](const LookAlikeSequences& pair, std::pair<std::u16string_view, std::u16string_view> key) {
    return std::pair(pair.A(), pair.B()) < key;
  };
  const auto found =
      std::lower_bound(std::begin(kLookAlikeSequences), std::end(kLookAlikeSequences), std::pair(x, y), before);
  return found != std::end(kLookAlikeSequences) && found->A() == x && found->B() == y;
}

// Tries the test on x and y, then on their normalised forms: x' with y, x with y', x' with y'.
template <class Test>
bool WithNormalisedForms(const ff& font, std::u16string_view x, std::u16string_view y, Test test) {
  if (test(x, y)) return true;
  std::u16string bufferX;
  std::u16string bufferY;
  const char16_t* normalX = nullptr;
  const char16_t* normalY = nullptr;
  const int lengthX = normalize_code_string(&normalX, bufferX, x, false, font.Hkscs());
  const std::u16string_view x2 = lengthX > 0 ? std::u16string_view(normalX, lengthX) : std::u16string_view();
  if (lengthX > 0 && test(x2, y)) return true;
  const int lengthY = normalize_code_string(&normalY, bufferY, y, false, font.Hkscs());
  if (lengthY <= 0) return false;
  const std::u16string_view y2(normalY, lengthY);
  return test(x, y2) || (lengthX > 0 && test(x2, y2));
}

bool HasLetterCase(const CHR_CHAR_INFO* info) { return info && (ChrIsUpper(info->code) || ChrIsLower(info->code)); }

}  // namespace

int normalize_code_string(const char16_t** result, std::u16string& buffer, std::u16string_view text, bool mapControls,
                          bool hkscs) {
  buffer.clear();
  char16_t own[2];
  if (text.size() == 1 && !mapControls) {
    const char16_t* units = nullptr;
    const int n = ReplaceUnit(text[0], hkscs, own, &units);
    if (n <= 0) return 0;
    buffer.assign(units, static_cast<size_t>(n));
    *result = buffer.data();
    return n;
  }
  for (const std::u16string_view dots : kThreeMiddleDots) {
    if (text == dots) {
      *result = kEllipsis.data();
      return static_cast<int>(kEllipsis.size());
    }
  }
  const int offset = mapControls ? sts_OcrMgrCodesCtrlOffset.Get() : 0;
  bool changed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t* units = nullptr;
    int n = ReplaceUnit(text[i], hkscs, own, &units);
    char16_t mapped = 0;
    if (n <= 0 && mapControls && offset != 0 && IsControlUnit(text[i])) {
      mapped = MappedControl(text[i], offset);
      units = &mapped;
      n = 1;
    }
    if (n <= 0) {
      if (changed) buffer += text[i];
      continue;
    }
    if (!changed) buffer.assign(text.substr(0, i));
    changed = true;
    buffer.append(units, static_cast<size_t>(n));
  }
  if (!changed) return 0;
  *result = buffer.data();
  return static_cast<int>(buffer.size());
}

namespace {

constexpr char16_t kFirstWidthForm = 0xFF01, kLastWidthForm = 0xFFEE;
bool IsWidthForm(char16_t unit) { return unit >= kFirstWidthForm && unit <= kLastWidthForm; }

// The marks of a service, a telephone and a trade mark: symbols that the comparison with recognised text sees as the
// letters they are drawn with, but that the text itself keeps, as it keeps a copyright sign.
constexpr std::u16string_view kLetterlikeMarks = u"\u2120\u2121\u2122";

// Raised and lowered digits and letters: a footnote's number, a unit's power, a chemical formula's count. Their plain
// form would join the digit to the word or number it is set on ("note1", "m2"), a different text.
constexpr std::u16string_view kLatinSuperscripts = u"\u00B2\u00B3\u00B9";
constexpr char16_t kFirstScriptForm = 0x2070, kLastScriptForm = 0x209F;
bool IsScriptForm(char16_t unit) {
  return kLatinSuperscripts.find(unit) != std::u16string_view::npos ||
         (unit >= kFirstScriptForm && unit <= kLastScriptForm);
}

// Vulgar fractions: one character for one number. Their plain form, digits about a solidus, would run into the digits
// before them ("1½" would give "11/2", another number).
constexpr std::u16string_view kLatinFractions = u"\u00BC\u00BD\u00BE";
constexpr char16_t kFirstFractionForm = 0x2150, kLastFractionForm = 0x215F;
bool IsFractionForm(char16_t unit) {
  return kLatinFractions.find(unit) != std::u16string_view::npos ||
         (unit >= kFirstFractionForm && unit <= kLastFractionForm);
}

// The katakana middle dot, which a Japanese font sets between words and as a list's bullet: its plain form, the Latin
// middle dot, is another script's sign, as its half-width form, which the written text keeps, already shows.
constexpr char16_t kKatakanaMiddleDot = 0x30FB;

// A unit that the written text keeps as it stands rather than in its plain form.
bool KeepsItsForm(char16_t unit) {
  return IsWidthForm(unit) || IsScriptForm(unit) || IsFractionForm(unit) || unit == kKatakanaMiddleDot ||
         kLetterlikeMarks.find(unit) != std::u16string_view::npos;
}

}  // namespace

std::u16string WrittenCodeText(std::u16string_view text, bool hkscs) {
  if (std::ranges::none_of(text, KeepsItsForm)) return NormalizedCodeText(text, hkscs);
  std::u16string written;
  for (const char16_t unit : text) {
    if (KeepsItsForm(unit)) {
      written += unit;
    } else {
      written += NormalizedCodeText(std::u16string_view(&unit, 1), hkscs);
    }
  }
  return written;
}

bool IsControlUnit(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

bool HoldsControlUnit(std::u16string_view text) { return std::ranges::any_of(text, IsControlUnit); }

std::u16string NormalizedCodeText(std::u16string_view text, bool hkscs) {
  std::u16string buffer;
  const char16_t* normal = nullptr;
  const int n = normalize_code_string(&normal, buffer, text, false, hkscs);
  return n > 0 ? std::u16string(normal, static_cast<size_t>(n)) : std::u16string(text);
}

bool codes_lookalike(std::u16string_view x, std::u16string_view y) {
  if (x.size() == 1 && y.size() == 1) {
    if (x[0] == 0 && y[0] == 0) return true;
    if (LookAlikeUnits(x[0], y[0])) return true;
  }
  return LookAlikeSequencesOf(x, y);
}

bool codes_lookalike_normalised(const ff& font, std::u16string_view x, std::u16string_view y) {
  return WithNormalisedForms(font, x, y, codes_lookalike);
}

bool codes_equal_normalised(const ff& font, std::u16string_view x, std::u16string_view y) {
  return WithNormalisedForms(font, x, y, [](std::u16string_view a, std::u16string_view b) { return a == b; });
}

bool codes_differ_by_diacritic(const ff& font, std::u16string_view x, std::u16string_view y, bool recursive) {
  if (x.size() != 1 || y.size() != 1) return false;
  const CHR_CHAR_INFO* first = ChrUGetChrInfo(x[0]);
  const CHR_CHAR_INFO* second = ChrUGetChrInfo(y[0]);
  if (!HasLetterCase(first) || !HasLetterCase(second)) return false;
  const auto accentShape = [](uint8_t mark) {
    return mark == 0 || kAccentShapes.find(char(mark)) != kAccentShapes.npos;
  };
  const uint8_t markX = MarkOf(first->code);
  const uint8_t markY = MarkOf(second->code);
  if (accentShape(markX) == accentShape(markY)) return false;
  const bool firstPlain = markX == kNoMark;
  const CHR_CHAR_INFO* accented = firstPlain ? second : first;
  const std::u16string_view plain = firstPlain ? x : y;
  WCHAR base = 0;
  if (Failed(ChrConvInternal2Unicode(MakeCode(BaseOf(accented->code)), &base))) return false;
  const std::u16string_view baseText(reinterpret_cast<const char16_t*>(&base), 1);
  if (recursive) return codes_lookalike_normalised(font, baseText, plain);
  return ChrUCompIMem(&base, reinterpret_cast<const WCHAR*>(plain.data()), 1) == 0;
}

bool codes_equivalent(const ff& font, std::u16string_view x, std::u16string_view y) {
  if (codes_lookalike_normalised(font, x, y)) return true;
  const auto doubleAgainstTwoHalves = [](std::u16string_view one, std::u16string_view two) {
    return one.size() == 1 && two.size() == 2 && kDoubleQuotes.find(one[0]) != kDoubleQuotes.npos &&
           kHalfQuotes.find(two[0]) != kHalfQuotes.npos && kHalfQuotes.find(two[1]) != kHalfQuotes.npos;
  };
  if (doubleAgainstTwoHalves(x, y) || doubleAgainstTwoHalves(y, x)) return true;
  return codes_differ_by_diacritic(font, x, y, true);
}

bool codes_match_aligned(const ff& font, const ccod& x, const ccod& y) {
  if (x.view() == y.view() || codes_equal_normalised(font, x.view(), y.view())) return true;
  if (x.length == y.length || x.counter > 1 || y.counter > 1) return false;
  const std::u16string_view longer = x.length > y.length ? x.view() : y.view();
  const std::u16string_view shorter = x.length > y.length ? y.view() : x.view();
  if (longer.size() - shorter.size() > 1) return false;
  if (shorter.empty()) return true;
  const Alignment alignment = AlignStrings(longer, shorter, {});
  return std::ranges::all_of(alignment.b, [](char code) { return code == kEditEqual; });
}

}  // namespace velmora
