/*
 * Walks the text differences between two results and rules on each linked pair of objects where
 * either side holds a quote or a bracket. Conduct picks the pair, asks QuoteVerdict or
 * BracketVerdict, and turns the answer into an objection or a note. Both verdicts mostly look for
 * the mark's partner at the other end of the quoted or bracketed text and favour the reading that
 * fits it. They read the results and link entries that Prepare stored, so Prepare has to run
 * first. They may also widen the runs on both sides beyond the single pair they were given.
 */
#include "vote/agents/quotes_agent.h"

#include <algorithm>

#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kDoubleQuote = u'"';
constexpr char16_t kGrave = u'`';
constexpr char16_t kLowQuote = u'\u201E';
constexpr int kMaxQuotesPassed = 3;
constexpr int kMaxBracketsPassed = 4;
// An object stands apart from the next when its left edge and four widths do not reach the next one.
constexpr int kApartWidths = 4;

enum MarkKind { kNoMark = 0, kQuoteMark = 1, kBracketMark = 2 };

bool IsQuote(char16_t c) { return c == kApostrophe || c == kDoubleQuote || c == kGrave; }
bool Opens(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }
bool Closes(char16_t c) { return c == u')' || c == u']' || c == u'}'; }
bool IsBracket(char16_t c) { return Opens(c) || Closes(c); }
bool Pair(char16_t x, char16_t y) {
  const auto ordered = [](char16_t o, char16_t c) {
    return (o == u'(' && c == u')') || (o == u'[' && c == u']') || (o == u'{' && c == u'}');
  };
  return ordered(x, y) || ordered(y, x);
}

// The first mark in the text decides, so a bracket followed by a quote counts as a bracket.
int KindOf(std::u16string_view text) {
  for (const char16_t c : text) {
    if (IsQuote(c)) return kQuoteMark;
    if (IsBracket(c)) return kBracketMark;
  }
  return kNoMark;
}

bool HasEnds(const CVoteObj& obj) { return (obj.Flags() & kVoteLineOrWordEnd) != 0; }

// Gives 0 outside the text, so callers can look at the neighbours of the first and last character
// without a check.
char16_t CharAt(const CVoteRes& res, int offset) {
  return offset >= 0 && offset < res.GetTextLength() ? res.GetText()[offset] : 0;
}
// Gives 0 for an index out of range and for an object without text.
char16_t FirstChar(const CVoteRes& res, int i) {
  return i >= 0 && i < res.GetCount() && res.GetObjLength(i) > 0 ? res.GetText()[res.GetObjOffset(i)] : 0;
}

// Where a character stands in its word: at its start, at its end (a quote that is a word of its own is both), or
// inside.
struct CharPlace {
  bool begins;
  bool ends;
};

// The object before a beginning mark must carry a line or word end, unless a space or the start of
// the text precedes the mark. Punctuation may follow an ending one: in "dogs'." the word end lies
// on the full stop, yet the quote counts as ending the word.
CharPlace PlaceOf(const CVoteRes& res, const CVChrExpert& chr, int offset) {
  const int object = res.GetObjFromString(offset, 0);
  const CVoteObj& obj = res.GetObj(std::min(object, res.GetCount() - 1));
  const bool begins = offset == 0 || CharAt(res, offset - 1) == u' ' ||
                      (object > 0 && offset == res.GetObjOffset(object) && HasEnds(res.GetObj(object - 1)));
  const bool nextEnds = object + 1 < res.GetCount() && HasEnds(res.GetObj(object + 1));
  const bool ends =
      HasEnds(obj) || (nextEnds && chr.IsPunct(CharAt(res, offset + 1))) || offset + 1 >= res.GetTextLength();
  return {begins, ends};
}

// An opening quote begins a word without ending one.
bool Opening(const CharPlace& place) { return place.begins && !place.ends; }

// The partner of the mark at `offset`: walking away from it over the marks that `is_mark` accepts, those that
// `deepens` names deepen the nesting and another at depth 0 is the partner. -1 after more than `most_passed` marks or
// at the end of the text.
template <class IsMark, class Deepens>
int PartnerMark(const CVoteRes& res, int offset, bool forward, int most_passed, IsMark is_mark, Deepens deepens) {
  // For brackets, going forward from offset 0 in "(a(b)c)": the one at 2 raises the depth to 1,
  // the one at 4 lowers it to 0, and the one at 6 is the partner.
  int depth = 0;
  int passed = 0;
  for (int o = forward ? offset + 1 : offset - 1; o >= 0 && o < res.GetTextLength(); o += forward ? 1 : -1) {
    const char16_t c = CharAt(res, o);
    if (!is_mark(c)) continue;
    // The limit counts nested marks and the partner itself, so with a limit of 3 a partner that is
    // the fourth mark is not found.
    if (++passed > most_passed) return -1;
    if (deepens(o, c)) {
      ++depth;
    } else if (depth == 0) {
      return o;
    } else {
      --depth;
    }
  }
  return -1;
}

// Opening quotes deepen the nesting (backwards, the roles swap).
int PartnerQuote(const CVoteRes& res, const CVChrExpert& chr, int offset, bool forward, char16_t q1, char16_t q2) {
  return PartnerMark(
      res, offset, forward, kMaxQuotesPassed, [&](char16_t c) { return c == q1 || c == q2; },
      [&](int o, char16_t) {
        // A quote character looks the same at both ends, so its place in the word tells whether it
        // opens.
        const bool opening = Opening(PlaceOf(res, chr, o));
        return forward ? opening : !opening;
      });
}

// Accepts a bracket of another shape as partner, so "(a]" yields the "]"; the caller checks with
// Pair whether the shapes match.
int PartnerBracket(const CVoteRes& res, int offset, bool forward) {
  return PartnerMark(res, offset, forward, kMaxBracketsPassed, IsBracket,
                     [&](int, char16_t c) { return forward ? Opens(c) : Closes(c); });
}

// With left edge 100 and width 10, the next object must start at 140 or later. The last object has
// no neighbour and never stands apart.
bool StandsApart(const CVoteRes& res, int i) {
  return i + 1 < res.GetCount() &&
         res.GetObj(i).Left() + kApartWidths * res.GetObj(i).Width() <= res.GetObj(i + 1).Left();
}

}  // namespace

CVoteAgent* CVAgentQuotes::Create() { return new CVAgentQuotes(); }

// Keeps pointers to the results and link entries, so these must outlive the calls to the verdicts.
void CVAgentQuotes::Prepare(CVoteRes* a, CVoteRes* b, const CVSyncArray* sideA, const CVSyncArray* sideB) {
  SetResults(a, b, nullptr);
  sideA_ = sideA;
  sideB_ = sideB;
}

bool CVAgentQuotes::Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  (void)c;
  CVoteSync* sync = synchs->getSynch(a, b, CVSynchManager::kHalfArea);
  const CVoteRes* other = nullptr;
  // GetArray also reports the result on the far side of the links, which takes the part of B from
  // here on.
  const CVSyncArray* sideA = sync->GetArray(a, &other);
  Prepare(a, const_cast<CVoteRes*>(other), sideA, sync->GetArray(other, nullptr));
  if (a->IsEmpty() || other->IsEmpty()) return true;
  CGetVSync& view = *sync;
  if (!view.HasDifferences()) return true;
  const CVChrExpert chr;
  CVSpellExpert spell(*a, true);
  const CVoteRes& ra = *a_;
  const CVoteRes& rb = *b_;
  // Whether an objection already covers or meets a run, or takes the same run of B (a mark takes none of B, a
  // deletion nothing at all, so each clashes with any earlier one of its kind).
  const auto clashes = [&](int aFirst, int aCount, int bFirst, int bCount) {
    for (const CVObjection& o : objections_) {
      if (o.first == aFirst && o.count == aCount) return true;
      if (o.sourceFirst == bFirst && o.sourceCount == bCount) return true;
      if (std::max(o.first, aFirst) < std::min(o.End(), aFirst + aCount)) return true;
      if (std::max(o.sourceFirst, bFirst) < std::min(o.sourceFirst + o.sourceCount, bFirst + bCount)) return true;
    }
    return false;
  };
  for (int d = 0; d < view.GetRunCount(); ++d) {
    if (!(view.GetDiffType(d) & DIFF_TEXT)) continue;
    int count = 0;
    const int first = view.GetDiff(d, ra, count);
    for (int i = first; i < first + count; ++i) {
      // An object without a partner is skipped, because the verdicts need a first linked object of
      // B.
      if (!sideA_->Has(i, DIFF_TEXT) || !sideA_->HasPartners(i)) continue;
      const int j = sideA_->FirstPartner(i);
      const int kA = KindOf(ra.GetObjText(i));
      const int kB = KindOf(rb.GetObjText(j));
      if (kA == kNoMark && kB == kNoMark) continue;
      int aFirst = i;
      int aCount = 1;
      int bFirst = j;
      int bCount = 1;
      int verdict = kUndecided;
      if (kA == kQuoteMark) {
        const int offset = ra.GetObjOffset(i);
        const char16_t qa = FirstChar(ra, i);
        const CharPlace place = PlaceOf(ra, chr, offset);
        // An apostrophe inside a word is part of it.
        if (qa == kApostrophe && !place.begins && !place.ends) {
          const char16_t nextChar = CharAt(ra, offset + 1);
          const bool nextEnds = i + 1 < ra.GetCount() && HasEnds(ra.GetObj(i + 1));
          // An apostrophe as in "don't" is left alone, but one followed by another apostrophe goes
          // on, since the two may be a double quote read in halves.
          if (nextChar != kApostrophe && !(nextEnds && chr.IsPunct(nextChar))) continue;
        }
        verdict = QuoteVerdict(i, j, &aFirst, &aCount, &bFirst, &bCount);
        // A grave accent at the edge of a word may be an opening quote that B does not read as one.
        if (verdict == kTakeB && qa == kGrave && (place.begins || place.ends) && kB != kBracketMark &&
            FirstChar(rb, j) != kLowQuote && FirstChar(rb, j) != kDoubleQuote) {
          AddNote(i, 1, j, 1);
          continue;
        }
        // A has a quote and a space where B has just a space. Deleting the quote alone gives B's
        // reading and leaves A's own space untouched, so the objection covers one object while the
        // loop steps over both.
        if (verdict == kTakeB && aCount == 2 && CharAt(ra, ra.GetObjOffset(aFirst) + 1) == u' ' && bCount == 1 &&
            rb.IsSingleSpace(bFirst)) {
          if (!clashes(i, 1, -1, 0)) AddObjection(i, 1, -1, 0);
          i = aFirst + aCount - 1;
          continue;
        }
      } else if (kA == kBracketMark || kB == kBracketMark) {
        verdict = BracketVerdict(&spell, i, j, &aFirst, &aCount, &bFirst, &bCount);
      } else {
        // B alone has a quote here. QuoteVerdict expects one at the start of A's object, so the
        // place is just noted.
        AddNote(i, 1, j, 1);
        continue;
      }
      if (verdict == kTakeB) {
        if (!clashes(aFirst, aCount, bFirst, bCount)) AddObjection(aFirst, aCount, bFirst, bCount);
        // Steps over the run even when a clash kept the objection out. A widened run may start
        // before i, and the maximum keeps the loop from going back.
        i = std::max(i, aFirst + aCount - 1);
      } else if (verdict == kKeepA) {
        // The mark changes no text; it covers A's run so that later objections to it clash.
        if (!clashes(aFirst, aCount, 0, 0)) AddObjection(aFirst, aCount, 0, 0);
        i = std::max(i, aFirst + aCount - 1);
      } else {
        AddNote(i, 1, j, 1);
      }
    }
  }
  return true;
}

// Tries four things in turn: a run of several quotes, one apostrophe split in two, the mark's
// place in its word, and its partner. The outputs start as the single pair a and b; the first two
// steps alone widen them.
int CVAgentQuotes::QuoteVerdict(int a, int b, int* aFirst, int* aCount, int* bFirst, int* bCount) const {
  const CVoteRes& ra = *a_;
  const CVoteRes& rb = *b_;
  const CVChrExpert chr;
  *aFirst = a;
  *aCount = 1;
  *bFirst = b;
  *bCount = 1;
  const char16_t qa = FirstChar(ra, a);
  const char16_t qb = FirstChar(rb, b);
  const int offsetA = ra.GetObjOffset(a);

  // A run of quote characters.
  int runLength = 0;
  while (IsQuote(CharAt(ra, offsetA + runLength))) ++runLength;
  if (runLength >= 2) {
    // The run is counted in characters, but links belong to objects; this is the end of the object
    // that holds the last quote.
    const int runEnd = ra.GetObjFromString(runLength - 1, a) + 1;
    int objects = 0;
    while (a + objects < runEnd && sideA_->Has(a + objects, DIFF_TEXT)) ++objects;
    int mappedFirst = 0;
    int mappedCount = 0;
    // The mapping goes to locals first, so when it fails the outputs still describe the single
    // pair for the steps below.
    if (objects >= 2 && getMappedRange2(*sideA_, &mappedFirst, &mappedCount, a, objects)) {
      *aCount = objects;
      *bFirst = mappedFirst;
      *bCount = mappedCount;
      const std::u16string_view bText = rb.GetRunText(mappedFirst, mappedFirst + mappedCount);
      const int quotesB = static_cast<int>(std::ranges::count_if(bText, IsQuote));
      // Two quotes set wide apart are two marks, and B has merged them into one object.
      if (mappedCount == 1 && objects == 2 && StandsApart(ra, a)) return kKeepA;
      if (mappedCount == 2 && objects == 1 && StandsApart(rb, mappedFirst)) return kTakeB;
      if (quotesB == 0) return kUndecided;
      // The reading with fewer quote characters wins: two apostrophes in A against one double
      // quote in B give 1 < 2, so B is taken. Three quotes in B would keep A.
      if (quotesB < runLength) return kTakeB;
      if (quotesB > runLength) return kKeepA;
      return kUndecided;
    }
  }

  // One apostrophe read as two objects by A and as one by B.
  if (!sideA_->Has(a, DIFF_ORDER) && (qa == kApostrophe || qa == kGrave)) {
    int mappedFirst = 0;
    int mappedCount = 0;
    int backFirst = 0;
    int backCount = 0;
    // The link has to be one to two: A's object maps to a single object of B, which maps back to
    // two of A. B's character must also equal one of the two that A read, or the merge is not
    // believed.
    if (getMappedRange2(*sideA_, &mappedFirst, &mappedCount, a, 1) && mappedCount == 1 &&
        getMappedRange(*sideB_, &backFirst, &backCount, mappedFirst, 1) && backCount == 2 &&
        (FirstChar(rb, mappedFirst) == qa || FirstChar(rb, mappedFirst) == CharAt(ra, offsetA + 1))) {
      *aFirst = a;
      *aCount = 2;
      *bFirst = mappedFirst;
      *bCount = 1;
      return kTakeB;
    }
  }

  const CharPlace place = PlaceOf(ra, chr, offsetA);
  if (!place.begins && !place.ends) {
    // Inside a word an apostrophe is likelier than a grave accent, so B's is taken over A's after
    // a letter.
    if (a > 0 && qb == kApostrophe && chr.IsAlpha(CharAt(ra, offsetA - 1)) && qa == kGrave) return kTakeB;
    // The next test looks at the character before B's object, which the first object does not
    // have.
    if (b < 1) return kUndecided;
    if (chr.IsAlpha(CharAt(rb, rb.GetObjOffset(b) - 1)) && qa == kApostrophe && qb == kGrave) return kKeepA;
    return kUndecided;
  }
  // At the start of a word the preference turns round: the grave accent is believed as an opening
  // quote, whichever side read it.
  if (place.begins) {
    if (qb == kApostrophe && qa == kGrave) return kKeepA;
    if (qa == kApostrophe && qb == kGrave) return kTakeB;
  }
  // A mark that begins a word looks ahead for its partner, one that merely ends a word looks back.
  const bool forward = place.begins;
  const bool quoteA = IsQuote(qa);
  const bool quoteB = IsQuote(qb);
  // Either side's quote character is accepted as partner, since the far end may have been read in
  // the other way too.
  int pa = quoteA ? PartnerQuote(ra, chr, offsetA, forward, qa, quoteB ? qb : qa) : -1;
  int pb = quoteB ? PartnerQuote(rb, chr, rb.GetObjOffset(b), forward, quoteA ? qa : qb, qb) : -1;
  char16_t partnerA = pa >= 0 ? CharAt(ra, pa) : 0;
  char16_t partnerB = pb >= 0 ? CharAt(rb, pb) : 0;
  // With a quote on one side only, the other side's partner is what lies at the found partner's place.
  if (quoteA != quoteB) {
    if (quoteA && pa >= 0) {
      const int object = ra.GetObjFromString(pa, 0);
      // Without a link at the far end there is nothing to compare the partner with.
      if (sideA_->Has(object, DIFF_UNLINKED) || !sideA_->HasPartners(object)) return kUndecided;
      partnerB = FirstChar(rb, sideA_->FirstPartner(object));
    } else if (quoteB && pb >= 0) {
      const int object = rb.GetObjFromString(pb, 0);
      if (sideB_->Has(object, DIFF_UNLINKED) || !sideB_->HasPartners(object)) return kUndecided;
      partnerA = FirstChar(ra, sideB_->FirstPartner(object));
    }
  }
  // Both results must read the same character at the far end; the side whose quote here equals it
  // wins. With A reading an apostrophe and B a double quote before a word that both close with a
  // double quote, B is taken.
  if (partnerA != 0 && partnerA == partnerB) {
    if (qa == partnerA) return kKeepA;
    if (qb == partnerA) return kTakeB;
  }
  return kUndecided;
}

// Sets the runs by mapping to B and back, then looks for the partner bracket on both sides. A side
// wins when its two brackets match in shape and the other side's do not, or when the other side
// finds no partner but the far end still looks like a bracket.
int CVAgentQuotes::BracketVerdict(CVSpellExpert* spell, int a, int b, int* aFirst, int* aCount, int* bFirst,
                                  int* bCount) const {
  const CVoteRes& ra = *a_;
  const CVoteRes& rb = *b_;
  *aFirst = a;
  *aCount = 1;
  *bFirst = b;
  *bCount = 1;
  if (sideB_->Has(b, DIFF_ORDER)) return kUndecided;
  if (!getMappedRange2(*sideA_, bFirst, bCount, a, 1)) return kUndecided;
  // Mapping back takes in every object of A linked to B's run, so that a replacement leaves no
  // half of a split character behind.
  if (!getMappedRange(*sideB_, aFirst, aCount, *bFirst, *bCount)) return kUndecided;
  const char16_t qa = FirstChar(ra, a);
  const char16_t qb = FirstChar(rb, b);
  int pa = -1;
  int pb = -1;
  if (IsBracket(qa)) {
    pa = PartnerBracket(ra, ra.GetObjOffset(a), Opens(qa));
    // A's bracket sets the direction on both sides, so that the two partners can be compared.
    pb = PartnerBracket(rb, rb.GetObjOffset(b), Opens(qa));
  } else {
    if (!IsBracket(qb)) return kUndecided;
    // A's reading is a word of its own, such as "(ab" read as "lab": then B's bracket is doubtful.
    int pos = a;
    // GetWordSP returns the word's first object and moves pos to its end, so the word is the range
    // from wordFirst up to pos.
    const int wordFirst = ra.GetWordSP(&pos);
    const std::u16string_view word = ra.GetRunText(wordFirst, pos);
    const CVChrExpert chr;
    int letters = 0;
    bool plain = !word.empty();
    for (size_t k = 0; k < word.size(); ++k) {
      if (chr.IsAlpha(word[k])) {
        // A bracket is tolerated as the first character alone; any other character that is not a
        // letter makes the word unfit for the spelling check.
        ++letters;
      } else if (!(k == 0 && IsBracket(word[k]))) {
        plain = false;
      }
    }
    // A single letter proves too little, so at least two are needed before the spelling can speak
    // for A.
    if (plain && letters >= 2 && spell && spell->CheckWord(&ra, wordFirst, nullptr, pos - wordFirst, 0))
      return kUndecided;
    // A has no bracket here, so pa stays -1 and the outcome can only be B's reading or undecided.
    pb = PartnerBracket(rb, rb.GetObjOffset(b), Opens(qb));
  }
  const auto firstLinked = [](const CVoteRes& res, const CVSyncArray& side, const CVoteRes& other, int offset) {
    const int object = res.GetObjFromString(offset, 0);
    return side.HasPartners(object) ? FirstChar(other, side.FirstPartner(object)) : char16_t{0};
  };
  const bool pairA = pa >= 0 && Pair(qa, CharAt(ra, pa));
  const bool pairB = pb >= 0 && Pair(qb, CharAt(rb, pb));
  if (pa >= 0 && pb >= 0) {
    const int objectA = ra.GetObjFromString(pa, 0);
    const int objectB = rb.GetObjFromString(pb, 0);
    // The partners must be linked to each other; otherwise the two searches ended at different
    // places on the page and cannot be compared.
    if (!sideA_->HasPartners(objectA) || sideA_->FirstPartner(objectA) != objectB) return kUndecided;
    // With "(ab)" in A and "[ab)" in B just A's brackets match, so A stands. When both or neither
    // match, shape cannot decide.
    if (pairA && !pairB) return kKeepA;
    if (pairB && !pairA) return kTakeB;
    return kUndecided;
  }
  if (pa >= 0) {
    const int objectA = ra.GetObjFromString(pa, 0);
    // A's partner counts if B has a bracket of some shape at that place. If the partner has no
    // link, B's own bracket at the near end has to do.
    if (pairA &&
        ((sideA_->Has(objectA, DIFF_UNLINKED) && IsBracket(qb)) || IsBracket(firstLinked(ra, *sideA_, rb, pa))))
      return kKeepA;
    return kUndecided;
  }
  if (pb >= 0) {
    const int objectB = rb.GetObjFromString(pb, 0);
    if (pairB &&
        ((sideB_->Has(objectB, DIFF_UNLINKED) && IsBracket(qa)) || IsBracket(firstLinked(rb, *sideB_, ra, pb))))
      return kTakeB;
  }
  return kUndecided;
}

}  // namespace velmora
