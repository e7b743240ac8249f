/*
 * Holds characters and lines in the order of their bottom edges and, for each line, the highest
 * top from there on, so that overlap searches can stop early at both ends. Lines are first built
 * from seeds through CollectBand and AddSegLine, then changed by inserting, joining and splitting.
 * Joins keep indexes and order intact. An insert may lower a bottom edge and a split appends at
 * the end, so the order is restored by Compact, which renumbers the lines.
 */
#include "imaging/text_lines/line_table.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr int kMaxLetterAspect = 3;
// A band takes nothing that is so many times lower than its seed, or wider than high.
constexpr int kMaxBandRatio = 8;
constexpr int kMostLeaderHangParts = 4;  // of the seed's height: how far below its foot a leader dot's top may stand

}  // namespace

LineTable::LineTable(std::vector<SEGCHAR> sorted_chars, SIZE image_size, SIZE dpi)
    : chars_(std::move(sorted_chars)), image_size_(image_size), dpi_(dpi) {}

// An empty run gives back kInvertedRect.
RECT LineTable::BoxOf(const CharRun& run) const {
  RECT box = kInvertedRect;
  for (const int c : run) box = BoundingBox(box, CharBox(c));
  return box;
}

bool LineTable::IsInsideBorder(const RECT& box) const {
  return Contains(Inflate(RectOfSize(image_size_), -(dpi_.cx / 10), -(dpi_.cy / 10)), box);
}

void LineTable::ExcludeBorderObjects() {
  for (SEGCHAR& c : chars_) {
    const bool small = Height(c.box) <= dpi_.cx / 2 && Width(c.box) <= dpi_.cy / 4;
    if (!small && !IsInsideBorder(c.box)) c.state = SEGCHAR::State::kExcluded;
  }
}

bool LineTable::CannotBeBorderObject(const RECT& box) const {
  return (Width(box) <= dpi_.cx / 2 && Height(box) <= dpi_.cy / 4) || IsInsideBorder(box);
}

bool LineTable::HasLetterShape(const RECT& box, int min_height) const {
  const int width = Width(box), height = Height(box);
  return height >= min_height && height <= dpi_.cy &&
         std::max(width, height) <= kMaxLetterAspect * std::min(width, height);
}

CharRun LineTable::CollectBand(int seed) {
  const RECT seed_box = CharBox(seed);
  const int height = Height(seed_box);
  // At 300 dpi a seed in rows 200 to 240 has the band 160 to 280 and the wide band 150 to 290, and
  // tops above row 60 are out of reach. The cursor moves only forward until Restart, so seeds have
  // to come in the order of their bottom edges.
  const RECT band = Inflate(seed_box, 0, height);
  const RECT wide_band = Inflate(band, 0, height / 4);
  const int highest_top = band.top - dpi_.cy / 3;
  const auto out_of_reach = [&](int c) { return IsAssigned(c) || CharBox(c).top < highest_top; };
  while (band_cursor_ < CharCount() && out_of_reach(band_cursor_)) ++band_cursor_;

  CharRun run = {seed};
  int straddler = -1;  // a tall bracket or the like
  const int middle = Center(seed_box).y;
  for (int c = FirstCharEndingBelow(seed_box.top); c < CharCount(); ++c) {
    const RECT& box = CharBox(c);
    if (box.bottom > wide_band.bottom) break;
    // A leader's dots may hang wholly below the foot of the entry that they follow, set low by the face or the scan,
    // their tops just under it; they still carry the entry's line on to its number. Any other mark that low, and the
    // dots of the leader of the line beneath, stand further down.
    const bool hangs_from_seed = Char(c).leader_dot && box.top - seed_box.bottom <= height / kMostLeaderHangParts;
    const bool below_seed = box.top >= seed_box.bottom && !hangs_from_seed;
    if (c == seed || out_of_reach(c) || below_seed) continue;
    const bool too_small = Height(box) * kMaxBandRatio < height && !Char(c).leader_dot;
    if (too_small || Width(box) > kMaxBandRatio * Height(box)) continue;
    if (box.top > band.top && box.bottom < band.bottom) {
      run.push_back(c);
    } else if (box.top > wide_band.top && box.bottom < wide_band.bottom && box.top < middle && middle < box.bottom) {
      straddler = c;
    }
  }
  if (straddler >= 0) {
    const RECT extent = BoxOf(run);
    // A mark that crosses the seed's middle but exceeds the band joins only if it stands strictly
    // between the ends of the run. Of several such marks, the last one found counts.
    if (CharBox(straddler).left > extent.left && CharBox(straddler).right < extent.right) run.push_back(straddler);
  }
  std::ranges::stable_sort(run, {}, [&](int c) { return CharBox(c).left; });
  return run;
}

int LineTable::FirstCharEndingBelow(int y) const {
  const auto ends_above = [y](const SEGCHAR& c) { return c.box.bottom <= y; };
  return static_cast<int>(std::partition_point(chars_.begin() + band_cursor_, chars_.end(), ends_above) -
                          chars_.begin());
}

int LineTable::AddSegLine(CharRun run) {
  for (const int c : run) chars_[c].state = SEGCHAR::State::kAssigned;
  const RECT box = BoxOf(run);
  int line = LineCount();
  while (line > 0 && lines_[line - 1].box.bottom > box.bottom) --line;
  // The new entry starts from the minimum of the lines behind it, and NoteTop then brings in the
  // line's own top and corrects the entries before it.
  highest_top_.insert(highest_top_.begin() + line, line < LineCount() ? highest_top_[line] : INT32_MAX);
  lines_.insert(lines_.begin() + line, SEGLINE{box, std::move(run)});
  NoteTop(line);
  return line;
}

void LineTable::Restart() {
  lines_.clear();
  highest_top_.clear();
  band_cursor_ = 0;
  for (SEGCHAR& c : chars_) c.state = SEGCHAR::State::kFree;
}

// Checks no overlaps and does not move the line when its bottom edge drops. The character must not
// be in another line; JoinSegLines empties the absorbed line first.
void LineTable::Insert(int line, int c) {
  SEGLINE& target = lines_[line];
  const auto left_of = [&](int other) { return CharBox(other).left; };
  target.chars.insert(std::ranges::upper_bound(target.chars, left_of(c), {}, left_of), c);
  target.box = BoundingBox(target.box, CharBox(c));
  chars_[c].state = SEGCHAR::State::kAssigned;
  NoteTop(line);
}

bool LineTable::AttachCharToLine(int line, int c) {
  // The line itself counts as one overlap, hence the limit of 1.
  if (OverlapsMoreThan(BoundingBox(lines_[line].box, CharBox(c)), 1)) return false;
  Insert(line, c);
  return true;
}

int LineTable::JoinSegLines(int a, int b) {
  // The survivor ends at least as low as the other, so its bottom edge stays put and the table
  // needs no sorting. The absorbed line keeps its box, so that searches can still pass over it in
  // order. `a` and `b` must differ, or the line would end up invalid.
  if (lines_[b].box.bottom > lines_[a].box.bottom) std::swap(a, b);
  for (const int c : std::exchange(lines_[b].chars, {})) Insert(a, c);
  Invalidate(b);
  return a;
}

// `position` must leave a character on both sides, since back() and front() are read. Both parts
// keep the full top and bottom of the old line. `kept` must not be used after push_back, which may
// move the lines.
void LineTable::Split(int line, int position) {
  SEGLINE& kept = lines_[line];
  SEGLINE rest{kept.box, CharRun(kept.chars.begin() + position, kept.chars.end())};
  kept.chars.resize(position);
  kept.box.right = CharBox(kept.chars.back()).right;
  rest.box.left = CharBox(rest.chars.front()).left;
  highest_top_.push_back(INT32_MAX);
  lines_.push_back(std::move(rest));
  NoteTop(LineCount() - 1);
}

void LineTable::Compact() {
  std::erase_if(lines_, [](const SEGLINE& line) { return !line.valid; });
  std::ranges::stable_sort(lines_, {}, [](const SEGLINE& line) { return line.box.bottom; });
  highest_top_.resize(lines_.size());
  int highest = INT32_MAX;
  for (int i = LineCount() - 1; i >= 0; --i) highest_top_[i] = highest = std::min(highest, lines_[i].box.top);
}

bool LineTable::IsLoose(int c) const {
  return !IsAssigned(c) && Width(CharBox(c)) <= dpi_.cx / 4 && Height(CharBox(c)) <= dpi_.cy / 4;
}

void LineTable::AttachLooseChars() {
  for (int c = 0; c < CharCount(); ++c) {
    if (!IsLoose(c)) continue;
    if (const int line = SoleOverlapping(CharBox(c)); line >= 0) AttachCharToLine(line, c);
  }
  Compact();
}

bool LineTable::OverlapsMoreThan(const RECT& box, int count) const {
  int found = 0;
  ForEachOverlapping(box, [&](int) { return ++found <= count; });
  return found > count;
}

int LineTable::SoleOverlapping(const RECT& box, int except) const {
  int found = 0, sole = -1;
  ForEachOverlapping(box, [&](int line) {
    if (line == except) return true;
    sole = line;
    return ++found < 2;
  });
  return found == 1 ? sole : -1;
}

int LineTable::LinesStartingAbove(int y) const {
  // The stored tops do not decrease from line to line, which allows a binary search. Tops 10, 40,
  // 30 are stored as 10, 30, 30: y = 25 gives 1, and y = 35 gives 3 although the second line
  // starts at 40, so callers still have to test the overlap.
  return static_cast<int>(std::ranges::lower_bound(highest_top_, y) - highest_top_.begin());
}

void LineTable::NoteTop(int line) {
  const int top = lines_[line].box.top;
  highest_top_[line] = std::min(highest_top_[line], top);
  for (int i = line - 1; i >= 0 && highest_top_[i] > top; --i) highest_top_[i] = top;
}

}  // namespace velmora
