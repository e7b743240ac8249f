#include "imaging/lines/rule_erasure.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/rec_line.h"

namespace velmora {
namespace {

// The share of a table's width or height that a rule of its grid runs across, at the least.
constexpr double kLeastRuleShareOfTable = 0.5;

constexpr int kSlack = 2;  // pixels by which a rule may stray from its line, or be thicker than measured

// Large print draws its dashes as long as the shortest rule that the line search takes, but a dash stands in a line
// of letters. Two ems of large body text are about this long; a rule shorter than that is a dash when letters stand
// just beyond one of its ends, apart from it.
constexpr double kLongestDash = 0.5;  // inches
// In lengths of the dash: the gap to the next word, and the reach of the letters of its own size above and below it,
// which ends short of the lines above and below.
constexpr double kWidestGapBesideDash = 0.5;
constexpr double kLetterReachFromDash = 0.6;
// The bars of large print, above all of Chinese and Japanese letters, are as long as the shortest rule too. A bar of a
// letter has other strokes of the letter close beside it on both sides, in lengths of the bar, or strokes that cross
// it and run on at both sides; a rule under or over a word has letters on one side only, and the tails of letters
// that cross it end just beyond it.
constexpr double kLongestLetterBar = kLongestDash;  // inches
constexpr double kWidestGapInLetter = 0.3;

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

// Whether a letter stands beyond the end of a horizontal rule at `end`, towards `step` (-1 or 1): past a column of
// paper, within a word's gap, with ink above and below the rule that does not run the whole height of a line.
bool LetterBeyond(const RulePixels& pixels, const RECLINE& line, int end, int step) {
  const int length = std::abs(line.x2 - line.x1) + 1, middle = YOnLine(line, end);
  const int reach = static_cast<int>(kLetterReachFromDash * length), half_thickness = line.width / 2 + kSlack;
  const auto ink_between = [&](int along, int from, int to) {
    for (int across = from; across <= to; ++across) {
      if (pixels.IsBlack(along, across)) return true;
    }
    return false;
  };
  if (ink_between(end + step, middle - half_thickness, middle + half_thickness)) return false;
  const int gap = static_cast<int>(kWidestGapBesideDash * length);
  int first = end + 2 * step;
  while (std::abs(first - end) <= gap && !ink_between(first, middle - reach, middle + reach)) first += step;
  if (std::abs(first - end) > gap) return false;
  bool above = false, below = false, top = false, bottom = false;
  for (int along = first; std::abs(along - first) <= gap; along += step) {
    above = above || ink_between(along, middle - reach, middle - half_thickness - 1);
    below = below || ink_between(along, middle + half_thickness + 1, middle + reach);
    top = top || pixels.IsBlack(along, middle - reach);
    bottom = bottom || pixels.IsBlack(along, middle + reach);
  }
  return above && below && !(top && bottom);
}

bool IsDashOfText(CImage& image, const RLINE& rule, const RECT& area) {
  if (IsVerticalRule(rule)) return false;
  const RECLINE line = AsFound(rule);
  if (std::abs(line.x2 - line.x1) + 1 > kLongestDash * std::max(image.GetResolution().cx, 1)) return false;
  const RulePixels pixels(image, area, false);
  return LetterBeyond(pixels, line, std::min(line.x1, line.x2), -1) ||
         LetterBeyond(pixels, line, std::max(line.x1, line.x2), 1);
}

// Whether a stroke of a letter stands across the rule from `along`, towards `step` (-1 or 1), within `reach`: ink
// apart from the rule, or a stroke that crosses it and runs on for the whole reach.
bool LetterInkBeside(const RulePixels& pixels, int along, int middle, int half_thickness, int reach, int step) {
  int across = middle + step * (half_thickness + 1);
  while (std::abs(across - middle) <= reach && pixels.IsBlack(along, across)) across += step;
  if (std::abs(across - middle) > reach) return true;
  for (; std::abs(across - middle) <= reach; across += step) {
    if (pixels.IsBlack(along, across)) return true;
  }
  return false;
}

// The longest bar of a letter that runs along `vertical` lines, in pixels.
int LongestLetterBar(const CImage& image, bool vertical) {
  const SIZE resolution = image.GetResolution();
  return static_cast<int>(kLongestLetterBar * std::max(vertical ? resolution.cy : resolution.cx, 1));
}

// The rules of a page that are too long to be bars of letters, each given along and across the rules of the other
// direction, which may end on them.
struct LongRules {
  LongRules(const CImage& image, std::span<const RLINE> lines) {
    for (const RLINE& line : lines) {
      const bool vertical = IsVerticalRule(line);
      const RECLINE found = AsFound(line);
      const int length = vertical ? std::abs(found.y2 - found.y1) + 1 : std::abs(found.x2 - found.x1) + 1;
      if (length <= LongestLetterBar(image, vertical)) continue;
      // Across a vertical rule the frame is the image's own; across a horizontal one it is transposed.
      (vertical ? across_horizontal : across_vertical).push_back(vertical ? found : Transposed(found));
    }
  }

  std::vector<RECLINE> across_horizontal, across_vertical;
};

// Whether the end of `line` at `end` lies on one of `crossing`, all given along and across `line`.
bool EndsOnRule(const RECLINE& line, int end, std::span<const RECLINE> crossing) {
  const int across = YOnLine(line, end);
  return std::ranges::any_of(crossing, [&](const RECLINE& other) {
    const int top = std::min(other.y1, other.y2) - kSlack, bottom = std::max(other.y1, other.y2) + kSlack;
    if (across < top || across > bottom) return false;
    return std::abs(XOnLine({other.x1, other.y1}, {other.x2, other.y2}, across) - end) <=
           (line.width + other.width) / 2 + kSlack;
  });
}

// The bars of letters, and the teeth of a comb of boxes on a form, which stand between the letters written in them:
// a tooth runs from one long rule of the comb to the other, and no bar of a letter ends on long rules at both ends.
bool IsBarOfLetter(CImage& image, const RLINE& rule, const LongRules& long_rules, const RECT& area) {
  const bool vertical = IsVerticalRule(rule);
  const RECLINE line = vertical ? Transposed(AsFound(rule)) : AsFound(rule);
  const int length = std::abs(line.x2 - line.x1) + 1;
  if (length > LongestLetterBar(image, vertical)) return false;
  const std::span<const RECLINE> crossing = vertical ? long_rules.across_vertical : long_rules.across_horizontal;
  if (EndsOnRule(line, std::min(line.x1, line.x2), crossing) &&
      EndsOnRule(line, std::max(line.x1, line.x2), crossing)) {
    return false;
  }
  const RulePixels pixels(image, area, vertical);
  const int half_thickness = line.width / 2, reach = half_thickness + static_cast<int>(kWidestGapInLetter * length);
  bool before = false, after = false;
  for (int along = std::min(line.x1, line.x2); along <= std::max(line.x1, line.x2) && !(before && after); ++along) {
    const int middle = YOnLine(line, along);
    before = before || LetterInkBeside(pixels, along, middle, half_thickness, reach, -1);
    after = after || LetterInkBeside(pixels, along, middle, half_thickness, reach, 1);
  }
  return before && after;
}

// Ink that reaches at least this many pixels beyond the edge of a rule is a stroke that meets the rule, not a ragged
// edge of the rule itself.
constexpr int kLeastStrokeBeyondRule = 2;

// The rows that a rule covers at one place along it, from the middle of its line there.
struct RuleBand {
  int above = 0, below = 0;
};

// The band of a rule of the line's thickness, as the line describes it.
RuleBand DescribedBand(const RECLINE& line) {
  const int above = -(line.width / 2);
  return {above, above + std::max<int>(line.width, 1) - 1};
}

// How a run of ink that meets a rule at one place along it is erased.
enum class RuleRunKind {
  kRule,        // the rule alone, cleared whole
  kKept,        // a stroke that crosses the rule, or a blot that is not the rule
  kStrokeEnd,   // a stroke that ends on the rule: only the rule's rows are cleared
  kShallowEnd,  // ink a little beyond the rule's rows: the bottom of a bowl, or the rule thicker here
};

// One run of ink across a rule at one place along it.
struct RuleRun {
  int along = 0, first = 0, last = 0;
  int end_clear_from = 0, end_clear_to = 0;  // the rows that go where a stroke ends on the rule
  RuleRunKind kind = RuleRunKind::kRule;
  int side = 0;    // where the ink beyond the rule lies: -1 before it, 1 after it
  int beyond = 0;  // how far it reaches beyond the rule's rows
};

// Whether a run of ink across a rule is the rule itself, if a little thinner than measured, rather than what is left
// of it where the page's print lost it: a speck or a sliver there would set the rule's rows to its own, and the rule
// where it runs on whole would be taken for strokes that cross it and kept.
bool IsWholeRuleThere(int run, const RECLINE& line) { return 2 * run >= line.width; }

// The runs of ink over a rule, place by place along it. A run of ink not much thicker than the rule is the rule. A
// stroke that runs on at both sides crosses the rule and stays whole; one that ends on the rule, as the letters of a
// heading standing on a rule do, loses only the rule's rows, so that it ends where the rule begins instead of running
// on through it. The rule's rows are taken from the last place where it ran alone, no thicker than it is, as the
// line's middle may be a row off its ink; a place where the foot of a letter thickens the rule does not move them. A
// streak, or a line within a word, lies over the print rather than beside it: where ink reaches beyond it, that is a
// letter that it covers, which keeps the covered part.
std::vector<RuleRun> RunsOverRule(const RulePixels& pixels, const RECLINE& line, bool over_print) {
  const int reach = line.width / 2 + kSlack, thickest = line.width + kSlack;
  RuleBand band = DescribedBand(line);
  std::vector<RuleRun> runs;
  for (int along = std::min(line.x1, line.x2) - kSlack; along <= std::max(line.x1, line.x2) + kSlack; ++along) {
    const int middle = YOnLine(line, along);
    for (int across = middle - reach; across <= middle + reach; ++across) {
      if (!pixels.IsBlack(along, across)) continue;
      int first = across;
      while (pixels.IsBlack(along, first - 1) && across - first <= thickest) --first;
      while (pixels.IsBlack(along, across + 1) && across < middle + reach + thickest) ++across;
      RuleRun run{along, first, across, first, across};
      const int rule_first = middle + band.above, rule_last = middle + band.below;
      const bool above = rule_first - first >= kLeastStrokeBeyondRule;
      const bool below = across - rule_last >= kLeastStrokeBeyondRule;
      if (across - first >= thickest || above || below) {
        // A stroke goes through here, or a blot that is not the rule; over print the stroke may be one that the
        // line hides.
        if (over_print || above == below) {
          run.kind = RuleRunKind::kKept;
        } else {
          run.kind = across - first >= thickest ? RuleRunKind::kStrokeEnd : RuleRunKind::kShallowEnd;
          run.side = above ? -1 : 1;
          run.beyond = above ? rule_first - first : across - rule_last;
          if (above) run.end_clear_from = std::max(first, rule_first);
          if (below) run.end_clear_to = std::min(across, rule_last);
        }
      } else if (across - first < line.width && IsWholeRuleThere(across - first + 1, line)) {
        band = {first - middle, across - middle};
      }
      runs.push_back(run);
    }
  }
  return runs;
}

// Whether ink a little beyond the rule at `runs[index]` is the bottom of a bowl that sits on the rule: the strokes of
// its letter that end on the rule on the same side rise from it close by, no further off than they rise, and the ink
// beyond the rule runs unbroken to them. Where the rule is thicker than it was measured, over a long stretch, no such
// stroke stands near, and the thick place goes with the rule.
bool IsBowlOnRule(std::span<const RuleRun> runs, size_t index) {
  const RuleRun& shallow = runs[index];
  for (const int step : {-1, 1}) {
    int along = shallow.along;
    for (auto at = static_cast<ptrdiff_t>(index) + step; at >= 0 && at < std::ssize(runs); at += step) {
      const RuleRun& run = runs[static_cast<size_t>(at)];
      if (run.along == along) continue;  // another run at the same place
      if (run.along != along + step || run.side != shallow.side) break;
      along = run.along;
      if (run.kind == RuleRunKind::kStrokeEnd) {
        if (std::abs(along - shallow.along) <= run.beyond) return true;
        break;
      }
      if (run.kind != RuleRunKind::kShallowEnd) break;
    }
  }
  return false;
}

// Clears the rule under or over the strokes of print that meet it.
void EraseRule(CImage& image, const RLINE& rule, const RECT& area) {
  const bool vertical = IsVerticalRule(rule);
  const RECLINE line = vertical ? Transposed(AsFound(rule)) : AsFound(rule);
  RulePixels pixels(image, area, vertical);
  const std::vector<RuleRun> runs = RunsOverRule(pixels, line, rule.flags & RL_UNUSED);
  for (size_t index = 0; index < runs.size(); ++index) {
    const RuleRun& run = runs[index];
    int clear_from = run.first, clear_to = run.last;
    switch (run.kind) {
      case RuleRunKind::kKept: continue;
      case RuleRunKind::kRule: break;
      case RuleRunKind::kShallowEnd:
        if (!IsBowlOnRule(runs, index)) break;
        [[fallthrough]];
      case RuleRunKind::kStrokeEnd: clear_from = run.end_clear_from, clear_to = run.end_clear_to; break;
    }
    for (int across = clear_from; across <= clear_to; ++across) pixels.Clear(run.along, across);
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
  const LongRules long_rules(image, lines);
  for (const RLINE& line : lines) {
    if (!IsDashOfText(image, line, area) && !IsBarOfLetter(image, line, long_rules, area)) EraseRule(image, line, area);
  }
}

void EraseRules(CImage& image, std::span<const RLINE> lines) { EraseRules(image, lines, image.Bounds()); }

namespace {

// The feet and serifs of a word of serif print stand level on its baseline, and at low resolutions the line search
// takes their row for a short rule: erased, it takes with it the full stop that stands on that row. Such a row is
// parted between the letters into pieces, nearly each with a stroke of its letter rising from it; a rule is solid, and
// the dots and dashes of a dotted rule have no print standing on them.
constexpr int kFewestPiecesUnderLetters = 4;
constexpr double kLeastShareOfPiecesUnderLetters = 0.75;

bool IsFeetOfLetters(CImage& image, const RLINE& rule, const RECT& area) {
  if (IsVerticalRule(rule)) return false;
  const RECLINE line = AsFound(rule);
  const RulePixels pixels(image, area, false);
  const int half_thickness = line.width / 2;
  int pieces = 0, under_letters = 0;
  bool in_piece = false, stroke_above = false;
  const auto close_piece = [&] {
    if (!in_piece) return;
    ++pieces;
    under_letters += stroke_above;
    in_piece = stroke_above = false;
  };
  for (int along = std::min(line.x1, line.x2); along <= std::max(line.x1, line.x2); ++along) {
    const int middle = YOnLine(line, along);
    bool ink = false;
    for (int across = middle - half_thickness; across <= middle + half_thickness && !ink; ++across)
      ink = pixels.IsBlack(along, across);
    if (!ink) {
      close_piece();
      continue;
    }
    in_piece = true;
    bool rises = true;
    for (int beyond = 1; beyond <= kLeastStrokeBeyondRule && rises; ++beyond)
      rises = pixels.IsBlack(along, middle - half_thickness - beyond);
    stroke_above = stroke_above || rises;
  }
  close_piece();
  return pieces >= kFewestPiecesUnderLetters && under_letters >= kLeastShareOfPiecesUnderLetters * pieces;
}

}  // namespace

void ErasePageRules(CImage& image, std::span<const RLINE> lines, const RECT& area) {
  std::vector<RLINE> rules;
  std::ranges::remove_copy_if(lines, std::back_inserter(rules),
                              [&](const RLINE& line) { return IsStroke(line) || IsFeetOfLetters(image, line, area); });
  EraseRules(image, rules, area);
}

bool IsGridRuleOf(const RLINE& line, const RECT& table) {
  if (line.flags & (RL_UNUSED | RL_DERIVED_HORIZONTAL_MASK | RL_DERIVED_VERTICAL_MASK)) return false;
  const bool across = std::abs(line.x2 - line.x1) >= std::abs(line.y2 - line.y1);
  const int length = across ? std::abs(line.x2 - line.x1) : std::abs(line.y2 - line.y1);
  return length >= kLeastRuleShareOfTable * (across ? Width(table) : Height(table));
}

void EraseGridRules(CImage& image, std::span<const RLINE> lines, const RECT& table, const RECT& area) {
  std::vector<RLINE> rules;
  std::ranges::copy_if(lines, std::back_inserter(rules),
                       [&](const RLINE& line) { return IsGridRuleOf(line, table) && !IsStroke(line); });
  if (!rules.empty()) EraseRules(image, rules, area);
}

}  // namespace velmora
