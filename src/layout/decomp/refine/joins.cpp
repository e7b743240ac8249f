#include "layout/decomp/refine/refine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <ranges>
#include "geometry/rect.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/grids/text_columns.h"
#include "layout/decomp/refine/text_lines.h"
#include "support/error.h"

namespace velmora {
namespace {

int LetterWidth(const DECOMPSTATE& state, int height) { return state.inchX * height / state.inchY; }

// Two lines stand on one row when they share at least half the height of the lower one.
bool ShareRow(const RECT& a, const RECT& b) {
  const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return 2 * shared >= std::min(Height(a), Height(b));
}

// The white between two words of a line is no wider than this many letters.
constexpr int kWidestSpaceInLetters = 2;

bool IsHeading(const DECOMPSTATE& state, const DECOMPBLOCK& block, int most_lines = 4) {
  return DecompIsTextBlock(block) && block.charHeight >= state.inchY / 5 && block.lineCount <= most_lines;
}

bool LinesContinue(const DECOMPSTATE& state, const DECOMPBLOCK& left, const DECOMPBLOCK& right) {
  return std::ranges::equal(
      LinesOf(state, left), LinesOf(state, right), [&](const DECOMPTEXTLINE& first, const DECOMPTEXTLINE& second) {
        const RECT &a = first.rect, &b = second.rect;
        const int slack = std::max(Height(a), Height(b)) / 2;
        return b.left <= a.right + LetterWidth(state, left.charHeight) && Height(a) >= Height(b) / 2 &&
               Height(a) <= 2 * Height(b) && std::abs(a.top - b.top) <= slack && std::abs(a.bottom - b.bottom) <= slack;
      });
}

bool IsUnionFree(const DECOMPSTATE& state, int a, int b) {
  return !HitsThirdBlock(state, Union(state.blocks[a].rect, state.blocks[b].rect), a, b);
}

// A heading that a wide space has broken.
bool AreTwins(const DECOMPSTATE& state, int i, int j) {
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  return IsHeading(state, a) && IsHeading(state, b) && b.rect.left > a.rect.left &&
         b.rect.left <= a.rect.right + LetterWidth(state, a.charHeight) &&
         std::abs(a.rect.top - b.rect.top) <= a.charHeight && LinesContinue(state, a, b);
}

// The same, where one part may have been taken for a graphic.
bool AreRowNeighbours(const DECOMPSTATE& state, int i, int j) {
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  const auto qualifies = [&](const DECOMPBLOCK& block) {
    return IsHeading(state, block) || (block.IsGraphic() && Height(block.rect) <= 2 * state.inchY);
  };
  const int size = a.IsGraphic() ? Height(a.rect) : a.charHeight;
  if (!qualifies(a) || !qualifies(b) || (a.IsGraphic() && b.IsGraphic())) return false;
  if (b.rect.left <= a.rect.left || std::abs(b.rect.left - a.rect.right) > LetterWidth(state, size)) return false;
  if (b.rect.bottom < a.rect.top || b.rect.top > a.rect.bottom || std::abs(a.rect.top - b.rect.top) > size)
    return false;
  return a.IsGraphic() || b.IsGraphic() ? IsUnionFree(state, i, j) : LinesContinue(state, a, b);
}

// A paragraph parted by a river: wide word spaces of a justified text, or the spaces of a monospaced one, that line up
// down the lines and leave a white band narrower than any gutter between columns, or no wider than the wide word
// spaces on both sides of it. Each line of the right part goes on a line of the left one, after no more than a wide
// word space.
bool AreRiverParted(const DECOMPSTATE& state, int i, int j) {
  constexpr int kFewestLines = 2;
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  if (!DecompIsTextBlock(a) || !DecompIsTextBlock(b) || b.lineCount < kFewestLines) return false;
  const int band = b.rect.left - a.rect.right;
  if (band <= 0 || std::abs(a.rect.top - b.rect.top) > a.charHeight) return false;
  if (band >= NarrowestGutter(state.inchX) && band > std::min(WideWordSpace(state, a), WideWordSpace(state, b)))
    return false;
  const int space = kWidestSpaceInLetters * LetterWidth(state, a.charHeight);
  const auto goes_on = [&](const DECOMPTEXTLINE& right) {
    return std::ranges::any_of(LinesOf(state, a), [&](const DECOMPTEXTLINE& left) {
      return ShareRow(left.rect, right.rect) && left.rect.right < right.rect.left &&
             right.rect.left - left.rect.right < space;
    });
  };
  return std::ranges::all_of(LinesOf(state, b), goes_on) && IsUnionFree(state, i, j);
}

// Whether a line of the left block runs up to the cut between the two blocks where a line of the right one starts on
// the same rows: the cut goes through a word. The white between columns never holds ink, so two blocks cut apart
// through their lines are one paragraph that the column analysis took for two columns, its word spaces for a gutter.
bool AreCutThroughLines(const DECOMPSTATE& state, int i, int j) {
  constexpr int kCutSlack = 1;  // pixels
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  if (!DecompIsTextBlock(a) || !DecompIsTextBlock(b) || a.table || b.table) return false;
  if (std::abs(b.rect.left - a.rect.right) > kCutSlack || OverlapHeight(a.rect, b.rect) <= 0) return false;
  return std::ranges::any_of(LinesOf(state, a), [&](const DECOMPTEXTLINE& left) {
    return left.rect.right >= a.rect.right - kCutSlack &&
           std::ranges::any_of(LinesOf(state, b), [&](const DECOMPTEXTLINE& right) {
             return right.rect.left <= b.rect.left + kCutSlack && ShareRow(left.rect, right.rect);
           });
  });
}

// The index of a block, other than the two, that overlaps their union without lying inside it as a piece of their
// text would; -1 when there is none.
int StrangerInUnion(const DECOMPSTATE& state, const RECT& united, int a, int b) {
  for (int k = 0; k < state.blockCount; ++k) {
    if (k == a || k == b || !IsOverlapRects(united, state.blocks[k].rect)) continue;
    if (!DecompIsTextBlock(state.blocks[k]) || state.blocks[k].table || !Contains(united, state.blocks[k].rect))
      return k;
  }
  return -1;
}

// Rejoins a paragraph cut into columns through its words, with the pieces of it that lie inside the rejoined block.
void JoinCutParagraphs(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    for (int j = 0; j < state.blockCount; ++j) {
      if (j == i || !AreCutThroughLines(state, i, j)) continue;
      const RECT united = Union(state.blocks[i].rect, state.blocks[j].rect);
      if (StrangerInUnion(state, united, i, j) >= 0) continue;
      DecompMergeBlocks(state, i, j);
      // A merge keeps the lower index.
      int kept = std::min(i, j);
      for (int k = state.blockCount - 1; k >= 0; --k) {
        if (k == kept || !IsOverlapRects(united, state.blocks[k].rect)) continue;
        DecompMergeBlocks(state, kept, k);
        kept = std::min(kept, k);
      }
      i = -1;
      break;
    }
  }
}

// A block of text, or one that the joins of column runs lettered a table from its pixels alone: the syllables of a
// grid spread wider than its lines stand apart melt down the lines into columns, which line up as a table's would.
// The grid stage has not judged it yet; a block that it kept as a table has a grid, and one that it cut from a block of
// columns stands beside a white gutter, which no grid of characters leaves. The word spaces of narrow justified
// columns set loose line up as evenly as a grid's channels, and the columns were joined again across their gutter.
bool IsGridPiece(const DECOMPBLOCK& block) {
  const bool is_text = DecompIsTextBlock(block) && !(block.type == BlockKind::kTable && block.IsLocked());
  return !block.IsDead() && is_text && !block.table && !(block.markFlags & kTextColumnPiece) && block.lineCount > 0;
}

// The blocks and every block that their box reaches into, with the box grown over them all; nothing when one of
// them is no plain text.
std::vector<int> GridCluster(const DECOMPSTATE& state, std::vector<int> members, RECT& box) {
  box = kInvertedRect;
  for (const int member : members) box = BoundingBox(box, state.blocks[member].rect);
  for (bool grew = true; std::exchange(grew, false);) {
    for (int i = 0; i < state.blockCount; ++i) {
      const DECOMPBLOCK& block = state.blocks[i];
      if (block.IsDead() || std::ranges::find(members, i) != members.end() || !IsOverlapRects(box, block.rect)) {
        continue;
      }
      if (!IsGridPiece(block)) return {};
      members.push_back(i);
      box = Union(box, block.rect);
      grew = true;
    }
  }
  return members;
}

// A paragraph is text, whatever the joins of its pieces took them for.
void MergeParagraphPieces(DECOMPSTATE& state, std::vector<int> members, const RECT& box) {
  std::ranges::sort(members, std::greater());
  const int kept = members.back();
  for (const int member : std::span(members).first(members.size() - 1)) DecompMergeBlocks(state, kept, member);
  DECOMPBLOCK& joined = state.blocks[kept];
  joined.rect = box;
  if (joined.type == BlockKind::kTable) joined.type = BlockKind::kPlain;
}

// How wide the widest space of a line of the blocks is: the upper quartile over their lines. In running text that is a
// word space, a gutter between columns is wider; where the letters are spaced out, it is the space between two words,
// which the letters' own gaps, most of the gaps of such a line, would hide. 0 when no line has a space.
int WidestLineSpace(const DECOMPSTATE& state, std::span<const int> blocks) {
  std::vector<int> widest;
  for (const int block : blocks) {
    for (const DECOMPTEXTLINE& line : LinesOf(state, state.blocks[block])) {
      const std::vector<WordSpace> spaces = WordSpaces(state, line);
      if (spaces.empty()) continue;
      widest.push_back(std::ranges::max(
          spaces | std::views::transform([](const WordSpace& space) { return space.right - space.left; })));
    }
  }
  return UpperQuartile(std::move(widest));
}

// The rows of a block's lines: the parts of Hangul syllables and Han characters may make lines of their own beside
// the line of the whole characters.
std::vector<RECT> RowsOf(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  std::vector<RECT> lines;
  for (const DECOMPTEXTLINE& line : LinesOf(state, block)) lines.push_back(line.rect);
  return DecompRows(std::move(lines));
}

// Whether the lines of two blocks side by side go on from one to the other across no more than the space between two
// of their words, on every row that both reach and on two rows at least, or on the one row of one of them: the column
// analysis and the resolution of overlapping blocks cut a paragraph of spaced letters where the spaces between its
// words happen to line up, and leave its pieces side by side and over each other, each of them too small to be taken
// for the paragraph.
bool GoOnAcrossSpace(const DECOMPSTATE& state, int i, int j) {
  constexpr size_t kFewestRows = 2;
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  if (!IsGridPiece(a) || !IsGridPiece(b) || OverlapHeight(a.rect, b.rect) <= 0) return false;
  const int band = b.rect.left - a.rect.right;
  const int letters = kWidestSpaceInLetters * LetterWidth(state, std::max(a.charHeight, b.charHeight));
  if (band < 0 || band > letters) return false;
  const int space = std::min(WidestLineSpace(state, std::array{i, j}), letters);
  if (band > space) return false;
  // The white between two lines at the cut is that of the words on either side, no more.
  const int widest_cut = space + space / 4;
  size_t rows = 0;
  const std::vector<RECT> left_rows = RowsOf(state, a), right_rows = RowsOf(state, b);
  for (const RECT& left : left_rows) {
    for (const RECT& right : right_rows) {
      if (!ShareRow(left, right)) continue;
      if (right.left - left.right > widest_cut) return false;
      ++rows;
    }
  }
  return rows >= std::min({kFewestRows, left_rows.size(), right_rows.size()});
}

// Puts back a paragraph cut into pieces of which two stand side by side with its lines running on across them, with
// every piece that their box reaches into.
void JoinParagraphPieces(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    for (int j = 0; j < state.blockCount; ++j) {
      if (j == i || !GoOnAcrossSpace(state, i, j)) continue;
      RECT box{};
      const std::vector<int> members = GridCluster(state, {i, j}, box);
      if (members.empty()) continue;
      MergeParagraphPieces(state, members, box);
      i = -1;
      break;
    }
  }
}

// Whether another block of text stands over or under the notes, clear of the listing's code, as the paragraph over a
// list in a column of its own, or the list under a paragraph: then the notes are a column of their own. The comments
// of a listing stand on its rows alone, all at one tab stop, and what is set over or under them runs over the code too.
bool HasAColumnOfTheirOwn(const DECOMPSTATE& state, int listing, int notes) {
  const DECOMPBLOCK &code = state.blocks[listing], &beside = state.blocks[notes];
  const int letter = LetterWidth(state, beside.charHeight), slack = code.charHeight / 2;
  return std::ranges::any_of(std::views::iota(0, state.blockCount), [&](int k) {
    const RECT& other = state.blocks[k].rect;
    if (k == listing || k == notes || state.blocks[k].IsDead() || !DecompIsTextBlock(state.blocks[k])) return false;
    const bool over_or_under = other.bottom <= beside.rect.top || other.top >= beside.rect.bottom;
    const bool in_their_column =
        other.left > code.rect.right && other.left < beside.rect.right && other.right > beside.rect.left;
    const bool another_note = std::abs(other.left - beside.rect.left) <= letter && other.top >= code.rect.top - slack &&
                              other.bottom <= code.rect.bottom + slack;
    return over_or_under && in_their_column && !another_note;
  });
}

// The comments of a listing, set at a tab stop to the right of its code: the lines without a comment break the
// column of comments into short blocks, each beside a few lines of the code, and read apart they would come after the
// code. A block is such a comment when each of its rows stands on a row of the code and starts at the tab stop, it
// lies within the code's rows and holds fewer of them, the white between is no wider than a few letters, and the
// code's rows are ragged as a listing's are: many end well short of the widest. Prose set in columns fills its
// lines. Nothing outside a ruled box stands on its rows: the comments of a listing in a box stand in the box, and
// what a box holds may be a picture, such as a framed plate whose screen the segmentation cut into rows, ragged where
// its tones fade, with a caption set beside it.
bool IsAlignedNote(const DECOMPSTATE& state, int i, int j) {
  constexpr int kWidestBandInLetters = 10;
  constexpr int kShortRowParts = 4;   // a row this share of the block's width short of its right edge is short
  constexpr int kShortRowsParts = 3;  // at least this share of a listing's rows are short
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  if (i == j || !DecompIsTextBlock(a) || !DecompIsTextBlock(b) || a.table || b.table) return false;
  if (a.type == BlockKind::kTable || b.type == BlockKind::kTable) return false;
  if (b.lineCount == 0 || a.lineCount == 0) return false;
  const int letter = LetterWidth(state, a.charHeight), band = b.rect.left - a.rect.right;
  if (band <= 0 || band > kWidestBandInLetters * letter) return false;
  if (2 * a.charHeight < b.charHeight || 2 * b.charHeight < a.charHeight) return false;
  const int slack = a.charHeight / 2;
  if (b.rect.top < a.rect.top - slack || b.rect.bottom > a.rect.bottom + slack) return false;
  const std::vector<RECT> code = RowsOf(state, a), notes = RowsOf(state, b);
  if (notes.size() >= code.size()) return false;
  const int short_end = a.rect.right - Width(a.rect) / kShortRowParts;
  const auto short_rows = std::ranges::count_if(code, [&](const RECT& row) { return row.right < short_end; });
  if (kShortRowsParts * short_rows < std::ssize(code)) return false;
  const auto on_a_row = [&](const RECT& note) {
    return std::abs(note.left - b.rect.left) <= letter &&
           std::ranges::any_of(code, [&](const RECT& row) { return ShareRow(row, note) && row.right < note.left; });
  };
  return std::ranges::all_of(notes, on_a_row) && !HasAColumnOfTheirOwn(state, i, j);
}

// Puts the comments beside a listing back on its lines, all of them at once: together they reach over one another's
// rows. Nothing joins when anything else stands in the listing's box grown over them.
void JoinAlignedNotes(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    std::vector<int> notes;
    RECT box = state.blocks[i].rect;
    for (int j = 0; j < state.blockCount; ++j) {
      if (!IsAlignedNote(state, i, j)) continue;
      notes.push_back(j);
      box = Union(box, state.blocks[j].rect);
    }
    if (notes.empty()) continue;
    const bool stranger = std::ranges::any_of(std::views::iota(0, state.blockCount), [&](int k) {
      return k != i && std::ranges::find(notes, k) == notes.end() && IsOverlapRects(box, state.blocks[k].rect);
    });
    if (stranger) continue;
    notes.push_back(i);
    MergeParagraphPieces(state, notes, box);
    state.blocks[std::ranges::min(notes)].markFlags |= kTextListingNotes;
    i = -1;
  }
}

bool AreStacked(const DECOMPSTATE& state, int i, int j) {
  const DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
  const int letter = LetterWidth(state, a.charHeight), gap = b.rect.top - a.rect.bottom;
  return IsHeading(state, a, 3) && IsHeading(state, b, 3) &&
         std::min(a.charHeight, b.charHeight) >= 2 * std::max(a.charHeight, b.charHeight) / 3 && gap > 0 &&
         gap <= a.charHeight && std::abs(a.rect.left - b.rect.left) <= letter && b.rect.left <= a.rect.right - letter &&
         b.rect.right >= a.rect.left + letter && IsUnionFree(state, i, j);
}

// A graphic in a row with a piece of large print is mostly a letter of it, taken for a picture. One more than twice as
// high as a piece that is one mass of ink, no row of words, is a picture, though, and the piece is a part of it that
// the black-and-white image left apart from the rest, as where a smooth plate's light middle came out white: the two
// make a picture, read as no text.
bool IsPictureWithPiece(const DECOMPSTATE& state, const DECOMPBLOCK& graphic, const DECOMPBLOCK& piece) {
  constexpr int kPictureToPieceHeight = 2;
  if (!graphic.IsGraphic() || piece.IsGraphic() || piece.lineCount != 1) return false;
  return WordsOf(state, LinesOf(state, piece).front()).size() == 1 &&
         Height(graphic.rect) > kPictureToPieceHeight * Height(piece.rect);
}

// Merges each block with its first partner, or with `repeat` as long as it has one.
void JoinPairs(DECOMPSTATE& state, bool (*belong_together)(const DECOMPSTATE&, int, int), bool repeat) {
  for (int i = 0; i < state.blockCount; ++i) {
    for (int j = 0; j < state.blockCount; ++j) {
      if (j == i || !belong_together(state, i, j)) continue;
      DECOMPBLOCK &a = state.blocks[i], &b = state.blocks[j];
      if (IsPictureWithPiece(state, a, b)) {
        b.type = a.type;
      } else if (IsPictureWithPiece(state, b, a)) {
        a.type = b.type;
      } else {
        if (a.IsGraphic()) a.type = b.type;
        if (b.IsGraphic()) b.type = a.type;
      }
      DecompMergeBlocks(state, i, j);
      i -= repeat;
      break;
    }
  }
}

std::vector<RECT> WordsOfBlocks(const DECOMPSTATE& state, std::span<const int> blocks) {
  std::vector<RECT> words;
  for (const DECOMPWORD& word : state.words) {
    if (std::ranges::find(blocks, word.block) != blocks.end()) words.push_back(word.rect);
  }
  return words;
}

// The boxes of the line's words, or their pieces between white columns, when its characters stand apart: none of the
// boxes is wider than a few characters. Nothing otherwise.
std::vector<RECT> SpacedBoxes(const DECOMPSTATE& state, const DECOMPTEXTLINE& line, GridBoxes kind) {
  constexpr int kWidestRun = 4;  // characters
  std::vector<RECT> boxes;
  for (const DECOMPWORD& word : WordsOf(state, line)) boxes.push_back(word.rect);
  if (kind == GridBoxes::kPieces) boxes = DecompInkPieces(state, boxes, Height(line.rect));
  if (std::ranges::any_of(boxes, [&](const RECT& box) { return Width(box) > kWidestRun * Height(line.rect); }))
    return {};
  return boxes;
}

// The boxes of the blocks' lines whose characters stand apart, and the number of rows that those lines make, a line
// cut by the pieces counting once; nothing when they make no more than half the rows. A line set close, as a
// paragraph's last one often is, covers the channels of the grid and tells nothing of them; but in prose most lines
// have a word of more than a few letters.
std::vector<RECT> SpacedBoxes(const DECOMPSTATE& state, std::span<const int> blocks, GridBoxes kind, int& rows) {
  std::vector<RECT> boxes, lines, spaced_lines;
  for (const int block : blocks) {
    for (const DECOMPTEXTLINE& line : LinesOf(state, state.blocks[block])) {
      lines.push_back(line.rect);
      const std::vector<RECT> spaced = SpacedBoxes(state, line, kind);
      if (spaced.empty()) continue;
      boxes.insert(boxes.end(), spaced.begin(), spaced.end());
      spaced_lines.push_back(line.rect);
    }
  }
  rows = DecompRowsOf(std::move(spaced_lines));
  if (2 * rows <= DecompRowsOf(std::move(lines))) return {};
  return boxes;
}

// Whether the white between the blocks, across and down, is narrower than two characters. The grid itself tells
// whether it is no more than the gap between two characters.
bool AreGridNeighbours(const RECT& a, const RECT& b, int character) {
  const int across = std::max(b.left - a.right, a.left - b.right), down = std::max(b.top - a.bottom, a.top - b.bottom);
  return across < 2 * character && down < 2 * character;
}

// The grid pieces that stand within two characters of `first` or of each other.
std::vector<int> NeighbouringPieces(const DECOMPSTATE& state, int first, int character) {
  std::vector<int> members{first};
  for (size_t next = 0; next < members.size(); ++next) {
    const RECT& rect = state.blocks[members[next]].rect;
    for (int i = 0; i < state.blockCount; ++i) {
      if (std::ranges::find(members, i) != members.end() || !IsGridPiece(state.blocks[i])) continue;
      if (AreGridNeighbours(rect, state.blocks[i].rect, character)) members.push_back(i);
    }
  }
  return members;
}

// Whether the words of the blocks stand on one grid. Where the characters stand close, the words run over several of
// them and hide the grid, which their pieces show.
bool StandOnOneGrid(const DECOMPSTATE& state, std::span<const int> members, const RECT& box) {
  const auto stands_on_grid = [&](GridBoxes kind) {
    DECOMPBLOCK probe{.rect = box};
    const std::vector<RECT> boxes = SpacedBoxes(state, members, kind, probe.lineCount);
    probe.charHeight = DecompCharacterHeight(boxes);
    return DecompIsCharacterGrid(state, probe, boxes, kind);
  };
  return stands_on_grid(GridBoxes::kWords) || stands_on_grid(GridBoxes::kPieces);
}

bool JoinIfOnOneGrid(DECOMPSTATE& state, std::vector<int> candidates) {
  RECT box{};
  const std::vector<int> members = GridCluster(state, std::move(candidates), box);
  if (members.empty() || !StandOnOneGrid(state, members, box)) return false;
  MergeParagraphPieces(state, members, box);
  return true;
}

// A paragraph set on a character grid: the gaps between its characters are as wide as those between its lines, or
// wider, so the coarse scan melts its characters into pieces that end wherever those gaps happen to run together, and
// the pieces stand beside and over each other. They join where the words of all of them stand on one grid.
bool JoinGridPieces(DECOMPSTATE& state, int i, int j) {
  const std::array pair{i, j};
  const int character = DecompCharacterHeight(WordsOfBlocks(state, pair));
  return AreGridNeighbours(state.blocks[i].rect, state.blocks[j].rect, character) && JoinIfOnOneGrid(state, {i, j});
}

// Pieces one or two characters wide, as the columns of a grid spread wider than its lines stand apart are, show too
// few channels two at a time; all the pieces around them together show the grid.
bool JoinNeighbouringPieces(DECOMPSTATE& state, int first) {
  constexpr size_t kMoreThanAPair = 3;
  const int character = DecompCharacterHeight(WordsOfBlocks(state, std::array{first}));
  std::vector<int> members = NeighbouringPieces(state, first, character);
  return members.size() >= kMoreThanAPair && JoinIfOnOneGrid(state, std::move(members));
}

bool SharesRow(const DECOMPTEXTLINE& line, std::span<const DECOMPTEXTLINE> lines) {
  return std::ranges::any_of(lines, [&](const DECOMPTEXTLINE& other) { return ShareRow(line.rect, other.rect); });
}

// Judged by its own lines, as the grid stage judges a block: a paragraph of few lines whose last words stand apart
// leaves some cells of its grid empty on most lines.
bool StandsOnGridAlone(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  const int character = std::max(block.charHeight, DecompCharacterHeight(words));
  return DecompIsCharacterGrid(state, block, words, GridBoxes::kWords) ||
         DecompIsCharacterGrid(state, block, DecompInkPieces(state, words, character), GridBoxes::kPieces);
}

// The last words of a paragraph's lines, set beyond an empty cell of its grid, stand apart in the coarse scan where
// the cells are wider than the lines stand apart, and their few lines show no grid of their own. They join a
// paragraph that stands on a grid beside them when each of their lines goes on one of its lines.
bool JoinLineEnds(DECOMPSTATE& state, int paragraph) {
  const std::array self{paragraph};
  const DECOMPBLOCK& block = state.blocks[paragraph];
  const int character = DecompCharacterHeight(WordsOfBlocks(state, self));
  const auto is_line_end = [&](int i) {
    const DECOMPBLOCK& other = state.blocks[i];
    const bool beside = other.rect.left >= block.rect.right || other.rect.right <= block.rect.left;
    return i != paragraph && IsGridPiece(other) && beside && AreGridNeighbours(block.rect, other.rect, character) &&
           std::ranges::all_of(LinesOf(state, other),
                               [&](const DECOMPTEXTLINE& line) { return SharesRow(line, LinesOf(state, block)); });
  };
  for (int i = 0; i < state.blockCount; ++i) {
    if (!is_line_end(i)) continue;
    if (!StandsOnGridAlone(state, block, WordsOfBlocks(state, self))) return false;
    RECT box{};
    const std::vector<int> members = GridCluster(state, {paragraph, i}, box);
    if (members.empty()) continue;
    MergeParagraphPieces(state, members, box);
    return true;
  }
  return false;
}

void Refine(DECOMPSTATE& state) {
  SplitBlocksByLines(state);
  JoinPairs(state, AreTwins, false);
  JoinPairs(state, AreRiverParted, false);
  JoinAlignedNotes(state);
  JoinCutParagraphs(state);
  JoinParagraphPieces(state);
  JoinPairs(state, AreRowNeighbours, false);
  JoinPairs(state, AreStacked, true);
}

}  // namespace

void DecompRefineBlocks(DECOMPSTATE& state) {
  const int count = state.blockCount;
  Refine(state);
  if (state.blockCount != count) Refine(state);
}

namespace {

// The widest white that the lines leave, within `bounds` and the gap, that reaches into the gap from `left` to `right`.
// The edges of the columns on either side stand in the white of the gutter wherever a speck in it was taken into a
// column, and leave only a part of that white between them; a line that runs on across the gutter leaves no more
// white there than a word space.
int WidestWhiteMeeting(const DECOMPSTATE& state, std::span<const DECOMPTEXTLINE> lines, const RECT& bounds, int left,
                       int right) {
  std::vector<std::pair<int, int>> inked;
  for (const DECOMPTEXTLINE& line : lines) {
    for (const DECOMPWORD& word : WordsOf(state, line)) inked.emplace_back(word.rect.left, word.rect.right);
  }
  const int last = std::max(bounds.right, right);
  inked.emplace_back(last, last);
  std::ranges::sort(inked);
  int widest = 0, white_from = std::min(bounds.left, left);
  for (const auto& [from, to] : inked) {
    if (from > left && white_from < right) widest = std::max(widest, std::min(from, last) - white_from);
    white_from = std::max(white_from, to);
  }
  return widest;
}

// The wide word spaces of the lines of `head` that lie clear of the gaps.
int WideSpaceBesideGaps(const DECOMPSTATE& state, const DECOMPBLOCK& head, std::span<const std::pair<int, int>> gaps) {
  std::vector<int> widths;
  for (const DECOMPTEXTLINE& line : LinesOf(state, head)) {
    for (const WordSpace& space : WordSpaces(state, line)) {
      const auto meets = [&](const std::pair<int, int>& gap) {
        return space.left < gap.second && space.right > gap.first;
      };
      if (std::ranges::none_of(gaps, meets)) widths.push_back(space.right - space.left);
    }
  }
  return UpperQuartile(std::move(widths));
}

// Whether `body` starts below the last line of `head` no further than the lines of `head` stand apart.
bool GoesOnAtLineSpacing(const DECOMPSTATE& state, const DECOMPBLOCK& head, const DECOMPBLOCK& body) {
  constexpr int kSlackNumerator = 3, kSlackDenominator = 2;
  const auto lines = LinesOf(state, head);
  if (lines.size() < 2) return false;
  int widest = 0;
  for (size_t k = 1; k < lines.size(); ++k) widest = std::max(widest, lines[k].rect.top - lines[k - 1].rect.bottom);
  return kSlackDenominator * (body.rect.top - lines.back().rect.bottom) <= kSlackNumerator * widest;
}

// The middles of the gaps between the blocks that start where `body` does, side by side under `head`: the columns
// that the block under the head has been cut into. None when they are more than the cuts of a block can be.
std::vector<int> CutsOfColumnsUnder(const DECOMPSTATE& state, const DECOMPBLOCK& head, const DECOMPBLOCK& body) {
  std::vector<RECT> columns;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    const RECT& rect = block.rect;
    if (rect.top == body.rect.top && DecompIsTextBlock(block) && !block.table && rect.left < head.rect.right &&
        rect.right > head.rect.left) {
      columns.push_back(rect);
    }
  }
  std::ranges::sort(columns, {}, &RECT::left);
  std::vector<std::pair<int, int>> gaps;
  for (size_t k = 1; k < columns.size(); ++k) {
    if (columns[k].left <= columns[k - 1].right) return {};
    gaps.emplace_back(columns[k - 1].right, columns[k].left);
  }
  // The first lines of columns stop at the gutters between them, where a heading over the columns runs on across
  // them, leaving no more white there than between its words elsewhere.
  const int gutter = std::max(NarrowestGutter(state.inchX), WideSpaceBesideGaps(state, head, gaps) + 1);
  std::vector<int> cuts;
  for (const auto& [left, right] : gaps) {
    if (WidestWhiteMeeting(state, LinesOf(state, head), head.rect, left, right) < gutter) return {};
    cuts.push_back((left + right) / 2);
  }
  if (cuts.size() > kMaxColumnCuts) return {};
  return cuts;
}

}  // namespace

// A head that was split off a block goes back onto the block below it. Where that block has been cut into columns
// since, the head reaches over them all, and rejoined onto one of them would lie over the others, which would then be
// read as one with it, row by row across the gutters: the head is cut at the same gaps, and each of its pieces goes
// back onto its own column.
RECERR DecompRejoinSplitBlocks(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    const DECOMPBLOCK& head = state.blocks[i];
    const bool split_off = head.markFlags & kTextSplitOff;
    const int j = !head.table && DecompIsTextBlock(head) ? NeighbourInColumn(state, i, true) : -1;
    if (j < 0) continue;
    const DECOMPBLOCK& body = state.blocks[j];
    if ((body.markFlags & kTextRuledTop) || !DecompIsTextBlock(body) || body.table ||
        2 * Width(head.rect) < Width(body.rect)) {
      continue;
    }
    const bool over_columns = HitsThirdBlock(state, Union(head.rect, body.rect), i, j);
    if (split_off && !over_columns) {
      // The merged block keeps the lower index; when that is the body's, the head's record is gone and the blocks
      // after it moved up by one, the next of them into its place.
      DecompMergeBlocks(state, i, j);
      if (j < i) --i;
      continue;
    }
    // The first lines of columns may also have been found as a block of their own, set on above the columns at
    // their line spacing.
    if (!split_off && (!over_columns || !GoesOnAtLineSpacing(state, head, body))) continue;
    const std::vector<int> cuts = CutsOfColumnsUnder(state, head, body);
    if (cuts.empty()) continue;
    state.columnCuts.fill(kNoColumnCut);
    std::ranges::copy(cuts, state.columnCuts.begin());
    bool split = false;
    RETURN_IF_FAILED(DecompSplitTableBlock(state, i, split));
    state.columnCuts.fill(kNoColumnCut);
    if (!split) continue;
    // The pieces, at the end of the table, are heads split off as the whole was, and come up again in this walk.
    const int pieces = static_cast<int>(cuts.size()) + 1;
    for (int k = state.blockCount - pieces; k < state.blockCount; ++k) state.blocks[k].markFlags |= kTextSplitOff;
    --i;
  }
  return REC_OK;
}

namespace {

// The text blocks side by side over `body` whose lines end just above it at their own spacing, from the left: the
// columns whose last rows `body` may have taken in. None when they are fewer than two or reach into each other.
std::vector<int> ColumnsEndingOver(const DECOMPSTATE& state, int body) {
  const RECT& under = state.blocks[body].rect;
  std::vector<int> columns;
  for (int k = 0; k < state.blockCount; ++k) {
    const DECOMPBLOCK& column = state.blocks[k];
    const RECT& rect = column.rect;
    if (k == body || !DecompIsTextBlock(column) || column.table || rect.left < under.left - state.unitDiv10 ||
        rect.right > under.right + state.unitDiv10 || NeighbourInColumn(state, k, true) != body ||
        !GoesOnAtLineSpacing(state, column, state.blocks[body])) {
      continue;
    }
    columns.push_back(k);
  }
  std::ranges::sort(columns, {}, [&](int k) { return state.blocks[k].rect.left; });
  for (size_t k = 1; k < columns.size(); ++k) {
    if (state.blocks[columns[k]].rect.left <= state.blocks[columns[k - 1]].rect.right) return {};
  }
  if (columns.size() < 2 || columns.size() > kMaxColumnCuts + 1) return {};
  return columns;
}

// Returns the last rows of the columns over a block to their columns. The coarse scan may melt the last rows of two
// columns into the paragraph set on under them at the same line spacing, and the block would read them row by row
// across the gutter. The block's leading lines that leave every gutter between the columns white, wider than its word
// spaces, are cut off and cut at the gutters, and each piece goes onto its column.
RECERR ReturnColumnTails(DECOMPSTATE& state, int body, bool& returned) {
  returned = false;
  const DECOMPBLOCK& block = state.blocks[body];
  if (!DecompIsTextBlock(block) || block.table || block.lineCount == 0) return REC_OK;
  const std::vector<int> columns = ColumnsEndingOver(state, body);
  if (columns.empty()) return REC_OK;
  std::vector<std::pair<int, int>> gaps;
  for (size_t k = 1; k < columns.size(); ++k) {
    gaps.emplace_back(state.blocks[columns[k - 1]].rect.right, state.blocks[columns[k]].rect.left);
  }
  const int gutter = std::max(NarrowestGutter(state.inchX), WideSpaceBesideGaps(state, block, gaps) + 1);
  const std::span<const DECOMPTEXTLINE> lines = LinesOf(state, block);
  size_t rows = 0;
  while (rows < lines.size() && std::ranges::all_of(gaps, [&](const std::pair<int, int>& gap) {
           return WidestWhiteMeeting(state, lines.subspan(rows, 1), block.rect, gap.first, gap.second) >= gutter;
         })) {
    ++rows;
  }
  if (rows == 0) return REC_OK;
  state.columnCuts.fill(kNoColumnCut);
  for (size_t k = 0; k < gaps.size(); ++k) state.columnCuts[k] = (gaps[k].first + gaps[k].second) / 2;
  if (rows < lines.size()) {
    state.columnTop = block.rect.top;
    state.columnBottom = (lines[rows - 1].rect.bottom + lines[rows].rect.top) / 2;
  }
  const int pieces = static_cast<int>(columns.size());
  bool split = false;
  RETURN_IF_FAILED(DecompSplitTableBlock(state, body, split));
  state.columnCuts.fill(kNoColumnCut);
  state.columnTop = state.columnBottom = kNoColumnCut;
  if (!split) return REC_OK;
  // The pieces come last in the table; the last goes first, so that a merge leaves the others where they are.
  const int first_piece = state.blockCount - pieces;
  for (int piece = state.blockCount - 1; piece >= first_piece; --piece) {
    const int column = NeighbourInColumn(state, piece, false);
    if (column >= 0 && DecompIsTextBlock(state.blocks[column])) DecompMergeBlocks(state, column, piece);
  }
  returned = true;
  return REC_OK;
}

}  // namespace

RECERR DecompReturnColumnTails(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    bool returned = false;
    RETURN_IF_FAILED(ReturnColumnTails(state, i, returned));
    if (returned) i = -1;
  }
  return REC_OK;
}

void DecompJoinCharacterGrids(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    if (!IsGridPiece(state.blocks[i])) continue;
    bool joined = false;
    for (int j = 0; j < state.blockCount && !joined; ++j) {
      joined = j != i && IsGridPiece(state.blocks[j]) && JoinGridPieces(state, i, j);
    }
    if (joined || JoinNeighbouringPieces(state, i) || JoinLineEnds(state, i)) i = -1;
  }
}

void DecompWidenGraphicBlocks(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    RECT& rect = state.blocks[i].rect;
    for (const bool below : {true, false}) {
      const int j = state.blocks[i].IsGraphic() ? NeighbourInColumn(state, i, below) : -1;
      if (j < 0) continue;
      const RECT& other = state.blocks[j].rect;
      if ((below ? other.top - rect.bottom : rect.top - other.bottom) > state.inchY / 3) continue;
      const auto is_free = [&](int left, int right) {
        return left < right && right - left < state.inchX / 3 &&
               !HitsThirdBlock(state, {left, rect.top, right, rect.bottom}, i, i);
      };
      if (is_free(other.left, rect.left)) rect.left = other.left;
      if (is_free(rect.right, other.right)) rect.right = other.right;
    }
  }
}

}  // namespace velmora
