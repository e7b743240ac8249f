// The words of the blocks as numbered lines, and what these tell of a block's typography.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// DECOMPWORD::flags
enum WordFlag : uint32_t {
  kWordFlat = 0x20,  // a dash or a piece of a rule
  kWordCut = 0x40,   // shortened to its line's height
  kWordInitial = 0x80,
  kWordUnderlined = 0x100,
  kWordStartsLine = 0x2000,
  kWordEndsLine = 0x4000,
};

// DECOMPTEXTLINE::flags and DECOMPBLOCK::markFlags
enum TextFlag : uint32_t {
  kTextLeft = 1,
  kTextRight = 2,
  kTextJustified = 3,
  kTextCentred = 4,
  kTextAlignment = 7,
  kTextTabular = 0x08,
  kTextIndented = 0x10,
  kTextDashed = 0x20,
  kTextIrregular = kTextTabular | kTextIndented | kTextDashed,
  // Of lines only
  kTextReachesDown = 0x40,
  kTextHasInitial = 0x80,
  kTextUnderlined = 0x100,
  // Of blocks only
  kTextFixedPitch = 0x200,
  kTextSplitOff = 0x400,
  kTextColumnPiece = 0x800,  // cut from a block of columns by the grid pass
  kTextRuledLeft = 0x1000,
  kTextRuledTop = 0x2000,
  kTextRuledRight = 0x4000,
  kTextRuledBottom = 0x8000,
  kTextRuled = 0xF000,
  kTextListingNotes = 0x10000,  // a listing with the comments beside its lines, which read on along its rows
};

// Where the word boxes of a block leave a white alley at least this wide, after each has been widened by the margin on
// both sides, it parts two columns: in parts of an inch.
constexpr int kNarrowestAlleyParts = 20, kAlleyWordMarginParts = 50;
inline int NarrowestGutter(int inch) { return inch / kNarrowestAlleyParts + 2 * (inch / kAlleyWordMarginParts); }

inline std::span<DECOMPTEXTLINE> EditLines(DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return block.lineCount > 0 ? std::span(state.textLines).subspan(block.firstLine, block.lineCount)
                             : std::span<DECOMPTEXTLINE>();
}
inline std::span<DECOMPWORD> EditWords(DECOMPSTATE& state, const DECOMPTEXTLINE& line) {
  return std::span(state.words).subspan(line.firstWord, line.wordCount);
}

// Sorts the words by block, and builds and analyses all lines anew.
void DecompBuildLines(DECOMPSTATE& state);
// The same for a block whose words are `words`, when it has no lines yet; they are appended.
void AppendLines(DECOMPSTATE& state, int block, std::span<DECOMPWORD> words, bool cut_tall_words);
void AnalyseLines(DECOMPSTATE& state, DECOMPBLOCK& block);

// The lower index of the two takes both, and the later blocks move down.
void DecompMergeBlocks(DECOMPSTATE& state, int a, int b);
// Trims the blocks at the page's edges, and splits those whose lines show them to be two.
void SplitBlocksByLines(DECOMPSTATE& state);
// The nearest block that `wanted` accepts which lies wholly below or above a block and shares a column with it, or -1.
int NeighbourInColumn(const DECOMPSTATE& state, int block, bool below, bool (*wanted)(const DECOMPBLOCK&) = nullptr);
// Whether the rectangle overlaps a block of any level but the two.
bool HitsThirdBlock(const DECOMPSTATE& state, const RECT& rect, int a, int b);
// The white between two neighbouring words of a line, from the right of the one to the left of the other.
struct WordSpace {
  int left = 0, right = 0;
};
// The spaces of a line from left to right; words that reach into each other leave none.
std::vector<WordSpace> WordSpaces(const DECOMPSTATE& state, const DECOMPTEXTLINE& line);
// The value a quarter of them exceed; 0 for none.
int UpperQuartile(std::vector<int> values);
// The wide word spaces of a block: the upper quartile of the white between neighbouring words of its lines, leaving out
// the spaces that the page column `through` runs through; 0 when there are none.
int WideWordSpace(const DECOMPSTATE& state, const DECOMPBLOCK& block, int through = INT32_MIN);

}  // namespace velmora
