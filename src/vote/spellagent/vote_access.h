// Small read-only accessors over vote results, objects and link arrays, as the spell agent's rules use them.
// They keep the rules short and put every index check in one place: an index outside a result reads as "no
// object", never as memory.
#pragma once

#include <velmora/characters.h>

#include <cstdint>
#include <string_view>

#include "vote/align/differences.h"
#include "vote/align/sync_array.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace spellagent {

// Letter flags of a vote object.
inline constexpr uint16_t kLineEnd = 0x0001;
inline constexpr uint16_t kWordEnd = 0x0004;

// The attribute bit that an engine sets on a letter it has settled for good.
inline constexpr uint32_t kDecidedLetter = 0x00010000u;

// Style bits: underlined text, sub- and superscripts, and the drop-capital mark.
inline constexpr uint16_t kStyleUnderline = 0x0200;
inline constexpr uint16_t kStyleScripts = 0x1800;
inline constexpr uint16_t kStyleDropCap = 0x2000;

// Languages that mark no language or an undefined one.
inline constexpr uint16_t kLanguageNone = 0xFFFF;
inline constexpr uint16_t kLanguageUndefined = 0xFFFD;

inline bool isLetterOrDigit(char16_t c) { return ChrUIsAlpha(c) || ChrUIsDigit(c); }

// A running mean in whole pixels, 0 before the first value.
struct RunningMean {
  int sum = 0;
  int n = 0;
  void add(int value) {
    sum += value;
    ++n;
  }
  int mean() const { return n > 0 ? sum / n : 0; }
};

inline int count(const CVoteRes& res) { return res.GetCount(); }
inline bool inside(const CVoteRes& res, int i) { return i >= 0 && i < count(res); }

// An index outside the result reads as an empty object: no box, no flags, no text.
const CVoteObj& object(const CVoteRes& res, int i);
inline const LETTER& letter(const CVoteRes& res, int i) { return object(res, i).letter; }
inline LETTER& mutableLetter(CVoteRes& res, int i) { return res.GetObj(i).letter; }

// The text offset of object i; the closing slot (i = count) gives the pool length.
inline int textOffset(const CVoteRes& res, int i) {
  return res.GetObjOffset(i < 0 ? 0 : i > count(res) ? count(res) : i);
}
inline const char16_t* pool(const CVoteRes& res) { return res.GetText(); }
inline int poolLength(const CVoteRes& res) { return res.GetTextLength(); }

// The text of objects [first, end), clipped to the result.
std::u16string_view runText(const CVoteRes& res, int first, int end);
inline std::u16string_view objText(const CVoteRes& res, int i) { return runText(res, i, i + 1); }

// The first unit of an object's text, 0 for an empty object or one outside the result.
char16_t firstChar(const CVoteRes& res, int i);

inline int left(const CVoteRes& res, int i) { return letter(res, i).left; }
inline int top(const CVoteRes& res, int i) { return letter(res, i).top; }
inline int width(const CVoteRes& res, int i) { return letter(res, i).width; }
inline int height(const CVoteRes& res, int i) { return letter(res, i).height; }
inline int right(const CVoteRes& res, int i) { return left(res, i) + width(res, i); }
inline int bottom(const CVoteRes& res, int i) { return top(res, i) + height(res, i); }
inline int baseline(const CVoteRes& res, int i) { return letter(res, i).baseLine; }
inline int capitalHeight(const CVoteRes& res, int i) { return letter(res, i).textSize; }
inline uint16_t flags(const CVoteRes& res, int i) { return letter(res, i).layout; }
inline uint16_t language(const CVoteRes& res, int i) { return static_cast<uint16_t>(letter(res, i).language); }

inline bool endsLine(const CVoteRes& res, int i) { return inside(res, i) && (flags(res, i) & kLineEnd) != 0; }
inline bool endsWord(const CVoteRes& res, int i) { return inside(res, i) && (flags(res, i) & kWordEnd) != 0; }

// An object whose text is exactly one space.
bool isLoneSpace(const CVoteRes& res, int i);

// Words around an object: the first object, with *end the position after the word.
int wordSP(const CVoteRes& res, int pos, int* end);
int wordAt(const CVoteRes& res, int pos, int* end);

// Whether the result's engine name holds the given name ("sumbrak", "zelto", "tnd").
bool engineIs(const CVoteRes& res, const char* name);

// One result's side of a synchronisation: per object its links into the other result and its difference kinds.
class Side {
 public:
  Side() = default;
  explicit Side(const CVSyncArray* array) : array_(array) {}

  bool valid() const { return array_ != nullptr; }
  const CVSyncArray* array() const { return array_; }

  // The position in the link list where object i's links begin, and their number.
  int firstLink(int i) const;
  int linkCount(int i) const;
  // The k-th linked object of object i, -1 when it has fewer links.
  int link(int i, int k) const;
  // The list item at a link position.
  int listItem(int position) const;
  int lastLink(int i) const { return link(i, linkCount(i) - 1); }
  uint32_t kinds(int i) const;
  bool has(int i, uint32_t kind) const { return (kinds(i) & kind) != 0; }
  bool unmatched(int i) const;
  int size() const;

 private:
  const CVSyncArray* array_ = nullptr;
};

// Maps a run of objects through a side into the other result (the two rules of the agent base).
bool mapRange(const Side& side, int first, int count, int* outFirst, int* outCount);
bool mapRange2(const Side& side, int first, int count, int* outFirst, int* outCount);
// mapRange, and where it fails only over spaces of the other result that are linked to nothing (a space one reading
// sets where the other reads a mark or no gap), the run from the first partner to the last.
bool mapRangeOverLoneSpaces(const Side& side, const Side& back, const CVoteRes& target, int first, int count,
                            int* outFirst, int* outCount);

}  // namespace spellagent

}  // namespace velmora
