/*
 * Turns the agreement between linked objects of two or three results into values in the objects'
 * uncertainty bytes. SetConfidenceLevel fetches the synchronisations and picks one of two rating
 * passes; both walk the rated result, gather links with LinksOf, get a level from LinkLevel and
 * CompareLinkedCodes, and write the value to the object and its partners in place. The byte also
 * carries a mark bit, which is kept apart from the value. The three-engine pass takes the values
 * and marks already present as input, so a second run over the same results starts from changed
 * numbers.
 */
#include "vote/decider/confidence.h"

#include <velmora/languages.h>

#include <algorithm>
#include <span>
#include <vector>

#include "support/log.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// Confidence values, uncertainty in steps of ten: 0 when the engines agree, 90 when they do not.
constexpr int kAgreed = 0;
constexpr int kAlmost = 20;
constexpr int kUnsure = 40;
constexpr int kDisagreed = 90;
// Not a multiple of ten, so it cannot be mistaken for a value that the rules give; it tells
// objects still unrated from rated ones.
constexpr int kNotRated = 1;
constexpr int kUnlinkedOther = 60;
constexpr int kLanguageCap = 30;
constexpr uint8_t kMark = UNC_SUSPECT;

// Characters that engines confuse with each other.
bool IsRoundOne(char16_t c) { return c == u'O' || c == u'o' || c == u'0'; }

// The first unit, with bit 0x20 set, that marks a text as sure.
constexpr char16_t kSureFirstUnit = 0x2F6E;

int Value(const CVoteObj& obj) { return obj.letter.uncertainty & UNC_GRADE_MASK; }
// Replaces the value and keeps the mark; SetWhole below replaces both, so its callers add the mark
// back themselves.
void SetValue(CVoteObj& obj, int value) {
  obj.letter.uncertainty = static_cast<uint8_t>((obj.letter.uncertainty & kMark) | (value & UNC_GRADE_MASK));
}
void SetWhole(CVoteObj& obj, int byte) { obj.letter.uncertainty = static_cast<uint8_t>(byte); }

bool IsCapped(int language) { return language == LANG_RUS || language == LANG_HUN; }

TextSpan SpanOf(const CVoteRes& res, int i) { return {res.GetObjOffset(i), res.GetObjLength(i)}; }

int Level(const CVoteRes& a, int i, const CVoteRes& b, int j) {
  int level = kAgreeNone;
  CompareLinkedCodes(a.GetText(), b.GetText(), SpanOf(a, i), SpanOf(b, j), level);
  return level;
}

// The level of an object against its links: one link alone, the better of two (or kAgreeBothAlmost when both are
// almost equal), the best of more, kAgreeNoLink without any.
int LinkLevel(const CVoteRes& a, int i, const CVoteRes& b, std::span<const int> links) {
  if (links.empty()) return kAgreeNoLink;
  if (links.size() == 1) return Level(a, i, b, links[0]);
  if (links.size() == 2) {
    const int first = std::max(Level(a, i, b, links[0]), static_cast<int>(kAgreeNoLink));
    const int second = std::max(Level(a, i, b, links[1]), static_cast<int>(kAgreeNoLink));
    // A ligature "fi" linked to "f" and "i" holds each single character in its own text: twice
    // kAgreeAlmost, hence kAgreeBothAlmost, which the two-engine pass treats as full agreement.
    return first == kAgreeAlmost && second == kAgreeAlmost ? kAgreeBothAlmost : std::max(first, second);
  }
  int best = kAgreeNoLink;
  for (const int j : links) best = std::max(best, Level(a, i, b, j));
  return best;
}

// Links of object i of a side, or, for an unlinked line-end space, the unlinked line-end space of the other side that
// follows the last of its objects that the objects before i link to (where the orders cross, that need not be a
// partner of the nearest linked object).
std::vector<int> LinksOf(const CVoteRes& own, const CVSyncArray& ownLinks, const CVoteRes& other,
                         const CVSyncArray& otherLinks, int i) {
  const auto partners = ownLinks.Partners(i);
  std::vector<int> links(partners.begin(), partners.end());
  if (!links.empty() || !own.IsLineEndSpace(i)) return links;
  // The partners of the objects before i fill the index list up to where object i's would begin.
  const int* before = ownLinks.List();
  const int end = ownLinks.Entry(i).first;
  // Takes the highest partner, not the last listed, because links may cross: partners 0, 1, 3, 2
  // give 4. With nothing linked before i, object 0 is tried.
  const int next = end > 0 ? *std::max_element(before, before + end) + 1 : 0;
  if (next < other.GetCount() && !otherLinks.HasPartners(next) && other.IsLineEndSpace(next)) links.push_back(next);
  return links;
}

// False for an empty list, so an unlinked object that ends a word counts as a disagreement about
// the word end.
bool AnyEndsWord(const CVoteRes& res, std::span<const int> objects) {
  return std::ranges::any_of(objects, [&](int j) { return res.GetObj(j).EndsWord(); });
}

int FirstEngine(const CVoteRes* res) { return res && !res->IsEmpty() ? res->GetObj(0).Module() : -1; }

}  // namespace

void CompareLinkedCodes(const char16_t* a, const char16_t* b, TextSpan spanA, TextSpan spanB, int& level) {
  const std::u16string_view textA = spanA.length > 0 ? std::u16string_view(a + spanA.offset, spanA.length) : u"";
  const std::u16string_view textB = spanB.length > 0 ? std::u16string_view(b + spanB.offset, spanB.length) : u"";
  level = kAgreeNone;
  if (textA.size() == textB.size()) {
    bool differs = false;
    for (size_t k = 0; k < textA.size(); ++k) {
      if (textA[k] == textB[k]) {
        level = kAgreePartly;
      } else {
        differs = true;
        if (IsRoundOne(textA[k]) && IsRoundOne(textB[k])) level = kAgreeAlmost;
      }
    }
    if (!differs) level = kAgreeAll;
  } else if (textA.size() == 1) {
    // Texts of different length agree only through a single character: "f" against "fi" gives
    // kAgreeAlmost, "ab" against "abc" stays at kAgreeNone.
    if (textB.find(textA[0]) != std::u16string_view::npos) level = kAgreeAlmost;
  } else if (textB.size() == 1 && textA.find(textB[0]) != std::u16string_view::npos) {
    level = kAgreeAlmost;
  }
  const auto sure = [](std::u16string_view text) { return !text.empty() && (text[0] | 0x20) == kSureFirstUnit; };
  // Overrides every comparison above: one such text on either side is enough. Setting bit 0x20
  // first lets 0x2F4E and 0x2F6E both match.
  if (sure(textA) || sure(textB)) level = kAgreeAll;
}

void SetConfidenceLevel(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  Trace(LogModule::kVote, "SetConfidenceLevel()\n");
  CVoteSync* syncAB = synchs->getSynch(a, b, CVSynchManager::kHalfArea);
  if (!c) {
    SetConfidenceForTwoEngines(syncAB, a);
    return;
  }
  // No synchronisation of B with C is fetched; the three-engine pass compares them through the
  // objects of A that both link to.
  CVoteSync* syncAC = synchs->getSynch(a, c, CVSynchManager::kHalfArea);
  SetConfidenceForThreeEngines(syncAB, syncAC, a);
}

void SetConfidenceForTwoEngines(CVoteSync* syncAB, const CVoteRes* rated) {
  Trace(LogModule::kVote, "SetConfidenceForTwoEngines() started\n");
  const CVoteRes* otherResult = nullptr;
  const CVoteRes& a = rated ? *rated : *syncAB->GetA();
  const CVSyncArray& linksA = *syncAB->GetArray(&a, &otherResult);
  const CVSyncArray& linksB = *syncAB->GetArray(otherResult, nullptr);
  const CVoteRes& b = *otherResult;
  // The results are the vote's own working copies: rating them is what the vote asks for.
  CVoteRes& ra = const_cast<CVoteRes&>(a);
  CVoteRes& rb = const_cast<CVoteRes&>(b);
  // Drops B's earlier values but not its marks. The first A object linked to a B object then sets
  // the value, and later ones can only raise it: 20 followed by 0 stays 20.
  for (int j = 0; j < b.GetCount(); ++j) SetValue(rb.GetObj(j), kNotRated);
  bool previousDisagreed = false;
  // Runs backwards, so that a disagreement about a word end also counts against the object just
  // before it.
  for (int i = a.GetCount() - 1; i >= 0; --i) {
    const std::vector<int> links = LinksOf(a, linksA, b, linksB, i);
    const int level = LinkLevel(a, i, b, links);
    int value = kUnsure;
    if (links.size() == 1) {
      // One link: level 3 gives 0, levels 1 and 2 give 20, level 0 gives 90. No link or several
      // give 40, unless two partners both reach kAgreeAlmost.
      value = level == kAgreeAll ? kAgreed : level >= kAgreePartly ? kAlmost : kDisagreed;
    } else {
      value = level == kAgreeBothAlmost ? kAgreed : kUnsure;
    }
    const bool disagrees = a.GetObj(i).EndsWord() != AnyEndsWord(b, links);
    if (disagrees || previousDisagreed) {
      if (value == kAgreed) value = kAlmost;
      if (value == kUnsure) value = kDisagreed;
    }
    previousDisagreed = disagrees;
    SetValue(ra.GetObj(i), value);
    for (const int j : links) {
      CVoteObj& other = rb.GetObj(j);
      SetValue(other, Value(other) == kNotRated ? value : std::max(Value(other), value));
    }
  }
  const int engineA = FirstEngine(&a);
  const bool cappedEngine = engineA == kEngineAuto || engineA == kEngineSumbrak;
  // Runs after B's values have been taken from A's, so the cap lowers A's objects alone; their
  // partners keep the uncapped value.
  if (cappedEngine)
    for (int i = 0; i < a.GetCount(); ++i)
      if (IsCapped(a.GetObj(i).letter.language) && Value(a.GetObj(i)) > kLanguageCap)
        SetValue(ra.GetObj(i), kLanguageCap);
  const bool lumeqOther = FirstEngine(&b) == kEngineLumeq;
  for (int j = 0; j < b.GetCount(); ++j) {
    CVoteObj& other = rb.GetObj(j);
    if (Value(other) == kNotRated) SetValue(other, kDisagreed);
    if (cappedEngine && lumeqOther && IsCapped(other.letter.language)) SetValue(other, kDisagreed);
  }
  Trace(LogModule::kVote, "SetConfidenceForTwoEngines() finished\n");
}

void SetConfidenceForThreeEngines(CVoteSync* syncAB, CVoteSync* syncAC, const CVoteRes* rated) {
  Trace(LogModule::kVote, "SetConfidenceForThreeEngines() started\n");
  Trace(LogModule::kVote, "SetConfidenceForThreeFiles() loop\n");
  CVoteRes& a = const_cast<CVoteRes&>(rated ? *rated : *syncAB->GetA());
  const CVoteRes* bOther = nullptr;
  const CVoteRes* cOther = nullptr;
  const CVSyncArray& linksAB = *syncAB->GetArray(&a, &bOther);
  const CVSyncArray& linksBA = *syncAB->GetArray(bOther, nullptr);
  const CVSyncArray& linksAC = *syncAC->GetArray(&a, &cOther);
  const CVSyncArray& linksCA = *syncAC->GetArray(cOther, nullptr);
  CVoteRes& b = const_cast<CVoteRes&>(*bOther);
  CVoteRes& c = const_cast<CVoteRes&>(*cOther);
  for (CVoteRes* other : {&b, &c}) {
    const CVSyncArray& links = other == &b ? linksBA : linksCA;
    // Tags these spaces before the main loop, which may still rate them through LinksOf; the
    // closing pass gives kUnlinkedOther to those that still carry the tag.
    for (int j = 0; j + 1 < other->GetCount(); ++j)
      if (!links.HasPartners(j) && other->IsLineEndSpace(j)) SetValue(other->GetObj(j), kNotRated);
  }
  // 5 lies above every level and means that the current word has no linked object yet. Unlinked
  // objects, at level -1, leave these minimums unchanged.
  int minAB = 5;
  int minAC = 5;
  int wordA = 0;
  int wordB = 0;
  int wordC = 0;
  int pairB = 5;
  int pairC = 5;
  bool previousDisagreed = false;
  const auto pairLevel = [&](int i, const CVoteRes& other, std::span<const int> links, int& state) {
    int level = LinkLevel(a, i, other, links);
    if (links.size() == 1 && a.GetObjLength(i) == 1 && level == kAgreeAlmost && other.GetObjLength(links[0]) == 2) {
      // A two-character object that two one-character objects match counts as equal.
      level = kAgreeAll;
      state = state == 5 ? 2 : 5;
    }
    return level;
  };
  for (int i = 0; i < a.GetCount(); ++i) {
    const std::vector<int> lb = LinksOf(a, linksAB, b, linksBA, i);
    const std::vector<int> lc = LinksOf(a, linksAC, c, linksCA, i);
    const int nB = static_cast<int>(lb.size());
    const int nC = static_cast<int>(lc.size());
    const int lAB = pairLevel(i, b, lb, pairB);
    const int lAC = pairLevel(i, c, lc, pairC);
    if (lAB >= 0) minAB = std::min(minAB, lAB);
    if (lAC >= 0) minAC = std::min(minAC, lAC);
    int lBC = kAgreeNoLink;
    for (const int j : lb)
      for (const int k : lc) lBC = std::max(lBC, Level(b, j, c, k));
    const bool one = nB == 1 || nC == 1;
    const bool both = nB == 1 && nC == 1;
    const bool exact = lAB == kAgreeAll && lAC == kAgreeAll;
    const bool wA = a.GetObj(i).EndsWord();
    const bool wB = AnyEndsWord(b, lb);
    const bool wC = AnyEndsWord(c, lc);
    const bool agree = wA == wB && wA == wC;
    // These values and marks must be read before SetWhole below overwrites them. A B object linked
    // to two objects of A has already been rewritten when the second one reads it.
    const int eA = Value(a.GetObj(i));
    const bool mkA = (a.GetObj(i).letter.uncertainty & kMark) != 0;
    int eB = 0;
    int eC = 0;
    bool mkB = false;
    bool mkC = false;
    for (const int j : lb) {
      eB = std::max(eB, Value(b.GetObj(j)));
      mkB |= (b.GetObj(j).letter.uncertainty & kMark) != 0;
    }
    for (const int k : lc) {
      eC = std::max(eC, Value(c.GetObj(k)));
      mkC |= (c.GetObj(k).letter.uncertainty & kMark) != 0;
    }
    const bool anyPartly = lAB >= 1 || lAC >= 1 || lBC >= 1;
    // True when at least two of the three pairs reach kAgreePartly.
    const bool pairAgrees = (lAB >= 1 && (lBC >= 1 || lAC >= 1)) || (lAC >= 1 && lBC >= 1);
    int v = 80;
    if (both) {
      if (exact || pairAgrees) {
        v = 0;
      } else {
        // With "a" in A and B and "b" in C, only one pair agrees, but fully and with A, so v is
        // 50. If B and C agree against A, v is 70.
        v = lAB > 2 || lAC > 2 ? 50 : anyPartly ? 70 : 80;
      }
    } else if (one) {
      if (exact || pairAgrees) {
        v = 20;
      } else if ((nB == 0 && lAC == kAgreeAll) || (lAB == kAgreeAll && (nC == 0 || nB == 1)) ||
                 (nC == 1 && lAC == kAgreeAll)) {
        v = 40;
      } else {
        v = anyPartly ? 70 : 80;
      }
    } else {
      if (exact || pairAgrees) {
        v = 20;
      } else if (lAB < 1 && lAC < 1 && lBC > 2) {
        v = 30;
      } else {
        v = anyPartly ? 70 : 80;
      }
    }
    // The walk runs forwards here, so a word-end disagreement also weighs on the following object:
    // 0 becomes 20, 20 becomes 30, 70 and 80 end at 80.
    if (!agree || previousDisagreed) v = v == 0 ? 20 : std::min(v, 70) + 10;
    // The value that A's object brought along pulls v towards itself. A v of 0 stays 0 at eA 0,
    // becomes 10 for eA from 1 to 40 and 30 above that; a v of 80 drops to 70 up to eA 40 and
    // stays 80 above.
    if (eA == 0) {
      if (v > 20) v -= 10;
    } else if (eA <= 10) {
      if (v < 50) v += 10;
      if (v >= 61) v -= 10;
    } else if (eA <= 20) {
      if (v < 50) v += 10;
      if (v >= 71) v -= 10;
    } else if (eA <= 40) {
      if (v < 60) v += 10;
      if (v >= 71) v -= 10;
    } else if (eA <= 80) {
      if (v < 60) v = std::min(v, 30) + 30;
    } else {
      if (v < 60) {
        v = std::min(v, 30) + 30;
      } else if (v == 70) {
        v = 80;
      }
    }
    if (eB >= 99 && lAB == kAgreeAll && v < 70) v += 10;
    // C's own value lifts v to 40 at most and leaves larger ones alone. Without a link in C, eC is
    // 0 and acts like a C that was sure.
    if (eC == 0) {
      if (v == 10) v = 0;
    } else if (eC <= 20) {
    } else if (eC <= 60) {
      if (v == 0) v = 10;
    } else if (eC <= 80) {
      if (v < 30) v += 10;
    } else if (eC <= 90) {
      if (v < 30) v += 20;
    } else {
      if (v < 20) {
        v = 30;
      } else if (v <= 40) {
        v = 40;
      }
    }
    // The first matching case wins, so marks on all three count as A and B. Marks on A and B, or
    // on one of them alone, can only raise v; marks on B and C, or on C alone, can only lower it.
    // A with C raises 20 to 50 by one step and lowers 80.
    if (mkA && mkB) {
      if (v == 0) {
        v = 30;
      } else if (v < 40) {
        v += 20;
      } else if (v < 80) {
        v += 10;
      }
    } else if (mkA && mkC) {
      if (v >= 11 && v <= 59) {
        v += 10;
      } else if (v == 80) {
        v = 70;
      }
    } else if (mkB && mkC) {
      if (v > 60) v -= 10;
    } else if (mkA) {
      if (v < 20) {
        v += 20;
      } else if (v < 70) {
        v += 10;
      }
    } else if (mkB) {
      if (v < 50) v += 10;
    } else if (mkC) {
      if (v > 30) v -= 10;
    }
    SetWhole(a.GetObj(i), (mkA ? kMark : 0) + v);
    // Where B and C agree fully with each other, their objects get 50 at most while A's keeps v,
    // for example 70 for A and 50 for the others.
    const int others = both && lBC == kAgreeAll && v > 50 ? 50 : v;
    for (const int j : lb) SetWhole(b.GetObj(j), (mkB ? kMark : 0) + others);
    for (const int k : lc) SetWhole(c.GetObj(k), (mkC ? kMark : 0) + others);
    // A word that all three end together, with kAgreeAll as its lowest level on both sides, loses
    // its marks; the values already raised by them stay.
    if (wA && wB && wC && minAB == kAgreeAll && minAC == kAgreeAll) {
      const auto clear = [](CVoteRes& res, int from, int to) {
        for (int k = std::max(from, 0); k <= to && k < res.GetCount(); ++k) res.GetObj(k).letter.uncertainty &= ~kMark;
      };
      clear(a, wordA, i);
      if (!lb.empty()) clear(b, wordB, lb.back());
      if (!lc.empty()) clear(c, wordC, lc.back());
    }
    if (wA) {
      wordA = i + 1;
      wordB = !lb.empty() ? lb.front() + nB : (linksAB.List()[linksAB.Entry(i).first]);
      wordC = !lc.empty() ? lc.front() + nC : (linksAC.List()[linksAC.Entry(i).first]);
      minAB = minAC = 5;
    }
    previousDisagreed = !agree;
  }
  // Sumbrak (or the automatic engine) reads some languages far worse than the Tindral engine: cap its values.
  CVoteRes* results[] = {&a, &b, &c};
  CVoteRes* strong = nullptr;
  CVoteRes* tindral = nullptr;
  for (CVoteRes* res : results)
    if (!strong && FirstEngine(res) == kEngineSumbrak) strong = res;
  for (CVoteRes* res : results)
    if (!strong && FirstEngine(res) == kEngineAuto) strong = res;
  for (CVoteRes* res : results)
    if (!tindral && FirstEngine(res) == kEngineTnd) tindral = res;
  if (strong && tindral) {
    for (const int language : {LANG_RUS, LANG_HUN, LANG_POL, LANG_CZH}) {
      const auto count = [language](const CVoteRes& res) {
        int n = 0;
        for (int k = 0; k < res.GetCount(); ++k) n += res.GetObj(k).letter.language == language;
        return n;
      };
      const int inStrong = count(*strong);
      const int inTindral = count(*tindral);
      // Needs more than 10 extra objects and more than 1.3 times as many: 50 against 38 passes
      // (500 > 494), 50 against 39 does not (500 < 507).
      if (inStrong - inTindral > 10 && inStrong * 10 > inTindral * 13)
        for (int k = 0; k < strong->GetCount(); ++k)
          if (strong->GetObj(k).letter.language == language && Value(strong->GetObj(k)) > kLanguageCap)
            SetValue(strong->GetObj(k), kLanguageCap);
    }
  }
  for (CVoteRes* other : {&b, &c}) {
    const CVSyncArray& links = other == &b ? linksBA : linksCA;
    // Linked objects keep the values from the main loop, and so do unlinked line-end spaces that
    // it rated. The last object is left out, as in the loop that set the tags.
    for (int j = 0; j + 1 < other->GetCount(); ++j) {
      if (links.HasPartners(j)) continue;
      if (other->IsLineEndSpace(j) && Value(other->GetObj(j)) != kNotRated) continue;
      SetValue(other->GetObj(j), kUnlinkedOther);
    }
  }
  Trace(LogModule::kVote, "SetConfidenceForThreeEngines() finished\n");
}

}  // namespace velmora
