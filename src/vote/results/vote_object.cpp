/*
 * Builds, copies and reads single objects of a vote result: a letter record, the offset of its
 * text and up to two owned readings, kept as length-prefixed heap blocks. Plain copies drop the
 * readings, moves hand them over, and CopyObj puts fresh blocks on top of a plain assignment.
 * Choices are looked up in the container that `source` points to; it is borrowed, so it has to
 * outlive those lookups.
 */
#include "vote/results/vote_object.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "page/letters/letter_store.h"
#include "vote/vote_error.h"

namespace velmora {

namespace {

// The size follows from the first unit: a reading of length 3 takes 5 units, with the length in
// front and the closing 0 behind.
char16_t* CopyReading(const char16_t* reading) {
  if (!reading) return nullptr;
  const size_t units = size_t{reading[0]} + 2;
  auto* copy = new char16_t[units];
  std::memcpy(copy, reading, units * sizeof(char16_t));
  return copy;
}

// Equal edges pass, so a rectangle of zero width or height is accepted.
void CheckRect(const CVRect& rect) {
  if (rect.right < rect.left || rect.bottom < rect.top) ThrowVoteErr(VOTE_TYPEOVERFLOW);
}

}  // namespace

CVoteObj::CVoteObj() { letter.language = static_cast<int16_t>(kVoteNoLanguage); }

CVoteObj::CVoteObj(const LETTER& from, const CLetterCont& cont) : letter(from), source(&cont) { letter.code = 0; }

// Of `text` the offset alone is kept; the length follows from where the next object's text begins.
CVoteObj::CVoteObj(const CVRect& rect, uint16_t baseline, const CVStrI& text, uint16_t zone, uint8_t confidence,
                   uint16_t style, uint16_t capitalHeight, uint8_t secondAttribute, uint16_t flags, uint32_t attributes)
    : textOffset(text.offset) {
  nsW32_SetRect(rect);
  letter.baseLine = baseline;
  letter.zone = zone;
  letter.uncertainty = confidence;
  letter.style = style;
  letter.textSize = capitalHeight;
  letter.auxByte = secondAttribute;
  letter.layout = flags;
  letter.charInfo = attributes;
  letter.language = letter.secondLanguage = static_cast<int16_t>(kVoteNoLanguage);
}

CVoteObj::CVoteObj(const CVoteObj& other)
    : letter(other.letter),
      textOffset(other.textOffset),
      changeMark(other.changeMark),
      mergeFlags(other.mergeFlags),
      source(other.source) {}

CVoteObj& CVoteObj::operator=(const CVoteObj& other) {
  // Without this test, assigning an object to itself would free its readings.
  if (this == &other) return *this;
  FreeObj();
  letter = other.letter;
  textOffset = other.textOffset;
  changeMark = other.changeMark;
  mergeFlags = other.mergeFlags;
  source = other.source;
  return *this;
}

CVoteObj::CVoteObj(CVoteObj&& other) noexcept
    : letter(other.letter),
      textOffset(other.textOffset),
      changeMark(other.changeMark),
      mergeFlags(other.mergeFlags),
      source(other.source) {
  // The moved-from object keeps its letter and offset but owns no blocks, so its destructor has
  // nothing to free.
  readings_[0] = std::exchange(other.readings_[0], nullptr);
  readings_[1] = std::exchange(other.readings_[1], nullptr);
}

CVoteObj& CVoteObj::operator=(CVoteObj&& other) noexcept {
  if (this == &other) return *this;
  FreeObj();
  letter = other.letter;
  textOffset = other.textOffset;
  changeMark = other.changeMark;
  mergeFlags = other.mergeFlags;
  source = other.source;
  readings_[0] = std::exchange(other.readings_[0], nullptr);
  readings_[1] = std::exchange(other.readings_[1], nullptr);
  return *this;
}

void CVoteObj::CopyObj(const CVoteObj& other) {
  if (this == &other) return;
  // Both copies are made before this object changes; the first is not lost when the second runs out of memory.
  std::unique_ptr<char16_t[]> first(CopyReading(other.readings_[0]));
  std::unique_ptr<char16_t[]> second(CopyReading(other.readings_[1]));
  *this = other;
  // The assignment above has freed the old readings and left both slots null, so storing the new
  // blocks leaks nothing.
  readings_[0] = first.release();
  readings_[1] = second.release();
}

void CVoteObj::FreeObj() {
  delete[] std::exchange(readings_[0], nullptr);
  delete[] std::exchange(readings_[1], nullptr);
}

void CVoteObj::nsW32_SetRect(const CVRect& rect) {
  CheckRect(rect);
  letter.left = static_cast<uint16_t>(rect.left);
  letter.top = static_cast<uint16_t>(rect.top);
  letter.width = static_cast<uint16_t>(rect.right - rect.left);
  letter.height = static_cast<uint16_t>(rect.bottom - rect.top);
}

// The view points into the owned block and dies with it, on SetReading, FreeObj, assignment or
// destruction. `which` must be 0 or 1.
std::u16string_view CVoteObj::Reading(int which) const {
  const char16_t* reading = readings_[which];
  if (!reading) return {};
  return {reading + 1, reading[0]};
}

void CVoteObj::SetReading(int which, std::u16string_view text, int length) {
  length = std::max<int>(length, static_cast<int>(text.size()));
  // The block starts zeroed, which gives the padding: "ab" with length 4 becomes the six units 4,
  // a, b, 0, 0, 0.
  auto* block = new char16_t[static_cast<size_t>(length) + 2]();
  block[0] = static_cast<char16_t>(length);
  std::copy(text.begin(), text.end(), block + 1);
  // The old block goes last: `text` may be a view of it, and a failed allocation above leaves it
  // in place.
  delete[] readings_[which];
  readings_[which] = block;
}

const char16_t* CVoteObj::Choice(int* length, int k) const {
  if (!source || letter.cntChoices == 0 || k >= letter.cntChoices) return nullptr;
  k = std::max(k, 0);
  const std::u16string_view pool = source->ChoiceStr();
  size_t at = letter.choiceOffset;
  for (int i = 0;; ++i) {
    if (at >= pool.size()) return nullptr;
    const size_t units = pool[at];
    // An entry that would run past the pool ends the walk, so a returned choice lies wholly inside
    // it.
    if (at + 1 + units > pool.size()) return nullptr;
    if (i == k) {
      if (length) *length = static_cast<int>(units);
      return pool.data() + at + 1;
    }
    // Steps over the length, the units and one closing unit: from an entry at 10 with 2 units, the
    // next is at 14.
    at += units + 2;
  }
}

int CVoteObj::isChoice(int length, const char16_t* text) const {
  for (int k = 0; k < letter.cntChoices; ++k) {
    int units = 0;
    const char16_t* choice = Choice(&units, k);
    if (!choice) return 0;
    // Lengths are compared first, so no more than `length` units of the text are read.
    if (units == length && std::equal(choice, choice + units, text)) return k + 1;
  }
  return 0;
}

}  // namespace velmora
