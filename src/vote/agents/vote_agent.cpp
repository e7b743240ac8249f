/*
 * Keeps the changes an agent proposes to A and lays one agent's list over another's. Records with
 * a text hold just an offset into pool_, so lists and pool are copied and emptied together.
 * MergeObjections takes over the first agent's lists, then hands the second's records one by one
 * to SplitAround, which cuts away what they cover. The free functions at the end serve the agents'
 * own tests; those that follow links read an object's partners from its entry's first up to the
 * next entry's first.
 */
#include "vote/agents/vote_agent.h"

#include <algorithm>
#include <utility>

#include "vote/align/differences.h"

namespace velmora {

namespace {

// Whether two ranges of A interact: they share an object, or one of them is empty and lies strictly inside the
// other (an insertion within a replaced run).
bool Interact(int p, int q, int a, int b) {
  // Two empty ranges never interact, so insertions at the same place all survive. An insertion at
  // 5 does not touch the run 5 to 7, since it lies before it, but one at 6 does.
  if (std::max(p, a) < std::min(p + q, a + b)) return true;
  if (q == 0 && b > 0) return a < p && p < a + b;
  if (b == 0 && q > 0) return p < a && a < p + q;
  return false;
}

}  // namespace

CVoteAgent::CVoteAgent(const char* name) : name_(name) {}

bool CVoteAgent::Conduct(CVSynchManager* /*synchs*/, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  SetResults(a, b, c);
  return false;
}

void CVoteAgent::Reset() {
  objections_.SetSize(0);
  notes_.SetSize(0);
  pool_.Empty();
}

// The source numbers alone decide the kind of the record: 0 and 0 make a mark, -1 and 0 a
// deletion. textOffset keeps its default of -1.
void CVoteAgent::AddObjection(int first, int count, int sourceFirst, int sourceCount, uint16_t code, uint8_t source) {
  CVObjection objection;
  objection.first = first;
  objection.count = count;
  objection.sourceFirst = sourceFirst;
  objection.sourceCount = sourceCount;
  objection.code = code;
  objection.source = source;
  objection.agents = bit_;
  objections_.Add(objection);
}

void CVoteAgent::AddObjectionText(int first, int count, const char16_t* text, int length, const CVoteObj& obj,
                                  uint16_t code) {
  CVObjection objection(obj);
  objection.first = first;
  objection.count = count;
  objection.sourceFirst = -1;
  objection.sourceCount = -1;
  objection.textOffset = text ? pool_.Append(text, length) : -1;
  objection.textLength = length;
  objection.code = code;
  objection.agents = bit_;
  objections_.Add(objection);
}

void CVoteAgent::AddNote(int first, int count, int sourceFirst, int sourceCount) {
  CVObjection note;
  note.first = first;
  note.count = count;
  note.sourceFirst = sourceFirst;
  note.sourceCount = sourceCount;
  note.agents = bit_;
  notes_.Add(note);
}

void CVoteAgent::OrderInsertions() {
  const int n = objections_.GetCount();
  // An exchange sort that swaps just qualifying pairs, so every other record keeps its slot.
  // Insertions before object 7 with sources 12 and 9 come out as 9 and 12.
  for (int p = 0; p + 1 < n; ++p) {
    for (int m = p + 1; m < n; ++m) {
      CVObjection& early = objections_[p];
      CVObjection& late = objections_[m];
      if (early.first == late.first && early.count == 0 && late.count == 0 && early.sourceFirst >= 0 &&
          late.sourceFirst >= 0 && early.sourceFirst > late.sourceFirst && early.source == late.source)
        std::swap(early, late);
    }
  }
}

void CVoteAgent::SplitAround(CVArray<CVObjection>& list, const CVObjection& other, std::u16string_view otherText,
                             bool placeOther, bool keepCodes) {
  const int a = other.first;
  const int b = other.count;
  CVArray<CVObjection> result(list.GetGrowStep());
  bool placed = false;
  for (CVObjection& piece : list) {
    const int p = piece.first;
    const int q = piece.count;
    if (!Interact(p, q, a, b)) {
      result.Add(piece);
      continue;
    }
    // The head keeps the leading source objects, one for each object of A before the cut. With a
    // piece covering 10 to 15 from source 20 to 25 and `other` covering 12 and 13, the head is 10
    // and 11 from 20 and 21. A text piece keeps its whole text here.
    if (p < a) {
      CVObjection head = piece;
      head.count = a - p;
      if (!piece.IsMark() && piece.sourceCount >= 0) head.sourceCount = std::min(a - p, piece.sourceCount);
      head.agents = bit_ | piece.agents;
      if (!keepCodes) {
        head.code = 0;
        head.source = kSourceB;
      }
      result.Add(head);
    }
    // Placed right after the first head, so the list keeps its reading order; `placed` stops a
    // record that meets several pieces from being added again.
    if (placeOther && !placed) {
      CVObjection own = other;
      // The offset in `other` belongs to another pool, so the text is appended to this agent's
      // pool and the copy gets the new offset.
      if (other.textOffset >= 0) own.textOffset = pool_.Append(otherText.data(), static_cast<int>(otherText.size()));
      own.agents = bit_ | other.agents;
      result.Add(own);
      placed = true;
    }
    if (p + q > a + b) {
      // The tail starts with code 0, because a toggle concerns the object before the piece and so
      // stays with the head.
      CVObjection tail;
      tail.first = a + b;
      tail.count = p + q - (a + b);
      if (piece.IsMark()) {
        tail.sourceFirst = 0;
        tail.sourceCount = 0;
      } else if (piece.sourceCount >= 0 && piece.sourceFirst >= 0) {
        // The tail takes its source objects from the end. In the example above, 6 - (14 - 10) = 2
        // are kept, from 20 + 6 - 2 = 24. With fewer source objects than were cut off, none
        // remain.
        const int kept = std::max(piece.sourceCount - (a + b - p), 0);
        tail.sourceFirst = piece.sourceFirst + piece.sourceCount - kept;
        tail.sourceCount = kept;
      } else {
        // A text cannot be divided, so what follows the cut becomes a plain deletion, as does the
        // rest of a deletion.
        tail.sourceFirst = -1;
        tail.sourceCount = 0;
      }
      tail.agents = bit_ | piece.agents;
      tail.source = keepCodes ? piece.source : uint8_t{kSourceB};
      result.Add(tail);
    }
  }
  if (placeOther && !placed) {
    CVObjection own = other;
    if (other.textOffset >= 0) own.textOffset = pool_.Append(otherText.data(), static_cast<int>(otherText.size()));
    own.agents = bit_ | other.agents;
    result.Add(own);
  }
  list = std::move(result);
}

void CVoteAgent::MergeObjections(CVoteAgent& first, CVoteAgent& second) {
  if (this != &first) {
    objections_ = first.objections_;
    notes_ = first.notes_;
    pool_ = first.pool_;
  }
  for (CVObjection& objection : objections_) objection.agents |= bit_;
  // The second agent may be this one: work on copies of its lists.
  const CVArray<CVObjection> secondObjections(second.objections_);
  const CVArray<CVObjection> secondNotes(second.notes_);
  const CVoteString secondPool(second.pool_);
  for (const CVObjection& objection : secondObjections) {
    const std::u16string_view text =
        objection.textOffset >= 0 ? secondPool.View(objection.textOffset, objection.textLength) : std::u16string_view();
    // The second agent's objections also cut holes into the notes, but are not entered there.
    SplitAround(objections_, objection, text, true, true);
    SplitAround(notes_, objection, {}, false, false);
  }
  for (const CVObjection& note : secondNotes) SplitAround(notes_, note, {}, true, true);
}

bool getMappedRange(const CVSyncArray& side, int* outFirst, int* outCount, int first, int count) {
  const HASH* entries = side.Entries();
  const int* list = side.List();
  *outFirst = list[entries[first].first];
  *outCount = 0;
  if (count <= 0) return false;
  // The last object not marked DIFF_UNLINKED gives the end of the mapped run, so the difference
  // marks must be set before this is called. Objects with partners {7} and {8, 9} give first 7 and
  // count 8 + 2 - 7 = 3.
  int remembered = first;
  bool previousSet = false;
  int previous = 0;
  for (int o = first; o < first + count; ++o) {
    if (entries[o].flags & DIFF_ORDER) return false;
    for (int k = entries[o].first; k < entries[o + 1].first; ++k) {
      if (previousSet && list[k] > previous + 1) return false;
      previous = list[k];
      previousSet = true;
    }
    if (!(entries[o].flags & DIFF_UNLINKED)) remembered = o;
  }
  const int partners = entries[remembered + 1].first - entries[remembered].first;
  *outCount = list[entries[remembered].first] + partners - *outFirst;
  return *outCount >= 1;
}

bool getMappedRange2(const CVSyncArray& side, int* outFirst, int* outCount, int first, int count) {
  return getMappedRange(side, outFirst, outCount, first, count);
}

bool isCodeInList(const unsigned* list, int n, unsigned code) { return std::find(list, list + n, code) != list + n; }

bool isWordInList(const char16_t* const* words, int n, const char16_t* word, int length) {
  for (int k = 0; k < n; ++k) {
    const char16_t* candidate = words[k];
    // Stops at the candidate's terminator and demands it at `length`, so neither a shorter nor a
    // longer list word matches.
    int i = 0;
    while (i < length && candidate[i] != 0 && candidate[i] == word[i]) ++i;
    if (i == length && candidate[i] == 0) return true;
  }
  return false;
}

unsigned short trimmedEdgeMean(bool capitalHeight, unsigned short* min, unsigned short* max, const CVoteObj* objs,
                               int n) {
  // Below this many objects, or with a spread below this, the plain mean is robust enough.
  constexpr int kTrimmedCount = 6;
  constexpr int kTrimmedSpread = 8;
  constexpr int kTrimFraction = 8;
  *min = *max = 0;
  if (n < 1) return 0;
  const auto value = [&](int i) -> int { return capitalHeight ? objs[i].letter.textSize : objs[i].letter.height; };
  int low = value(0);
  int high = low;
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    const int v = value(i);
    if (v < low) {
      low = v;
    } else if (v > high) {
      high = v;
    }
    sum += v;
  }
  *min = static_cast<unsigned short>(low);
  *max = static_cast<unsigned short>(high);
  const auto mean = static_cast<unsigned short>(sum / n);
  if (n < kTrimmedCount || high - low < kTrimmedSpread) return mean;
  // A spread of at least 8 makes the edge at least 1, so the extremes themselves drop out. For 20,
  // 28, 29, 30, 31 and 44 the edge is 3, the values from 23 to 41 count, and the result is 118 / 4
  // = 29.
  const int edge = (high - low) / kTrimFraction;
  long long inner = 0;
  int counted = 0;
  for (int i = 0; i < n; ++i) {
    const int v = value(i);
    if (v >= low + edge && v <= high - edge) {
      inner += v;
      ++counted;
    }
  }
  // Two clusters such as 20 and 60 leave nothing in between; the plain mean then stands in and
  // avoids a division by zero.
  return counted > 0 ? static_cast<unsigned short>(inner / counted) : mean;
}

bool collectLCindexes(const CVArray<int, int>& objects, CVArray<int, int>& indexes, const HASH* entries,
                      const int* links) {
  bool added = false;
  for (const int object : objects) {
    for (int k = entries[object].first; k < entries[object + 1].first; ++k) {
      const int v = links[k];
      // Fetched anew for each partner, because an insertion may move the array's storage.
      int* begin = indexes.begin();
      int* at = std::lower_bound(begin, indexes.end(), v);
      if (at != indexes.end() && *at == v) continue;
      indexes.InsertAt(static_cast<int>(at - begin), v, 1);
      added = true;
    }
  }
  return added;
}

}  // namespace velmora
