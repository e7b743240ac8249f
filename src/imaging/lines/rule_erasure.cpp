#include "imaging/lines/rule_erasure.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/rec_line.h"

namespace velmora {
namespace {

constexpr int kSlack = 2;  // pixels by which a rule may stray from its line, or be thicker than measured

// The pixels of a 1-bit image within an area, addressed along and across a rule.
class RulePixels {
 public:
  RulePixels(CImage& image, const RECT& area, bool vertical)
      : image_(image), area_(Intersection(area, image.Bounds())), vertical_(vertical) {}

  bool IsBlack(int along, int across) const {
    const POINT p = At(along, across);
    return Contains(area_, p) && image_.Row(p.y)[p.x / 8] & 0x80 >> p.x % 8;
  }
  void Clear(int along, int across) {
    const POINT p = At(along, across);
    image_.Row(p.y)[p.x / 8] &= ~(0x80 >> p.x % 8);
  }

 private:
  POINT At(int along, int across) const { return vertical_ ? POINT{across, along} : POINT{along, across}; }

  CImage& image_;
  const RECT area_;
  const bool vertical_;
};

void EraseRule(CImage& image, const RLINE& rule, const RECT& area) {
  const bool vertical = IsVerticalRule(rule);
  const RECLINE line = vertical ? Transposed(AsFound(rule)) : AsFound(rule);
  RulePixels pixels(image, area, vertical);
  const int reach = line.width / 2 + kSlack, thickest = line.width + kSlack;
  for (int along = std::min(line.x1, line.x2) - kSlack; along <= std::max(line.x1, line.x2) + kSlack; ++along) {
    const int middle = YOnLine(line, along);
    for (int across = middle - reach; across <= middle + reach; ++across) {
      if (!pixels.IsBlack(along, across)) continue;
      int first = across;
      while (pixels.IsBlack(along, first - 1) && across - first <= thickest) --first;
      while (pixels.IsBlack(along, across + 1) && across < middle + reach + thickest) ++across;
      if (across - first >= thickest) continue;  // a stroke goes through here
      for (int i = first; i <= across; ++i) pixels.Clear(along, i);
    }
  }
}

}  // namespace

bool IsVerticalRule(const RLINE& line) { return std::abs(line.y2 - line.y1) > std::abs(line.x2 - line.x1); }

RECLINE AsFound(const RLINE& line) {
  return {line.x1, line.y1, line.x2, line.y2, line.colour, line.width, -1, line.style};
}

bool IsStroke(const RECLINE& line, bool vertical) {
  // A bar shorter than this many times its thickness is as stout as the stem or arm of a large bold letter, which the
  // search alone cannot tell from a rule.
  constexpr int kRuleLengthPerThickness = 10;
  const int length = vertical ? line.y2 - line.y1 + 1 : line.x2 - line.x1 + 1;
  return length < kRuleLengthPerThickness * line.width;
}

bool IsStroke(const RLINE& line) { return IsStroke(AsFound(line), IsVerticalRule(line)); }

void EraseRules(CImage& image, std::span<const RLINE> lines, const RECT& area) {
  for (const RLINE& line : lines) EraseRule(image, line, area);
}

void EraseRules(CImage& image, std::span<const RLINE> lines) { EraseRules(image, lines, image.Bounds()); }

}  // namespace velmora
