// The readings on which the engines disagree, kept as alternatives of the voted words, and the words on which they
// agree, offered to the adaptive dictionary.
#include <velmora/languages.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/rect.h"
#include "page/letters/letter_store.h"
#include "support/memory.h"
#include "vote/align/differences.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"
#include "vote/vote_steps.h"

namespace velmora {

namespace {

constexpr int kRecordBlock = 8;
// Inverted extremes, so that the first box joined to it replaces all four sides.
constexpr RECT kEmptyArea = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
// The letter's language is narrowed to 16 bits before the comparison, so a signed -1 matches too.
constexpr uint16_t kNoLanguage = 0xFFFF;
constexpr int kTwoAgree = 2;
constexpr int kThreeAgree = 3;

// Marks that let a word stand out of the comparison: crossing reading orders over several objects.
bool Crossing(uint32_t marks) { return (marks & DIFF_ORDER) && (marks & (DIFF_MULTI | DIFF_SKIPPED)); }
// Marks that make a text comparison necessary; ranges without them count as read alike, and their
// texts are not compared.
constexpr uint32_t kReadsDifferently = DIFF_TEXT | DIFF_UNLINKED | DIFF_WORDEND;

// Texts cross to the dictionary, which releases what it takes over with the library's allocator.
char16_t* NewText(int length) {
  // One unit more than the length, for the NUL; a negative length is taken as 0, so even an empty
  // text has a buffer.
  auto* text = static_cast<char16_t*>(D_RmAlloc((static_cast<size_t>(std::max(length, 0)) + 1) * sizeof(char16_t)));
  if (!text) throw RECERR{MEM_NOMEMORY_ERR};
  std::fill(text, text + std::max(length, 0) + 1, u'\0');
  return text;
}

int RoundUp(int n) { return (n + kRecordBlock - 1) / kRecordBlock * kRecordBlock; }

// Sets the count of a record list that grows in blocks: new records start empty, and `release` frees what the
// records beyond the new count own.
template <typename Records, typename Release>
void ResizeRecords(Records& records, int n, Release release) {
  using Record = std::remove_pointer_t<decltype(records.records)>;
  n = std::max(n, 0);
  // The capacity is not stored but follows from the count: going from 8 to 9 records exceeds
  // RoundUp(8) = 8 and asks for 16, and counts up to 16 then fit. A null array gets a first block
  // of 8 even for a count of 0.
  if (n > RoundUp(records.count) || !records.records) {
    auto* grown = static_cast<Record*>(
        D_RmReAlloc(records.records, static_cast<size_t>(std::max(RoundUp(n), kRecordBlock)) * sizeof(Record)));
    if (!grown) throw RECERR{MEM_NOMEMORY_ERR};
    records.records = grown;
  }
  // The places gained hold no usable values yet, so each gets its defaults before the new count
  // covers it.
  for (int k = records.count; k < n; ++k) records.records[k] = Record{};
  for (int k = n; k < records.count; ++k) release(records.records[k]);
  records.count = n;
}

// Refuses empty text, text with a rejected character anywhere in it and text of spaces alone.
bool Acceptable(const char16_t* text, int length) {
  if (!text || length < 1 || text[0] == 0) return false;
  bool onlySpaces = true;
  for (int k = 0; k < length; ++k) {
    if (text[k] == CODE_REJECTED) return false;
    if (text[k] != u' ') onlySpaces = false;
  }
  return !onlySpaces;
}

void AppendReading(WORDALTERN& record, char16_t** text, int length, uint8_t source) {
  // The array is full exactly when the count is a multiple of 8: a count of 0 gets room for 8, a
  // count of 8 for 16. The text changes hands only afterwards, so a throw here leaves it with the
  // caller.
  if (record.count % kRecordBlock == 0) {
    auto* grown = static_cast<ALTERNSTR*>(
        D_RmReAlloc(record.readings, static_cast<size_t>(record.count + kRecordBlock) * sizeof(ALTERNSTR)));
    if (!grown) throw RECERR{MEM_NOMEMORY_ERR};
    record.readings = grown;
  }
  record.readings[record.count++] = {*text, static_cast<uint16_t>(length), source};
  *text = nullptr;
}

// A result's range of objects, grown over the links to whole words.
struct Range {
  int first = 0;
  int end = 0;
};

uint32_t MarksOf(const CVSyncArray& links, const Range& range) {
  uint32_t marks = 0;
  for (int k = range.first; k < range.end; ++k) marks |= links.Flags(k);
  return marks;
}

// The lowest and highest object of the other result that a range links to; a range without links takes the single
// object at its first link index.
struct LinkedSpan {
  int low = 0;
  int high = 0;
};

LinkedSpan LinkedObjects(const CVSyncArray& links, const Range& range) {
  const int* list = links.List();
  // Entry(k).first is where object k's links begin in the list, so a range's links end where those
  // of the object after it begin. With beginnings 0, 2, 2, 3 object 0 has links 0 and 1, object 1
  // has none and object 2 has link 2.
  const int from = links.Entry(range.first).first;
  const int to = links.Entry(range.end).first;
  int low = INT_MAX;
  int high = INT_MIN;
  for (int k = from; k < to; ++k) {
    low = std::min(low, list[k]);
    high = std::max(high, list[k]);
  }
  if (low > high) low = high = list[from];
  return {low, high};
}

// The other result's words that hold the linked objects.
Range WholeWords(const CVoteRes& other, const LinkedSpan& span) {
  if (span.low >= other.GetCount()) return {other.GetCount(), other.GetCount()};
  int pos = span.low;
  // GetWord returns the first object of a word and moves pos behind it. This call finds where the
  // range begins; the second, from the highest object, finds where it ends.
  const int begin = other.GetWord(&pos);
  pos = std::min(span.high, other.GetCount() - 1);
  other.GetWord(&pos);
  return {begin, std::max(pos, begin)};
}

Range Reach(const CVoteRes& other, const CVSyncArray& links, const Range& range) {
  return WholeWords(other, LinkedObjects(links, range));
}

// Whether widening the linked objects to whole words took in objects with links of their own, which may reach
// further on the side the links came from.
bool WideningAddsLinks(const CVSyncArray& otherLinks, const LinkedSpan& span, const Range& widened) {
  if (widened.end <= widened.first) return false;
  // Comparing link beginnings tells whether the objects added in front or behind have links: equal
  // beginnings mean that there are none between them.
  const auto firstLink = [&](int object) { return otherLinks.Entry(object).first; };
  return (widened.first < span.low && firstLink(widened.first) < firstLink(span.low)) ||
         (widened.end > span.high + 1 && firstLink(widened.end) > firstLink(span.high + 1));
}

void Merge(Range& into, const Range& more, bool& grew) {
  // An empty range is replaced, not united: its bounds of 0 would otherwise drag the start down to
  // object 0.
  if (into.end <= into.first) {
    grew = more.end > more.first;
    into = more;
    return;
  }
  const Range merged{std::min(into.first, more.first), std::max(into.end, more.end)};
  grew = merged.first != into.first || merged.end != into.end;
  into = merged;
}

struct Reading {
  char16_t* text = nullptr;
  int length = 0;
  RECT area = kEmptyArea;
  int wordEnds = 0;
  // Frees the text unless it was given away; whoever takes it over sets the pointer to null. A
  // Reading must not be copied, or the text would be freed twice.
  ~Reading() { D_RmFree(text); }
};

void Take(Reading& reading, const CVoteRes& res, const Range& range) {
  if (reading.text) return;
  reading.length = getRangeText(&reading.text, &reading.area, &reading.wordEnds, &res, range.first, range.end);
}

bool HasInnerSpace(const Reading& reading) {
  // The first and last characters are not looked at, so "ab " passes as one word and "a b" does
  // not.
  for (int k = 1; k + 1 < reading.length; ++k)
    if (reading.text[k] == u' ') return true;
  return false;
}

void OfferWord(CVArray<ADAPTWORD>* words, Reading& reading, int agreement) {
  if (!words || !reading.text || HasInnerSpace(reading)) return;
  ADAPTWORD entry;
  entry.length = reading.length;
  entry.word = std::exchange(reading.text, nullptr);
  entry.agreement = agreement;
  words->Add(entry);
}

bool Same(const Reading& x, const Reading& y) {
  return x.length == y.length && std::equal(x.text, x.text + x.length, y.text);
}

// Grows a word of P and what Q reads there to a fixed point: each side in turn takes the whole words of the other
// side that its links reach, and the turn passes back only while those words bring in objects with links of their
// own. False when a crossing of the reading orders stops the growth.
bool GrowOverLinks(const CVoteRes& p, const CVSyncArray& linksP, Range& rangeP, const CVoteRes& q,
                   const CVSyncArray& linksQ, Range& rangeQ) {
  bool fromP = true;
  // Every turn that passes back widens a range, so the count of objects bounds the turns.
  for (int turn = 0; turn <= p.GetCount() + q.GetCount(); ++turn, fromP = !fromP) {
    const CVSyncArray& own = fromP ? linksP : linksQ;
    const CVSyncArray& theirs = fromP ? linksQ : linksP;
    const Range& current = fromP ? rangeP : rangeQ;
    // Tested on each turn before the links are followed, so the growth stops once the range it
    // would start from holds a crossing.
    if (Crossing(MarksOf(own, current))) return false;
    const LinkedSpan span = LinkedObjects(own, current);
    const Range widened = WholeWords(fromP ? q : p, span);
    bool grew = false;
    Merge(fromP ? rangeQ : rangeP, widened, grew);
    if (!WideningAddsLinks(theirs, span, widened)) break;
  }
  return true;
}

int EngineOf(const CVoteRes* res) { return res->GetObj(0).Module(); }

void TwoResults(WordAlternRecords* records, CVArray<ADAPTWORD>* words, CVSynchManager* synchs, CVoteRes* p,
                CVoteRes* q) {
  synchs->getSynch(p, q, CVSynchManager::kHalfArea);
  // P's words drive the walk, and its reading is recorded as the first. A Zelto or Lumeq result
  // passed in first gives this place to the other one.
  if (EngineOf(p) == kEngineZelto || EngineOf(p) == kEngineLumeq) std::swap(p, q);
  CVoteSync* sync = synchs->getSynch(p, q, CVSynchManager::kHalfArea);
  const CVSyncArray& linksP = *sync->GetArray(p, nullptr);
  const CVSyncArray& linksQ = *sync->GetArray(q, nullptr);
  int pos = 0;
  while (pos < p->GetCount()) {
    int end = pos;
    Range rangeP{p->GetWord(&end), 0};
    rangeP.end = std::max(end, pos + 1);
    pos = rangeP.end;
    // Equal beginnings mean that the word has no links, so the other result offers nothing to
    // compare it with.
    if (linksP.Entry(rangeP.first).first == linksP.Entry(rangeP.end).first) continue;
    Range rangeQ;
    const bool crossing = !GrowOverLinks(*p, linksP, rangeP, *q, linksQ, rangeQ);
    // The growth can take in P's next words; going on behind them keeps them from being handled a
    // second time.
    pos = std::max(pos, rangeP.end);
    if (crossing) continue;
    const uint32_t marks = MarksOf(linksP, rangeP) | (rangeQ.end > rangeQ.first ? MarksOf(linksQ, rangeQ) : 0);
    // GrowOverLinks does not test the range it widened last, so the marks of both sides are tested
    // once more.
    if (Crossing(marks)) continue;
    Reading readP;
    if (marks & kReadsDifferently) {
      Reading readQ;
      Take(readP, *p, rangeP);
      Take(readQ, *q, rangeQ);
      if (!Same(readP, readQ)) {
        addAlternatives(records, readP.length, &readP.text, readP.area, readQ.length, &readQ.text, readQ.area, 0,
                        nullptr, nullptr);
        continue;
      }
      // The same text over several words of P: there is no disagreement to record, and no single
      // word to offer.
      if (readP.wordEnds > 0) continue;
    }
    if (static_cast<uint16_t>(p->GetObj(rangeP.first).letter.language) == kNoLanguage && words) {
      Take(readP, *p, rangeP);
      OfferWord(words, readP, kTwoAgree);
    }
  }
}

void ThreeResults(WordAlternRecords* records, CVArray<ADAPTWORD>* words, CVSynchManager* synchs, CVoteRes* a,
                  CVoteRes* b, CVoteRes* c) {
  CVoteRes* order[3] = {a, b, c};
  const auto sumbrakLike = [](CVoteRes* res) { return EngineOf(res) == kEngineSumbrak || EngineOf(res) == 3; };
  // order[0] drives the walk and gives the first reading. Unless a is from Sumbrak, the first of b
  // and c that sumbrakLike accepts changes places with it: if that is c, the order becomes c, b,
  // a.
  if (EngineOf(a) != kEngineSumbrak) {
    if (sumbrakLike(b)) {
      order[0] = b;
      order[1] = a;
    } else if (sumbrakLike(c)) {
      order[0] = c;
      order[2] = a;
    }
  }
  if (EngineOf(order[1]) == kEngineTnd) std::swap(order[1], order[2]);
  const CVSyncArray* links[3][3] = {};
  // links[x][y] leads from the objects of order[x] to those of order[y]; the diagonal stays null
  // and is not read.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      if (x != y)
        links[x][y] = synchs->getSynch(order[x], order[y], CVSynchManager::kHalfArea)->GetArray(order[x], nullptr);
  int pos = 0;
  while (pos < order[0]->GetCount()) {
    int end = pos;
    Range ranges[3];
    ranges[0].first = order[0]->GetWord(&end);
    ranges[0].end = std::max(end, pos + 1);
    pos = ranges[0].end;
    bool crossing = false;
    // Grow the three ranges in turn until a full round widens nothing.
    for (int round = 0; round < 3 * (order[0]->GetCount() + order[1]->GetCount() + order[2]->GetCount()) + 3;) {
      bool any = false;
      for (int x = 0; x < 3 && !crossing; ++x, ++round) {
        if (ranges[x].end <= ranges[x].first) continue;
        // Each range hands on to the next one only, 0 to 1 to 2 to 0. What range 2 adds therefore
        // reaches range 1 by way of range 0, in the following round.
        const int y = (x + 1) % 3;
        // The indexes add up to 3, so with x = 1 and y = 2 the third is 0. A crossing against
        // either of the other results rules the word out.
        if (Crossing(MarksOf(*links[x][y], ranges[x])) || Crossing(MarksOf(*links[x][3 - x - y], ranges[x]))) {
          crossing = true;
          break;
        }
        bool grew = false;
        Merge(ranges[y], Reach(*order[y], *links[x][y], ranges[x]), grew);
        any |= grew;
      }
      if (crossing || !any) break;
    }
    pos = std::max(pos, ranges[0].end);
    if (crossing) continue;
    Reading readings[3];
    const auto equal = [&](int x, int y) {
      // An empty range equals nothing, not even another empty one. For filled ranges, links
      // without marks in both directions settle the matter; otherwise the texts decide.
      if (ranges[x].end <= ranges[x].first || ranges[y].end <= ranges[y].first) return false;
      if (!(MarksOf(*links[x][y], ranges[x]) & kReadsDifferently) &&
          !(MarksOf(*links[y][x], ranges[y]) & kReadsDifferently))
        return true;
      Take(readings[x], *order[x], ranges[x]);
      Take(readings[y], *order[y], ranges[y]);
      return Same(readings[x], readings[y]);
    };
    // Bit 1 says that readings 0 and 1 agree, bit 2 that 0 and 2 do, bit 4 that 1 and 2 do; full
    // agreement gives 7. Since unmarked links count as agreement without a look at the texts, a
    // sum such as 3 is possible, and the switch then neither records nor offers anything.
    const int bits = (equal(0, 1) ? 1 : 0) | (equal(0, 2) ? 2 : 0) | (equal(1, 2) ? 4 : 0);
    bool hungarian = false;
    for (int x = 0; x < 3; ++x)
      if (ranges[x].end > ranges[x].first && order[x]->GetObj(ranges[x].first).letter.language == LANG_HUN)
        hungarian = true;
    // equal() may have decided without reading the texts, but the records and the dictionary need
    // them.
    for (int x = 0; x < 3; ++x)
      if (ranges[x].end > ranges[x].first) Take(readings[x], *order[x], ranges[x]);
    const auto noLanguage = [&](int x) {
      return ranges[x].end > ranges[x].first &&
             static_cast<uint16_t>(order[x]->GetObj(ranges[x].first).letter.language) == kNoLanguage;
    };
    const auto record = [&](int x, int y, int z) {
      Reading none;
      Reading& rx = readings[x];
      Reading& ry = y >= 0 ? readings[y] : none;
      Reading& rz = z >= 0 ? readings[z] : none;
      // A record of the first reading alone compares its area with nothing else.
      addAlternatives(records, rx.length, &rx.text, rx.area, ry.length, &ry.text, y >= 0 ? ry.area : rx.area, rz.length,
                      &rz.text, z >= 0 ? &rz.area : nullptr);
    };
    switch (bits) {
      case 0: hungarian ? record(0, 1, -1) : record(0, 1, 2); break;
      case 1:
        if (readings[0].wordEnds == 0 && noLanguage(0)) {
          // The record made below may take over the text of reading 0, so the dictionary gets a
          // copy.
          Reading copy;
          copy.length = readings[0].length;
          copy.text = NewText(copy.length);
          std::copy(readings[0].text, readings[0].text + copy.length, copy.text);
          OfferWord(words, copy, kTwoAgree);
        }
        hungarian ? record(0, -1, -1) : record(0, 2, -1);
        break;
      case 2:
      case 4: {
        // With 2 reading 1 stands alone, with 4 reading 0 does. Either way readings 0 and 1 are
        // the two versions of the word, and recording them covers both.
        const int source = bits == 2 ? 0 : 1;
        const int endsFrom = bits == 2 ? 0 : 2;
        if (readings[endsFrom].wordEnds == 0 && noLanguage(source)) {
          Reading copy;
          copy.length = readings[source].length;
          copy.text = NewText(copy.length);
          std::copy(readings[source].text, readings[source].text + copy.length, copy.text);
          OfferWord(words, copy, kTwoAgree);
        }
        record(0, 1, -1);
        break;
      }
      case 7:
        // No record follows here, so the text itself can be handed over without a copy.
        if (readings[0].wordEnds == 0 && noLanguage(0)) OfferWord(words, readings[0], kThreeAgree);
        break;
      default: break;
    }
  }
}

}  // namespace

void resizeAlternRecords(WordAlternRecords& records, int n) {
  ResizeRecords(records, n, [](WORDALTERN& record) { D_RmFree(record.readings); });
}

void freeAlternRecords(WordAlternRecords& records) {
  for (int k = 0; k < records.count; ++k) {
    WORDALTERN& record = records.records[k];
    for (int r = 0; r < record.count; ++r) D_RmFree(record.readings[r].text);
    D_RmFree(record.readings);
  }
  D_RmFree(records.records);
  records = {};
}

void ResizeBufferRecords(BufferRecords& records, int n) {
  ResizeRecords(records, n, [](BufferRecord& record) { D_RmFree(record.buffer); });
}

int getRangeText(char16_t** text, RECT* area, int* wordEnds, const CVoteRes* res, int from, int to) {
  *area = kEmptyArea;
  *wordEnds = 0;
  const bool objects = res->GetCount() > 0 && to > from;
  // An object can hold several characters, so the length comes from the offsets: if objects 2, 3
  // and 4 start at 5, 6 and 8, the range from 2 to 4 has 3 characters.
  const int length = objects ? res->GetObjOffset(to) - res->GetObjOffset(from) : 0;
  *text = NewText(length);
  if (!objects) return 0;
  // Objects without text still have their place and their word ends.
  if (length > 0) std::copy(res->GetText() + res->GetObjOffset(from), res->GetText() + res->GetObjOffset(to), *text);
  // Stops after the object that ends the line: for a word broken over two lines, a box around both
  // parts would also cover neighbouring words.
  for (int k = from; k < to; ++k) {
    const CVoteObj& obj = res->GetObj(k);
    *area = BoundingBox(*area, {obj.Left(), obj.Top(), obj.Right(), obj.Bottom()});
    if (obj.EndsLine()) break;
  }
  // A word end on the last object only closes the range and is not counted, so a single word gives
  // 0.
  for (int k = from; k + 1 < to; ++k) *wordEnds += res->GetObj(k).EndsWord();
  return std::max(length, 0);
}

void addAlternatives(WordAlternRecords* records, int length1, char16_t** text1, const RECT& area1, int length2,
                     char16_t** text2, const RECT& area2, int length3, char16_t** text3, const RECT* area3) {
  if (!records) return;
  if (!IsOverlapRects(area1, area2)) return;
  if (area3 && (!IsOverlapRects(area1, *area3) || !IsOverlapRects(area2, *area3))) return;
  // The overlap tests come first, so areas that lie apart leave no record behind. The reference
  // below is taken after the resize, which may move the array.
  resizeAlternRecords(*records, records->count + 1);
  WORDALTERN& record = records->records[records->count - 1];
  const struct {
    int length;
    char16_t** text;
    const RECT* area;
    uint8_t source;
  } readings[] = {{length1, text1, &area1, kReadingOfFirst},
                  {length2, text2, &area2, kReadingOfSecond},
                  {length3, text3, area3, kReadingOfThird}};
  for (const auto& reading : readings) {
    if (!reading.text || !reading.area || !Acceptable(*reading.text, reading.length)) continue;
    record.area = BoundingBox(record.area, *reading.area);
    AppendReading(record, reading.text, reading.length, reading.source);
  }
}

void collectWordAlternatives(WordAlternRecords* records, CVArray<ADAPTWORD>* words, CVSynchManager* synchs, CVoteRes* a,
                             CVoteRes* b, CVoteRes* c) {
  std::vector<CVoteRes*> present;
  for (CVoteRes* res : {a, b, c})
    if (res && !res->IsEmpty()) present.push_back(res);
  if (present.size() < 2) return;
  // Two filled results keep their order, whichever of a, b and c is empty; ThreeResults needs all
  // three filled, as it asks each for its first object.
  if (present.size() == 2) {
    TwoResults(records, words, synchs, present[0], present[1]);
  } else {
    ThreeResults(records, words, synchs, a, b, c);
  }
}

void insertWordAlternatives(CLetterCont* cont, const WordAlternRecords& records) {
  if (!cont || records.count == 0 || cont->Empty()) return;
  bool wordStart = true;
  for (int i = 0; i < cont->Count(); ++i) {
    LETTER& letter = (*cont)[i];
    if (letter.code == u' ') {
      // Spaces before a word, also at the start of the letters, leave it the start of a word.
      if (!wordStart) wordStart = (i > 0 && EndsWord((*cont)[i - 1])) || EndsLine(letter);
      continue;
    }
    if (!wordStart) continue;
    wordStart = false;
    const RECT box = Box(letter);
    for (int r = records.count - 1; r >= 0; --r) {
      WORDALTERN& record = records.records[r];
      if (!IsOverlapRects(box, record.area)) continue;
      // The readings are in the container already, so a later word that meets the record shares
      // them by offset and count. This replaces what the letter had from a record handled before.
      if (record.taker) {
        letter.cntSuggestions = record.taker->cntSuggestions;
        letter.suggestionOffset = record.taker->suggestionOffset;
        continue;
      }
      int end = i;
      const int start = getPhraseBounds(&end, cont);
      std::u16string phrase;
      for (int k = start; k < end; ++k) phrase += (*cont)[k].code;
      bool took = false;
      for (int k = 0; k < record.count; ++k) {
        const std::u16string_view reading(record.readings[k].text, record.readings[k].length);
        // A reading equal to the voted phrase is no alternative to it. If nothing gets inserted,
        // taker stays null and a later word that meets the record tries again.
        if (reading == phrase) continue;
        took |= cont->insertAltern(CLetterCont::Alternatives::kSuggestions, (*cont)[i], 255, reading);
      }
      if (took) record.taker = &(*cont)[i];
    }
  }
}

}  // namespace velmora
