#include "layout/decomp/refine/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include "core/tools/trimmed_mean.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/refine/refine.h"

namespace velmora {
namespace {

using Lines = std::span<const DECOMPTEXTLINE>;
constexpr int kFewestLines = 5;

bool IsIrregular(const DECOMPTEXTLINE& line) { return line.flags & kTextIrregular; }
bool IsTall(const DECOMPTEXTLINE& line) { return line.flags & (kTextReachesDown | kTextHasInitial); }
unsigned AlignmentOf(const DECOMPTEXTLINE& line) { return line.flags & kTextAlignment; }
int Pitch(const DECOMPTEXTLINE& above, const DECOMPTEXTLINE& below) {
  return (below.rect.top + below.rect.bottom - above.rect.top - above.rect.bottom) / 2;
}

// Widens `text` by what ink in the strip is more than a speck. False for a strip too narrow to matter.
bool TakeInInk(const DECOMPSTATE& state, RECT strip, RECT& text) {
  strip = Intersection(strip, state.workImage->Bounds());
  return Width(strip) > state.inchX / 60 && !IsEmpty(strip) &&
         ImageSegmentation(state.workImage, &strip, [&](const ImageObject& object) {
           if (Width(object.box) >= state.inchX / 100 || Height(object.box) >= state.inchY / 100)
             text = BoundingBox(text, object.box);
           return true;
         });
}

// Blocks are built on the reduced bitmap, whose cells do not divide every image width: a block that runs to the right
// edge ends in the last whole cell, short of the image's own edge.
bool ReachesRightEdge(const DECOMPSTATE& state, const RECT& rect, const RECT& page) {
  return rect.right > page.right - state.cellW;
}

void DecompTrimPageEdgeBlocks(DECOMPSTATE& state) {
  const RECT page = state.workImage->Bounds();
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (!DecompIsTextBlock(block) || block.lineCount == 0) continue;
    RECT text = kInvertedRect;
    for (const DECOMPTEXTLINE& line : LinesOf(state, block)) text = BoundingBox(text, line.rect);
    const RECT& rect = block.rect;
    if (rect.left == 0 && TakeInInk(state, {0, rect.top, text.left, rect.bottom}, text)) block.rect.left = text.left;
    if (ReachesRightEdge(state, rect, page) && TakeInInk(state, {text.right, rect.top, page.right, rect.bottom}, text))
      block.rect.right = text.right;
  }
}

// The ways of splitting one block. It keeps the upper part, and the lower is appended.
class Splitter {
 public:
  Splitter(DECOMPSTATE& state, int index) : state_(state), index_(index), block_(state.blocks[index]) {}

  void ByAlignment() {
    const auto is_mixed = [&] {
      return block_.lineCount > 0 && 2 * std::ranges::count_if(AllLines(), IsIrregular) >= block_.lineCount;
    };
    if (block_.lineCount < kFewestLines || block_.done || !is_mixed()) return;
    HeadByAlignment();
    for (const Part part : {Part::kLower, Part::kUpper}) {
      if (!is_mixed() || DecompMarkBlockLines(state_, block_.rect) == 0) return;
      AtRule(part);
    }
    if (is_mixed()) TailByAlignment();
  }

  void AtWideGaps() {
    while (IsAlignedText(kTextRuledTop)) {
      const Lines lines = AllLines();
      CMean pitches;
      for (size_t i = 1; i < lines.size(); ++i) {
        if (!IsTall(lines[i - 1]) && !IsTall(lines[i])) pitches.Add(Pitch(lines[i - 1], lines[i]));
      }
      const int wide = pitches.Get(10, 5) * 3 / 2;
      const auto is_plain = [&](const DECOMPTEXTLINE& line) {
        return !IsTall(line) && Height(line.rect) <= block_.charHeight;
      };
      std::optional<int> cut;
      for (size_t i = 1; i < lines.size(); ++i) {
        const bool plain = is_plain(lines[i - 1]) && is_plain(lines[i]),
                   is_wide = plain && Pitch(lines[i - 1], lines[i]) > wide;
        if (is_wide && CanSplitAt(lines[i].rect.top) && IsWhiteAcross(lines[i].rect.top)) {
          cut = lines[i].rect.top;
        } else if (cut && (!plain || is_wide)) {
          break;
        }
      }
      if (!cut || !SplitAt(*cut, Part::kUpper)) return;
    }
  }

  void WideHead() { SpacedLines(Part::kUpper); }
  void WideTail() { SpacedLines(Part::kLower); }

  // A line that starts with a tall initial opens a paragraph, which is cut from the text above it.
  void AtTallWordLine() {
    if (!IsAlignedText(kTextRuled)) return;
    const Lines lines = AllLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].flags & kTextReachesDown && WordsOf(state_, lines[i])[0].flags & kWordCut &&
          SplitAt(ParagraphTop(lines, i), Part::kNeither))
        return;
    }
  }

 private:
  enum class Part { kNeither, kUpper, kLower };

  Lines AllLines() const { return LinesOf(state_, block_); }
  bool IsAlignedText(unsigned unruled) const {
    return block_.lineCount >= kFewestLines && !block_.done && block_.markFlags & kTextJustified &&
           !(block_.markFlags & unruled);
  }

  // Where an initial is set lower than the first line of its paragraph, that line stands in the initial's indent above
  // it, starting where the text beside the initial starts; the paragraph, and so the cut, begins at its top. Text of
  // the paragraph before starts at the margin where the initial stands, and a centred heading starts elsewhere.
  int ParagraphTop(Lines lines, size_t initial_line) const {
    const std::span<const DECOMPWORD> words = WordsOf(state_, lines[initial_line]);
    if (words.size() < 2) return lines[initial_line].rect.top;
    constexpr int kInsetSlackPerInch = 20;  // a twentieth of an inch either way
    const int inset = words[1].rect.left, tolerance = state_.inchX / kInsetSlackPerInch;
    size_t first = initial_line;
    for (; first > 0; --first) {
      const RECT& above = lines[first - 1].rect;
      const bool in_indent = above.left >= words[0].rect.right && std::abs(above.left - inset) <= tolerance;
      if (!in_indent || lines[first].rect.top - above.bottom > Height(above)) break;
    }
    return lines[first].rect.top;
  }

  // Whether the white between the lines above `y` and those below holds no ink that is more than a speck. A split
  // fits each part to its lines, so ink there that no line took in, such as a word of a turned note, would be lost
  // between the parts.
  bool IsWhiteAcross(int y) const {
    RECT white{block_.rect.left, block_.rect.top, block_.rect.right, block_.rect.bottom};
    for (const DECOMPTEXTLINE& line : AllLines()) {
      if (line.rect.bottom <= y) white.top = std::max<int>(white.top, line.rect.bottom);
      if (line.rect.top >= y) white.bottom = std::min<int>(white.bottom, line.rect.top);
    }
    RECT ink = kInvertedRect;
    TakeInInk(state_, white, ink);
    return IsEmpty(Intersection(ink, white));
  }

  bool CanSplitAt(int y) const {
    const Lines lines = AllLines();
    const auto above = std::ranges::count_if(lines, [&](const DECOMPTEXTLINE& line) { return line.rect.bottom <= y; });
    const auto below = std::ranges::count_if(lines, [&](const DECOMPTEXTLINE& line) { return line.rect.top >= y; });
    return state_.HasRoom() && std::min(y - block_.rect.top, block_.rect.bottom - y) >= state_.inchY / 10 &&
           above > 0 && below > 0 && above + below == std::ssize(lines);
  }

  // The part that is split off is fitted to its lines and becomes plain text.
  bool SplitAt(int y, Part split_off) {
    if (!CanSplitAt(y)) return false;
    block_.table.reset();
    block_.markFlags &= kTextFixedPitch;
    const int added = state_.blockCount++;
    DECOMPBLOCK& lower = state_.blocks[added] = block_;
    block_.rect.bottom = lower.rect.top = y;
    for (DECOMPWORD& word : state_.words) {
      if (word.block == index_ && word.rect.top >= y) word.block = added;
    }
    DecompBuildLines(state_);
    block_.rect.bottom =
        std::ranges::max(AllLines(), {}, [](const DECOMPTEXTLINE& line) { return line.rect.bottom; }).rect.bottom;
    lower.rect.top = LinesOf(state_, lower).front().rect.top;
    if (split_off != Part::kNeither) {
      const int part = split_off == Part::kUpper ? index_ : added;
      const RECT before = state_.blocks[part].rect;
      DecompBlockLeftFromLines(state_, part);
      DecompBlockRightFromLines(state_, part);
      KeepInkBeside(state_.blocks[part].rect, before);
      state_.blocks[part].type = BlockKind::kPlain;
    }
    for (DECOMPBLOCK* part : {&block_, &lower}) KeepOwnShare(*part);
    return true;
  }

  // A caption widened to its picture keeps its own rectangle beside, which it takes again where it goes back into a
  // column: each part of a split caption keeps the share of it in which its lines stand.
  static void KeepOwnShare(DECOMPBLOCK& part) {
    if (part.type != BlockKind::kCaption) return;
    const RECT share = Intersection(part.rect2, part.rect);
    part.rect2 = IsEmpty(share) ? part.rect : share;
  }

  // A word that the lines left out, such as a joined word of large Arabic print at the start of a line, still
  // belongs to the part: its edges, fitted to the lines, go no further in than the ink beside them.
  void KeepInkBeside(RECT& rect, const RECT& before) const {
    RECT ink = rect;
    TakeInInk(state_, {before.left, rect.top, rect.left, rect.bottom}, ink);
    TakeInInk(state_, {rect.right, rect.top, before.right, rect.bottom}, ink);
    rect.left = std::max(before.left, std::min(rect.left, ink.left));
    rect.right = std::min(before.right, std::max(rect.right, ink.right));
  }

  void HeadByAlignment() {
    const Lines lines = AllLines();
    if (block_.markFlags & kTextRuledTop || IsIrregular(lines[0]) || !AlignmentOf(lines[0])) return;
    // A justified line is also left-aligned, but below the first only when nothing else marks it.
    const unsigned style = AlignmentOf(lines[0]) == kTextJustified ? +kTextLeft : AlignmentOf(lines[0]);
    const auto next = std::find_if(lines.begin() + 1, lines.end(), [&](const DECOMPTEXTLINE& line) {
      return IsIrregular(line) || (line.flags == kTextJustified ? +kTextLeft : AlignmentOf(line)) != style;
    });
    const Lines head(lines.begin(), next);
    if (head.size() > std::min<size_t>(lines.size() / 4, 4)) return;
    if (!IsIrregular(*next)) {
      const int left = std::ranges::max(head, {}, [](const DECOMPTEXTLINE&line) { return line.rect.left; }).rect.left,
                inset = state_.inchX / 3;
      if (style != kTextCentred || left < block_.rect.left + inset ||
          (left > next->rect.left && left < next->rect.left + inset))
        return;
    }
    if (SplitAt(head.back().rect.bottom, Part::kUpper)) block_.markFlags |= kTextSplitOff;
  }

  void TailByAlignment() {
    const Lines lines = AllLines();
    const unsigned style = AlignmentOf(lines.back());
    if (lines.size() < 4 || block_.markFlags & kTextRuledBottom || IsIrregular(lines.back()) || !style ||
        style == kTextJustified)
      return;
    const auto continues = [&](const DECOMPTEXTLINE& line) {
      return !IsIrregular(line) && (AlignmentOf(line) == style || !AlignmentOf(line));
    };
    size_t first = lines.size() - 1;
    for (size_t room = std::min<size_t>(lines.size() / 3, 3); room > 0 && continues(lines[first - 1]); --room) --first;
    if (lines[first - 1].flags & (kTextTabular | kTextDashed) && SplitAt(lines[first].rect.top, Part::kLower))
      block_.markFlags |= kTextSplitOff;
  }

  // Splits off the few plain lines beyond the outermost long rule.
  void AtRule(Part part) {
    constexpr size_t kMostLines = 10;
    const bool upper = part == Part::kUpper;
    if (block_.markFlags & (upper ? kTextRuledTop : kTextRuledBottom)) return;
    std::optional<int> y;
    for (const DECOMPRULE& rule : state_.hLines) {
      if (rule.flags & kRuleInBlock && rule.length >= 3 * Width(block_.rect) / 4 &&
          (!y || (upper ? rule.y < *y : rule.y > *y)))
        y = rule.y;
    }
    if (!y) return;
    const Lines lines = AllLines();
    const auto below = std::ranges::find_if(lines, [&](const DECOMPTEXTLINE& line) { return line.rect.bottom > *y; });
    const Lines beyond = upper ? Lines(lines.begin(), below) : Lines(below, lines.end());
    if (beyond.size() <= kMostLines && std::ranges::none_of(beyond, IsIrregular)) SplitAt(*y, part);
  }

  void SpacedLines(Part part) {
    const bool upper = part == Part::kUpper;
    while (IsAlignedText(upper ? kTextRuledTop : kTextRuledBottom)) {
      const Lines lines = AllLines();
      std::vector<int> spacings;  // from that end inwards
      CMean usual;
      for (size_t i = 1; i < lines.size(); ++i) {
        const bool tall = IsTall(lines[i - 1]) || IsTall(lines[i]);
        spacings.push_back(tall ? 0 : Height(lines[upper ? i - 1 : i].rect) + Pitch(lines[i - 1], lines[i]));
        if (spacings.back()) usual.Add(spacings.back());
      }
      if (!upper) std::ranges::reverse(spacings);
      const int wide = 6 * usual.Get(10, 5);
      size_t count = 0;
      while (count < (upper ? 4u : 3u) && 5 * spacings[count] >= wide) ++count;
      const int y = count == 0 ? 0 : upper ? lines[count].rect.top : lines[lines.size() - 1 - count].rect.bottom;
      if (count == 0 || !IsWhiteAcross(y) || !SplitAt(y, part)) return;
    }
  }

  DECOMPSTATE& state_;
  const int index_;
  DECOMPBLOCK& block_;
};

}  // namespace

void SplitBlocksByLines(DECOMPSTATE& state) {
  DecompTrimPageEdgeBlocks(state);
  for (const auto pass : {&Splitter::ByAlignment, &Splitter::AtWideGaps, &Splitter::WideHead, &Splitter::WideTail,
                          &Splitter::AtTallWordLine}) {
    for (int i = 0; i < state.blockCount; ++i) (Splitter(state, i).*pass)();
  }
}

}  // namespace velmora
