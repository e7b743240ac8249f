/*
 * Finds the bounds of words in vote results and judges them by letter boxes, flags and text. An
 * object index becomes a range through the two bounds functions; fill_good_words runs both to
 * collect words on which the PDF and recognition agree, and ScoreWord tests a range against those
 * lists, the speller and a count of digits. The lists must be filled before they can confirm a
 * word, and they point into the recognised text, which has to stay unchanged while they are used.
 * Letters also carry a dictionary flag that ScoreWord can set and fill_good_words reads.
 */
#include "recognition/pdfmerge/word_tools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "support/text.h"
#include "text/characters/classify.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {

// ---- Objects of a result ----

uint32_t ObjectScript(const CVoteRes& res, int i) {
  // Only the first unit decides, so an object of several units counts as one script. Empty text
  // takes the same path as a unit without a script and becomes Latin, which keeps it from breaking
  // a Latin word in the bounds functions.
  const std::u16string_view text = res.GetObjText(i);
  const uint32_t script = text.empty() ? 0 : classifyUni(text[0]) & kUniScriptMask;
  return script == 0 ? kUniLatin : script;
}

// Any index is accepted, negative or past the end, so callers can ask about i - 1 or i + 1 without
// testing the limits first.
bool IsSpaceObject(const CVoteRes& res, int i) { return i >= 0 && i < res.GetCount() && res.IsSingleSpace(i); }

LETTEREXT ObjectExt(const CVoteRes& res, int i) {
  const CVoteObj& obj = res[i];
  return obj.source ? obj.source->GetExt(obj.letter) : LETTEREXT();
}

bool HasSpaceAfter(const CVoteRes& res, int i) { return (ObjectExt(res, i).extFlags & kExtSpaceAfter) != 0; }

// How far the box of a letter that the PDF slants by its matrix reaches past the letter's advance. Such a box holds the
// letter's cell sheared: its foot leans back behind the pen by the slant over the descent, and its head forward past
// the advance by the slant over the ascent; an upright letter's box begins at its pen. A pixel of the lean behind is
// the rounding of the box and the pen.
SlantReach SlantReachOf(const CVoteObj& obj) {
  // Example: with the pen at 100 and the box starting at 94, behind is 100 - 94 - 1 = 5. An ascent
  // of 30 over a descent of 10 gives ahead = 5 * 30 / 10 = 15, and a box 40 wide accepts it
  // because 15 < 40 - 5.
  constexpr int kRounding = 1;
  if (!obj.source || obj.letter.ext == 0) return {};
  const LETTEREXT ext = obj.source->GetExt(obj.letter);
  // An origin of zero is taken as no recorded pen position, so nothing can be measured from it.
  if (ext.origin == 0) return {};
  const LETTER& letter = obj.letter;
  const int behind = ext.Origin().x - letter.left - kRounding;
  const int ascent = letter.baseLine - letter.top, descent = Bottom(letter) - letter.baseLine;
  // A slant steeper than a diagonal is none of a face drawn oblique, and the reach ahead leaves the advance in the
  // box: a letter whose pen stands farther in, as one drawn reflected, has no slant to measure.
  if (behind <= 0 || ascent <= 0 || descent <= 0 || behind > descent) return {};
  // The lean at the foot is scaled by ascent over descent, since a shear moves each point in
  // proportion to its distance from the baseline. The product is formed in 64 bits so that large
  // coordinates cannot overflow it.
  const auto ahead = static_cast<int>(int64_t{behind} * ascent / descent);
  return ahead < letter.width - behind ? SlantReach{behind, ahead} : SlantReach{};
}

// Gaps up to this share of a letter's height, in thousandths, are kerning: the letters on either side touch.
constexpr int kTouchingGapPerMille = 100;

bool TouchingInWord(const CVoteRes& pdf, int k) {
  // This test comes before pdf[k + 1] is read, so a letter that ends its word or line needs no
  // successor. For any other k the caller must make sure that k + 1 exists.
  if (pdf[k].EndsWord() || pdf[k].EndsLine() || HasSpaceAfter(pdf, k)) return false;
  const CVoteObj &left = pdf[k], &right = pdf[k + 1];
  if (IsVertical(left.letter)) {
    // A line turned a quarter runs along the page's rows: its letters share their columns, the gap lies between
    // their rows, and the width of the letters is their height across the line.
    const bool one_line = right.Left() < left.Right() && left.Left() < right.Right();
    const int across = std::max(left.Width(), right.Width());
    // Rows grow downwards, so in text that reads upward the next letter lies above this one and
    // the gap runs from its bottom to this letter's top.
    const int gap = ReadsUpward(left.letter) ? left.Top() - right.Bottom() : right.Top() - left.Bottom();
    return one_line && int64_t{1000} * std::abs(gap) <= int64_t{kTouchingGapPerMille} * across;
  }
  const bool one_line = right.Top() < left.Top() + left.Height() && left.Top() < right.Top() + right.Height();
  // The limit follows the taller letter: at a height of 30 the gap may be 3 pixels, as 1000 * 3 <=
  // 100 * 30. The absolute value applies the same limit to overlap, so boxes that overlap by 4 do
  // not count as touching.
  const int height = std::max(left.Height(), right.Height());
  return one_line && int64_t{1000} * std::abs(right.Left() - left.Right()) <= int64_t{kTouchingGapPerMille} * height;
}

bool HoldsIdeographsOrKana(std::u16string_view text) {
  return std::ranges::any_of(text, [](char16_t unit) {
    const uint32_t script = classifyUni(unit) & kUniScriptMask;
    return script == kUniCjk || script == kUniKana;
  });
}

bool EndsLineOrWord(const CVoteObj& obj) { return obj.EndsLine() || obj.EndsWord(); }

namespace {

// The fewest dots that make a leader: two dots apart may be an ellipsis set wide, or the end of a sentence and an
// abbreviation.
constexpr int kLeastLeaderDots = 3;

bool IsDotObject(const CVoteRes& res, int i) {
  // Out-of-range indexes are simply no dots, which lets the walks below step past either end of
  // the result.
  if (i < 0 || i >= res.GetCount()) return false;
  const std::u16string_view text = res.GetObjText(i);
  return text.size() == 1 && (text[0] == u'.' || text[0] == u'\u00B7' || text[0] == u'\u2024' || text[0] == u'\u2219');
}

// The next dot of the leader after the dot at i, past a space between them, or -1 where the run ends.
int NextLeaderDot(const CVoteRes& res, int i) {
  if (res[i].EndsLine()) return -1;
  // Two dots count as apart when one space lies between them or when the first carries a word end.
  // Only one space is skipped, so a second one ends the run, as does a space that ends its line.
  int next = i + 1;
  if (IsSpaceObject(res, next) && !res[next].EndsLine()) {
    ++next;
  } else if (!res[i].EndsWord()) {
    return -1;
  }
  return IsDotObject(res, next) ? next : -1;
}

}  // namespace

bool IsLeaderDot(const CVoteRes& res, int i) {
  if (!IsDotObject(res, i)) return false;
  // Example: in ". . ." with objects 0 to 4, starting at i = 2 the backward walk reaches dot 0 and
  // makes the count 2, then the forward walk reaches dot 4 and makes it 3. Both walks stop once
  // three dots are found.
  int first = i;
  int count = 1;
  // The run is walked backwards from i to its first dot, one dot or one dot and a space at a time.
  for (int before = first - 1; before >= 0 && count < kLeastLeaderDots; before = first - 1) {
    if (IsSpaceObject(res, before) && before > 0 && !res[before].EndsLine()) --before;
    // The forward rule is asked again from the earlier dot and must lead back to `first`, so both
    // directions agree on what separates two dots.
    if (!IsDotObject(res, before) || NextLeaderDot(res, before) != first) break;
    first = before;
    ++count;
  }
  // Counting forward starts at i rather than at `first`, because the dots between them are already
  // in the count.
  for (int at = i; count < kLeastLeaderDots;) {
    at = NextLeaderDot(res, at);
    if (at < 0) break;
    ++count;
  }
  return count >= kLeastLeaderDots;
}

namespace {

// The dot after the dot at i past one space between them on its line, or -1.
int NextSpacedDot(const CVoteRes& res, int i) {
  // Unlike NextLeaderDot, this needs a real space object; a word-end flag alone does not separate
  // the dots here.
  const int space = i + 1;
  if (res[i].EndsLine() || !IsSpaceObject(res, space) || res[space].EndsLine()) return -1;
  return IsDotObject(res, space + 1) ? space + 1 : -1;
}

// The dot before the dot at i past one space between them on its line, or -1.
int PreviousSpacedDot(const CVoteRes& res, int i) {
  const int space = i - 1;
  // A space at index 0 has no dot before it, so the smallest usable space index is 1.
  if (space < 1 || !IsSpaceObject(res, space) || res[space].EndsLine()) return -1;
  return IsDotObject(res, space - 1) && !res[space - 1].EndsLine() ? space - 1 : -1;
}

}  // namespace

bool LeaderRunsThroughPair(const CVoteRes& res, int i) {
  // The pair must share a line. The checks on both indexes also cover an i + 1 past the end.
  if (!IsDotObject(res, i) || !IsDotObject(res, i + 1) || res[i].EndsLine()) return false;
  const auto runs_on = [&](int dot) { return !res[dot].EndsWord() && !res[dot].EndsLine(); };
  int first = i;
  while (first > 0 && IsDotObject(res, first - 1) && runs_on(first - 1)) --first;
  int last = i + 1;
  while (runs_on(last) && IsDotObject(res, last + 1)) ++last;
  // The run must be bounded on both sides by a space, a line edge or an end of the result. Dots
  // glued to a title, as in "Title...", fail here because a letter stands directly before them.
  const bool apart = (first == 0 || IsSpaceObject(res, first - 1) || res[first - 1].EndsLine()) &&
                     (res[last].EndsLine() || last + 1 >= res.GetCount() || IsSpaceObject(res, last + 1));
  if (!apart) return false;
  int spaced = 0;
  const int run = last - first + 1;
  for (int at = PreviousSpacedDot(res, first); at >= 0 && run + spaced < kLeastLeaderDots;
       at = PreviousSpacedDot(res, at)) {
    ++spaced;
  }
  // Example: in ". .. ." the pair is a run of 2, the dot before it brings the total to 3, and this
  // loop has nothing left to do. While no spaced dot has been found it runs even for a run of
  // three, since the result needs at least one such dot.
  for (int at = NextSpacedDot(res, last); at >= 0 && (spaced == 0 || run + spaced < kLeastLeaderDots);
       at = NextSpacedDot(res, at)) {
    ++spaced;
  }
  // Requiring a spaced dot keeps a lone ellipsis out, although its three dots reach the minimum by
  // themselves.
  return spaced > 0 && run + spaced >= kLeastLeaderDots;
}

namespace {

uint16_t FirstUnit(const CVoteRes& res, int i) {
  const std::u16string_view text = res.GetObjText(i);
  return text.empty() ? 0 : text[0];
}

bool IsLineEndSpace(const CVoteRes& res, int i) { return IsSpaceObject(res, i) && res[i].EndsLine(); }

}  // namespace

// ---- Word bounds ----

int rec_word_bounds(const CVoteRes& res, int* position) {
  const int count = res.GetCount();
  const int p = *position;
  if (p >= count) {
    *position = count;
    return count;
  }
  // The script of the object at p is the reference for both directions, so the word extends only
  // over objects of that script and the spaces the walks may cross.
  const uint32_t script = ObjectScript(res, p);
  int start = p;
  if (!IsEastAsianScript(script) && p > 0) {
    while (start > 0) {
      // A space that follows a word end starts a range of its own. A space whose predecessor does
      // not end a word is crossed, so here a space object alone does not separate words.
      if (IsSpaceObject(res, start) && res[start - 1].EndsWord()) break;
      const int before = start - 1;
      if (IsSpaceObject(res, before)) {
        if (res[before].EndsLine()) break;
      } else if (ObjectScript(res, before) != script) {
        break;
      }
      start = before;
    }
  }
  // The backward walk may have stopped on spaces, so the word's first object is the first one
  // after them, but not beyond p.
  int first = start;
  while (first < p && IsSpaceObject(res, first)) ++first;
  // Everything from start to p is space, so the run of spaces is returned as its own range. A scan
  // over the result therefore receives spaces as separate items.
  if (first == p && IsSpaceObject(res, p)) {
    int next = p + 1;
    while (next < count && !EndsLineOrWord(res[next - 1]) && IsSpaceObject(res, next)) ++next;
    *position = next;
    return start;
  }
  // East Asian text is handed out one object at a time, since nothing in these objects marks where
  // its words end.
  if (IsEastAsianScript(script)) {
    *position = first + 1;
    return first;
  }
  int j = p;
  // Each way out leaves *position beyond p, which is what lets fill_good_words step through the
  // result without standing still. A line end without a space object does not stop the walk, so a
  // word broken over two lines stays in one range.
  for (;;) {
    // A space that ends its line is taken into the range, whereas a space after a word end is left
    // for the next call.
    if (IsLineEndSpace(res, j)) {
      *position = j + 1;
      break;
    }
    if (j > first && !IsSpaceObject(res, j) && ObjectScript(res, j) != script) {
      *position = j;
      break;
    }
    ++j;
    if (j >= count || (res[j - 1].EndsWord() && IsSpaceObject(res, j))) {
      *position = j;
      break;
    }
  }
  return first;
}

int pdf_word_bounds(const CVoteRes& res, int* position, int mode) {
  const int count = res.GetCount();
  const int p = *position;
  // At the end *position is left as it was, while rec_word_bounds sets it to the count.
  if (p >= count) return count;
  if (IsSpaceObject(res, p)) {
    int left = p;
    while (left > 0 && IsSpaceObject(res, left - 1) && !res[left - 1].EndsLine()) --left;
    int right = p + 1;
    while (right < count && !res[right - 1].EndsLine() && IsSpaceObject(res, right)) ++right;
    *position = right;
    return left;
  }
  const uint32_t script = ObjectScript(res, p);
  if (IsEastAsianScript(script)) {
    *position = p + 1;
    return p;
  }
  const uint32_t run = ObjectExt(res, p).runIndex;
  // Run and overlap tests apply only when their mode bits are set. The run index is taken from the
  // letter at p, so all letters of the word are compared with that one.
  const auto other_run = [&](int i) { return (mode & kPdfWordsSameRun) && ObjectExt(res, i).runIndex != run; };
  const auto overlaps_next = [&](int i) {
    return (mode & kPdfWordsOverlapEnd) && (ObjectExt(res, i).extFlags & kExtOverlapsNext);
  };
  int left = p;
  while (left > 0) {
    const int before = left - 1;
    // A word end or line end is enough to stop here, with or without a space object. The forward
    // walk applies the same tests between neighbours, so starting from any letter of a word gives
    // the same bounds.
    if (EndsLineOrWord(res[before]) || IsSpaceObject(res, before) || other_run(before) || overlaps_next(before) ||
        ObjectScript(res, before) != script) {
      break;
    }
    left = before;
  }
  int right = p + 1;
  while (right < count && !EndsLineOrWord(res[right - 1]) && !IsSpaceObject(res, right) && !other_run(right) &&
         !overlaps_next(right - 1) && ObjectScript(res, right) == script) {
    ++right;
  }
  *position = right;
  return left;
}

bool isStandaloneSymbol(const CVoteRes& res, int i, bool check_previous) {
  using merge_chars::kSymbols;
  using merge_chars::kWordEdges;
  // With check_previous, a symbol directly after a dash, quote, full stop or another edge
  // character is not counted as standing alone.
  if (check_previous && i > 0 && IsIn(kWordEdges, FirstUnit(res, i - 1))) return false;
  const std::u16string_view text = res.GetObjText(i);
  const bool ends = EndsLineOrWord(res[i]);
  if (text == u"TM" && ends) return true;
  if (text.size() != 1) return false;
  const char16_t unit = text[0];
  const int count = res.GetCount();
  if (IsIn(kSymbols, unit)) {
    if (ends) {
      return !IsIn(kWordEdges, unit) || i + 1 >= count || IsSpaceObject(res, i + 1) ||
             !IsIn(kWordEdges, FirstUnit(res, i + 1));
    }
    // A symbol that does not end its word still qualifies when a comma follows and closes the
    // word, as in "®,".
    if (unit != u',' && i + 1 < count && FirstUnit(res, i + 1) == u',' && EndsLineOrWord(res[i + 1])) return true;
  }
  const size_t bracket = merge_chars::kOpeningBrackets.find(unit);
  if (bracket != std::u16string_view::npos) {
    // An opening bracket qualifies only if its own closing bracket is the next object after any
    // spaces, as in "[ ]". The search does not go past a line end.
    int next = i + 1;
    while (next < count && IsSpaceObject(res, next) && !res[next - 1].EndsLine()) ++next;
    return next < count && FirstUnit(res, next) == merge_chars::kClosingBrackets[bracket];
  }
  return false;
}

bool hasAcronymAt(std::u16string_view word, int split) {
  constexpr std::u16string_view kAcronyms[] = {u"XML", u"xml", u"SQL", u"sql"};
  constexpr int kAcronymLength = 3;
  const int length = static_cast<int>(word.size());
  if (split + 1 >= length || length < kAcronymLength) return false;
  for (const std::u16string_view acronym : kAcronyms) {
    // `split` is the index of the last unit on the left, so a cut three-letter acronym starts at
    // split - 1 or at split. For "myXML" with split 2 the starts are 1 and 2, and "XML" is found
    // at 2; with split 1 they are 0 and 1, and nothing matches.
    for (int start = std::max(0, split - 1); start <= std::min(split + kAcronymLength, length) - kAcronymLength;
         ++start) {
      if (word.substr(static_cast<size_t>(start), kAcronymLength) == acronym) return true;
    }
  }
  return false;
}

namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsDecimal(std::u16string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char16_t c) { return IsAsciiDigit(c); });
}

// The top-level part of a host: two letters of one case, or one of the generic names.
bool IsTopLevelName(std::u16string_view part) {
  if (part.size() == 2) {
    const uint32_t a = classifyUni(part[0]);
    const uint32_t b = classifyUni(part[1]);
    // Mixed case is refused, so "end.He", a sentence end that lost its space, is not read as a
    // host.
    return (a & kUniLetter) && (b & kUniLetter) && ((a & kUniUpper) != 0) == ((b & kUniUpper) != 0);
  }
  if (part.size() < 3 || part.size() > 4) return false;
  constexpr std::u16string_view kGeneric[] = {u"com", u"org", u"gov", u"edu", u"info"};
  return std::ranges::any_of(kGeneric, [&](std::u16string_view name) { return EqualsNoCase(part, name); });
}

}  // namespace

bool is_web_address(std::u16string_view text) {
  while (!text.empty() && text.front() == u'(') text.remove_prefix(1);
  while (!text.empty() && IsIn(u".,;)", text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  bool email = false;
  std::u16string_view host = text;
  if (text.find(u':') != std::u16string_view::npos) {
    constexpr std::u16string_view kMailto = u"mailto:";
    constexpr std::u16string_view kSchemes[] = {u"http://", u"https://", u"ftp://"};
    if (StartsWithNoCase(text, kMailto)) {
      const std::u16string_view rest = text.substr(kMailto.size());
      // A bare prefix with nothing after it already counts as an address, and so does a bare
      // scheme below.
      if (rest.empty()) return true;
      const size_t at = rest.find(u'@');
      if (at == std::u16string_view::npos || at + 1 >= rest.size()) return false;
      email = true;
      host = rest.substr(at + 1);
    } else {
      const auto scheme =
          std::ranges::find_if(kSchemes, [&](std::u16string_view s) { return StartsWithNoCase(text, s); });
      // Text with a colon must begin with one of the known prefixes, so times, ratios and labels
      // such as "note:a.de" are rejected here.
      if (scheme == std::end(kSchemes)) return false;
      host = text.substr(scheme->size());
      if (host.empty()) return true;
    }
  } else {
    const size_t at = text.find(u'@');
    const bool plain_before =
        at != std::u16string_view::npos && at > 0 &&
        std::ranges::none_of(text.substr(0, at - 1), [](char16_t c) { return c == u'/' || c == u':'; });
    if (plain_before) {
      email = true;
      host = text.substr(at + 1);
      if (host.empty()) return false;
    }
  }
  // A path is cut off before the host is checked, but an e-mail address may not have one.
  if (const size_t slash = host.find(u'/'); slash != std::u16string_view::npos) {
    if (email) return false;
    host = host.substr(0, slash);
  }
  if (const size_t colon = host.rfind(u':'); colon != std::u16string_view::npos) {
    // What follows the last colon must be a port number; IsDecimal is false for empty text, so a
    // trailing colon fails.
    if (!IsDecimal(host.substr(colon + 1))) return false;
    host = host.substr(0, colon);
  }
  const size_t dot = host.rfind(u'.');
  return dot != std::u16string_view::npos && IsTopLevelName(host.substr(dot + 1));
}

// ---- Good words ----

namespace GOODWORDS {

int xlen_words_list::compare(const char16_t* const& a, const char16_t* const& b) const {
  // Exactly length_ units are read from each pointer, with no terminator expected, so both must
  // point to at least that many units.
  return CompareCodeStrings(std::u16string_view(a, static_cast<size_t>(length_)),
                            std::u16string_view(b, static_cast<size_t>(length_)));
}

bool xlen_words_list::Holds(const char16_t* word) const {
  return std::ranges::any_of(words, [&](const char16_t* held) { return compare(held, word) == 0; });
}

good_words::good_words() {
  // 25 - 2 + 2 gives 25 lists for lengths 2 to 26. List subtracts kShortest, so the lists must be
  // created in rising order with length 2 at index 0.
  constexpr int kLists = kLongest - kShortest + 2;  // the longest list is never filled
  lists_.reserve(kLists);
  for (int length = kShortest; length < kShortest + kLists; ++length) lists_.emplace_back(length);
}

}  // namespace GOODWORDS

namespace {

// List does no range check of its own, so lengths from text have to pass this test first.
bool InRange(int length) { return length >= GOODWORDS::kShortest && length <= GOODWORDS::kLongest; }

// Whether objects [first, end) of one side carry no difference that keeps them from being a confirmed word.
bool WordAgrees(const CVSyncArray& links, int first, int end) {
  for (int i = first; i < end; ++i) {
    const uint32_t kinds = links.Flags(i);
    if (kinds & (DIFF_TEXT | DIFF_UNLINKED)) return false;
    // A word-end difference is tolerated on the last object only; inside the word it would mean
    // that one side splits it.
    if (i + 1 < end && (kinds & DIFF_WORDEND)) return false;
  }
  return true;
}

}  // namespace

void fill_good_words(GOODWORDS::good_words& lists, const CVoteSync& sync) {
  const CVoteRes& pdf = *sync.GetA();
  const CVoteRes& rec = *sync.GetB();
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  const CVSyncArray& rec_links = *sync.GetLinksB();
  CVArray<int, int> rec_set;
  CVArray<int, int> pdf_set;
  for (int position = 0; position < rec.GetCount();) {
    const int start = rec_word_bounds(rec, &position);
    const int end = std::min(position, rec.GetCount());
    if (end <= start) break;
    bool usable = WordAgrees(rec_links, start, end);
    int confirmed = 0;
    for (int r = start; usable && r < end; ++r) {
      const uint32_t kinds = rec_links.Flags(r);
      if ((kinds & DIFF_ORDER) && (kinds & DIFF_MULTI)) usable = false;
      if (HasInfo(rec[r].letter, CHARINFO_IN_DICTIONARY)) ++confirmed;
    }
    // Words whose objects all carry the dictionary flag are passed over and get no entry in the
    // lists.
    if (!usable || confirmed == end - start) continue;
    rec_set.SetSize(0);
    for (int r = start; r < end; ++r) rec_set.Add(r);
    collectLinkedSets(rec_set, pdf_set, rec_links, pdf_links);
    // If following the links changed the size of the recognised set, the word is tied to objects
    // outside it and is not a match by itself.
    if (rec_set.GetCount() != end - start || pdf_set.IsEmpty()) continue;
    const int pdf_first = pdf_set[0];
    const int pdf_last = pdf_set[pdf_set.GetCount() - 1];
    // The linked PDF objects must be consecutive: for 5, 6, 8 the sum 5 + 3 = 8 differs from 8 + 1
    // = 9, so the word is skipped.
    if (pdf_first + pdf_set.GetCount() != pdf_last + 1) continue;
    int pdf_position = pdf_first;
    // The linked objects must be exactly one PDF word. Bounds that start earlier or end elsewhere
    // mean that only part of a word, or several words, were linked.
    if (pdf_word_bounds(pdf, &pdf_position, kPdfWordsSameRun | kPdfWordsOverlapEnd) != pdf_first ||
        pdf_position != pdf_last + 1 || !WordAgrees(pdf_links, pdf_first, pdf_last + 1)) {
      continue;
    }
    const std::u16string_view text = rec.GetRunText(start, end);
    const int length = static_cast<int>(text.size());
    if (!InRange(length)) continue;
    GOODWORDS::xlen_words_list& list = lists.List(length);
    // Only the pointer is stored, and a word that occurs again on the page is not entered twice.
    if (!list.Holds(text.data())) list.words.push_back(text.data());
  }
}

bool is_good_word(const GOODWORDS::good_words& lists, std::u16string_view word) {
  const int length = static_cast<int>(word.size());
  if (!InRange(length)) return false;
  if (lists.List(length).Holds(word.data())) return true;
  // Three is the smallest length whose trimmed form, 2, still has a list.
  constexpr int kShortestTrimmed = 3;
  // "word," has 5 units, so the list for 4 is searched; its comparison reads only 4 units, and the
  // comma is ignored without copying the text.
  return length >= kShortestTrimmed && IsIn(merge_chars::kWordEdges, word.back()) &&
         lists.List(length - 1).Holds(word.data());
}

// ---- Word scores ----

std::u16string NormalizeForCheck(std::u16string_view text) {
  // Each unit is replaced by exactly one other, so offsets into the original text, such as the one
  // from HyphenOffset, stay valid in the result.
  std::u16string plain(text);
  for (char16_t& unit : plain) {
    if (unit == 0) {
      unit = CODE_REJECTED;
    } else if (IsIn(merge_chars::kSingleQuotes, unit)) {
      unit = u'\'';
    } else if (IsIn(merge_chars::kDoubleQuotes, unit)) {
      unit = u'"';
    } else if (IsIn(merge_chars::kDashes, unit)) {
      unit = u'-';
    }
  }
  return plain;
}

int HyphenOffset(const CVoteRes& res, int first, int end) {
  // The last object is left out, because a hyphen there has no second part of the word after it.
  // For "ab-cd" with one unit per object and the line ending at the hyphen, the result is 2 + 1 -
  // 1 - 0 = 2.
  for (int j = first + 1; j + 1 < end; ++j) {
    const std::u16string_view text = res.GetObjText(j);
    if (res[j].EndsLine() && !text.empty() && IsIn(merge_chars::kHyphens, text.back())) {
      return res.GetObjOffset(j) + static_cast<int>(text.size()) - 1 - res.GetObjOffset(first);
    }
  }
  return 0;
}

bool PassesShortWordRule(std::u16string_view word, ShortWordRule rule) {
  constexpr int kLongEnough = 4;
  constexpr int kShortWord = 4;
  constexpr int kShortWordLetters = 3;
  const wc census = CAsianChrExpert().MapWord(word);
  const int length = static_cast<int>(word.size());
  // Letters must outnumber digits, which also rejects empty text. After that, four letters are
  // enough, or three in a word of at most four units; a two-letter word such as "of" passes under
  // rule A only.
  if (census.letters <= census.digits) return false;
  if (census.letters >= kLongEnough || (length <= kShortWord && census.letters == kShortWordLetters)) return true;
  return rule == ShortWordRule::kA && census.letters == length;
}

int ScoreWord(CVoteRes& res, int first, int end, const GOODWORDS::good_words& lists, CVSpellExpert& speller,
              ShortWordRule rule, bool mark_good, bool links_count) {
  if (end <= first) return kNoWord;
  for (int i = first; i < end; ++i) {
    if (IsSpaceObject(res, i)) return kNoWord;
  }
  const std::u16string_view text = res.GetRunText(first, end);
  if (text.empty() || static_cast<int>(text.size()) > kMaxCheckedWord) return kNoWord;
  // The order of the tests decides the score when several would match: links come before listed
  // words, and those before the dictionary. Links and listed words are compared in the raw text,
  // as the lists hold it.
  if (links_count && is_web_address(text)) return kLinkWord;
  if (is_good_word(lists, text)) return kGoodWord;
  const std::u16string plain = NormalizeForCheck(text);
  // The short-word rule runs first, so words with too few letters never reach the speller.
  if (PassesShortWordRule(plain, rule) &&
      speller.CheckHyphenWord(&res, first, plain.data(), static_cast<int>(plain.size()),
                              HyphenOffset(res, first, end))) {
    if (mark_good) {
      // Only a dictionary hit sets the flag, which changes res; a later fill_good_words on the
      // same result will then skip the word.
      for (int i = first; i < end; ++i) SetInfo(res[i].letter, CHARINFO_IN_DICTIONARY);
    }
    return kDictionaryWord;
  }
  const wc census = CAsianChrExpert().MapWord(plain);
  constexpr int kOtherUnitsOfANumber = 3;
  const int length = static_cast<int>(plain.size());
  // At most three units besides the digits are allowed: "12.5%" has 5 units and 3 digits, and 5 -
  // 3 <= 3 holds, while "1-2-3-4-5" has 9 units and 5 digits, and 9 - 3 exceeds 5.
  return census.letters == 0 && census.digits > 0 && length - kOtherUnitsOfANumber <= census.digits ? kNumberWord
                                                                                                    : kNoWord;
}

}  // namespace velmora
