#include "recognition/pdfmerge/merge_records.h"

#include <algorithm>

#include "page/letters/letter.h"
#include "support/system.h"
#include "support/text.h"

namespace velmora {

int RandomPivot(int lo, int hi) { return rm_rand(lo, hi); }

int CompareCodeStrings(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
  if (a.size() > common) return a[common];
  if (b.size() > common) return -static_cast<int>(b[common]);
  return 0;
}

namespace {

// More occurrences first.
int CompareFrequency(const ccodp& a, const ccodp& b) { return b.n() - a.n(); }

}  // namespace

int CompareByCodeThenFrequency(const ccodp& a, const ccodp& b) {
  const int order = CompareCodeStrings(a.code, b.code);
  return order != 0 ? order : CompareFrequency(a, b);
}

int CompareByRecThenFrequency(const ccodp& a, const ccodp& b) {
  const int order = CompareCodeStrings(a.rec, b.rec);
  return order != 0 ? order : CompareFrequency(a, b);
}

int CompareByCodeThenRec(const ccodp& a, const ccodp& b) {
  const int order = CompareCodeStrings(a.code, b.code);
  return order != 0 ? order : CompareCodeStrings(a.rec, b.rec);
}

namespace {

// The left edge of a line's first letter and the right edge of its last; 0 for a line without letters.
int64_t FirstLeft(const lineparms& line) { return line.first != line.end ? line.first->left : 0; }
int64_t LastRight(const lineparms& line) { return line.first != line.end ? Right(line.end[-1]) : 0; }

// A line that shares less than a quarter of the larger height with the other lies beside it, one that shares
// a fifth or less lies above or below it.
constexpr int64_t kSideBySideOverlap = 4;
constexpr int64_t kAboveBelowOverlap = 5;

}  // namespace

int CompareZoneLines(const lineparms& a, const lineparms& b) {
  const int by_bottom = DiffU32(a.bottom, b.bottom);
  const int64_t overlap = int64_t{std::min(a.bottom, b.bottom)} - int64_t{std::max(a.top, b.top)};
  if (overlap <= 0) return by_bottom;
  const int64_t height = std::max(int64_t{a.bottom} - a.top, int64_t{b.bottom} - b.top);
  const int by_left = static_cast<int>(FirstLeft(a) - FirstLeft(b));
  if (height < kSideBySideOverlap * overlap) return by_left;
  if (height >= kAboveBelowOverlap * overlap) return by_bottom;
  const lineparms& leftmost = FirstLeft(a) <= FirstLeft(b) ? a : b;
  const lineparms& other = &leftmost == &a ? b : a;
  return LastRight(leftmost) + height / 2 <= FirstLeft(other) ? by_bottom : by_left;
}

namespace {

// A line with more letters than this, written across the page, is ordered by its height on the page alone.
constexpr ptrdiff_t kShortLineLetters = 4;

bool IsLongHorizontalLine(const NEONlineparms& line) {
  return line.first != line.end && !IsVertical(*line.first) && line.end - line.first > kShortLineLetters;
}

int64_t Height(const NEONlineparms& line) { return int64_t{line.upper} - line.lower; }

}  // namespace

int ComparePdfLines(const NEONlineparms& a, const NEONlineparms& b) {
  const int by_lower = DiffU32(b.lower, a.lower);
  if (IsLongHorizontalLine(a) || IsLongHorizontalLine(b)) return by_lower;
  // Lines that share more than three quarters of the smaller height and stand apart, or overlap by less than half
  // the larger height, read left to right.
  const int64_t shared = int64_t{std::min(a.upper, b.upper)} - int64_t{std::max(a.lower, b.lower)};
  if (shared > 0 && 3 * std::min(Height(a), Height(b)) < 4 * shared) {
    const int64_t left = std::max(a.left, b.left);
    const int64_t right = std::min(a.right, b.right);
    if (right < left || std::max(Height(a), Height(b)) > 2 * (right - left)) return DiffU32(a.left, b.left);
  }
  return by_lower;
}

int CompareFontAttribKeys(const FontAttribKey& a, const FontAttribKey& b) {
  if (a.font != b.font) return a.font - b.font;
  if (a.attribs != b.attribs) return a.attribs - b.attribs;
  return a.height - b.height;
}

int CompareTatweelRuns(const ch_cdm& a, const ch_cdm& b) {
  const int order = DiffU32(static_cast<uint32_t>(a.first), static_cast<uint32_t>(b.first));
  return order != 0 ? order : DiffU32(static_cast<uint32_t>(a.linked_from), static_cast<uint32_t>(b.linked_from));
}

bool match_any_prefix(std::string_view& text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&text](std::string_view prefix) { return TakePrefixNoCase(text, prefix); });
}

void MarkRightToLeft(LETTER& letter) { SetLayout(letter, POS_RTL); }
void ClearRightToLeft(LETTER& letter) { ClearLayout(letter, POS_RTL); }

}  // namespace velmora
