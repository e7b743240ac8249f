/*
 * Tests that judge words, spaces and shapes from object boxes, texts and links. The title test
 * looks past stop words on both sides of a word, and spaceAfterDisagrees follows links to compare
 * a word boundary in two results. runShapeScore walks a run once and keeps running means per width
 * and height class, so each object is judged only against those before it and the order of the run
 * matters. Higher scores mean more sizes that do not fit their neighbours.
 */
#include "vote/spellagent/word_tests.h"

#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "vote/spellagent/spell_agent.h"

namespace velmora {

using namespace spellagent;

namespace {

constexpr std::array<std::u16string_view, 12> kEnglishStopWords = {u"of",  u"in", u"is", u"on", u"and", u"the",
                                                                   u"for", u"a",  u"by", u"or", u"its", u"an"};

// What a neighbouring word says about a title: its first letter upper-case, a numbered item "(1", or neither.
enum class Neighbour { kOther, kUpper, kNumbered };

// Looks one character further when the word opens with something other than a letter: "(1" is
// numbered, while "(A" and a quoted "Title" count as upper-case.
Neighbour judgeNeighbour(std::u16string_view word) {
  if (word.empty()) return Neighbour::kOther;
  char16_t first = word.front();
  if (ChrUIsAlpha(first)) return ChrUIsUpper(first) ? Neighbour::kUpper : Neighbour::kOther;
  if (first == u'(' && word.size() > 1 && word[1] == u'1') return Neighbour::kNumbered;
  if (word.size() > 1 && ChrUIsUpper(word[1])) return Neighbour::kUpper;
  return Neighbour::kOther;
}

// Leaves the current word, crosses the spaces and judges the next word. Stop words are passed
// over: in "Rules of Evidence", starting from "Rules", it is "Evidence" that gets judged.
Neighbour rightNeighbour(const CVoteRes& res, int next) {
  int n = count(res);
  int p = next;
  for (;;) {
    while (p < n && !isLoneSpace(res, p)) ++p;
    while (p < n && isLoneSpace(res, p)) ++p;
    // With no further word the last object is judged instead, which may belong to the starting
    // word itself.
    if (p >= n) p = n - 1;
    int end = p;
    int start = wordAt(res, p, &end);
    std::u16string_view text = runText(res, start, end);
    // Moving on only when end lies beyond p guarantees progress, so the loop must finish.
    if (isEnglishStopWord(text) && end < n && end > p) {
      p = end;
      continue;
    }
    return judgeNeighbour(text);
  }
}

Neighbour leftNeighbour(const CVoteRes& res, int wordStart) {
  int p = wordStart - 1;
  for (;;) {
    while (p > 0 && !isLoneSpace(res, p)) --p;
    while (p > 0 && isLoneSpace(res, p)) --p;
    int end = p;
    int start = wordAt(res, p, &end);
    std::u16string_view text = runText(res, start, end);
    // start - 1 < p plays the same part as the progress check to the right: each round must move
    // left.
    if (isEnglishStopWord(text) && start > 0 && start - 1 < p) {
      p = start - 1;
      continue;
    }
    return judgeNeighbour(text);
  }
}

}  // namespace

// Strict comparisons: boxes that merely share an edge, such as a right of 10 and a left of 10, do
// not meet.
bool SpellBox::meets(const SpellBox& other) const {
  return std::max(left, other.left) < std::min(right, other.right) &&
         std::max(top, other.top) < std::min(bottom, other.bottom);
}

SpellBox objectsRect(const CVoteRes& res, int first, int n) {
  SpellBox box;
  bool any = false;
  for (int i = std::max(0, first); i < first + n && i < count(res); ++i) {
    // The first object replaces the default box, so the default coordinates never enter the
    // minimum or maximum. A run without objects returns that default box.
    if (!any) {
      box = {left(res, i), top(res, i), right(res, i), bottom(res, i)};
      any = true;
      continue;
    }
    box.left = std::min(box.left, left(res, i));
    box.top = std::min(box.top, top(res, i));
    box.right = std::max(box.right, right(res, i));
    box.bottom = std::max(box.bottom, bottom(res, i));
  }
  return box;
}

// Walks outward from both ends of the run, staying on its line, until a letter with a real partner
// stops it. Spaces and removed objects are stepped over but cannot meet the box themselves.
bool unpairedLettersBeside(const CVoteRes& res, const Side& side, const CVoteRes& other, int first, int end,
                           const SpellBox& box, std::span<const int> removed) {
  auto gone = [&](int i) {
    return isLoneSpace(res, i) || std::find(removed.begin(), removed.end(), i) != removed.end();
  };
  // A letter linked to nothing but spaces of the other reading has met no letter of it.
  auto unpaired = [&](int i) {
    if (gone(i)) return true;
    for (int k = 0; k < side.linkCount(i); ++k)
      if (!isLoneSpace(other, side.link(i, k))) return false;
    return true;
  };
  auto meetsBox = [&](int i) { return !gone(i) && objectsRect(res, i, 1).meets(box); };
  for (int i = std::max(end, 0); i < count(res) && !endsLine(res, i - 1) && unpaired(i); ++i)
    if (meetsBox(i)) return true;
  for (int i = std::min(first, count(res)) - 1; i >= 0 && !endsLine(res, i) && unpaired(i); --i)
    if (meetsBox(i)) return true;
  return false;
}

// The comparison is exact, so "The" is not a stop word and a neighbour spelled that way counts as
// upper-case.
bool isEnglishStopWord(std::u16string_view word) {
  return std::find(kEnglishStopWords.begin(), kEnglishStopWords.end(), word) != kEnglishStopWords.end();
}

// isStopWord is only ever set to true, so the caller must initialise it. False can therefore mean
// a stop word as well as a neighbourhood that is no title.
bool isTitleCaseNeighbourhood(const CVoteRes& res, std::u16string_view word, int wordStart, int next,
                              bool& isStopWord) {
  int n = count(res);
  if (next >= n || wordStart <= 0 || wordStart >= n || language(res, wordStart) != LANG_ENG) return false;
  if (isEnglishStopWord(word)) {
    isStopWord = true;
    return false;
  }
  Neighbour after = rightNeighbour(res, next);
  // A word that starts at object 1 has too little before it to be judged, so its left side stays
  // kOther and the answer is false.
  Neighbour before = wordStart >= 2 ? leftNeighbour(res, wordStart) : Neighbour::kOther;
  auto titled = [](Neighbour side) { return side != Neighbour::kOther; };
  if (!titled(after) || !titled(before)) return false;
  // Two numbered items alone do not make a title only when neither is upper-case: that case is allowed too.
  return true;
}

// Only a mismatch within the common length counts: "ab" and "abc" do not differ here, nor does
// anything differ from an empty text. It is thus not the negation of equalIgnoringSpaces, which
// calls "ab" and "abc" unequal.
bool textsDifferIgnoringSpaces(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty()) return false;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == u' ') {
      ++i;
      continue;
    }
    if (b[j] == u' ') {
      ++j;
      continue;
    }
    if (a[i] != b[j]) return true;
    ++i;
    ++j;
  }
  return false;
}

bool containsHyphen(std::u16string_view text) { return text.find(u'-') != std::u16string_view::npos; }

bool equalIgnoringSpaces(std::u16string_view a, std::u16string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == u' ') ++i;
    while (j < b.size() && b[j] == u' ') ++j;
    // Trailing spaces have been skipped by now, so both texts must be used up together to be
    // equal.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

WordAround wordAround(const CVoteRes& res, int i) {
  WordAround word;
  word.end = i;
  word.start = wordSP(res, i, &word.end);
  word.text = runText(res, word.start, word.end);
  word.census = CVChrExpert().MapWord(word.text);
  return word;
}

bool isCoveredByObjection(const CVAgentSpell& agent, int i, int source, const CVoteRes& first, const CVoteRes& second) {
  const CVoteRes& objectSide = source == kFromB ? first : second;
  const CVoteRes& rangeSide = source == kFromB ? second : first;
  if (!inside(objectSide, i)) return false;
  for (int k = 0; k < agent.objectionCount(); ++k) {
    const CVObjection& o = agent.objectionAt(k);
    if (o.sourceFirst < 0 || i < o.sourceFirst || i >= o.sourceFirst + o.sourceCount) continue;
    if (o.source == source) return true;
    for (int j = o.sourceFirst; j < o.sourceFirst + o.sourceCount; ++j) {
      // Across the two results an object is recognised by an equal left and top corner.
      if (inside(rangeSide, j) && left(rangeSide, j) == left(objectSide, i) && top(rangeSide, j) == top(objectSide, i))
        return true;
    }
  }
  return false;
}

namespace {

bool anyLinkIsSpace(const Side& side, const CVoteRes& other, int i) {
  for (int k = 0; k < side.linkCount(i); ++k)
    if (isLoneSpace(other, side.link(i, k))) return true;
  return false;
}

}  // namespace

// Finds the place in Y that corresponds to the boundary after object i, then asks whether exactly
// one side has a space there or whether a shared boundary is treated differently. An object
// without partners has no such place and answers false.
bool spaceAfterDisagrees(const Side& xSide, const Side& ySide, const CVoteRes& x, const CVoteRes& y, int i) {
  if (!inside(x, i) || xSide.linkCount(i) == 0) return false;
  int last = xSide.lastLink(i);
  // When the next object shares that partner, the boundary lies inside it: go from the first partner instead.
  if (inside(x, i + 1) && xSide.linkCount(i + 1) > 0 && xSide.link(i + 1, 0) <= last) last = xSide.link(i, 0);
  if (!inside(y, last)) return false;
  while (inside(y, last + 1) && ySide.unmatched(last + 1) && !isLoneSpace(y, last + 1)) ++last;
  // Unmatched letters of Y after the partner have been passed over, so after is the first object
  // that could hold the corresponding space.
  int after = last + 1;
  if (isLoneSpace(x, i + 1)) {
    int space = i + 1;
    if (isLoneSpace(y, after)) return false;
    bool spaceUnmatched = xSide.unmatched(space);
    if (width(x, space) > 0 && spaceUnmatched) return true;
    // A space whose partners are all non-spaces has been read as something else in Y, which also
    // counts as disagreement.
    if (!spaceUnmatched && !anyLinkIsSpace(xSide, y, space)) return true;
    if (width(x, space) == 0 && spaceUnmatched && endsLine(x, space) && endsLine(y, last) && !isLoneSpace(y, last))
      return true;
    // What remains is a space with a space among its partners, or an unmatched one of zero width;
    // here the word ends decide.
    return endsWord(x, i) && !endsWord(y, last) && inside(y, after) && !isLoneSpace(y, after);
  }
  // From here X has no space after i, so only a space in Y can make a difference.
  if (!isLoneSpace(y, after)) return false;
  bool spaceUnmatched = ySide.unmatched(after);
  if (width(y, after) > 0 && spaceUnmatched) return true;
  if (!spaceUnmatched && !anyLinkIsSpace(ySide, x, after)) return true;
  if (width(y, after) == 0 && spaceUnmatched && endsLine(y, after)) return endsLine(x, i) && !isLoneSpace(x, i);
  return false;
}

int widthClass(char16_t c, int w, int h) {
  static constexpr std::u16string_view kWidest = u"MOWmw";
  static constexpr std::u16string_view kPunctuation =
      u"!\"'(),.:;[]\u2018\u2019\u201A\u201C\u201D\u201E\u2039\u203A\u00A1\u00B7";
  static constexpr std::u16string_view kNarrowLetters = u"1Iil";
  if (kWidest.find(c) != std::u16string_view::npos) return 2;
  bool punctuation = kPunctuation.find(c) != std::u16string_view::npos;
  // Wide enough for its height, a narrow letter counts as ordinary: "l" at 8 by 20 passes since 24
  // >= 20 and gets class 0, while at 5 by 20 it gets class 1.
  if (w >= 6 && 3 * w >= h) return punctuation ? 1 : 0;
  return punctuation || kNarrowLetters.find(c) != std::u16string_view::npos ? 1 : 0;
}

namespace {

// A running mean of one size class.
using SizeClass = RunningMean;

constexpr int kWidthClasses = 3;
constexpr int kHeightClasses = 3;

// Characters whose height says nothing of the line: rejects, quotes and the short letters i and t.
bool heightIsUninformative(char16_t c) {
  static constexpr std::u16string_view kSkipped = u"\uFFFD\"'it\u2018\u2019";
  return kSkipped.find(c) != std::u16string_view::npos;
}

int heightClassOf(char16_t c) {
  uint32_t bands = 0;
  ChrUSizeAttrib(c, &bands);
  // Only a single set bit reaches classes 0 and 1; combinations such as 2 | 4 fall to the default.
  switch (bands & 0x1F) {
    case 2: return 1;
    case 4:
    case 8:
    case 16: return c == u'-' || c == u'.' || c == u'\u00AD' ? 1 : 0;
    default: return 2;
  }
}

// A dash twice as wide as usual is kept when it sits low in the object before it, as a hyphen after a letter does.
int wideDashScore(const CVoteRes& res, int i, int first) {
  if (i == 0) return 1;
  int before = i - 1;
  bool aboveBottom = bottom(res, i) < bottom(res, before);
  bool belowMiddle = top(res, i) > top(res, before) + height(res, before) / 2;
  // The first object of the run needs only the bottom test, as the object before it lies outside
  // the run.
  bool low = i == first ? aboveBottom : aboveBottom && belowMiddle;
  return low ? 0 : 1;
}

// Scores one size against its class: 1 when it is far from the class mean, else it joins the mean.
int scoreAgainstMean(SizeClass& cls, int size) {
  if (cls.n == 0) {
    cls = {size, 1};
    return 0;
  }
  int m = cls.mean();
  // Sizes are not negative, so only large ones can fail: with a mean of 10, 30 joins and 31
  // scores. An outlier stays out of the mean and cannot shift it for later objects.
  if (std::abs(size - m) > 2 * m) return 1;
  cls.add(size);
  return 0;
}

// Compares a height with the means of the other classes. Classes not yet seen are skipped, so the
// first object of a run adds nothing here.
int heightSuspicion(const std::array<SizeClass, kHeightClasses>& cls, int k, int h, bool dispatching) {
  auto known = [&](int c) { return cls[c].n > 0; };
  int score = 0;
  if (k == 0 && known(2)) {
    // With a class 2 mean of 20 the limits are 26, and 18 or, when dispatching, 22. A height of 24
    // scores 1 and one of 27 scores 2.
    int m2 = cls[2].mean();
    if (h > 13 * m2 / 10) ++score;
    if (!dispatching ? h > 9 * m2 / 10 : h > 11 * m2 / 10) ++score;
  } else if (k == 2 && !dispatching) {
    // Class 2 is suspect when it is at most half as high as another class: 15 against a mean of
    // 30.
    if (known(0) && h <= cls[0].mean() / 2)
      ++score;
    else if (known(1) && h <= cls[1].mean() / 2)
      ++score;
  } else if (k == 1) {
    // Class 1 is suspect once it reaches nine tenths of another class: 27 against a mean of 30.
    if (known(0) && h >= 9 * cls[0].mean() / 10)
      ++score;
    else if (known(2) && h >= 9 * cls[2].mean() / 10)
      ++score;
  }
  return score;
}

}  // namespace

int runShapeScore(const CVAgentSpell& agent, const CVoteRes& res, int first, int n) {
  if (!agent.shapeScoreOn() || first < 0) return 0;
  int end = std::min(first + n, count(res));
  std::array<SizeClass, kWidthClasses> widths{};
  std::array<SizeClass, kHeightClasses> heights{};
  int score = 0;
  for (int i = first; i < end; ++i) {
    std::u16string_view text = objText(res, i);
    // Objects with several characters have no single size class, and spaces have no shape to
    // score.
    if (text.size() != 1 || text.front() == u' ') continue;
    char16_t c = text.front();
    int w = width(res, i);
    int h = height(res, i);
    SizeClass& wc = widths[widthClass(c, w, h)];
    int m = wc.mean();
    // A hyphen always falls in width class 0, so it is measured against ordinary letters. With a
    // mean of 10 this takes widths 21 to 30; a width of 31 goes to scoreAgainstMean and scores
    // there.
    if (c == u'-' && wc.n > 0 && w > 2 * m && w <= 3 * m && h >= w / 4) {
      int dash = wideDashScore(res, i, first);
      score += dash;
      // A dash that scored is kept out of the mean, as other outliers are.
      if (dash == 0) {
        wc.add(w);
      }
    } else {
      score += scoreAgainstMean(wc, w);
    }
    // The width has been scored already; only the height tests are skipped for these.
    if (!agent.sizeClassesOn() || heightIsUninformative(c) || (letter(res, i).style & kStyleUnderline)) continue;
    int k = heightClassOf(c);
    score += heightSuspicion(heights, k, h, agent.dispatching());
    score += scoreAgainstMean(heights[k], h);
  }
  return score;
}

}  // namespace velmora
