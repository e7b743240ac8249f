// The columns of a table without rules show as valleys in the profile of its words: the sum of their heights at each x.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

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
// boxes of its parts. 0 for none.
int DecompCharacterHeight(std::span<const RECT> words);

// Whether the words stand on a character grid, as Chinese, Japanese and Korean text is often set: each character in a
// cell of one pitch, so that the gaps between them line up down the lines. `block` gives their character height and
// number of lines.
bool DecompIsCharacterGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words);

}  // namespace velmora
