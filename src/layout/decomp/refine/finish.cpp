/*
 * Brings the block table into its final shape: blocks are carved where fixed ones overlap them,
 * joined down their columns, and drawings are cut back where other blocks lie over them. Blocks
 * own ranges of `textLines` and lines own ranges of `words`, while lines and words also name their
 * block by index, so moving a record makes those names stale. Packing renews the names from the
 * ranges, and sorting rebuilds the ranges from the names. Each step therefore relies on the
 * packing or sorting before it.
 */
#include "layout/decomp/refine/refine.h"

#include <algorithm>
#include "geometry/rect.h"
#include "layout/decomp/block_queries.h"
#include "layout/decomp/refine/text_lines.h"

namespace velmora {
namespace {

// As the largest int, it sorts lines without a block behind all the others.
constexpr int kNoBlock = INT32_MAX;

// Drops dead and empty blocks and closes the gaps in order. Lines and words get the new index
// through the block's range, which moving the record does not change; whatever no kept block
// reaches stays at `kNoBlock`.
void DecompPackBlocksWithLines(DECOMPSTATE& state) {
  for (DECOMPTEXTLINE& line : state.textLines) line.block = kNoBlock;
  for (DECOMPWORD& word : state.words) word.block = kNoBlock;
  int kept = 0;
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.IsDead() || IsEmpty(block.rect)) continue;
    if (block.firstLine + block.lineCount > std::ssize(state.textLines)) block.lineCount = 0;  // a road without lines
    for (DECOMPTEXTLINE& line : EditLines(state, block)) {
      line.block = kept;
      for (DECOMPWORD& word : EditWords(state, line)) word.block = kept;
    }
    // The swap puts a dropped record behind the kept ones, at a place the loop has already passed:
    // A, dead, B becomes A, B, dead with a count of 2.
    std::swap(state.blocks[kept++], block);
  }
  state.blockCount = kept;
}

// Puts the lines and words in the order of the blocks that the lines name.
void SortLines(DECOMPSTATE& state) {
  // Sorting makes the lines of a block consecutive, which a range of first line and count needs.
  std::ranges::stable_sort(state.textLines, {},
                           [](const DECOMPTEXTLINE& line) { return std::pair(line.block, line.rect.top); });
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.firstLine = block.lineCount = 0;
  std::vector<DECOMPWORD> words;
  for (int index = 0; DECOMPTEXTLINE & line : state.textLines) {
    if (line.block != kNoBlock && state.blocks[line.block].lineCount++ == 0) state.blocks[line.block].firstLine = index;
    for (DECOMPWORD word : WordsOf(state, line)) {
      word.block = line.block;
      word.line = index;
      words.push_back(word);
    }
    // Set only after the copy, because `WordsOf` still reads the old range. With 5 words copied
    // and 2 in this line, its range starts at 3. Words that no line holds are lost.
    line.firstWord = static_cast<int>(words.size()) - line.wordCount;
    ++index;
  }
  state.words = std::move(words);
}

// The carved band reaches to the nearest lines that stay whole.
RECT FittedToLines(std::span<const DECOMPTEXTLINE> lines, const RECT& block, RECT carved) {
  const auto is_cut = [&](const DECOMPTEXTLINE& line) {
    return line.rect.left < carved.right && line.rect.right > carved.left;
  };
  if (lines.empty()) return carved;
  const auto first =
      std::ranges::find_if(lines, [&](const DECOMPTEXTLINE& line) { return line.rect.bottom > carved.top; });
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [&](const DECOMPTEXTLINE& line) { return line.rect.top < carved.bottom; });
  // The lines must run from top to bottom. If the line at the upper edge stands beside the band,
  // the band grows up to the line before it, so that line is not parted: with lines at 10..20 and
  // 30..40, a band from 35 starts at 21 instead.
  if (carved.top > block.top && (first == lines.end() || !is_cut(*first)))
    carved.top = first == lines.begin() ? block.top : first[-1].rect.bottom + 1;
  // `last` runs backwards, so `last[-1]` is the following line down the page.
  if (carved.bottom < block.bottom && (last == lines.rend() || !is_cut(*last)))
    carved.bottom = last == lines.rbegin() ? block.bottom : last[-1].rect.top - 1;
  return carved;
}

// Each piece that is left becomes a block, with the lines that start in it.
void DecompCarveRect(DECOMPSTATE& state, int index, const RECT& carved) {
  // A copy, since its rectangle is overwritten below while its old line range is still needed.
  const DECOMPBLOCK whole = state.blocks[index];
  const RectPieces pieces = DecompSubtractRect(whole.rect, FittedToLines(LinesOf(state, whole), whole.rect, carved));
  // Without pieces, or without room for all of them, the block stays uncut and the overlap
  // remains.
  if (pieces.empty() || state.blockCount + pieces.size() - 1 > state.blockLimit) return;
  state.blocks[index].rect = pieces[0];
  for (int i = 1; i < pieces.size(); ++i) {
    (state.blocks[state.blockCount] = whole).rect = pieces[i];
    for (DECOMPTEXTLINE& line : EditLines(state, whole)) {
      if (line.rect.top >= pieces[i].top && line.rect.right > pieces[i].left &&
          (pieces[i].top > pieces[i - 1].top || line.rect.left >= pieces[i - 1].right)) {
        // Lines that no later piece claims stay with the first one, which keeps the old index. The
        // copied ranges are wrong until `SortLines` counts them anew.
        line.block = state.blockCount;
      }
    }
    ++state.blockCount;
  }
  SortLines(state);
}

void DecompCarveFixedBlocks(DECOMPSTATE& state) {
  const int count = state.blockCount;
  // Only the blocks present at the start act as fixed ones, but the inner loop follows the growing
  // count, so that new pieces are checked too.
  for (int i = 0; i < count; ++i) {
    DECOMPBLOCK& fixed = state.blocks[i];
    for (int j = 0; j < state.blockCount && fixed.done == 1 && !fixed.IsDead(); ++j) {
      const DECOMPBLOCK& text = state.blocks[j];
      if (j == i || text.IsDead() || text.IsGraphic() || !IsOverlapRects(fixed.rect, text.rect)) continue;
      if (Contains(text.rect, fixed.rect)) {
        // A fixed block that lies wholly inside another gives way to it instead of cutting it.
        fixed.level = kLevelDead;
      } else if (!text.table) {
        DecompCarveRect(state, j, Intersection(fixed.rect, text.rect));
      }
    }
  }
}

bool Continues(const DECOMPSTATE& state, const DECOMPBLOCK& above, const DECOMPBLOCK& block) {
  const auto kind = [](BlockKind type) {
    return type == BlockKind::kJoined || type == BlockKind::kColumnText ? BlockKind::kPlain : type;
  };
  const RECT &a = above.rect, &b = block.rect;
  // A block of five or more lines that overlaps the right edge by less than a tenth of an inch
  // counts as a neighbouring column. At 300 pixels an inch, with that edge at 500, a left edge of
  // 480 starts a new group.
  return !block.IsGraphic() && block.type != BlockKind::kCaption && !block.table &&
         kind(above.type) == kind(block.type) && b.top <= a.bottom && a.bottom <= b.bottom && a.left <= b.right &&
         a.right >= b.left && !(b.left > a.right - state.inchX / 10 && block.lineCount >= 5);
}

void DecompJoinColumnBlocks(DECOMPSTATE& state) {
  std::ranges::stable_sort(state.UsedBlocks(), {},
                           [](const DECOMPBLOCK& block) { return std::pair(block.group, block.rect.top); });
  // The sort has moved the blocks, so the names must be renewed before the lines are sorted by
  // them. Afterwards, neighbouring blocks have adjoining line ranges, and the join below can
  // simply add the counts.
  DecompPackBlocksWithLines(state);
  SortLines(state);
  for (int i = 1; i < state.blockCount; ++i) {
    // The old group numbers only gave the order: groups 3, 3, 7 become 3, 3, 4 if just the second
    // block continues the one before.
    state.blocks[i].group = state.blocks[i - 1].group + !Continues(state, state.blocks[i - 1], state.blocks[i]);
  }

  const std::span<DECOMPBLOCK> blocks = state.UsedBlocks();
  for (bool changed = true; std::exchange(changed, false);) {
    for (auto block = blocks.begin(); block != blocks.end(); ++block) {
      const auto next = std::find_if(block + 1, blocks.end(), [](const DECOMPBLOCK& other) { return !other.IsDead(); });
      if (block->IsDead() || block->table || next == blocks.end() || next->table || next->group != block->group)
        continue;
      const RECT joined = BoundingBox(block->rect, next->rect);
      const auto is_hit = [&](const DECOMPBLOCK& other) {
        return !other.IsDead() && IsOverlapRects(joined, other.rect);
      };
      // The two blocks themselves make two hits; a third would be swallowed by the joined box.
      if (std::ranges::count_if(blocks, is_hit) > 2) continue;
      if (block->lineCount == 0) block->firstLine = next->firstLine;
      block->rect = joined;
      block->lineCount += next->lineCount;
      next->level = kLevelDead;
      changed = true;
    }
  }
}

void DecompCutGraphicsAtText(DECOMPSTATE& state) {
  constexpr int kTooManyPieces = 5;
  const auto matters = [&](const RECT& piece) { return std::min(Width(piece), Height(piece)) > state.inchY / 10; };
  const auto is_drawing = [](const DECOMPBLOCK& block) { return !block.IsDead() && block.type == BlockKind::kGraphic; };
  for (int i = 0; i < state.blockCount; ++i) {
    DECOMPBLOCK& graphic = state.blocks[i];
    for (int j = 0; j < state.blockCount && is_drawing(graphic); ++j) {
      const DECOMPBLOCK& text = state.blocks[j];
      if (text.IsDead() || text.IsGraphic() || !IsOverlapRects(graphic.rect, text.rect)) continue;
      const RectPieces pieces = DecompSubtractRectJoined(graphic.rect, text.rect, state.inchY / 4);
      for (int piece = 1; piece < pieces.size(); ++piece) {
        if (!matters(pieces[piece]) || !state.HasRoom() || pieces[piece] == graphic.rect) continue;
        DECOMPBLOCK& added = state.blocks[state.blockCount++] = graphic;
        added.rect = pieces[piece];
        // The lines stay with the first piece; a second owner of the range would take them over at
        // the next packing.
        added.lineCount = 0;
      }
      // Set after the loop, which compares and copies the uncut drawing.
      if (!pieces.empty()) graphic.rect = pieces[0];
      if (pieces.empty() || !matters(graphic.rect)) graphic.level = kLevelDead;
    }
  }
  for (const DECOMPBLOCK& graphic : state.UsedBlocks()) {
    // A graphic never continues another block, so after the join its group holds only its own
    // pieces. Dead records count too: four added pieces make five, and the whole drawing goes.
    if (!is_drawing(graphic) ||
        std::ranges::count(state.UsedBlocks(), graphic.group, &DECOMPBLOCK::group) < kTooManyPieces)
      continue;
    for (DECOMPBLOCK& piece : state.UsedBlocks()) {
      if (piece.group == graphic.group) piece.level = kLevelDead;
    }
  }
}

}  // namespace

void DecompFinishBlocks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.table) block.type = BlockKind::kTable;
    // This overwrites dead and locked levels as well, so blocks meant to be dropped must be gone
    // from the table before this call.
    block.level = kLevelLive;
  }
  DecompPackBlocksWithLines(state);
  DecompCarveFixedBlocks(state);
  DecompJoinColumnBlocks(state);
  DecompCutGraphicsAtText(state);
  // Removes the blocks that died in the joins and cuts, and gives lines taken over from a joined
  // block their final index.
  DecompPackBlocksWithLines(state);
}

}  // namespace velmora
