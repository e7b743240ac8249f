// Rules that settle a word by a fixed pattern: page numbers at the foot of the page, misread dollar and percent
// signs, a stop glued to a word, and contact labels.
#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>
#include <array>

#include "text/characters/character_table.h"
#include "vote/align/vote_sync.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

constexpr int kLongestPageNumber = 6;

// What A may have read for a single percent sign. The linked text must equal one of these entries
// exactly.
constexpr std::array<std::u16string_view, 8> kPercentMisreadings = {u"\u00B0/o", u"\u00B0io", u"\u00B0/", u"\u00B0/a",
                                                                    u"%o",       u"%>",       u"%a",      u"%0"};
constexpr std::u16string_view kGluedStopLetters = u"yvwfr";
constexpr std::array<std::u16string_view, 3> kContactLabels = {u"Tel.:", u"Fax.:", u"Tlx.:"};

// Case is ignored but the length must match, so "TEL.:" is a label and "Tel:" is not.
bool isContactLabel(std::u16string_view text) {
  return std::any_of(kContactLabels.begin(), kContactLabels.end(), [&](std::u16string_view label) {
    if (text.size() != label.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (ChrUToLower(text[i]) != ChrUToLower(label[i])) return false;
    return true;
  });
}

// Each height lies within a quarter of the one before it.
bool evenHeights(const CVoteRes& res, int first, int n) {
  for (int i = first + 1; i < first + n && i < count(res); ++i) {
    int previous = height(res, i - 1);
    int h = height(res, i);
    // After a height of 20 the next may be 15 to 25. The comparison moves along with the run, so a
    // gradual change such as 20, 25, 31 passes.
    if (h < 3 * previous / 4 || h > 5 * previous / 4) return false;
  }
  return true;
}

}  // namespace

// Takes B's reading of a short word in the lowest line when it looks like a page number. The cheap
// position tests come first, and a word on which A and B have the same text is left alone. False
// means that other rules may still decide.
bool CVAgentSpell::CheckPageNumber(const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  if (w.aCount > kLongestPageNumber) return false;
  if (top(a, w.aStart) < 3 * imageHeight_ / 4) return false;
  const auto& boxes = syncAB_->GetLineBoxes(a_);
  // Tops grow downwards, so the box with the largest top is the lowest line, and the word must not
  // begin above it. Without any line boxes the index stays -1 and the rule does not apply.
  int lowest = -1;
  for (int k = 0; k < boxes.GetCount(); ++k)
    if (lowest < 0 || boxes[k].top > boxes[lowest].top) lowest = k;
  if (lowest < 0 || static_cast<int64_t>(boxes[lowest].top) > top(a, w.aStart)) return false;
  bool differs = false;
  for (int i = w.aStart; i < w.pos; ++i) differs = differs || ab_.has(i, DIFF_TEXT);
  if (!differs) return false;
  int wordEnd = w.bStart;
  int wordStart = wordAt(b, w.bStart, &wordEnd);
  std::u16string_view text = runText(b, wordStart, wordEnd);
  if (text.empty()) return false;
  int digits = static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) { return ChrUIsDigit(c); }));
  bool dashFirst = text.front() == u'-';
  bool dashLast = text.size() > 1 && text.back() == u'-';
  int edgeDashes = (dashFirst ? 1 : 0) + (dashLast ? 1 : 0);
  if (text.size() == 1 && dashFirst) edgeDashes = 1;
  // A single dash in B against a single underscore in A is settled in B's favour before the digits
  // are looked at.
  if (edgeDashes == 1 && w.aCount == 1 && text.size() == 1 && w.aText == u"_") {
    AddRunObjection(w.aStart, 1, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  int n = static_cast<int>(text.size());
  // Bare digits must also have even heights. Digits between two dashes need no such support:
  // "-12-" has four characters and two digits, which meets n - 2.
  bool number = digits == n && evenHeights(b, w.bStart, w.bCount);
  bool dashedNumber = dashFirst && dashLast && n > 2 && digits == n - 2;
  if (!number && !dashedNumber) return false;
  int mFirst = 0, mCount = 0;
  if (!mapRange(ba_, w.bStart, w.bCount, &mFirst, &mCount)) return false;
  AddRunObjection(mFirst, mCount, w.bStart, w.bCount, 0, kFromB);
  return true;
}

bool CVAgentSpell::CheckCurrencySign(int bStart, int bCount) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  // Looks for the first object of B's run whose text differs from A. Only that one is examined, so
  // a wrong sign behind an earlier difference is not found.
  int k = bStart;
  while (k < bStart + bCount && k < countB_ && !ba_.has(k, DIFF_TEXT)) ++k;
  if (k >= bStart + bCount || k >= countB_) return false;
  int first = ba_.link(k, 0);
  int n = ba_.linkCount(k);
  if (!inside(a, first)) return false;
  char16_t sign = firstChar(b, k);
  if (sign == u'%') {
    std::u16string_view text = runText(a, first, first + n);
    if (std::find(kPercentMisreadings.begin(), kPercentMisreadings.end(), text) == kPercentMisreadings.end())
      return false;
    // All linked A objects give way to the one sign, so none of the two or three misread
    // characters remains.
    AddRunObjection(first, n, k, 1, 0, kFromB);
    return true;
  }
  if (sign != u'$') return false;
  std::u16string_view text = runText(a, first, countA_);
  if (text.empty()) return false;
  // The characters that A may have in place of a dollar sign. For A "S100" and B "$100" only the S
  // is exchanged. A comma or point in front, as in ",5", is taken to be part of the misread sign,
  // so both objects go; a small s does not count in that position.
  auto looksLikeS = [](char16_t c) { return c == u'3' || c == u'5' || c == u'S'; };
  if (looksLikeS(text[0]) || text[0] == u's') {
    AddRunObjection(first, 1, k, 1, 0, kFromB);
    return true;
  }
  if ((text[0] == u',' || text[0] == u'.') && text.size() > 1 && looksLikeS(text[1])) {
    AddRunObjection(first, 2, k, 1, 0, kFromB);
    return true;
  }
  return false;
}

// Adds B's point or comma after A's word when B has the same last letter followed by the stop, as
// in "river" and "river.". A's letters are not touched. English stop words are left out first.
bool CVAgentSpell::CheckGluedStop(const SpellWord& w) {
  const CVoteRes& a = *a_;
  if (language(a, w.aStart) == LANG_ENG && isEnglishStopWord(w.aText)) return false;
  if (w.aText.empty() || w.bText.size() < 2) return false;
  int end = w.aStart;
  wordAt(a, w.aStart, &end);
  // These values hold when A ends with this word: a point is then accepted and a comma refused.
  bool nextUpper = true, nextLower = false;
  if (end < countA_) {
    int p = end;
    while (p < countA_ && isLoneSpace(a, p)) ++p;
    char16_t c = inside(a, p) ? firstChar(a, p) : u'\0';
    nextUpper = ChrUIsUpper(c);
    nextLower = ChrUIsLower(c);
  }
  char16_t last = w.aText.back();
  char16_t stop = w.bText.back();
  char16_t beforeStop = w.bText[w.bText.size() - 2];
  if (kGluedStopLetters.find(last) == std::u16string_view::npos) return false;
  if (stop != u'.' && stop != u',') return false;
  if (beforeStop != last) return false;
  // A point before a small letter would end a sentence in the middle. A comma is refused in the
  // opposite case, before a capital or among title-case words.
  if (stop == u'.' && nextLower) return false;
  if (stop == u',') {
    bool stopWord = false;
    if (nextUpper || isTitleCaseNeighbourhood(a, w.aText, w.aStart, end, stopWord)) return false;
  }
  // The stop becomes the last object of the word. It takes over the line-end flag of A's last
  // object if there is one, and is always marked as a word end.
  uint16_t code = static_cast<uint16_t>((flags(a, w.pos - 1) & (kLineEnd | kWordEnd)) | kWordEnd);
  AddRunObjection(w.aStart + w.aCount, 0, w.bEnd - 1, 1, code, kFromB);
  return true;
}

// The readings are asked in the order A, B, C. If A already has the label, the word is settled
// without an objection, which also keeps other readings from replacing it.
bool CVAgentSpell::CheckContactLabel(const SpellWord& w) {
  if (isContactLabel(w.aText)) return true;
  if (isContactLabel(w.bText)) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  if (w.hasC && isContactLabel(w.cText)) {
    AddRunObjection(w.aStart, w.aCount, w.cStart, w.cCount, 0, kFromC);
    return true;
  }
  return false;
}

}  // namespace velmora
