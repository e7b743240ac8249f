// Blocks that rule lines make, or enlarge.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "layout/decomp/block_tests.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/scan/reduced_bitmap.h"
#include "layout/decomp/scan/scan.h"
#include "support/error.h"

namespace velmora {
namespace {

bool TakesPart(const DECOMPBLOCK& block) {
  return !block.IsDead() && block.type != BlockKind::kNone && block.type != BlockKind::kPhoto &&
         block.type != BlockKind::kSide && block.type != BlockKind::kRule;
}

// Rules of one length that run through or along a block and reach beyond it.
struct Bracket {
  int left, right;
  bool only_around;  // none runs through the block
};

std::optional<Bracket> FindBracket(const DECOMPSTATE& state, const RECT& rect) {
  const int tolerance = state.inchX / 10;
  int count = 0, around = 0;
  RECT outermost = kInvertedRect, innermost{INT32_MIN, 0, INT32_MAX, 0};
  for (const DECOMPRULE& rule : state.hLines) {
    if (rule.y < rect.top - state.inchY / 10 || rule.y > rect.bottom + state.inchY / 10) continue;
    if (rule.left > rect.left + Width(rect) / 10 || rule.right < rect.right - Width(rect) / 10) continue;
    ++count;
    around += (rule.y < rect.top + state.inchY / 30) + (rule.y > rect.bottom - state.inchY / 30);
    outermost = BoundingBox(outermost, rule);
    innermost.left = std::max(innermost.left, rule.left);
    innermost.right = std::min(innermost.right, rule.right);
  }
  if (count < 2 || innermost.left - outermost.left > tolerance || outermost.right - innermost.right > tolerance) {
    return std::nullopt;
  }
  if (outermost.left > rect.left - tolerance && outermost.right < rect.right + tolerance) return std::nullopt;
  return Bracket{outermost.left, outermost.right, around == count};
}

// Enlarges the rectangle over the blocks that it touches; false when one of them must stay as it is.
bool GrowOverBlocks(const DECOMPSTATE& state, RECT& rect) {
  for (bool grew = true; std::exchange(grew, false);) {
    for (const DECOMPBLOCK& block : state.UsedBlocks()) {
      if (!TakesPart(block) || !IsOverlapRects(block.rect, rect)) continue;
      if (block.level != kLevelLive || block.type == BlockKind::kColumnText) return false;
      grew |= !Inside(rect, block.rect);
      rect = BoundingBox(rect, block.rect);
    }
  }
  return true;
}

void GrowToBracket(DECOMPSTATE& state, DECOMPBLOCK& block, const Bracket& bracket) {
  const int slack = state.inchY / 5;
  RECT grown{bracket.left, block.rect.top, bracket.right, block.rect.bottom};
  if (!GrowOverBlocks(state, grown) || grown.left < bracket.left - slack || grown.right > bracket.right + slack) return;

  RECT content = block.rect;
  for (DECOMPBLOCK& other : state.UsedBlocks()) {
    other.scratch = TakesPart(other) && IsOverlapRects(other.rect, grown);
    if (other.scratch) content = BoundingBox(content, other.rect);
  }
  if (Width(content) < (bracket.right - bracket.left) / 4) return;
  if (bracket.only_around && (grown.top < block.rect.top - slack || grown.bottom > block.rect.bottom + slack)) return;

  for (DECOMPBLOCK& other : state.UsedBlocks()) {
    if (other.scratch && &other != &block) other.level = kLevelDead;
  }
  block.rect = grown;
}

// A rule that crosses or meets a vertical rule belongs to a grid, which the table stages read.
bool MeetsVerticalRule(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int reach = state.inchX / 20;
  const RECT around{rule.x - reach, rule.y - reach, kHorizontalRules.To(rule) + reach, rule.y + reach};
  return std::ranges::any_of(state.vLines, [&](const DECOMPRULE& other) {
    return other.x >= around.left && other.x <= around.right && other.y <= around.bottom &&
           kVerticalRules.To(other) >= around.top;
  });
}

// Rules whose two ends line up with those of another rule are the rows of a table or the lines of a form's fields.
bool RepeatsAnotherRule(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int tolerance = state.inchX / 10;
  return std::ranges::any_of(state.hLines, [&](const DECOMPRULE& other) {
    return &other != &rule && std::abs(other.x - rule.x) <= tolerance &&
           std::abs(kHorizontalRules.To(other) - kHorizontalRules.To(rule)) <= tolerance;
  });
}

// Ink at the rule's own height beyond either of its ends is text that the rule runs into, such as the leader of a
// price or the blank after a label: the rule parts nothing there.
bool HasInkBeside(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int gap = state.inchX / 20, reach = state.inchY / 50;
  const RECT before{state.area.left, rule.y - reach, rule.x - gap, rule.y + reach};
  const RECT after{kHorizontalRules.To(rule) + gap, rule.y - reach, state.area.right, rule.y + reach};
  return std::ranges::any_of(std::array{before, after}, [&](const RECT& side) {
    return !IsEmpty(side) && CountCells(state, state.redImage, ToCells(state, side)) > 0;
  });
}

// A rule close under a line of text that starts where the rule starts underlines it: a heading, or the heads of a
// table's columns. That line belongs with what the rule starts, so the band begins above it; but only for a rule
// that spans half the area or more. A rule close under text that starts further in, such as the last figure of a
// column that a total follows, closes what is above it and is left to the table stages.
enum class RulePlace { kAtTheRule, kAboveTheLine, kNone };

struct Placed {
  RulePlace place = RulePlace::kNone;
  int height = 0;
};

// The heads of a table that fills less than half the width stand in a column or beside other text: moving the band's
// start above them would cut through what stands beside.
bool SpansHalfTheArea(const DECOMPSTATE& state, const DECOMPRULE& rule) { return 2 * rule.length >= Width(state.area); }

Placed PlaceSeparator(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int left = rule.x / state.cellW, right = kHorizontalRules.To(rule) / state.cellW;
  const int start = (rule.x + state.inchX / 10) / state.cellW;
  const int first = (rule.y - state.inchY / 50) / state.cellH;
  const int close = (rule.y - state.inchY / 12) / state.cellH;
  // Ink that goes on upward for longer than a few lines is no line.
  const int highest = std::max(0, (rule.y - state.inchY / 2) / state.cellH);
  const auto inked = [&](int row, int to) { return CountCells(state, state.redImage, {left, row, to, row + 1}) > 0; };
  bool text = false, starts_with_rule = false;
  for (int row = first; row >= highest; --row) {
    const bool ink = inked(row, right);
    if (!text && !ink && row < close) return {RulePlace::kAtTheRule, rule.y};
    if (text && !ink) {
      if (!starts_with_rule || !SpansHalfTheArea(state, rule)) return {RulePlace::kNone};
      return {RulePlace::kAboveTheLine, row * state.cellH + state.cellH / 2};
    }
    text |= ink;
    starts_with_rule |= ink && inked(row, start);
  }
  return {RulePlace::kNone};
}

// Rules at one height are the blanks of a row of fields.
bool SharesItsHeight(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int tolerance = state.inchY / 30;
  return std::ranges::any_of(state.hLines, [&](const DECOMPRULE& other) {
    return &other != &rule && std::abs(other.y - rule.y) <= tolerance;
  });
}

// Whether the first scan already made a rule block of it, from ink in the image.
bool HasRuleBlock(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  const int tolerance = state.inchY / 30;
  return std::ranges::any_of(state.UsedBlocks(), [&](const DECOMPBLOCK& block) {
    return !block.IsDead() && block.type == BlockKind::kRule && block.subKind == kSubHorizontal &&
           std::abs((block.rect.top + block.rect.bottom) / 2 - rule.y) <= tolerance &&
           block.rect.left < kHorizontalRules.To(rule) && block.rect.right > rule.x;
  });
}

bool SeparatesBands(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  return rule.length >= state.inchX && rule.width <= state.inchY / 10 && !MeetsVerticalRule(state, rule) &&
         !RepeatsAnotherRule(state, rule) && !SharesItsHeight(state, rule) && !HasInkBeside(state, rule) &&
         !HasRuleBlock(state, rule);
}

}  // namespace

void DecompMergeRuledTextBlocks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    // A frame side lies along the ends of the rules of a mesh or a border: grown to them it would swallow the text
    // between them, and frame sides give no zone, so that text would be lost.
    if (block.level != kLevelLive || !TakesPart(block) || block.type == BlockKind::kFrameSide) continue;
    if (const std::optional<Bracket> bracket = FindBracket(state, block.rect)) GrowToBracket(state, block, *bracket);
  }
  DecompCompactBlocks(state);
}

bool DecompAddLineBlock(DECOMPSTATE& state, bool vertical, int from, int to, int position) {
  const int middle = std::max(1, std::min(position, (vertical ? state.pageWidth : state.pageHeight) - 1));
  const RECT level{from, middle - 1, to, middle + 1};
  if (!DecompInsertFixedBlock(state, vertical ? Transposed(level) : level)) return false;
  DecompMakeLineBlock(state, state.fixedCount - 1, vertical ? kSubVertical : kSubHorizontal);
  return true;
}

RECERR DecompAddRuleLineBlocks(DECOMPSTATE& state) {
  for (const RuleAxis& axis : {kVerticalRules, kHorizontalRules}) {
    for (const DECOMPRULE& rule : axis.Rules(state)) {
      if (rule.length < axis.Along(InchOf(state)) || rule.width > axis.Across(InchOf(state)) / 10) continue;
      if (!DecompAddLineBlock(state, axis.vertical, rule.*axis.from, axis.To(rule), rule.*axis.position)) {
        return SetError(IMG_INTERNAL_ERR);
      }
    }
  }
  return REC_OK;
}

void DecompAddSeparatingRules(DECOMPSTATE& state) {
  std::vector<std::pair<const DECOMPRULE*, int>> separating;
  for (const DECOMPRULE& rule : state.hLines) {
    if (!SeparatesBands(state, rule)) continue;
    const Placed placed = PlaceSeparator(state, rule);
    if (placed.place != RulePlace::kNone) separating.emplace_back(&rule, placed.height);
  }
  for (const auto& [rule, height] : separating) {
    if (!DecompAddLineBlock(state, false, rule->x, kHorizontalRules.To(*rule), height)) return;
  }
}

}  // namespace velmora
