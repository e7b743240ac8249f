// Space letters and line ends, in horizontal, right-to-left and vertical lines.
#include <algorithm>

#include "page/letters/letter_store.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kMinSpaceLength = 3;

// The layout flags that a space takes from its neighbour.
constexpr unsigned kSpaceLayout = POS_END_MASK | POS_IN_TABLE | POS_DIR_MASK;

// A space with the box and the typography of `neighbour`, but none of its readings.
LETTER SpaceLike(const LETTER& neighbour, uint16_t space_count, bool underline) {
  // Starting from a copy keeps the box, font, colours and base line, which the callers then
  // adjust.
  LETTER space = neighbour;
  space.code = CODE_SPACE;
  space.uncertainty = space.auxByte = space.cntChoices = space.cntSuggestions = 0;
  // The references go back to the "none" entry, so the space does not share the neighbour's
  // choices or extension record.
  space.choiceOffset = space.ext = 0;
  space.spaceCount = space_count;
  space.leaderKind = LEADER_BLANK;
  space.spaceReserved = 0;
  space.charInfo &= CHARINFO_MODULE_MASK;
  space.layout &= kSpaceLayout;
  SetStyle(space, STY_UNDERLINE, underline);
  return space;
}

// Gives a space the rows from the height of the text down to `bottom`.
void SpanTextHeight(LETTER& space, int bottom) {
  // The base line is a y coordinate here, so this suits horizontal lines only.
  space.top = LetterCoordinate(space.baseLine - space.textSize);
  space.height = LetterCoordinate(bottom - space.top);
}

// A gap from 100 to 115 gives 15; one from 100 to 101, or a negative one, gives 3, so the space
// may then overlap the next letter.
uint16_t GapLength(int from, int to) { return LetterCoordinate(std::max(to - from, kMinSpaceLength)); }

// Returns null where RefuseIndex returns the letter array, so the caller can tell the refusal from
// the pointer.
LETTER* RefuseWithoutLetters() {
  LogError(LogModule::kPage, "Index is not valid - API_PARAMETER_ERR\n");
  SetError(API_PARAMETER_ERR);
  return nullptr;
}

bool HasLetter(const CLetterCont& store, int index) { return index >= 0 && index < store.Count(); }

bool CarriesItsLineEnd(const LETTER& letter) { return IsSpace(letter) || letter.code == CODE_SOFT_HYPHEN; }

bool IsHyphenInWord(const CLetterCont& store, int index) {
  // True for the hyphen in "well-", but not for one that opens a line or follows a space.
  return store[index].code == CODE_HYPHEN && index > 0 && !EndsLine(store[index - 1]) && !IsSpace(store[index - 1]);
}

using SpaceInserter = LETTER* (CLetterCont::*)(int, uint16_t, uint16_t, bool);

// Puts the line end on the letter `index`, or on an empty space behind it when an inserter is given.
LETTER* CloseLine(CLetterCont& store, int index, SpaceInserter insert_space) {
  // An edge of 0 makes the space empty. Its insertion moves the end flags off the letter, so the
  // word end must be set afterwards.
  if (insert_space) {
    (store.*insert_space)(index + 1, 0, 0, HasStyle(store[index], STY_UNDERLINE));
    // The increment steps from the letter to the new space, which then receives the line end.
    SetLayout(store[index++], POS_WORD_END);
  }
  SetLayout(store[index], POS_LINE_END);
  return store.GetText();
}

// An empty store gives 0, not -1, so a result of 0 alone does not prove that there is a letter.
int LastIndex(const CLetterCont& store) { return std::max(store.Count() - 1, 0); }

}  // namespace

// Completes the move of the end flags: `space` already holds a copy of them, so they are only
// cleared on the letter before. The index must be at least 1. Inserting first leaves that letter's
// flags alone if memory runs out.
LETTER* CLetterCont::InsertAfterNeighbour(int index, const LETTER& space) {
  InsertLetter(index, space);
  ClearLayout(letters_[index - 1], POS_END_MASK);
  return GetText();
}

LETTER* CLetterCont::InsertSpace(int index, uint16_t next_left, uint16_t space_count, bool underline) {
  if (index < 1 || index > Count()) return RefuseIndex();
  LETTER space = SpaceLike(letters_[index - 1], space_count, underline);
  // Without this case the space would keep no trace of the neighbour's box. The right-to-left and
  // vertical forms do not know the marker and would take it as an edge.
  if (next_left != kNeighbourBox) {
    space.left = LetterCoordinate(Right(space));
    // After a letter at 100 with width 20, a next edge of 135 gives a space at 120 with width 15,
    // and an edge of 121 gives width 3.
    space.width = next_left == 0 ? 0 : GapLength(space.left, next_left);
    SpanTextHeight(space, space.baseLine);
  }
  return InsertAfterNeighbour(index, space);
}

LETTER* CLetterCont::InsertBiDiSpace(int index, uint16_t next_right, uint16_t space_count, bool underline) {
  if (index < 1 || index > Count()) return RefuseIndex();
  LETTER space = SpaceLike(letters_[index - 1], space_count, underline);
  // The line runs to the left, so the gap lies between the next letter's right edge and this
  // letter's left one: 80 and 100 give width 20 and left 80. The width must be computed before
  // `left` moves.
  space.width = next_right == 0 ? 0 : GapLength(next_right, space.left);
  space.left = LetterCoordinate(space.left - space.width);
  SpanTextHeight(space, space.baseLine);
  return InsertAfterNeighbour(index, space);
}

LETTER* CLetterCont::InsertAsianVerticalSpace(int index, uint16_t next_top, uint16_t space_count, bool underline) {
  if (index < 1 || index > Count()) return RefuseWithoutLetters();
  LETTER space = SpaceLike(letters_[index - 1], space_count, underline);
  // The space starts below its neighbour and keeps that letter's left edge and width, as the line
  // runs downwards.
  space.top = LetterCoordinate(Bottom(space));
  space.height = next_top == 0 ? 0 : GapLength(space.top, next_top);
  return InsertAfterNeighbour(index, space);
}

LETTER* CLetterCont::InsertDummySpace(int index, uint16_t left, bool underline) {
  if (index < 1 || index > Count()) return RefuseIndex();
  // The edge of 0 yields width 0 and the text height; only the position is then replaced.
  InsertSpace(index, 0, 0, underline);
  letters_[index].left = left;
  return GetText();
}

LETTER* CLetterCont::InsertLeader(int index, int template_index, const RECT& rect, uint16_t space_count,
                                  uint16_t leader_kind) {
  if (index < 0 || index > Count() || !HasLetter(*this, template_index)) return RefuseWithoutLetters();
  // Only a leader behind its template takes the end flags over from it. The template's index then
  // also survives the insertion, which shifts just the letters from `index` on.
  const bool follows_template = index > template_index;
  LETTER leader = SpaceLike(letters_[template_index], space_count, false);
  leader.leaderKind = static_cast<uint8_t>(leader_kind);
  leader.left = LetterCoordinate(rect.left);
  // The 64-bit subtraction cannot overflow, however far apart the edges are.
  leader.width = LetterCoordinate(int64_t{rect.right} - rect.left);
  SpanTextHeight(leader, std::max<int>(leader.baseLine, rect.bottom));
  leader.layout = follows_template ? leader.layout & POS_END_MASK : letters_[template_index].layout;
  InsertLetter(index, leader);
  if (follows_template) ClearLayout(letters_[template_index], POS_END_MASK);
  return GetText();
}

int CLetterCont::AddSpace(uint16_t next_left, uint16_t space_count, bool underline) {
  if (!Empty()) InsertSpace(Count(), next_left, space_count, underline);
  return LastIndex(*this);
}

int CLetterCont::AddBiDiSpace(uint16_t next_right, uint16_t space_count, bool underline) {
  if (!Empty()) InsertBiDiSpace(Count(), next_right, space_count, underline);
  return LastIndex(*this);
}

int CLetterCont::AddAsianVerticalSpace(uint16_t next_top, uint16_t space_count, bool underline) {
  if (!Empty()) InsertAsianVerticalSpace(Count(), next_top, space_count, underline);
  return LastIndex(*this);
}

LETTER* CLetterCont::InsertLineEnd(int index) {
  if (!HasLetter(*this, index)) return nullptr;
  // The hyphen of a divided word takes the line end itself, so no blank comes between the two
  // parts of the word.
  const bool needs_no_space = CarriesItsLineEnd(letters_[index]) || IsHyphenInWord(*this, index);
  return CloseLine(*this, index, needs_no_space ? nullptr : &CLetterCont::InsertSpace);
}

LETTER* CLetterCont::InsertBiDiLineEnd(int index) {
  return HasLetter(*this, index) ? CloseLine(*this, index, &CLetterCont::InsertBiDiSpace) : nullptr;
}

LETTER* CLetterCont::InsertAsianVerticalLineEnd(int index) {
  if (!HasLetter(*this, index)) return nullptr;
  return CloseLine(*this, index, CarriesItsLineEnd(letters_[index]) ? nullptr : &CLetterCont::InsertAsianVerticalSpace);
}

int CLetterCont::AddLineEnd() {
  // For an empty store the index is -1, which is refused without recording an error.
  InsertLineEnd(Count() - 1);
  // Whether or not a space was added, the last letter now carries the line end.
  return LastIndex(*this);
}

int CLetterCont::AddBiDiLineEnd() {
  InsertBiDiLineEnd(Count() - 1);
  return LastIndex(*this);
}

int CLetterCont::AddAsianVerticalLineEnd() {
  InsertAsianVerticalLineEnd(Count() - 1);
  return LastIndex(*this);
}

}  // namespace velmora
