// The layout of a page told as a list of short synthetic words, one for each text line in reading order. Each word
// has seven letters that class the line's third of the page, the place of its left edge in the text column, its
// alignment with the line before, its width, its height and the gaps above and below it.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>
#include <velmora/zones.h>

#include <span>
#include <string>
#include <vector>

namespace velmora {
class CPage;
}

namespace velmora::DC {

// A text line of letters: indexes of its first and last letter, and their count.
struct LetterLine {
  int first;
  int last;
  int count;

  bool operator==(const LetterLine&) const = default;
};

// Splits letters into lines at their line, zone, page and cell ends, and at word ends followed by a gap wider than
// a third of an inch. Letters after the last end belong to no line.
std::vector<LetterLine> GroupLettersIntoLines(std::span<const LETTER> letters, int resolution);

// A record of the reading order: a letter line, or a text zone with the lines inside it.
struct TextLine {
  static constexpr int kUnordered = 2000;

  explicit TextLine(const RECT& rect, std::vector<int> items = {}) : rect(rect), items(std::move(items)) {}

  bool assigned = false;  // placed in the reading-order chain
  int order = kUnordered;
  bool chainEnd = false;    // no following line for the gap below
  bool chainStart = false;  // no preceding line for the alignment and the gap above
  RECT rect;
  std::vector<int> items;  // indexes into the line rectangles
};

// The bounding box of all line rectangles.
struct TextBlock {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct LineStatistics {
  int firstIndent = -1;  // the smallest indentation that two lines share; -1 for none
  int modeHeight = 0;
  int modeGap = 0;
  int rightMargin = 0;
};

LineStatistics ComputeLineStatistics(std::span<const RECT> lines, TextBlock& block);

// The outcome of an ordering: statistics of the lines and the text block, and for zone records the order of the last
// record that joined the chain.
struct OrderedLines {
  LineStatistics statistics;
  TextBlock block;
  int lastChained = 0;
};

// Puts the zone records in reading order down the left column, dropping those without lines. NO_TXT_WARN when none
// is left.
RECERR OrderZoneRecords(std::span<const RECT> lines, std::vector<TextLine>& records, OrderedLines& ordered);
// Puts the letter-line records in reading order, marking where a chain of lines starts and ends. NO_TXT_WARN
// without lines.
RECERR OrderTextLines(std::span<const RECT> lines, std::vector<TextLine>& records, OrderedLines& ordered);

// The first free record in the band of the given width from the block's left, or a later one well above it; -1 for
// none.
int FindTopmostFreeLine(std::span<const TextLine> records, int blockLeft, int bandWidth);

// One record for each flow or table zone, holding the lines that lie inside it.
struct ZoneBox {
  RECT rect;
  ZONETYPE type;
};
std::vector<TextLine> BuildZoneRecords(std::span<const ZoneBox> zones, std::span<const RECT> lines);

enum class LineSource { Letters, Zones };

// What the words measure a page against.
struct PageFrame {
  int resolution;      // horizontal, dots per inch
  int imageHeight;     // of the black-and-white image
  int keptBottom = 0;  // the bottom of what clearing the edge bands left
  bool edgesCleared = false;
};

// The words of ordered records, one for each item.
std::vector<std::u16string> EncodeLayoutWords(std::span<const TextLine> records, std::span<const RECT> lines,
                                              const OrderedLines& ordered, LineSource source, const PageFrame& frame);

// The words of a page, from its letters or, without letters or with `useDecomposition`, from the text lines that the
// legacy decomposition finds on a copy of the page. The page itself is not changed. `block`, unless null, receives
// the text block of the lines once they are ordered; an extraction that ends before keeps the block it had.
RECERR ExtractLayoutWords(CPage& page, bool useDecomposition, std::vector<std::u16string>& words,
                          TextBlock* block = nullptr);

}  // namespace velmora::DC
