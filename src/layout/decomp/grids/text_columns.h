// The columns of a table without rules show as valleys in the profile of its words: the sum of their heights at each x.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// The white between the letters of a word is narrower than a quarter of their height, a word space wider.
inline constexpr int kWordSpaceOfCharacter = 4;

// A gap between two columns, in work-image pixels.
struct ColumnGap {
  int start = 0, end = 0;
};

struct TextColumns {
  std::vector<ColumnGap> gaps;  // from the left
  bool is_table = false;
};

// `words` are the block's boxes. Where they stand in wide, even columns, as running text does, `columnCuts` receives
// the middles of the gaps.
TextColumns DecompFindTextColumns(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words);

// The height of the taller boxes, those of whole characters: a Hangul syllable or a Han character may fall apart into
// boxes of its parts, and in some faces most of them do. 0 for none.
int DecompCharacterHeight(std::span<const RECT> words);

// The rows that the boxes make, top down, boxes that overlap down the page making one; each row is their bounding box.
std::vector<RECT> DecompRows(std::vector<RECT> boxes);
// The number of those rows.
int DecompRowsOf(std::vector<RECT> boxes);

// The words cut at the white columns of the work image under them, each piece keeping its word's height: where the
// characters of Chinese, Japanese and Korean are set with little space between them the words run over several
// characters, and their pieces show the gaps between them. White much narrower than `character`, as between the parts
// of a Hangul syllable, stays in its piece. The words themselves without a work image.
std::vector<RECT> DecompInkPieces(const DECOMPSTATE& state, std::span<const RECT> words, int character);
// The same with the white that is bridged given: the runs of ink that white columns of at least `bridged` pixels part.
std::vector<RECT> DecompInkRuns(const DECOMPSTATE& state, std::span<const RECT> words, int bridged);

// What a grid test is given.
enum class GridBoxes {
  kWords,   // the channels of the grid show where the words leave them white on most lines
  kPieces,  // the pieces of words from DecompInkPieces, which show nearly every channel
};

// Whether the boxes stand on a character grid, as Chinese, Japanese and Korean text is often set: each character in a
// cell of one pitch, so that the gaps between them line up down the lines. `block` gives their character height and
// number of lines.
bool DecompIsCharacterGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> boxes,
                           GridBoxes kind);

}  // namespace velmora
