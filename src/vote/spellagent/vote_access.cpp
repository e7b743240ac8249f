/*
 * Puts range checks between the rules and the raw result and link arrays, so that a bad index
 * gives an empty value instead of a read outside them. Text access goes from object index to pool
 * offset to a view, and link access goes from an object's entry to its stretch of the shared list.
 * The range mappers build on both: they check the run first and then hand it to the agent base's
 * mapping, with one fallback for stray spaces.
 */
#include "vote/spellagent/vote_access.h"

#include <algorithm>
#include <cstring>

#include "vote/agents/vote_agent.h"

namespace velmora::spellagent {

// One empty object serves all bad indices. It is static so that the returned reference stays valid
// after the call.
const CVoteObj& object(const CVoteRes& res, int i) {
  static const CVoteObj kNoObject;
  return inside(res, i) ? res.GetObj(i) : kNoObject;
}

// The view points into the result's pool and copies nothing, so it must not outlive that text.
std::u16string_view runText(const CVoteRes& res, int first, int end) {
  first = std::clamp(first, 0, count(res));
  // The lower bound is the clamped first, which keeps the bounds of clamp in order and turns a
  // reversed range into an empty one.
  end = std::clamp(end, first, count(res));
  if (end <= first) return {};
  int from = textOffset(res, first);
  int to = textOffset(res, end);
  if (to <= from) return {};
  return std::u16string_view(pool(res) + from, static_cast<size_t>(to - from));
}

char16_t firstChar(const CVoteRes& res, int i) {
  std::u16string_view text = objText(res, i);
  return text.empty() ? u'\0' : text.front();
}

bool isLoneSpace(const CVoteRes& res, int i) { return inside(res, i) && objText(res, i) == u" "; }

int wordSP(const CVoteRes& res, int pos, int* end) {
  // A position outside the result is moved to its nearest object, so the word returned may not
  // contain the position asked for. The inner max keeps the upper bound at 0 for an empty result.
  int at = std::clamp(pos, 0, std::max(0, count(res) - 1));
  int start = res.GetWordSP(&at);
  if (end) *end = at;
  return start;
}

int wordAt(const CVoteRes& res, int pos, int* end) {
  int at = std::clamp(pos, 0, std::max(0, count(res) - 1));
  int start = res.GetWord(&at);
  if (end) *end = at;
  return start;
}

bool engineIs(const CVoteRes& res, const char* name) {
  const char* engine = res.GetEngine();
  return engine != nullptr && std::strstr(engine, name) != nullptr;
}

int Side::size() const { return array_ ? array_->GetSize() : 0; }

int Side::firstLink(int i) const {
  // An index equal to the size is allowed here, unlike in linkCount: the closing entry marks where
  // the last object's links end.
  if (!array_ || i < 0 || i > array_->GetSize()) return 0;
  return array_->Entry(i).first;
}

int Side::linkCount(int i) const {
  if (!array_ || i < 0 || i >= array_->GetSize()) return 0;
  return std::max(0, array_->PartnerCount(i));
}

int Side::link(int i, int k) const {
  if (k < 0 || k >= linkCount(i)) return -1;
  return array_->List()[array_->Entry(i).first + k];
}

// The list holds one element after its last, the other result's object count, so the position after the last
// object's links still reads as "the end of the other result".
int Side::listItem(int position) const {
  if (!array_ || position < 0 || position > array_->GetListLength()) return -1;
  return array_->List()[position];
}

uint32_t Side::kinds(int i) const {
  if (!array_ || i < 0 || i >= array_->GetSize()) return 0;
  return array_->Flags(i);
}

// An index outside the side counts as unmatched, since its link count is 0.
bool Side::unmatched(int i) const { return has(i, DIFF_UNLINKED) || linkCount(i) == 0; }

bool mapRange(const Side& side, int first, int count, int* outFirst, int* outCount) {
  // The sum may equal the size, so a run can reach the last object. On this early return the
  // outputs are left untouched.
  if (!side.valid() || first < 0 || count < 1 || first + count > side.size()) return false;
  return getMappedRange(*side.array(), outFirst, outCount, first, count);
}

bool mapRange2(const Side& side, int first, int count, int* outFirst, int* outCount) {
  if (!side.valid() || first < 0 || count < 1 || first + count > side.size()) return false;
  return getMappedRange2(*side.array(), outFirst, outCount, first, count);
}

// Tries the plain mapping first. The fallback spans from the first object's first partner to the
// last object's last one and accepts the span only if each target object in it links back into the
// run or is an unlinked lone space.
bool mapRangeOverLoneSpaces(const Side& side, const Side& back, const CVoteRes& target, int first, int count,
                            int* outFirst, int* outCount) {
  if (mapRange(side, first, count, outFirst, outCount)) return true;
  if (!side.valid() || !back.valid() || first < 0 || count < 1 || first + count > side.size()) return false;
  int last = first + count - 1;
  // Both ends need partners, as these supply the bounds. If they link to 5 and 7 and object 6 is a
  // stray space, the result is first 5, count 3.
  if (side.linkCount(first) == 0 || side.linkCount(last) == 0) return false;
  int from = side.link(first, 0);
  int to = side.lastLink(last) + 1;
  // Crossed links can put the last partner before the first, which leaves no span.
  if (to <= from || to > back.size()) return false;
  for (int i = first; i <= last; ++i)
    if (side.has(i, DIFF_ORDER)) return false;
  for (int j = from; j < to; ++j) {
    // An object marked as out of order on either side spoils the span, because its place between
    // the two partners then proves nothing.
    if (back.has(j, DIFF_ORDER)) return false;
    if (back.linkCount(j) > 0) {
      for (int l = 0; l < back.linkCount(j); ++l)
        if (back.link(j, l) < first || back.link(j, l) > last) return false;
    } else if (!isLoneSpace(target, j)) {
      return false;
    }
  }
  *outFirst = from;
  *outCount = to - from;
  return true;
}

}  // namespace velmora::spellagent
