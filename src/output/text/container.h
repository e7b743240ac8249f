// The layout engine of formatted text. It collects a page's lines, then finds the coarsest grid of character cells on
// which no two of them collide.
#pragma once

#include <velmora/zones.h>

#include <string>
#include <vector>

namespace velmora {

struct CWord {
  std::u16string text;  // with the space that ended it
  int left = 0;
  int right = 0;
  int baseline = 0;
};

// A line, or the part of one after a tabulator or a bullet.
struct CFLine {
  // Without a final space.
  int CharacterCount() const;

  std::vector<CWord> words;
  RECT rect{};      // where it is placed
  RECT line_box{};  // around the characters that have a box
  int baseline = 0;
  bool has_boxless_end = false;  // it begins or ends with characters without a box
};

class CContainer {
 public:
  // In UTF-16 the text of a page that fits no grid ends with its last line; in a code page it has a break of its own.
  CContainer(std::u16string line_break, bool unicode) : line_break_(std::move(line_break)), unicode_(unicode) {}

  // A zone lasts until the next begins, and a line begins with its first character.
  void BeginZone(ZONETYPE type, const RECT& rect);
  void AddChar(char16_t code, int baseline, const RECT& box);
  void EndLine();

  // The rows of the grid, or when no grid fits, the lines one after another.
  std::u16string Write();

 private:
  struct Zone {
    ZONETYPE type;
    RECT rect;
    size_t first_line;
    int characters = 0;
    int lines = 0;
  };

  // Pixels to a row or a column.
  struct ScaleRange {
    void Include(double scale);
    void KeepBelow(double limit);
    double low = 0;
    double high = 0;
  };

  void EndWord();
  void AddLine(CFLine line);

  void SpreadBoxlessLines();
  void SortByBaseline();
  void AlignBaselines();
  void AlignLeftEdges();
  void EstimateScales(ScaleRange& rows, ScaleRange& columns) const;

  bool BracketRowScale(ScaleRange& rows, ScaleRange& columns);
  double RefineRowScale(double column_scale, ScaleRange rows);
  double RefineColumnScale(double row_scale, ScaleRange columns);
  bool TryLayout(double column_scale, double row_scale);
  bool Place(const CFLine& line, std::u16string& row, double column_scale);
  std::u16string WriteGrid();

  const std::u16string line_break_;
  const bool unicode_;
  std::u16string simple_text_;
  std::vector<Zone> zones_;
  std::vector<CFLine> lines_;
  int max_right_ = 0;
  int max_bottom_ = 0;

  // What is being collected.
  CFLine line_;
  CWord word_;
  bool line_started_ = false;
  bool starts_boxless_ = false;
  bool seen_boxed_ = false;

  // The last trial. A cell of 0 is empty.
  std::vector<std::u16string> grid_;
  int narrowest_span_ = 0;
};

}  // namespace velmora
