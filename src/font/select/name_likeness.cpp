// How alike two CJK font names are, after folding the full-width and half-width forms that such names mix freely.
#include <velmora/code_pages.h>

#include <algorithm>
#include <array>

#include "font/select/font_names.h"
#include "font/sfnt/style_properties.h"
#include "support/error.h"
#include "support/text.h"

namespace velmora {
namespace {

// Names are compared in units of a buffer of this many, as the character-set service hands them out.
constexpr size_t kNameUnits = 128;
constexpr int kIdeographWeight = 5;

constexpr char16_t kIdeographicComma = 0x3001;
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kFirstFullwidthAscii = 0xFF00, kLastFullwidthAscii = 0xFF5E, kFullwidthOffset = 0xFEE0;
constexpr char16_t kFirstHalfwidthKana = 0xFF66, kLastHalfwidthKana = 0xFF9D;
constexpr char16_t kFullwidthKana[] = {
#include "font/select/halfwidth_kana.inc"
};
static_assert(std::size(kFullwidthKana) == kLastHalfwidthKana - kFirstHalfwidthKana + 1);

constexpr char16_t kFirstIdeograph = 0x4E00, kLastIdeograph = 0x9FAF;
constexpr char16_t kFirstKana = 0x3040, kLastKana = 0x30FF;
constexpr char16_t kFirstHangul = 0xAC00, kLastHangul = 0xD7AF;

char16_t Folded(char16_t c) {
  if (c == kIdeographicComma) return u',';
  if (c == kIdeographicSpace) return u' ';
  if (c >= kFirstFullwidthAscii && c <= kLastFullwidthAscii) return static_cast<char16_t>(c - kFullwidthOffset);
  if (c >= kFirstHalfwidthKana && c <= kLastHalfwidthKana) return kFullwidthKana[c - kFirstHalfwidthKana];
  return c;
}

// A name that the character-set service cannot convert whole, being no UTF-8 or too long, is compared as empty.
std::u16string FoldedName(const std::string& name) {
  std::array<WCHAR, kNameUnits> units{};
  if (Failed(ChrConvCP2UnicodeString(CODEPAGE_UTF8, name.c_str(), units.data(), sizeof units, nullptr))) return {};
  std::u16string folded(units.data());
  std::ranges::transform(folded, folded.begin(), Folded);
  return folded;
}

bool IsSeparator(char16_t c) { return c == u',' || c == u'-' || c == u'.' || c == u' '; }

int Weight(char16_t c) {
  if (c >= kFirstKana && c <= kLastKana) return 2;
  if (c >= kFirstHangul && c <= kLastHangul) return 3;
  return 1;
}

// The weight of the characters that match from these starts on, separators skipped on both sides.
int CommonRun(std::u16string_view font, std::u16string_view wanted) {
  int run = 0;
  for (size_t a = 0, b = 0;;) {
    while (b < wanted.size() && IsSeparator(wanted[b])) ++b;
    while (a < font.size() && IsSeparator(font[a])) ++a;
    if (a == font.size() || b == wanted.size() || AsciiLower(font[a]) != AsciiLower(wanted[b])) return run;
    run += Weight(font[a]);
    ++a, ++b;
  }
}

void Raise(int value, int& likeness, int& maxLength) {
  likeness = std::max(likeness, value);
  maxLength = std::max(maxLength, value);
}

}  // namespace

void asianNameLikeness(const std::string& fontName, const std::string& wantedName, int& likeness, int& maxLength,
                       bool& standard) {
  if (font::containsAsianFontNameWord(fontName)) standard = true;
  const std::u16string font = FoldedName(fontName);
  const std::u16string wanted = FoldedName(wantedName);
  int ideographs = 0;
  for (const char16_t c : font) {
    if (c >= kFirstIdeograph && c <= kLastIdeograph && wanted.find(c) != std::u16string::npos) {
      ideographs += kIdeographWeight;
    }
  }
  Raise(ideographs, likeness, maxLength);
  if (font.empty() || wanted.empty()) return;
  for (size_t i = 0; i < font.size(); ++i) {
    for (size_t j = 0; j < wanted.size(); ++j) {
      Raise(CommonRun(std::u16string_view(font).substr(i), std::u16string_view(wanted).substr(j)) + ideographs,
            likeness, maxLength);
    }
  }
}

}  // namespace velmora
