// The work record of the search for tables without ruling: the page's words, the text blocks made of them, the
// page's rule lines, and the profiles and regions through which the blocks are read as rows and columns.
#pragma once

#include <velmora/types.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"
#include "page/letters/letter.h"

namespace velmora {

class CLetterCont;
class CPage;
class CTable;

inline constexpr int kNoIndex = -1;

// The legal parties that a word may name.
enum LegalParty : uint32_t {
  kPlaintiff = 2,
  kDefendant = 4,
  kPetitioner = 8,
  kRespondent = 16,
  kPlaintiffAndDefendant = kPlaintiff | kDefendant,
  kPetitionerAndRespondent = kPetitioner | kRespondent,
};

// A word of the page's letters.
struct NGWORD {
  static constexpr uint32_t kLineEnd = 1;  // the last word of a line of its block
  static constexpr int kPunctuationBlock = 0x7FFFFFFF;

  uint32_t flags = 0;  // kLineEnd and the LegalParty it names
  RECT rect{};
  int zone = 0;
  int line = 0;
  int firstLetter = 0;
  int letterCount = 0;
  int aboveHead = kNoIndex, aboveCount = 0;
  int belowHead = kNoIndex, belowCount = 0;
  int previous = kNoIndex, next = kNoIndex;
  int block = kNoIndex;
  int work = kNoIndex;
  int alphaCount = 0, digitCount = 0, pointCount = 0, dashCount = 0, upperCount = 0;
  int lastPointX = -1;
  int capHeight = 0;
  int number = 0;
  int baseline = 0;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  uint32_t Party() const { return flags & ~kLineEnd; }
};

struct NGLINK {
  int next = kNoIndex;
  int value = 0;
};

// What an item of the block lists stands for. All kinds but kTextBlock are obstacles to a table.
enum NgKind : int {
  kRunningText = 1,
  kOcrZoneItem = 2,
  kTextBlock = 3,
  kTableEdge = 4,
  kUserZoneItem = 5,
  kLineNumbers = 6,
  kPlaintiffBlock = 7,
  kDefendantBlock = 8,
};

// How the lines of a block line up.
enum NgAlign : uint32_t {
  kAlignUnknown = 1,
  kAlignLeft = 2,
  kAlignRight = 4,
  kAlignPoint = 8,
  kAlignCentre = 16,
  kAlignIndent = 32,
  kAlignNone = 64,
  kAlignAll = kAlignLeft | kAlignRight | kAlignPoint | kAlignCentre | kAlignIndent,
};

// A text block or an obstacle. Some fields serve several steps of the search in turn.
struct NGITEM {
  int nextY = kNoIndex;
  int nextX = kNoIndex;
  RECT rect{};
  int words = kNoIndex;
  int kind = kTextBlock;
  uint32_t align = kAlignUnknown;
  int avgLeft = 0, avgRight = 0, avgPointX = 0, indent = 0;
  int pointLines = 0;
  int sideLeft = kNoIndex, sideRight = kNoIndex;
  int aboveList = kNoIndex, belowList = kNoIndex;
  int wideGapSum = 0, wideGapCount = 0;
  int lineCount = 0;
  int wordCount = 0;
  int charSize = 0;
  int capLines = 0;
  int pointCount = 0, digitCount = 0;
  int textual = 0;
  int letterCount = 0, alphaCount = 0;
  int stackedHeight = 0;
  int rowLeft = kNoIndex, firstRight = kNoIndex;
  int columnAbove = kNoIndex, firstBelow = kNoIndex;
  int mergeMark = kNoIndex;
  int stepSum = 0;
  uint8_t resort = 1;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  bool IsText() const { return kind == kTextBlock; }
  bool IsNumeric() const { return textual == 0; }
};

// The placed status that the search keeps in a rule line's mark.
enum NgPlaced : uint32_t { kNotPlaced = 0, kPlaced = 1, kUnplaceable = 2 };

// One row event: an item in top order.
struct NGROWSTAT {
  int item = kNoIndex;
  int endCount = 0, endCompact = 0, endLines = 0;
  int depth = 0;
  int activeCompact = 0, activeLines = 0;
  int inside = 0;  // -1 when the item lies outside the region or crosses its border
};

// What ends at one position of the left order.
struct NGCOLACC {
  int item = kNoIndex;
  int count = 0, heightSum = 0, rightSum = 0, lineSum = 0, maxRight = 0, balanceLines = 0;
  int symbolLetters = 0, letters = 0;
};

// One column event: an item in left order.
struct NGCOLSTAT {
  int item = kNoIndex;
  int depth = 0;
  int lines = 0, otherLines = 0;
  int height = 0, stacked = 0;
  int gap = 0, reach = 0;
  int splitX = 0, splitExtent = 0;
  int symbolLetters = 0;
};

struct NGTABLE {
  NGTABLE() = default;
  NGTABLE(const NGTABLE&) = delete;
  NGTABLE& operator=(const NGTABLE&) = delete;

  CPage* page = nullptr;
  int imageWidth = 0, imageHeight = 0;
  int resolutionX = 0, resolutionY = 0;
  // How many times the page image was enlarged for reading; 1 for a page read at the size it was scanned or drawn.
  float enlargement = 1.0F;
  LETTER* letters = nullptr;
  CLetterCont* letterStore = nullptr;
  int letterCount = 0;

  std::vector<NGWORD> words;
  std::vector<RECT> objectRects;

  int zoneIndex = -1;  // the OCR zone searched; kWholePage or kWholePageWithoutUserZones
  bool pageIsOneTable = false;
  bool zoneGiven = false;
  bool zoneFlagged = false;
  // Rule mode: the table's rows are delimited by its own rules, which then place the row cuts. `ruled` counts a rule
  // as long against `minRuleLength` rather than against the table's width.
  bool useRules = false;
  bool ruled = false;
  int minRuleLength = 0;

  std::vector<NGLINK> linksA;
  int freeA = kNoIndex;
  std::vector<NGITEM> items;
  int freeItem = kNoIndex;
  int yHead = kNoIndex;
  int itemCount = 0;
  int xHead = kNoIndex;
  std::vector<NGLINK> linksB;
  int freeB = kNoIndex;

  // Each in decreasing order of its middle, so that a walk from the back meets them in increasing position; the
  // third array holds the dashed and dotted horizontal lines in page order.
  std::vector<RECLINE> hLines, vLines, thirdLines;

  RECT tableRect{};
  int cutCount = 0;
  int linesAcrossGaps = 0;
  uint32_t legalParties = 0;
  int mode = 0;
  int headerTop = 0, headerBottom = 0, headerLineStyle = 0, vLinesIntoHeader = 0;
  int tallBlocks = 0;
  int rowPitch = 0;
  int headerHint = 0;

  static constexpr int kPoolStep = 1024;

  int NewWord();
  int NewLinkA();
  int NewLinkB();
  void FreeLinkB(int link);
  int NewItem();
  void FreeItem(int item);

  NGITEM& Item(int index) { return items[index]; }
  const NGITEM& Item(int index) const { return items[index]; }
  NGWORD& Word(int index) { return words[index]; }
  const NGWORD& Word(int index) const { return words[index]; }

  // Appends a value to a list of pool B whose head is `head`.
  void AppendB(int& head, int value);
  std::vector<int> ListB(int head) const;
  int CountB(int head) const;
  std::vector<int> WordsOf(int item) const { return ListB(Item(item).words); }
  std::vector<int> YList() const;
  std::vector<int> XList() const;
  // Relinks the y list in this order and recounts it.
  void SetYList(std::span<const int> order);
};

inline constexpr int kWholePage = -1;
inline constexpr int kWholePageWithoutUserZones = -2;

// Overlap of boxes with their edges counted, and without.
constexpr bool Touches(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
constexpr bool Overlapping(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
constexpr bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
constexpr void Widen(RECT& box, const RECT& other) {
  box.left = std::min(box.left, other.left), box.top = std::min(box.top, other.top);
  box.right = std::max(box.right, other.right), box.bottom = std::max(box.bottom, other.bottom);
}
constexpr int MiddleUp(int a, int b) { return (a + b + 1) / 2; }

}  // namespace velmora
