// The rule lines that part the text of a PDF page: the page's own, and a cross through every ignore and form zone,
// so that no block or zone grows across those.
#include <algorithm>

#include "layout/pdfzones/pdf_records.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr uint16_t kDirectionBits = 3;

bool IsHorizontal(const RLINE& line) { return (line.flags & kDirectionBits) == RL_HORIZONTAL; }

bool IsBarrierZone(const CZone& zone) { return zone.type == ZT_IGNORE || zone.type == ZT_FORM; }

RLINE MadeUpLine(int x1, int y1, int x2, int y2) {
  RLINE line{};
  line.x1 = x1;
  line.y1 = y1;
  line.x2 = x2;
  line.y2 = y2;
  line.kind = PdfRuleLines::kMadeUpKind;
  return line;
}

// The lines whose key lies in [from, to], of lines sorted by that key.
template <class Key>
std::span<const RLINE* const> LinesBetween(std::span<const RLINE* const> lines, int from, int to, Key key) {
  const auto first = std::ranges::lower_bound(lines, from, {}, key);
  const auto last = std::ranges::upper_bound(first, lines.end(), to, {}, key);
  return {first, last};
}

constexpr auto kTop = [](const RLINE* line) { return line->y1; };
constexpr auto kLeft = [](const RLINE* line) { return line->x1; };

}  // namespace

PdfRuleLines::PdfRuleLines(const CPage& page) {
  for (const auto& zone : page.UserZones()) {
    if (!zone || !IsBarrierZone(*zone)) continue;
    for (const RECT& rect : zone->Rects()) {
      const int middle_y = (rect.top + rect.bottom) / 2, middle_x = (rect.left + rect.right) / 2;
      made_up_.push_back(MadeUpLine(rect.left, middle_y, rect.right, middle_y));
      made_up_.push_back(MadeUpLine(middle_x, rect.top, middle_x, rect.bottom));
    }
  }
  for (const RLINE& line : page.Lines()) (IsHorizontal(line) ? horizontal_ : vertical_).push_back(&line);
  for (size_t i = 0; i < made_up_.size(); i += 2) {
    horizontal_.push_back(&made_up_[i]);
    vertical_.push_back(&made_up_[i + 1]);
  }
  std::ranges::stable_sort(horizontal_, {}, kTop);
  std::ranges::stable_sort(vertical_, {}, kLeft);
}

std::span<const RLINE* const> PdfRuleLines::HorizontalBetween(int from, int to) const {
  return LinesBetween(horizontal_, from, to, kTop);
}

std::span<const RLINE* const> PdfRuleLines::VerticalBetween(int from, int to) const {
  return LinesBetween(vertical_, from, to, kLeft);
}

bool PdfRuleParts(const PdfRuleLines& lines, const RECT& left, const RECT& right) {
  constexpr int kClearance = 2;  // pixels kept free beside the text on both sides of a rule
  const int common_top = std::max(left.top, right.top), common_bottom = std::min(left.bottom, right.bottom);
  const int from = left.right + kClearance, to = right.left - kClearance;
  if (common_top >= common_bottom || from >= to) return false;
  return std::ranges::any_of(lines.VerticalBetween(from, to),
                             [&](const RLINE* line) { return line->y1 <= common_top && line->y2 >= common_bottom; });
}

}  // namespace velmora
