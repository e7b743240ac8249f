#include "layout/segment/line_assembly.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/regions/dinkus.h"
#include "layout/segment/line_finishing.h"
#include "layout/segment/pitch.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kMaxSeedHeightLimit = 20;  // pixels
constexpr int kLeaderMarks = 3;          // so many dots in a row are a leader, and a line of their own
constexpr int kMinIntrudedChars = 5;
constexpr int kMaxStrokeAspect = 3;  // a stroke is this many times higher than wide, or more
constexpr int kMarkGapDivisor = 10;  // an inch over this is the widest gap after a small mark in a line
// An inch over this is the widest gap between two dots of a leader, and between a leader and its neighbours. A
// typesetter's leader of full stops set a blank apart on each side, as a contents page in 12-point type is set, leaves
// more than a tenth of an inch between its dots; cut there, its dots fell out of every line and the numbers stood
// apart from their entries as a table's column. The intake keeps as leader dots only rows of at least six alike
// dots at one even pitch, so the wider reach takes in no strewn specks.
constexpr int kLeaderGapDivisor = 6;
constexpr int kLeaderGapPerDotSize = 5;

// A dinkus, the row of three to five small marks that parts two sections, stands alone in its block. Its marks may be
// lower than a letter of the print, as small asterisks are, so that none of them started a line: the block held no
// line and left the page with the dinkus. Set wider apart than the letters of a word, they made a line each where
// they did, and a block of lines of one small mark each went as dust. Where the area's characters are such a row and
// nothing else, each of them may start the line, as a letter does, and the line takes them all.
constexpr int kMostMarksOfDinkus = 5;

bool HoldsADinkusAlone(const LineTable& table) {
  if (table.CharCount() > kMostMarksOfDinkus) return false;
  std::vector<RECT> marks;
  for (int c = 0; c < table.CharCount(); ++c) marks.push_back(table.CharBox(c));
  return IsDinkus(std::move(marks));
}

// Grows a line from each free character in turn.
class LineAssembler {
 public:
  // With a pitch, characters that lie more than one and a half of it apart are in different lines.
  LineAssembler(LineTable& table, AssemblyOptions options, std::optional<int> pitch)
      : table_(table),
        dpi_(table.Dpi()),
        options_(options),
        max_advance_(pitch ? *pitch * 3 / 2 : INT32_MAX),
        marks_of_dinkus_(options.letter_shaped_seeds && HoldsADinkusAlone(table)) {}

  void Run(PitchSamples* samples) {
    for (int seed = NextLineSeed(); seed >= 0; seed = NextLineSeed()) {
      CharRun run = SplitBandIntoLine(table_.CollectBand(seed), seed);
      TrimTopIntruder(run);
      if (samples) samples->MeasureLinePitch(table_, run);
      AbsorbContainedChars(table_.AddSegLine(std::move(run)));
    }
  }

 private:
  bool CanSeed(int c) const {
    if (!table_.IsFree(c)) return false;
    const RECT& box = table_.CharBox(c);
    const int min_height = std::min(dpi_.cy / 25, kMaxSeedHeightLimit);
    return !options_.letter_shaped_seeds || marks_of_dinkus_ ||
           (table_.HasLetterShape(box, min_height) && table_.CannotBeBorderObject(box)) ||
           IsWordOfStrokes(c, min_height);
  }

  // Whether the character is one of a few thin upright strokes set a letter's gap apart, with no letter beside them,
  // that stand together as a letter does: a list's mark "(i)", "(ii)" or "(l)", or a roman "II", whose brackets and
  // stems are each too narrow for a letter. No stroke of them could start a line, and the mark was lost, its item
  // read without it. The strokes of a rule stand alone or far apart.
  bool IsWordOfStrokes(int c, int min_height) const {
    constexpr int kMostStrokes = 6;
    constexpr int kGapOfHeight = 2;  // parts of the stroke's height: the widest white between two strokes of a mark
    const RECT& box = table_.CharBox(c);
    const int height = Height(box);
    if (height < min_height || height > dpi_.cy / 4 || Width(box) * kMaxStrokeAspect > height) return false;
    const auto level = [&](const RECT& other) {
      return 2 * OverlapHeight(box, other) >= std::min(height, Height(other));
    };
    RECT word = box;
    int strokes = 1;
    for (bool grown = true; std::exchange(grown, false);) {
      for (int k = table_.FirstCharEndingBelow(box.top); k < table_.CharCount(); ++k) {
        const RECT& other = table_.CharBox(k);
        if (other.bottom > box.bottom + height) break;
        const int gap = std::max(other.left - word.right, word.left - other.right);
        // A full stop after the mark, or the dot of an "i", is too small to tell.
        if (k == c || !level(other) || gap > height / kGapOfHeight || Contains(word, other) ||
            Height(other) < min_height) {
          continue;
        }
        if (!table_.IsFree(k) || Width(other) * kMaxStrokeAspect > Height(other) || ++strokes > kMostStrokes) {
          return false;
        }
        word = BoundingBox(word, other);
        grown = true;
      }
    }
    return strokes >= 2 && table_.HasLetterShape(word, min_height) && table_.CannotBeBorderObject(word);
  }

  int NextLineSeed() {
    if (leader_seed_ >= 0 && table_.IsFree(leader_seed_)) return leader_seed_;
    leader_seed_ = -1;
    while (seed_cursor_ < table_.CharCount() && !CanSeed(seed_cursor_)) ++seed_cursor_;
    return seed_cursor_ < table_.CharCount() ? seed_cursor_ : -1;
  }

  bool IsSmallMark(const RECT& box) const { return Width(box) < dpi_.cx / 23 && Height(box) < dpi_.cy / 23; }

  // The dots of a leader, those too small to be characters that the intake keeps only for standing in a row and those
  // as large as a character, carry the line from its entry to its number as the letters do.
  bool IsSmallMark(int c) const { return !table_.Char(c).leader_dot && IsSmallMark(table_.CharBox(c)); }

  // In print of fixed pitch, a character further than a cell and a half from the one before stands apart; a leader's
  // last dot is no character of the print, and the number after it stands where the leader ends. A leader's dot
  // stands as far from its neighbours as the intake let the dots of a leader stand, as small marks may: a leader of
  // dots as large as letters, set wider apart than letters, fell apart into dots, and the white that it left between
  // the entry and its number was taken for a table's column gap.
  bool IsTooFar(int before, int c) const {
    if (marks_of_dinkus_) return false;  // its marks are set wide apart, and are one line all the same
    const RECT& previous = table_.CharBox(before);
    const RECT& box = table_.CharBox(c);
    const bool mark = IsSmallMark(c);
    const int gap = box.left - previous.right;
    if (table_.Char(before).leader_dot || table_.Char(c).leader_dot) {
      if (gap > WidestLeaderGap(table_.Char(before).leader_dot ? previous : box, dpi_)) return true;
    } else if (gap > (mark ? dpi_.cx / kMarkGapDivisor : dpi_.cx / 12)) {
      return true;
    }
    return !table_.Char(before).leader_dot && (mark || Width(box) < max_advance_) && Width(previous) < max_advance_ &&
           Center(box).x - Center(previous).x > max_advance_;
  }

  // The stretch of the band, between wide gaps, that holds the seed. A leader ends a stretch early, with or without
  // the seed; the first dot of one that follows a word then starts the next line.
  CharRun SplitBandIntoLine(const CharRun& band, int seed) {
    bool in_leader = std::exchange(leader_seed_, -1) >= 0;
    bool has_seed = false;
    int marks = 0;
    CharRun run;
    for (const int c : band) {
      const bool mark = IsSmallMark(c);
      if (!mark && in_leader && marks >= kLeaderMarks) break;
      if (!run.empty() && IsTooFar(run.back(), c)) {
        if (has_seed) break;
        run.clear();
        marks = 0;
      }
      marks = mark ? marks + 1 : 0;
      in_leader = mark && (in_leader || run.empty());
      if (marks == kLeaderMarks && !in_leader) {
        const size_t word_end = run.size() - (kLeaderMarks - 1);
        leader_seed_ = run[word_end];
        run.resize(word_end);
        break;
      }
      run.push_back(c);
      has_seed |= c == seed;
    }
    return run;
  }

  // Cuts the run at a single tall character with which it would reach deep into the lines above.
  void TrimTopIntruder(CharRun& run) {
    const RECT box = table_.BoxOf(run);
    RECT above = kInvertedRect;
    int chars_above = 0;
    table_.ForEachOverlapping(box, [&](int line) {
      above = BoundingBox(above, table_[line].box);
      chars_above += table_[line].Count();
      return true;
    });
    if (chars_above < std::max(kMinIntrudedChars, static_cast<int>(run.size()) / 5)) return;
    if (above.bottom - box.top < std::max(dpi_.cy / 50, Height(above) / 4)) return;

    const auto topmost = std::ranges::min_element(run, {}, [&](int c) { return table_.CharBox(c).top; });
    RECT others = kInvertedRect;
    for (const int c : run) {
      if (c != *topmost) others = BoundingBox(others, table_.CharBox(c));
    }
    if (IsOverlapRects(others, above)) return;
    seed_cursor_ = std::min(seed_cursor_, *topmost);
    run.erase(topmost == run.begin() ? topmost + 1 : topmost, run.end());
  }

  void AbsorbContainedChars(int line) {
    const RECT box = table_[line].box;
    for (int c = table_.FirstCharEndingBelow(box.top); c < table_.CharCount(); ++c) {
      if (table_.CharBox(c).bottom > box.bottom) break;
      if (!table_.IsAssigned(c) && Contains(box, table_.CharBox(c))) table_.Insert(line, c);
    }
  }

  LineTable& table_;
  const SIZE dpi_;
  const AssemblyOptions options_;
  const int max_advance_;
  const bool marks_of_dinkus_;
  int seed_cursor_ = 0;
  int leader_seed_ = -1;
};

}  // namespace

int WidestLeaderGap(const RECT& dot, SIZE dpi) {
  return std::max({1, dpi.cx / kLeaderGapDivisor, kLeaderGapPerDotSize * std::max(Width(dot), Height(dot))});
}

RECERR SegmentTextLines(LineTable& table, const CImage& image, const RECT& rect, AssemblyOptions options,
                        bool& fixed_pitch) {
  if (options.exclude_border_objects) table.ExcludeBorderObjects();
  PitchSamples samples;
  LineAssembler(table, options, std::nullopt).Run(&samples);

  std::optional<int> pitch = samples.FixedPitch(table.Dpi());
  if (!pitch) RETURN_IF_FAILED(ProjectionPitchTest(image, rect, table, pitch));
  fixed_pitch = pitch.has_value();
  if (fixed_pitch) {
    table.Restart();
    LineAssembler(table, options, pitch).Run(nullptr);
  }
  FinishTextLines(table);
  return REC_OK;
}

}  // namespace velmora
