#include "layout/decomp/scan/scan.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/inverse_print.h"
#include "imaging/lines/streaks.h"
#include "layout/decomp/block_queries.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/passes/object_shapes.h"
#include "layout/decomp/passes/passes.h"
#include "layout/decomp/refine/white_print_bars.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

// The greatest thickness, in cells, of a piece of a broken rule.
constexpr int kRulePieceThickness = 3;
// A found rule that broken pieces may continue is at least an inch divided by this long.
constexpr int kSeedRuleParts = 3;
// The rules of a frame stop short of their corner by at most an inch divided by this.
constexpr int kCornerGapParts = 2;
// An upright piece with ink beside it, nearer than this share of its height, is a letter of a word such as the l of
// "Il", the next letter or word standing a letter gap or a word space away; the side of a frame stands off its text.
constexpr int kLetterNeighbourParts = 2;
// An upright rule shorter than a rule's shape is at least an inch divided by this long, no wider than an inch divided
// by the next, thinner than an inch divided by the one after, and this many times as long as it is thick; the line
// search found a rule along at least this many quarters of it.
constexpr int kShortUprightRuleParts = 2, kUprightRuleWidthParts = 6, kRuleThicknessParts = 25;
constexpr int kUprightRuleSlenderness = 25, kFoundRuleQuarters = 3;
// The ragged edge of a streak, such as a band printed black down a gutter, reaches an inch divided by this beside
// the columns that it inks nearly all the way down.
constexpr int kStreakEdgeParts = 25;
// The rules of a box's top and bottom end at its sides' column to within an inch divided by this.
constexpr int kBoxCornerParts = 12;
// The side of a box, whole or broken into dashes as its other side may be, runs from its top rule to its bottom rule
// with no break longer than an inch divided by this.
constexpr int kLongestSideBreakParts = 2;
// How near an open stroke of a drawing comes to the picture of its rings, in parts of an inch.
constexpr int kStrokeReachParts = 8;

// The box of a black patch within an area of a 1-bit image: the rows and columns at its edge that are mostly white,
// but for specks, are cut off.
RECT PatchBox(const CImage& image, RECT area) {
  constexpr int kLeastBlackParts = 4;  // a row or column of the patch is at least this share black
  const auto in_patch = [&](const RECT& strip) {
    uint32_t pixels[2] = {};
    return ImageHistogram(&image, &strip, pixels) && kLeastBlackParts * int64_t{pixels[1]} > pixels[0] + pixels[1];
  };
  RECT box = area;
  while (Height(box) > 1 && !in_patch({box.left, box.top, box.right, box.top + 1})) ++box.top;
  while (Height(box) > 1 && !in_patch({box.left, box.bottom - 1, box.right, box.bottom})) --box.bottom;
  while (Width(box) > 1 && !in_patch({box.left, box.top, box.left + 1, box.bottom})) ++box.left;
  while (Width(box) > 1 && !in_patch({box.right - 1, box.top, box.right, box.bottom})) --box.right;
  return box;
}

// The box of a patch with the ragged rows along its top and bottom that `PatchBox` cut off: the broken edge of a
// blurred bar, as a gray scan binarizes it, lies in a row or two of dashes that touch the bar. Left outside the bar's
// zone, those dashes stayed black when the zone was turned and were read as a dash. Ink that goes on further than such
// an edge, as print standing close against the bar does, is no edge of it. The edge of a screened plate is its
// screen's, and stays out.
RECT WithRaggedEdges(const CImage& image, RECT patch, const RECT& area) {
  constexpr int kRaggedEdgeParts = 100;  // of an inch, the most depth of the ragged rows
  const int dpi = image.GetResolution().cy > 0 ? image.GetResolution().cy : kDefaultResolution.cy;
  const int reach = std::max(dpi / kRaggedEdgeParts, 1);
  const auto inked = [&](int y) {
    uint32_t pixels[2] = {};
    const RECT row{patch.left, y, patch.right, y + 1};
    return y >= area.top && y < area.bottom && ImageHistogram(&image, &row, pixels) && pixels[1] > 0;
  };
  const auto depth = [&](int first, int step) {
    int rows = 0;
    while (rows <= reach && inked(first + step * rows)) ++rows;
    return rows <= reach ? rows : 0;
  };
  const int above = depth(patch.top - 1, -1), below = depth(patch.bottom, 1);
  patch.top -= above;
  patch.bottom += below;
  return patch;
}

class ObjectScan {
 public:
  ObjectScan(DECOMPSTATE& state, CImage& image) : state_(state), image_(image) {}

  // `copyImage` holds the outlines of the objects that have been seen, and the scan jumps over them.
  void Run() {
    FindLongRules();
    FindStreakEdges();
    int leftmost = state_.redWidth + 1;
    for (int y = 0; y < state_.redHeight; ++y) {
      const uint8_t *seen = CellRows(state_, state_.copyImage)[y], *ink = CellRows(state_, state_.redImage)[y];
      for (int x = 0; x < state_.redWidth;) {
        const BlackPair known = FindNextBlackPair(seen, state_.redWidth + 1, x);
        const int found = FindNextBlackPixel(ink, known.first, x);
        if (found >= known.first) {
          x = known.next + 1;
          continue;
        }
        DecompClassifyObject({found, y});
        leftmost = std::min(leftmost, state_.objBox.left);
        x = FindNextBlackPixel(seen, known.first, found + 1) + 1;
      }
    }
    EraseDoubtfulSpeck();
    EraseBrokenRulePieces();
    JoinOpenStrokesToTheirDrawings();
    state_.leftmostObject = leftmost * state_.cellW;
  }

 private:
  int Ink(const RECT& area) const { return CountCells(state_, state_.redImage, area); }
  void Erase() const { ClearCells(state_, state_.redImage, state_.objBox); }
  // A black block of print, such as the woodcut of a decorated initial, is a picture: erased without a block, it
  // left its place to the text beside it, and was read with it. A bar, such as the thick bars of a barcode run
  // together, is only erased.
  void TakeSolidPatch() const {
    constexpr int kMostSideRatio = 3;
    Erase();
    const int width = state_.objWidth, height = state_.objHeight;
    if (width >= kMostSideRatio * height || height >= kMostSideRatio * width) return;
    if (DECOMPBLOCK* picture = DecompInsertFixedBlock(state_, state_.curRect)) {
      picture->type = BlockKind::kPhoto;
      ++state_.graphicCount;
    }
  }
  // A black patch with white letters in it, such as a running head, a table's header row or a label set white on
  // black, is print, not a picture. It becomes a block of its own that no pass joins to the black print around it, as
  // a ruled table is, so that its zone is turned the right way for the readers. The block's box is that of the patch
  // itself: its cells reach beyond it, towards the text next to it.
  void TakeWhitePrint() const {
    Erase();
    const RECT area = Intersection(state_.curRect, image_.Bounds());
    RECT patch = PatchBox(image_, area);
    if (IsBarOfWhitePrint(image_, patch)) patch = WithRaggedEdges(image_, patch, area);
    if (DECOMPBLOCK* print = DecompInsertFixedBlock(state_, patch)) {
      print->type = BlockKind::kCrossColumn;
      print->level = kLevelLocked;
      print->whitePrint = true;
    }
  }
  void MarkOutline() const { DecompMarkInnerContour(state_, state_.markImage, {state_.seedX, state_.seedY}); }

  void DecompClassifyObject(POINT seed) {
    const TracedOutline outline = DecompMarkInnerContour(state_, state_.copyImage, seed);
    SetObjectBox(state_, outline.box);
    state_.objArea = outline.area;
    state_.seedX = seed.x;
    state_.seedY = seed.y;
    const int width = state_.objWidth, height = state_.objHeight;
    if (state_.dilate == 0 && IsBorderDirt()) return Erase();
    if (IsStreakEdge()) return Erase();
    if (width <= 2 && height <= 2) return JudgeSpeck(seed);
    if (width <= kMostCellsOfStraddlingSpeck && height <= kMostCellsOfStraddlingSpeck) KeepSpeckFollowedBy(seed);

    DECOMPBLOCK* graphic = width > state_.CellsX(3) && height > state_.CellsY(3) ? GraphicAround() : nullptr;
    if (graphic && (width < state_.CellsX(1, 2) || height < state_.CellsY(1, 2))) {
      graphic->rect = Union(graphic->rect, state_.curRect);
      MarkOutline();
      return DecompEraseObjectRows(state_, state_.objBox);
    }
    const LineSnap snap = HasRuleShape() ? DecompSnapToHLine(state_, image_, state_.curRect) : LineSnap::kNoLine;
    if (snap == LineSnap::kIsLine) {
      Erase();
      return AddFixedLine(state_, state_.curRect, width > height ? kSubHorizontal : kSubVertical);
    }
    if (IsShortUprightRule()) {
      Erase();
      return AddFixedLine(state_, state_.curRect, kSubVertical);
    }
    // A row of print that stands on a rule, the letters' feet across it, is one object with the rule: thin for its
    // length, or large where its letters are bold. Only the rule goes, and the letters stay for the text scan.
    if (const std::optional<RECT> band = BandOfRuleUnderPrint()) {
      KeepRuleUnderPrint(*band);
      return ClearCells(state_, state_.redImage, ToCells(state_, *band));
    }
    const int across = state_.cellW * width, down = state_.cellH * height;
    if (height <= 2 && across > 10 * down && IsRowOfDots()) return;
    if ((width <= 2 && down > 10 * across) || (height <= 2 && across > 10 * down)) return Erase();
    if ((width > state_.CellsX() && outline.area < 2 * width) ||
        (height > state_.CellsY() && outline.area < 2 * height)) {
      MarkOutline();
      DecompEraseMarkedSpans(state_, state_.objBox);
      if (snap == LineSnap::kTrimmed && IsRuleAcrossThePage()) AddFixedLine(state_, state_.curRect, kSubHorizontal);
      return;
    }
    if ((IsDarkBand() || IsLabelOfWhitePrint()) && HoldsWhitePrint()) return TakeWhitePrint();
    if (IsLarge()) {
      MarkOutline();
      return ClassifyLargeObject(state_, image_, graphic);
    }
    if (IsFrameSized()) {
      MarkOutline();
      if (TakeSmallFrame(state_, image_)) return;
    }
    if (IsSolidPatch() && IsLightTint()) return;
    if (IsSolidPatch() || IsRoundPlate()) return TakeSolidPatch();
    if (IsPenStrokeOfADrawing()) {
      if (IsClosedCurve()) return TakeDrawingPiece();
      open_strokes_.push_back({state_.objBox, {state_.seedX, state_.seedY}});
    }
    // An upright thin piece may be a letter beside a rule, which the pieces' own test below tells.
    const bool upright_piece = IsThinPiece() && state_.objHeight > state_.objWidth;
    if (!upright_piece && LiesOnFoundRules()) return DecompEraseMarkedSpans(state_, state_.objBox);
    if (StandsAlone()) return AppendOpenBlock(state_, BlockKind::kSmall);
    if (IsThinPiece()) pieces_.push_back(state_.objBox);
  }

  // A thin dash that may be a piece of a rule broken by a worn print or an enlarged scan: too short for
  // a rule's shape, it would otherwise stay and be grouped with its neighbours into text.
  bool IsThinPiece() const {
    const int width = state_.objWidth, height = state_.objHeight;
    return (height <= kRulePieceThickness && width >= 2 * height) ||
           (width <= kRulePieceThickness && height >= 3 * width);
  }

  // The rules that the line search found, extended piece by piece along their own row or column: a
  // thin piece that continues a rule or one of its pieces across a short gap belongs to it and is erased
  // with it. Each piece continues the band of its neighbour, so that the chain follows a tilted rule. The
  // gap along a column is wider, as the side of a frame breaks into dashes with longer gaps.
  void EraseBrokenRulePieces() {
    if (pieces_.empty()) return;
    // Only a rule of some length stands for a frame: a short one may be a dash or the stem of a letter.
    const int least_length = state_.unit / kSeedRuleParts;
    std::vector<RECT> horizontal, vertical;
    for (const DECOMPRULE& rule : state_.hLines) {
      const RECT rect = NormalisedRect(rule);
      if (Width(rect) >= least_length) horizontal.push_back(ToCells(state_, rect));
    }
    const std::vector<RECT> found_rules = horizontal;
    for (const DECOMPRULE& rule : state_.vLines) {
      const RECT rect = NormalisedRect(rule);
      if (Height(rect) >= least_length) vertical.push_back(ToCells(state_, rect));
    }
    const std::vector<RECT> found_sides = vertical;
    std::vector<bool> joined(pieces_.size(), false);
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < pieces_.size(); ++i) {
        if (joined[i]) continue;
        const RECT& piece = pieces_[i];
        const bool flat = Width(piece) > Height(piece);
        if (!flat && !LiesOnASideOfABox(piece, found_rules, found_sides) && IsLetterOfAWord(piece)) continue;
        std::vector<RECT>& chain = flat ? horizontal : vertical;
        const int gap = flat ? state_.CellsX(12) : state_.CellsY();
        if (std::ranges::none_of(chain, [&](const RECT& link) { return ContinuesRule(link, piece, flat, gap); }))
          continue;
        chain.push_back(piece);
        ClearCells(state_, state_.redImage, piece);
        joined[i] = grew = true;
      }
    }
  }

  struct LongRule {
    RECT ends;  // the first end point, then the second, in pixels
    bool vertical;
    int reach;  // across, from its middle line: half its width and a cell
  };

  LongRule LongRuleOf(const DECOMPRULE& rule, bool vertical) const {
    return {rule, vertical, rule.width / 2 + (vertical ? state_.cellW : state_.cellH)};
  }

  // The found rules that stand for a frame or a separator, not a dash or the stem of a letter; the breaks between two
  // of them on one line, as a rule that fades over a long stretch is found as two with its last dashes between; and
  // the stretches by which a frame's top or bottom rule and its side stop short of their corner.
  void FindLongRules() {
    const int least_length = state_.unit / kSeedRuleParts;
    std::vector<LongRule> found;
    for (const RuleAxis& axis : kRuleAxes) {
      for (const DECOMPRULE& rule : axis.Rules(state_)) {
        if (axis.Length(NormalisedRect(rule)) >= least_length) found.push_back(LongRuleOf(rule, axis.vertical));
      }
    }
    long_rules_ = found;
    for (const LongRule& before : found) {
      std::optional<LongRule> next_break;
      for (const LongRule& after : found) {
        const std::optional<LongRule> bridge = BreakBetween(before, after);
        if (bridge && (!next_break || Length(*bridge) < Length(*next_break))) next_break = bridge;
        if (!before.vertical && after.vertical) AddCornerStretches(before, after);
      }
      if (next_break) long_rules_.push_back(*next_break);
    }
  }

  static int Length(const LongRule& rule) {
    return rule.vertical ? std::abs(rule.ends.bottom - rule.ends.top) : std::abs(rule.ends.right - rule.ends.left);
  }

  static POINT FirstEnd(const LongRule& rule) { return {rule.ends.left, rule.ends.top}; }
  static POINT SecondEnd(const LongRule& rule) { return {rule.ends.right, rule.ends.bottom}; }

  // The stretch from the end of one rule to the start of a later one on its line; only the nearest is kept, so that a
  // row of pieces makes one break fewer than it has pieces.
  static std::optional<LongRule> BreakBetween(const LongRule& before, const LongRule& after) {
    if (before.vertical != after.vertical) return std::nullopt;
    const POINT end = SecondEnd(before), start = FirstEnd(after);
    const int along = before.vertical ? start.y - end.y : start.x - end.x;
    const int across = before.vertical ? start.x - end.x : start.y - end.y;
    if (along <= 0 || std::abs(across) > std::min(before.reach, after.reach)) return std::nullopt;
    return LongRule{{end.x, end.y, start.x, start.y}, before.vertical, std::max(before.reach, after.reach)};
  }

  // A level rule and an upright one whose ends come near the point where their lines cross meet there in a corner.
  void AddCornerStretches(const LongRule& level, const LongRule& upright) {
    const int most = state_.unit / kCornerGapParts;
    for (const bool level_first : {true, false}) {
      for (const bool upright_first : {true, false}) {
        const POINT level_end = level_first ? FirstEnd(level) : SecondEnd(level);
        const POINT upright_end = upright_first ? FirstEnd(upright) : SecondEnd(upright);
        const POINT corner{upright_end.x, level_end.y};
        // How far each rule stops short of the corner, beyond its end.
        const int level_short = level_first ? level_end.x - corner.x : corner.x - level_end.x;
        const int upright_short = upright_first ? upright_end.y - corner.y : corner.y - upright_end.y;
        if (level_short < -upright.reach || level_short > most || upright_short < -level.reach || upright_short > most)
          continue;
        if (level_short > 0)
          long_rules_.push_back({{level_end.x, level_end.y, corner.x, corner.y}, false, level.reach});
        if (upright_short > 0)
          long_rules_.push_back({{upright_end.x, upright_end.y, corner.x, corner.y}, true, upright.reach});
      }
    }
  }

  // Where a frame breaks into dashes, the ends of its top rule and of its side meet in a corner that breaks off as one
  // object, too crooked for a rule's shape, and the dashes of a rule may clot into short blobs: none of its ink lies
  // off the rules that the line search found through the breaks. A letter that touches a rule is one object with it,
  // and a letter near one has ink off its band. Leaves the outline marked when it answers yes.
  bool LiesOnFoundRules() const {
    const RECT& box = state_.objBox;
    const RECT pixels = state_.curRect;
    if (std::ranges::none_of(long_rules_, [&](const LongRule& rule) { return IsOverlapRects(Band(rule), pixels); }))
      return false;
    MarkOutline();
    bool on_rules = true;
    for (int y = box.top; y < box.bottom && on_rules; ++y) {
      const uint8_t *marks = CellRows(state_, state_.markImage)[y], *ink = CellRows(state_, state_.redImage)[y];
      for (BlackPair span = {0, box.left - 1}; span.next + 1 < box.right && on_rules;) {
        span = FindNextBlackPair(marks, box.right, span.next + 1);
        for (int x = span.first; x < span.next && on_rules; ++x) on_rules = !IsBitSet(ink, x) || IsOnALongRule({x, y});
      }
    }
    if (!on_rules) ClearCells(state_, state_.markImage, {box.left, box.top, box.right + 1, box.bottom});
    return on_rules;
  }

  // The pixels that a rule's ink may cover in the reduced bitmap: its run and a cell more at each end, its reach
  // across.
  RECT Band(const LongRule& rule) const {
    const RECT line = NormalisedRect(rule.ends);
    return rule.vertical ? Inflate(line, rule.reach, state_.cellH) : Inflate(line, state_.cellW, rule.reach);
  }

  // Whether the cell meets the band of a long rule, which follows the rule's slant.
  bool IsOnALongRule(POINT cell) const {
    const RECT pixels{cell.x * state_.cellW, cell.y * state_.cellH, (cell.x + 1) * state_.cellW,
                      (cell.y + 1) * state_.cellH};
    return std::ranges::any_of(long_rules_, [&](const LongRule& rule) {
      if (!IsOverlapRects(Band(rule), pixels)) return false;
      const auto [x1, y1, x2, y2] = rule.ends;
      if (rule.vertical) {
        const int middle = (pixels.top + pixels.bottom) / 2;
        const int x = y2 == y1 ? x1 : x1 + static_cast<int>(int64_t{x2 - x1} * (middle - y1) / (y2 - y1));
        return pixels.right > x - rule.reach && pixels.left <= x + rule.reach;
      }
      const int middle = (pixels.left + pixels.right) / 2;
      const int y = x2 == x1 ? y1 : y1 + static_cast<int>(int64_t{y2 - y1} * (middle - x1) / (x2 - x1));
      return pixels.bottom > y - rule.reach && pixels.top <= y + rule.reach;
    });
  }

  // Below the side of a frame or a rule, a line of text set flush with it may begin with an l or an I, as upright
  // and as thin as a dash of the side: the letters beside it tell it from one.
  bool IsLetterOfAWord(const RECT& piece) const {
    const int reach = std::max(Height(piece) / kLetterNeighbourParts, 1);
    return Ink({piece.left - reach, piece.top, piece.left, piece.bottom}) > 0 ||
           Ink({piece.right, piece.top, piece.right + reach, piece.bottom}) > 0;
  }

  // Between a rule above and a rule below that both end at its column, an upright piece lies on the side of a box
  // whose other side joins the two rules at their far ends, whole or broken into dashes itself: the text inside may
  // come as close to the side as a letter's neighbour, but no letter of a word stands there flush with both corners.
  // A frame that closes above the piece, with a rule under the text that follows it, holds no such text: a line set
  // flush with both begins with a letter.
  bool LiesOnASideOfABox(const RECT& piece, std::span<const RECT> rules, std::span<const RECT> sides) const {
    const int reach = state_.CellsX(kBoxCornerParts);
    // The column of the rule's other end, where it ends at the piece's column.
    const auto far_end = [&](const RECT& rule) -> std::optional<int> {
      if (std::abs(rule.left - piece.left) <= reach) return rule.right;
      if (std::abs(rule.right - piece.right) <= reach) return rule.left;
      return std::nullopt;
    };
    for (const RECT& top : rules) {
      const std::optional<int> top_end = far_end(top);
      if (!top_end || top.bottom > piece.top) continue;
      for (const RECT& bottom : rules) {
        const std::optional<int> bottom_end = far_end(bottom);
        if (!bottom_end || bottom.top < piece.bottom || std::abs(*bottom_end - *top_end) > reach) continue;
        if (SideStandsBetween(top, bottom, *top_end, sides)) return true;
      }
    }
    return false;
  }

  // Whether a side of a box stands at `column` from the rule `top` down to the rule `bottom`: found rules, or the
  // dashes of a broken side among the upright pieces, with no long break between them. The side of a frame that
  // closes above a rule under the text below the frame leaves the height of that text open.
  bool SideStandsBetween(const RECT& top, const RECT& bottom, int column, std::span<const RECT> sides) const {
    const int reach = state_.CellsX(kBoxCornerParts), longest_break = state_.CellsY(kLongestSideBreakParts);
    std::vector<std::pair<int, int>> spans;
    const auto add = [&](const RECT& part) {
      if (std::min(std::abs(part.left - column), std::abs(part.right - column)) > reach) return;
      if (part.bottom > top.bottom && part.top < bottom.top) spans.emplace_back(part.top, part.bottom);
    };
    std::ranges::for_each(sides, add);
    for (const RECT& dash : pieces_) {
      if (Height(dash) > Width(dash)) add(dash);
    }
    if (spans.empty()) return false;
    std::ranges::sort(spans);
    int reached = top.bottom;
    for (const auto& [from, to] : spans) {
      if (from - reached > longest_break) return false;
      reached = std::max(reached, to);
    }
    return bottom.top - reached <= longest_break;
  }

  static RECT NormalisedRect(const RECT& rect) {
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right) + 1,
            std::max(rect.top, rect.bottom) + 1};
  }

  // The piece meets the band of the link, widened by one cell each side, and lies along it or beyond one of its
  // ends by no more than `gap`.
  static bool ContinuesRule(const RECT& link, const RECT& piece, bool flat, int gap) {
    if (flat) {
      return piece.bottom >= link.top - 1 && piece.top <= link.bottom + 1 &&
             MeetsSpan(link.left, link.right, piece.left, piece.right, gap);
    }
    return piece.right >= link.left - 1 && piece.left <= link.right + 1 &&
           MeetsSpan(link.top, link.bottom, piece.top, piece.bottom, gap);
  }

  static bool MeetsSpan(int from, int to, int piece_from, int piece_to, int gap) {
    return piece_from <= to + gap && piece_to >= from - gap;
  }

  // The strips of cells beside the course of each streak that its ragged edge may fill. A band printed black down a
  // gutter is cleared as a streak, along the columns that it inks nearly all the way down; the specks of its ragged
  // edge, left standing beside it, made a sliver down the gutter once dilated, which the heads of both leaves joined.
  void FindStreakEdges() {
    const int reach = state_.CellsX(kStreakEdgeParts);
    for (const RECLINE& streak : state_.streaks) {
      for (const RECT& strip : StreakCourse(image_, streak)) {
        const RECT cells = CellsCovering(state_, strip);
        streak_edges_.push_back({cells.left - reach, cells.top, cells.left, cells.bottom});
        streak_edges_.push_back({cells.right, cells.top, cells.right + reach, cells.bottom});
      }
    }
  }

  // Whether the object lies wholly beside a streak's course, no wider than its ragged edge reaches: a piece of the
  // streak's edge. Each of the object's rows lies in a strip down one side.
  bool IsStreakEdge() const {
    if (streak_edges_.empty()) return false;
    const RECT& box = state_.objBox;
    for (int y = box.top; y < box.bottom;) {
      const auto holds = [&](const RECT& edge) {
        return edge.top <= y && y < edge.bottom && edge.left <= box.left && box.right <= edge.right;
      };
      const auto edge = std::ranges::find_if(streak_edges_, holds);
      if (edge == streak_edges_.end()) return false;
      y = edge->bottom;
    }
    return true;
  }

  bool IsBorderDirt() const {
    const RECT& box = state_.objBox;
    return box.right < state_.CellsX(8) || box.left > state_.redWidth - state_.CellsX(8) ||
           box.bottom < state_.CellsY(state_.blackTopEdge ? 8 : 25) ||
           box.top > state_.redHeight - state_.CellsY(state_.blackBottomEdge ? 8 : 25);
  }

  // The dots of a tight leader stand a twenty-fifth of an inch apart or less, a cell or two of white between them. A
  // speck as near as that to the last one on its row follows it when the page shows a row of dots from there on, or
  // when it keeps the step of the leader that the last one followed, as the last few dots before a number do.
  // The stretch of row last found to hold dots is kept: the specks within it follow without a look at the page
  // again, so that each stretch of a leader is looked at once, not once for each of its dots. Where dots are not set
  // a whole number of cells apart, the steps between their cells alternate, and the step alone did not carry them.
  bool FollowsInLeader(POINT seed) {
    constexpr int kLeaderReachParts = 3;  // of an inch along the row
    if (seed.x <= speck_->right) return false;
    if (leader_step_ && std::abs(seed.x - speck_->left - *leader_step_) <= 1) return true;
    if (leader_row_ && leader_row_->top == speck_->top && leader_row_->bottom == speck_->bottom &&
        leader_row_->left <= speck_->left && seed.x < leader_row_->right) {
      return true;
    }
    const RECT row = {speck_->left, speck_->top, speck_->left + state_.CellsX(kLeaderReachParts), speck_->bottom};
    if (!HoldsRowOfDots(InPixels(row))) return false;
    leader_row_ = row;
    return true;
  }

  // Whether an object that starts on the row of the last speck lies near enough after it to be the next of a row of
  // like marks, beyond the step of a tight leader.
  bool IsNear(POINT seed) const { return speck_ && speck_->top == seed.y && seed.x <= speck_->left + state_.CellsX(6); }
  bool FollowsBeyondLeaderStep(POINT seed) const { return IsNear(seed) && seed.x > speck_->left + state_.CellsX(25); }

  // A mark as small as a speck may reach over the edge of a cell into the next: the marks of a dinkus, alike and set
  // evenly, make a speck of two by two cells or an object of three, as they fall on the cells. The speck before such
  // an object on its row stays, as it does before another speck; erased, it took the first mark of a dinkus of three
  // away, and the two left were no dinkus.
  static constexpr int kMostCellsOfStraddlingSpeck = 3;
  void KeepSpeckFollowedBy(POINT seed) {
    if (FollowsBeyondLeaderStep(seed)) speck_stays_ = true;
  }

  // A speck stays when it is one of a row of leader dots, or the full stop at the end of a line.
  void JudgeSpeck(POINT seed) {
    const RECT& box = state_.objBox;
    const bool near = IsNear(seed);
    const bool in_leader = near && seed.x <= speck_->left + state_.CellsX(25) && FollowsInLeader(seed);
    const bool follows_dot = in_leader || FollowsBeyondLeaderStep(seed);
    leader_step_ = in_leader ? std::optional(seed.x - speck_->left) : std::nullopt;
    const auto ink_in_row = [&](int from, int to) { return Ink({from, box.top, to, box.top + 1}) > 0; };
    const bool ends_line = box.left > state_.CellsY() &&
                           ink_in_row(box.left - state_.CellsY(8), box.left - state_.CellsY(25)) &&
                           !ink_in_row(box.right, box.right + state_.CellsY());
    if (!follows_dot) EraseDoubtfulSpeck();
    speck_ = box;
    speck_stays_ = follows_dot || ends_line;
  }

  // Whether a row of pixels across the area is a row of leader dots: small dots, alike, and evenly set, with white
  // above and below them. A thin rule is one run of ink, a dashed one a row of longer dashes, the specks of a noisy
  // scan stand at random, and the dots of a screen stand in rows above and below each other.
  bool HoldsRowOfDots(const RECT& area) const {
    constexpr int kLeastDots = 6;
    constexpr int kDotParts = 23;   // of an inch: the largest dot
    constexpr int kGapParts = 10;   // of an inch: the widest gap between dots
    constexpr int kUnevenness = 2;  // pixels by which dots and gaps may differ
    const RECT pixels = Intersection(area, image_.Bounds());
    std::vector<int> runs, gaps;
    for (int y = pixels.top; y < pixels.bottom; ++y) {
      runs.clear();
      gaps.clear();
      // A run of ink too long for a dot, or of white too long for a gap, ends the look at the row.
      bool dotted = true;
      for (int x = pixels.left; x < pixels.right && dotted;) {
        const bool black = IsBlackPixel(image_, x, y);
        int end = x + 1;
        while (end < pixels.right && IsBlackPixel(image_, end, y) == black) ++end;
        if (black) {
          runs.push_back(end - x);
          dotted = (end - x) * kDotParts < state_.inchX;
        } else if (!runs.empty() && end < pixels.right) {
          gaps.push_back(end - x);
          dotted = (end - x) * kGapParts <= state_.inchX;
        }
        x = end;
      }
      if (!dotted || std::ssize(runs) < kLeastDots) continue;
      const auto [shortest_run, longest_run] = std::ranges::minmax(runs);
      const auto [shortest_gap, longest_gap] = std::ranges::minmax(gaps);
      if (longest_run * kDotParts < state_.inchX && longest_gap * kGapParts <= state_.inchX &&
          longest_run - shortest_run <= kUnevenness && longest_gap - shortest_gap <= kUnevenness) {
        return StandsAlone(pixels, longest_gap + longest_run);
      }
    }
    return false;
  }

  // Whether the rows of pixels within `reach` above and below the area are white.
  bool StandsAlone(const RECT& area, int reach) const {
    const RECT around = Intersection(Inflate(area, 0, reach), image_.Bounds());
    for (int y = around.top; y < around.bottom; ++y) {
      if (y >= area.top && y < area.bottom) continue;
      for (int x = around.left; x < around.right; ++x) {
        if (IsBlackPixel(image_, x, y)) return false;
      }
    }
    return true;
  }

  RECT InPixels(const RECT& cells) const {
    return {cells.left * state_.cellW, cells.top * state_.cellH, cells.right * state_.cellW,
            cells.bottom * state_.cellH};
  }

  // The dots of a leader set closer than two cells run together into one flat object, which would go as a streak,
  // the gap it leaves cutting each row of a contents list in two.
  bool IsRowOfDots() const { return HoldsRowOfDots(InPixels(state_.objBox)); }

  void EraseDoubtfulSpeck() const {
    if (!speck_ || speck_stays_) return;
    ClearCells(state_, state_.redImage, *speck_);
    state_.specksTaken.push_back(*speck_);
  }

  DECOMPBLOCK* GraphicAround() const {
    for (DECOMPBLOCK& block : state_.FixedBlocks()) {
      if (state_.graphicCount > 0 && block.IsGraphic() && IsOverlapRects(block.rect, state_.curRect)) return &block;
    }
    return nullptr;
  }

  // The band of the detected rule that a row of print stands on, when the object is one: a flat object, no higher
  // than a row of print with its rule, that leaves most of its box white, as letters along a rule do and a frame or a
  // grid does not, and that reaches beyond the band of the rule in it as far as the letters of small print stand high.
  // The ragged edge of a thick or doubled rule reaches far less. Between a table's head and its first row, the head's
  // tails reach down across the rule and the row's capitals up to it: then a row stands on each side, and each side
  // is held to what one row may be.
  std::optional<RECT> BandOfRuleUnderPrint() const {
    constexpr int kSmallPrintParts = 12;  // of an inch: the height of the letters
    constexpr int kRowParts = 3;          // of an inch: the most that the row and its rule stand high
    constexpr int kFlatness = 10;         // the least ratio of length to height
    constexpr int kRowsAround = 2;        // a row above the rule and one below
    constexpr int kRingParts = 15;        // of its box: the most that a frame's outline leaves outside it
    // The object's own box: the rule test may have cut `curRect` down to the rule already.
    const RECT& box = state_.objBox;
    const RECT object{box.left * state_.cellW, box.top * state_.cellH, box.right * state_.cellW,
                      box.bottom * state_.cellH};
    const auto flat_for = [&](int height, int rows) {
      return rows * Width(object) >= kFlatness * height && kRowParts * height <= rows * state_.inchY;
    };
    const bool one_row = flat_for(Height(object), 1);
    if (state_.objWidth <= state_.CellsX() || !(one_row || flat_for(Height(object), kRowsAround)) ||
        2 * state_.objArea >= state_.objBoxArea)
      return std::nullopt;
    RECT band = object;
    if (DecompSnapToHLine(state_, image_, band) != LineSnap::kTrimmed) return std::nullopt;
    const int above = band.top - object.top, below = object.bottom - band.bottom;
    const int reach = std::max(above, below);
    if (kSmallPrintParts * reach < state_.inchY) return std::nullopt;
    if (one_row) return band;
    // A frame as low as two rows, a rule across its middle, is a ring round nearly all of its box and goes whole.
    const bool ring = state_.objBoxArea - state_.objArea <= state_.objBoxArea / kRingParts;
    const bool rows_on_both_sides = kSmallPrintParts * std::min(above, below) >= state_.inchY;
    if (ring || !rows_on_both_sides || !flat_for(reach, 1)) return std::nullopt;
    return band;
  }

  // The detected rule in the band.
  void KeepRuleUnderPrint(const RECT& band) const {
    const auto rule = std::ranges::find_if(state_.hLines, [&](const DECOMPRULE& found) {
      return found.y >= band.top && found.y <= band.bottom && found.left < band.right && found.right > band.left;
    });
    if (rule == state_.hLines.end()) return;
    const auto same = [&](const DECOMPRULE& kept) {
      return kept.x == rule->x && kept.y == rule->y && kept.length == rule->length;
    };
    if (std::ranges::none_of(state_.rulesUnderPrint, same)) state_.rulesUnderPrint.push_back(*rule);
  }

  // A rule down the gutter between the columns of a short section, as a newsletter rules one, may be shorter than an
  // inch, too short for a rule's shape. Left in the bitmap, it bridged the columns once the dilation melted it with
  // the words on either side, and the columns were read row by row across it. It is one when the line search found
  // a rule along most of it; a letter, even a tall one, is far thicker for its height.
  bool IsShortUprightRule() const {
    const int width = state_.objWidth, height = state_.objHeight;
    if (width > state_.CellsX(kUprightRuleWidthParts) || height <= state_.CellsY(kShortUprightRuleParts)) return false;
    const int thickness = state_.objArea / height;  // a slanted rule's box is wider than the rule is thick
    if (thickness >= state_.CellsX(kRuleThicknessParts) ||
        state_.cellH * height <= kUprightRuleSlenderness * state_.cellW * thickness)
      return false;
    const RECT& box = state_.curRect;
    return std::ranges::any_of(state_.vLines, [&](const DECOMPRULE& found) {
      const RECT rule = NormalisedRect(found);
      const int along = std::min(rule.bottom, box.bottom) - std::max(rule.top, box.top);
      return rule.left >= box.left - state_.cellW && rule.right <= box.right + state_.cellW &&
             4 * along >= kFoundRuleQuarters * Height(box);
    });
  }

  // A thin stroke with a found rule in it, cut down to that rule's band as a rule scanned aslant is, that spans half
  // the page: a rule that parts what stands above it from what stands below, such as the rule under a section set in
  // columns. Erased without a block, it let the section and the paragraph under it be joined into one block. A short
  // rule, such as the rule under the figures of a sum, stays with the figures around it.
  bool IsRuleAcrossThePage() const { return 2 * Width(state_.curRect) >= state_.pageWidth; }

  // Also a slanted rule, whose box is higher than it is thick.
  bool HasRuleShape() const {
    const int thickness = state_.objArea / state_.objWidth;
    return DecompIsLineShape(state_, state_.objWidth, state_.objHeight) ||
           (thickness < state_.CellsY(25) && state_.objHeight <= state_.CellsY(6) &&
            state_.cellW * state_.objWidth > 60 * state_.cellH * thickness);
  }

  // A frame round a note of a line or two is less than an inch high, and so no large object, but it is wider than
  // any letter; its ring encloses nearly all of its box.
  bool IsFrameSized() const {
    constexpr int kLeastHeightParts = 4;  // a quarter of an inch
    return state_.objWidth > state_.CellsX() && state_.objHeight > state_.CellsY(kLeastHeightParts) &&
           state_.objBoxArea - state_.objArea <= state_.objBoxArea / 15;
  }

  bool IsLarge() const {
    const int width = state_.objWidth, height = state_.objHeight;
    return (height > state_.CellsY() && width > state_.CellsX()) ||
           (width > state_.CellsX(1, 4) && height > state_.CellsY(3)) || height > state_.CellsY(1, 2);
  }

  // A ring, an arc or a curve of a line drawing, drawn with a fine pen and standing in no frame: larger than the
  // letters of the text, mostly the white that its line runs round, the line itself no more than a cell or two thick,
  // and curved. Left in the page, the rings of a diagram stood as letters among its labels ("O", "©"), and the labels
  // under them were read as part of a picture's line and lost with it. A letter or a word of display type as large
  // is drawn in strokes of several cells, whose cores are ink all around; a box round a caption, or the corner of a
  // frame, is drawn in rules that run along most of a side of its box.
  bool IsPenStrokeOfADrawing() const {
    constexpr int kLeastSizeParts = 4;  // a quarter of an inch each way
    constexpr int kInkParts = 3;        // its ink less than a third of its box
    constexpr int kCoreParts = 8;       // less than an eighth of its ink inside its strokes
    const RECT& box = state_.objBox;
    if (state_.objWidth < state_.CellsX(kLeastSizeParts) || state_.objHeight < state_.CellsY(kLeastSizeParts))
      return false;
    const int ink = Ink(box);
    return kInkParts * ink < state_.objBoxArea && kCoreParts * CoreCells(box) < ink && !HasRuleAlongASide(box);
  }
  // The ink cells of the area whose four neighbours are ink too.
  int CoreCells(const RECT& area) const {
    const PixelRows rows = CellRows(state_, state_.redImage);
    int cores = 0;
    for (int y = area.top + 1; y + 1 < area.bottom; ++y) {
      const uint8_t *above = rows[y - 1], *row = rows[y], *below = rows[y + 1];
      for (int x = area.left + 1; x + 1 < area.right; ++x) {
        cores += IsBitSet(row, x) && IsBitSet(row, x - 1) && IsBitSet(row, x + 1) && IsBitSet(above, x) &&
                 IsBitSet(below, x);
      }
    }
    return cores;
  }
  // Whether a row or a column of the area is inked over most of it, as a rule is, however a dithered gray broke it
  // into dots: a curve meets the sides of its box only where it turns.
  bool HasRuleAlongASide(const RECT& area) const {
    constexpr int kRuleParts = 3, kRuleShare = 2;  // two thirds of the area's width or height
    const PixelRows rows = CellRows(state_, state_.redImage);
    std::vector<int> columns(static_cast<size_t>(Width(area)));
    for (int y = area.top; y < area.bottom; ++y) {
      const int across = static_cast<int>(CountRowBits(rows[y], area.left, area.right));
      if (kRuleParts * across >= kRuleShare * Width(area)) return true;
      if (across == 0) continue;
      for (int x = area.left; x < area.right; ++x) columns[static_cast<size_t>(x - area.left)] += IsBitSet(rows[y], x);
    }
    return std::ranges::any_of(columns, [&](int down) { return kRuleParts * down >= kRuleShare * Height(area); });
  }
  // A ring or an oval encloses far more than its own ink; an arc, or a hair of dust, encloses nothing.
  bool IsClosedCurve() const {
    constexpr int kEnclosedParts = 2;  // its outline round more than twice its ink
    return state_.objArea > kEnclosedParts * Ink(state_.objBox);
  }

  // An arc or a stroke of a drawing that its outline leaves open is a piece of the picture where it reaches into the
  // picture of the drawing's rings; alone, as a hair of dust in a margin is, it is left as it was.
  void JoinOpenStrokesToTheirDrawings() const {
    const int reach = state_.unit / kStrokeReachParts;
    for (const auto& [box, seed] : open_strokes_) {
      const RECT rect = InPixels(box), near = Inflate(rect, reach, reach);
      for (DECOMPBLOCK& picture : state_.FixedBlocks()) {
        if (picture.IsDead() || picture.type != BlockKind::kGraphic || !IsOverlapRects(picture.rect, near)) continue;
        picture.rect = Union(picture.rect, rect);
        SetObjectBox(state_, box);
        DecompMarkInnerContour(state_, state_.markImage, seed);
        DecompEraseObjectRows(state_, box);
        break;
      }
    }
  }
  // The piece is a picture, with whatever its line encloses; the rings inside it and the other pieces of the drawing
  // that overlap it join it as the scan meets them.
  void TakeDrawingPiece() const {
    if (DECOMPBLOCK* picture = DecompInsertFixedBlock(state_, state_.curRect)) {
      picture->type = BlockKind::kGraphic;
      ++state_.graphicCount;
    }
    MarkOutline();
    DecompEraseObjectRows(state_, state_.objBox);
  }

  bool IsSolidPatch() const {
    return Width(state_.curRect) + Height(state_.curRect) > state_.unit &&
           state_.objBoxArea - state_.objArea < state_.objBoxArea / 15 &&
           Ink(state_.objBox) > 3 * state_.objBoxArea / 4;
  }

  // A box of text on a light tint whose dots the reduction runs together with its letters and its frame: solid in the
  // reduced page, though the page itself is mostly paper there. It is left for the text scan, which finds its lines;
  // erased, or taken for a picture as a block of black print is, its text was lost.
  bool IsLightTint() const {
    constexpr int kTintParts = 4;  // less than a quarter of the page's pixels black
    const RECT box = Intersection(state_.curRect, image_.Bounds());
    if (IsEmpty(box)) return false;
    const std::optional<int64_t> ink = PageInk(box);
    return ink && kTintParts * *ink < GetArea(box);
  }

  // A round or shaped picture smaller than an inch, such as a moon screened dark over a landscape or filled black by
  // the despeckling, whose outline leaves the corners of its box white: filling most of its box and alone in it, solid
  // ink inside its outline, or a screen whose dots run together round dots of white paper. Letters and words never
  // fill their outline so, and a stamp's frame round its letters is a ring; taken for text, the picture was read as
  // rows of letters.
  bool IsRoundPlate() const {
    constexpr int kSolidQuarters = 3;  // of the area inside the outline
    if (Width(state_.curRect) + Height(state_.curRect) <= state_.unit) return false;
    constexpr int kOtherInkParts = 8;  // of the area inside the outline: specks of dust in the corners of the box
    if (2 * state_.objArea < state_.objBoxArea) return false;
    const int cells = Ink(state_.objBox);
    if (cells < kSolidQuarters * state_.objArea / 4 || cells > state_.objArea + state_.objArea / kOtherInkParts)
      return false;
    const RECT box = Intersection(state_.curRect, image_.Bounds());
    if (IsEmpty(box)) return false;
    const std::optional<int64_t> ink = PageInk(box);
    if (!ink) return false;
    const int64_t inside = int64_t{state_.objArea} * state_.cellW * state_.cellH;
    return 4 * *ink >= kSolidQuarters * inside || IsDarkScreen(image_, box);
  }
  // The black pixels of the page image in `box`.
  std::optional<int64_t> PageInk(const RECT& box) const {
    const auto locked = LockArea(&image_, &box, {1});
    if (!locked) return std::nullopt;
    return CountBitsInRect(locked->rows.first, locked->rows.stride, box.left, box.top, Width(box), Height(box));
  }

  // A band or a box of a line or two of print: most of its box black, also when it lies aslant, no thicker than an
  // inch, and long for its height, level or upright. A square one, such as the woodcut of a decorated initial with its
  // white letter, or a taller one, such as a dark photograph whose lights pass for white letters, is a picture.
  bool IsDarkBand() const {
    constexpr int kLeastSideRatio = 3;
    const int width = state_.objWidth, height = state_.objHeight;
    const bool long_for_its_height = width >= kLeastSideRatio * height || height >= kLeastSideRatio * width;
    return Width(state_.curRect) + Height(state_.curRect) > state_.unit && long_for_its_height &&
           std::min(width, height) <= state_.CellsY() && Ink(state_.objBox) > 3 * width * height / 4;
  }

  // A label of a word or two set white on a black patch, level and long for its height though shorter than a band, such
  // as a warning in a box: print when its white is letters as in a bar of white print. Taken for a picture, it left the
  // page with its word.
  bool IsLabelOfWhitePrint() const {
    constexpr int kLeastSideRatio = 2;
    const int width = state_.objWidth, height = state_.objHeight;
    if (width < kLeastSideRatio * height || height > state_.CellsY()) return false;
    if (Width(state_.curRect) + Height(state_.curRect) <= state_.unit) return false;
    return IsBarOfWhitePrint(image_, PatchBox(image_, Intersection(state_.curRect, image_.Bounds())));
  }

  bool HoldsWhitePrint() const {
    const RECT patch = Intersection(state_.curRect, image_.Bounds());
    bool white_print = false;
    return !IsEmpty(patch) && ImageIsInverse(&image_, &patch, &white_print) && white_print;
  }

  bool StandsAlone() const {
    const auto [left, top, right, bottom] = state_.objBox;
    const int gap = state_.CellsY(25);
    return state_.objWidth > state_.CellsX() / 5 && state_.objHeight > state_.CellsY() / 4 &&
           (top < gap || Ink({left, top - gap, right, top}) == 0) &&
           (bottom + gap > state_.redHeight || Ink({left, bottom, right, bottom + gap}) == 0);
  }

  DECOMPSTATE& state_;
  CImage& image_;
  std::optional<RECT> speck_;  // the last one
  std::vector<RECT> pieces_;   // thin objects left in the bitmap, which may continue a broken rule
  struct OpenStroke {
    RECT box;  // in cells
    POINT seed;
  };
  std::vector<OpenStroke> open_strokes_;  // pen strokes of a drawing that enclose nothing, left in the bitmap
  std::vector<LongRule> long_rules_;
  std::vector<RECT> streak_edges_;  // in cells
  bool speck_stays_ = false;
  std::optional<int> leader_step_;  // cells from the last speck to the one before, when both stand in a tight leader
  std::optional<RECT> leader_row_;  // in cells: the stretch of row last found to hold a row of dots
};

}  // namespace

void DecompClearOutsideArea(DECOMPSTATE& state) {
  for (const RECT& piece : DecompSubtractRect(CellBounds(state), ToCells(state, state.area)))
    ClearCells(state, state.redImage, piece);
}

void DecompScanObjects(DECOMPSTATE& state, CImage& image) {
  state.frameDrawings.clear();
  state.specksTaken.clear();
  ObjectScan(state, image).Run();
  DecompMergeNRuns(state);
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    if (block.level == kLevelLive && block.type == BlockKind::kSmall)
      ClearCells(state, state.redImage, ToCells(state, block.rect));
  }
  state.fixedCount = state.blockCount;
}

}  // namespace velmora
