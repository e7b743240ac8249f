// The search for ruled tables: among the frames first, then among groups of rules that cross each other.
#include "layout/decomp/grids/ruled_tables.h"

#include <algorithm>

#include "image/image.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/lines/rule_axis.h"

namespace velmora {
namespace {

constexpr uint32_t kRuleMayStart = 0x80;
// The mask takes in kRuleMayStart, so clearing it before the grouped search also drops start marks
// left by an earlier run.
constexpr uint32_t kGroupFlags = 0xF0;

// When no block can be inserted the table is dropped silently. Otherwise the confidence goes into
// the block's scratch field.
void DecompAddTableBlock(DECOMPSTATE& state, const RECT& rect, TableConfidence confidence) {
  DECOMPBLOCK* block = DecompInsertFixedBlock(state, rect);
  if (!block) return;
  block->type = BlockKind::kTable;
  block->level = kLevelLocked;
  block->scratch = confidence;
}

bool OverlapsTable(const DECOMPSTATE& state, const RECT& rect) {
  return std::ranges::any_of(state.FixedBlocks(), [&](const DECOMPBLOCK& block) {
    return block.IsLocked() && IsOverlapRects(block.rect, rect);
  });
}

// Whether an inch of table has been found between the same side edges.
bool ContinuesTable(const DECOMPSTATE& state, const RECT& frame, SIZE inch) {
  // Heights are summed wherever the blocks stand on the page. At 300 dpi the sides must agree to
  // less than 15 pixels, and blocks 150 and 160 high give 310, which is enough.
  int height = 0;
  for (const DECOMPBLOCK& block : state.FixedBlocks()) {
    if (block.type == BlockKind::kTable && block.IsLocked() && std::abs(block.rect.left - frame.left) < inch.cx / 20 &&
        std::abs(block.rect.right - frame.right) < inch.cx / 20) {
      height += Height(block.rect);
    }
  }
  return height >= inch.cy;
}

void FindFramedTables(DECOMPSTATE& state, const CImage& image, bool text_test) {
  const SIZE inch = image.GetResolution();
  for (const DECOMPFRAME& frame : state.frames) {
    const RECT& rect = frame.rect;
    if (OverlapsTable(state, rect)) continue;
    // A low frame, under 100 pixels at 300 dpi, is tried only as a further strip of a table
    // already found. Tables added earlier in this loop count towards that, so the order of the
    // frames matters.
    if (Height(rect) < inch.cy / 3 && !ContinuesTable(state, rect, inch)) continue;
    if (const TableConfidence confidence = DecompTestTableGrid(state, image, rect, text_test)) {
      // Half of each border's width is added outside the frame. The right and bottom halves round
      // up: a width of 5 adds 2 pixels at the left or top and 3 at the right or bottom.
      const RECT outside{rect.left - frame.leftWidth / 2, rect.top - frame.topWidth / 2,
                         rect.right + (frame.rightWidth + 1) / 2, rect.bottom + (frame.bottomWidth + 1) / 2};
      DecompAddTableBlock(state, Intersection(outside, image.Bounds()), confidence);
    }
  }
}

bool LiesOnTable(const DECOMPSTATE& state, const DECOMPRULE& rule) {
  // The comparisons include equality, so a rule that lies exactly on a block's edge or just
  // touches its side counts as on it.
  return std::ranges::any_of(state.UsedBlocks(), [&](const DECOMPBLOCK& block) {
    return block.IsLocked() && block.rect.top <= rule.y && rule.y <= block.rect.bottom &&
           rule.left <= block.rect.right && rule.right >= block.rect.left;
  });
}

// The rules that are tied to one long horizontal rule by crossings.
class RuleGroup {
 public:
  // The box begins as the start rule alone, with no height, and grows until a round adds neither a
  // vertical nor a horizontal rule. Membership is a flag on the shared rules, so just one group
  // can exist at a time, and Dissolve must run before the next is built.
  RuleGroup(DECOMPSTATE& state, DECOMPRULE& start)
      : state_(state), start_(start), box_{start.left, start.y, start.right, start.y} {
    start.flags |= kRuleInGroup;
    // Both axes point to the start at first, so the pointers are not null even when no rule
    // extends the box.
    members_.fill({0, &start, &start});
    for (bool grew = true; grew;) {
      grew = Gather(kVerticalRules);
      grew |= Gather(kHorizontalRules);
    }
  }

  const RECT& Box() const { return box_; }

  // The box without the one rule at each side that sticks out furthest, where there are rules enough to spare it.
  RECT TrimmedBox() const {
    constexpr int kFewRules = 4;
    RECT trimmed = box_;
    for (const RuleAxis& axis : kRuleAxes) {
      const Members& members = members_[axis.vertical];
      // The count leaves out the start. With more than four members, skipping one still leaves
      // others to replace the INT32_MAX and INT32_MIN below.
      if (members.count <= kFewRules) continue;
      int start = INT32_MAX, end = INT32_MIN;
      for (const DECOMPRULE& rule : axis.Rules(state_)) {
        if (!(rule.flags & kRuleInGroup)) continue;
        // Just one rule is passed over: if rows start at 40, 100 and 102, the side moves to 100,
        // but a second row starting at 40 would hold it there.
        if (&rule != members.first_starting) start = std::min(start, rule.*axis.start);
        if (&rule != members.last_ending) end = std::max(end, rule.*axis.end);
      }
      // Separating rules of the other direction are kept inside the box, even where the trimmed
      // ends would leave them out.
      for (const DECOMPRULE& rule : axis.Crossing().Rules(state_)) {
        if (!(rule.flags & kRuleInGroup) || !(rule.flags & kRuleSeparates)) continue;
        start = std::min({start, rule.*axis.start, rule.*axis.end});
        end = std::max({end, rule.*axis.start, rule.*axis.end});
      }
      trimmed.*axis.start = start;
      trimmed.*axis.end = end;
    }
    return trimmed;
  }

  // A table has a long rule in its upper part; the axes of a chart have none.
  bool HasHeadRule(const RECT& box, int inch) const {
    const int quarter = Width(box) / 4;
    // In a box lower than an inch the limit lies six tenths of the way down: from 100 to 300 it is
    // 220 instead of 200.
    const int middle = Height(box) < inch ? (4 * box.top + 6 * box.bottom) / 10 : (box.top + box.bottom) / 2;
    return std::ranges::any_of(state_.hLines, [&](const DECOMPRULE& rule) {
      return (rule.flags & kRuleInGroup) && rule.left < box.left + quarter && rule.right > box.right - quarter &&
             rule.top < middle;
    });
  }

  // Rules on the verticals that cross the start would only give this group again, so they start none.
  void Dissolve(SIZE inch) {
    // A crossing may miss by just under a thirtieth of an inch, so rules that stop slightly short
    // of each other still count as crossing.
    const auto cross = [&](const DECOMPRULE& horizontal, const DECOMPRULE& vertical) {
      return vertical.top < horizontal.y + inch.cy / 30 && vertical.bottom > horizontal.y - inch.cy / 30 &&
             vertical.x > horizontal.left - inch.cx / 30 && vertical.x < horizontal.right + inch.cx / 30;
    };
    // Group members not tied to the start by one of its own verticals keep their mark and may
    // still start a group.
    start_.flags &= ~kRuleMayStart;
    for (const DECOMPRULE& vertical : state_.vLines) {
      if (!(vertical.flags & kRuleInGroup) || !cross(start_, vertical)) continue;
      for (DECOMPRULE& horizontal : state_.hLines) {
        if ((horizontal.flags & kRuleInGroup) && cross(horizontal, vertical)) horizontal.flags &= ~kRuleMayStart;
      }
    }
    // This comes last because the loops above read the flag, and a rule that kept it would be
    // passed over by the next group's Gather.
    ClearRuleFlags(state_, kRuleInGroup);
  }

 private:
  struct Members {
    int count;  // without the start
    const DECOMPRULE* first_starting;
    const DECOMPRULE* last_ending;
  };

  // Rules stretch the box only along their own direction. It grows during the loop, so later rules
  // are tested against the larger box, while earlier ones that missed it get another chance in the
  // constructor's next round.
  bool Gather(const RuleAxis& axis) {
    Members& members = members_[axis.vertical];
    const int before = members.count;
    for (DECOMPRULE& rule : axis.Rules(state_)) {
      if ((rule.flags & kRuleInGroup) || !axis.Meets(rule, box_)) continue;
      rule.flags |= kRuleInGroup;
      ++members.count;
      if (rule.*axis.start < box_.*axis.start) {
        box_.*axis.start = rule.*axis.start;
        members.first_starting = &rule;
      }
      if (rule.*axis.end > box_.*axis.end) {
        box_.*axis.end = rule.*axis.end;
        members.last_ending = &rule;
      }
    }
    return members.count > before;
  }

  DECOMPSTATE& state_;
  DECOMPRULE& start_;
  RECT box_;
  std::array<Members, 2> members_{};  // horizontal, vertical
};

void TestGroup(DECOMPSTATE& state, const CImage& image, const RuleGroup& group, bool text_test) {
  const int inch = image.GetResolution().cy;
  if (Height(group.Box()) <= inch / 2 || OverlapsTable(state, group.Box())) return;
  // The grid is tested on the full box, while the block gets the trimmed and refined one.
  // HasHeadRule reads the group flags, so this must all happen before Dissolve.
  const TableConfidence confidence = DecompTestTableGrid(state, image, group.Box(), text_test);
  if (!confidence) return;
  RECT box = group.TrimmedBox();
  DecompRefineTableCorners(state, image, box);
  if (IsTableFlagSet(DETECT_GRIDDED_FORM) || group.HasHeadRule(box, inch)) DecompAddTableBlock(state, box, confidence);
}

void FindGroupedTables(DECOMPSTATE& state, const CImage& image, bool text_test) {
  const SIZE inch = image.GetResolution();
  ClearRuleFlags(state, kGroupFlags);
  // Candidates are marked in a pass of their own, so that Dissolve can strike out rules that the
  // second loop has yet to reach.
  for (DECOMPRULE& rule : state.hLines) {
    if (rule.length >= 2 * inch.cx && !LiesOnTable(state, rule)) rule.flags |= kRuleMayStart;
  }
  for (DECOMPRULE& rule : state.hLines) {
    if (!(rule.flags & kRuleMayStart)) continue;
    RuleGroup group(state, rule);
    TestGroup(state, image, group, text_test);
    group.Dissolve(inch);
  }
}

}  // namespace

void DecompFindGriddedTableBlocks(DECOMPSTATE& state, const CImage& image) {
  const bool text_test = !IsTableFlagSet(FORCE_NOISY_TABLE);
  FindFramedTables(state, image, text_test);
  FindGroupedTables(state, image, text_test);
}

}  // namespace velmora
