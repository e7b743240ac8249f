// Character boxes and the text lines that are being built from them: what both text segmentations share.
#pragma once

#include <vector>

#include "geometry/rect.h"

namespace velmora {

struct SEGCHAR {
  enum class State : uint8_t {
    kFree,
    kExcluded,  // a large object at the border: it starts no line, but may join one
    kAssigned,
  };

  RECT box;
  char16_t code = 0;
  State state = State::kFree;
  bool leader_dot = false;  // a speck in a row of like dots, evenly spaced: it joins the band of its row all the same
};

// Indexes of characters.
using CharRun = std::vector<int>;

struct SEGLINE {
  RECT box;
  CharRun chars;  // by their left edges
  bool valid = true;

  int Count() const { return static_cast<int>(chars.size()); }
};

// Objects smaller than this both ways are no characters.
inline constexpr int kSmallestCharacter = 5;

// Characters and lines are both in the order of their bottom edges, which lets every search stop early. A line that is
// joined into another stays in its place, invalid, until Compact.
class LineTable {
 public:
  LineTable(std::vector<SEGCHAR> sorted_chars, SIZE image_size, SIZE dpi);

  SIZE Dpi() const { return dpi_; }
  int CharCount() const { return static_cast<int>(chars_.size()); }
  const SEGCHAR& Char(int c) const { return chars_[c]; }
  const RECT& CharBox(int c) const { return chars_[c].box; }
  bool IsFree(int c) const { return chars_[c].state == SEGCHAR::State::kFree; }
  bool IsAssigned(int c) const { return chars_[c].state == SEGCHAR::State::kAssigned; }
  RECT BoxOf(const CharRun& run) const;

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const SEGLINE& operator[](int line) const { return lines_[line]; }
  const std::vector<SEGLINE>& Lines() const { return lines_; }

  // ---- Starting lines

  void ExcludeBorderObjects();
  // Small, or clear of the image's border.
  bool CannotBeBorderObject(const RECT& box) const;
  // From `min_height` to an inch tall, and no more than three times as long one way as the other.
  bool HasLetterShape(const RECT& box, int min_height) const;
  // The characters that may share a line with the seed, itself included, from left to right.
  CharRun CollectBand(int seed);
  // The first character that ends below row y, among those that the bands have not left behind.
  int FirstCharEndingBelow(int y) const;
  // Returns the index of the new line.
  int AddSegLine(CharRun run);
  // Drops all lines and frees all characters, the excluded ones too.
  void Restart();

  // ---- Changing lines

  void Insert(int line, int c);
  // Refuses a character with which the line would reach into another.
  bool AttachCharToLine(int line, int c);
  // The line with the lower bottom edge survives, else `a`; returns it.
  int JoinSegLines(int a, int b);
  // Moves the characters from `position` on into a new line at the end of the table.
  void Split(int line, int position);
  void Invalidate(int line) { lines_[line].valid = false; }
  void Compact();

  // A quarter of an inch each way at most, and in no line.
  bool IsLoose(int c) const;
  // Gives each loose character to the only line that it overlaps, and compacts.
  void AttachLooseChars();

  // Calls `visit(line)`, from the last one back, for the valid lines that overlap `box`, while it returns true.
  template <class Visit>
  void ForEachOverlapping(const RECT& box, Visit visit) const {
    for (int i = LinesStartingAbove(box.bottom) - 1; i >= 0 && lines_[i].box.bottom > box.top; --i) {
      if (lines_[i].valid && IsOverlapRects(lines_[i].box, box) && !visit(i)) return;
    }
  }
  bool OverlapsMoreThan(const RECT& box, int count) const;
  // The only valid line other than `except` that overlaps `box`, or -1.
  int SoleOverlapping(const RECT& box, int except = -1) const;

 private:
  bool IsInsideBorder(const RECT& box) const;
  // How many lines there are up to the last whose top lies above row y.
  int LinesStartingAbove(int y) const;
  void NoteTop(int line);

  std::vector<SEGCHAR> chars_;
  std::vector<SEGLINE> lines_;
  std::vector<int> highest_top_;  // for each line, of it and all later ones
  SIZE image_size_;
  SIZE dpi_;
  int band_cursor_ = 0;
};

}  // namespace velmora
