// The closing review of objects that only A has: stray punctuation, bullets, dots, underscores, a space that forms
// a line, a line break that splits one text line, a hyphen left at a line end.
#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/settings/keys/recognition.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/spellagent/placement.h"
#include "vote/spellagent/review_tables.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// Two objects whose baselines differ by at most this many pixels stand on one text line.
constexpr int kSameLineBaseline = 2;
// Pieces of this many characters or more are looked at as rows of punctuation.
constexpr int kShortLastLinePiece = 7;
constexpr int kShortPiece = 6;
constexpr int kLongPiece = 17;
// A hyphen turned into a space is given this height when its line has no capital height.
constexpr int kDefaultCapitalHeight = 10;

bool isBracket(char16_t c) { return std::u16string_view(u"()[]{}").find(c) != std::u16string_view::npos; }

struct PieceCensus {
  int bullets = 0, periods = 0, underscores = 0, dashes = 0, punctuation = 0, letters = 0, digits = 0;
};

PieceCensus countPiece(std::u16string_view text) {
  PieceCensus c;
  for (char16_t ch : text) {
    if (ch == u'\u2022' || isBulletCode(ch)) ++c.bullets;
    if (ch == u'.') ++c.periods;
    if (ch == u'_') ++c.underscores;
    if (ch == u'-') ++c.dashes;
    if (isPunctuationCode(ch)) ++c.punctuation;
    if (ChrUIsAlpha(ch)) ++c.letters;
    if (ChrUIsDigit(ch)) ++c.digits;
  }
  return c;
}

}  // namespace

bool isSureTextWord(const CVoteRes& res, int objIndex, std::u16string_view text) {
  if (objIndex < 0 || objIndex >= count(res)) return false;
  CPage* page = res.GetPage();
  CZone* zone = page ? page->OCRZone(letter(res, objIndex).zone) : nullptr;
  if (!(zone && zone->Has(kZoneForm)) && !static_cast<bool>(sts_bSureText)) return false;
  return text.find_first_of(u"()[]{}/-\u2013\u2014") != std::u16string_view::npos;
}

void CVAgentSpell::ReviewUnmatchedFirst(CVoteSync& syncAB) {
  const CVoteRes& a = *a_;
  CGetVSync& view = syncAB;
  int lastLine = syncAB.GetLineCount(a_) - 1;
  for (int k = 0; view.GetDiffOr(DIFF_UNLINKED, k); ++k) {
    int length = 0;
    int start = view.GetDiff(k, a, length);
    if (start >= countA_) break;
    int end = std::min(start + length, countA_);
    for (int i = start; i < end;) {
      while (i < end && !ab_.has(i, DIFF_UNLINKED)) ++i;
      int segmentEnd = i;
      while (segmentEnd < end && ab_.has(segmentEnd, DIFF_UNLINKED)) ++segmentEnd;
      for (int p = i; p < segmentEnd;) {
        int lineFirst = 0, lineEnd = 0, line = 0;
        syncAB.GetLine(a_, p, &lineFirst, &lineEnd, &line);
        int q = std::min(segmentEnd, lineEnd);
        int from = p;
        reviewFirstPiece(p, q, lineFirst, lineEnd, line == lastLine);
        p = std::max(q, from + 1);
      }
      i = std::max(segmentEnd, i + 1);
    }
  }
}

// Applies the first rule that matches the piece [p, q) of one line; p and q may move to whole words.
void CVAgentSpell::reviewFirstPiece(int& p, int& q, int lineFirst, int lineEnd, bool lastLine) {
  const CVoteRes& a = *a_;
  if (lineEnd - lineFirst == 1 && p == lineFirst && q == p + 1 && isLoneSpace(a, p)) {
    AddRunObjection(p, 1, -1, 0, 0, kFromB);
    return;
  }
  if (q == p + 1 && isLoneSpace(a, p) && endsLine(a, p) && p >= 1 && q < countA_) {
    if (std::abs(baseline(a, p - 1) - baseline(a, q)) <= kSameLineBaseline) {
      AddObjection(q, 0, 0, 0, kLineEnd, kFromB);
      return;
    }
  }
  if (p >= 1 && !endsWord(a, p - 1)) {
    int wordEnd = p;
    wordSP(a, p - 1, &wordEnd);
    if (wordEnd < q) p = wordEnd;
  }
  if (!endsWord(a, q - 1)) {
    int wordStart = wordSP(a, q - 1, nullptr);
    if (wordStart > p) q = wordStart;
  }
  if (q <= p) return;
  std::u16string_view text = runText(a, p, q);
  int length = static_cast<int>(text.size());
  if (isSureTextWord(a, p, text)) return;
  bool wholeLine = p == lineFirst && q == lineEnd;
  if (length == 1) {
    std::optional<bool> settled = reviewSingleCharacter(p, q, lastLine);
    if (settled) return;
  }
  if (q - p < 2 && !wholeLine) {
    reviewShortPiece(p, q, lineFirst, text);
    return;
  }
  reviewLongPiece(p, q, lineFirst, lastLine, text);
}

// A piece of one character; answers nothing when the piece goes on to the rules of short pieces.
std::optional<bool> CVAgentSpell::reviewSingleCharacter(int p, int& q, bool lastLine) {
  const CVoteRes& a = *a_;
  char16_t c = firstChar(a, p);
  if (c == u'.' && (p == 0 || endsLine(a, p - 1)) && q < countA_ && endsLine(a, q)) {
    int end = isLoneSpace(a, q) ? q + 1 : q;
    AddRunObjection(p, end - p, -1, 0, 0, kFromB);
    return true;
  }
  WordAround word = wordAround(a, p);
  const wc& census = word.census;
  int wordLength = word.length();
  if (census.currencies > 0) return true;
  if (wordLength == 1) {
    if (c == u' ' || c == u'\u2022' || isBulletCode(c) || c == u'=' || c == u'\u00B0' || isBracket(c)) return true;
  } else {
    if (isBracket(c)) return true;
    if (c == u'.' && census.digits > wordLength / 2) return true;
    if (ChrUIsAlpha(c) && census.letters == wordLength) return true;
  }
  if (lastLine && census.digits > 0) return true;
  if (c_ && ac_.has(p, DIFF_UNLINKED)) {
    if (readByOthersUnlinked(p, q)) return true;
    if (c == u'-' && endsLine(a, q - 1))
      ReplaceLineEndHyphen(p);
    else
      deleteFirstPiece(p, q, true);
    return true;
  }
  bool numeric = census.digits + census.periods + census.commas > wordLength / 2;
  if (numeric && (c == u'"' || c == u'\'' || c == u':' || c == u';')) {
    deleteFirstPiece(p, q, true);
    return true;
  }
  if (ChrUIsAlpha(c) || ChrUIsDigit(c)) return true;
  return std::nullopt;
}

// B or C has read a letter at the place of A's piece that meets no letter of A: the piece is unmatched because the
// boxes of the readings are shifted, not because it is a speck, and deleting it would lose the letter.
bool CVAgentSpell::readByOthersUnlinked(int p, int q) const {
  const SpellBox piece = objectsRect(*a_, p, q - p);
  const int inB = mappedPosition(ab_, p), inC = mappedPosition(ac_, p);
  return unpairedLettersBeside(*b_, ba_, *a_, inB, inB, piece) || unpairedLettersBeside(*c_, ca_, *a_, inC, inC, piece);
}

// Only a lone period or comma glued to the word after it goes; other short pieces stay.
void CVAgentSpell::reviewShortPiece(int p, int q, int lineFirst, std::u16string_view text) {
  const CVoteRes& a = *a_;
  if (text != u"." && text != u",") return;
  if (!(p == 0 || endsWord(a, p - 1)) || endsWord(a, p)) return;
  int at = p;
  CVStrI string = a.GetStringAt(at, kWordEnd);
  std::u16string_view glued(pool(a) + string.offset, static_cast<size_t>(std::max(0, string.length)));
  wc census;
  CVChrExpert chr;
  chr.MapWord(glued.data(), static_cast<int>(glued.size()), &census);
  int length = static_cast<int>(glued.size());
  if (census.letters < 1 || census.letters < length - 2) return;
  int end = q;
  if (p == lineFirst && isLoneSpace(a, p + 1)) end = p + 2;
  AddRunObjection(p, end - p, -1, 0, 0, kFromB);
}

void CVAgentSpell::reviewLongPiece(int p, int q, int lineFirst, bool lastLine, std::u16string_view text) {
  const CVoteRes& a = *a_;
  int length = static_cast<int>(text.size());
  if (c_) {
    bool linkedInC = true;
    for (int i = p; i < q; ++i) linkedInC = linkedInC && !ac_.has(i, DIFF_UNLINKED) && !ac_.has(i, DIFF_ORDER);
    int m = linkedInC ? ac_.link(p, 0) : -1;
    if (m >= 0 && m < countC_) {
      int offset = textOffset(*c_, m);
      if (offset + length <= poolLength(*c_) && std::u16string_view(pool(*c_) + offset, length) == text) return;
    }
  }
  PieceCensus piece = countPiece(text);
  if (piece.bullets > 0) return;
  if (length <= 2) {
    WordAround word = wordAround(a, p);
    if (word.census.currencies > 0) return;
    if (lastLine && word.census.digits > 0) return;
    if (piece.digits > 0 && word.census.digits > word.length() / 2) return;
    if (piece.letters + piece.digits < length && c_ && ac_.has(p, DIFF_UNLINKED)) {
      deleteShortPieceAgainstThird(p, q, lineFirst);
      return;
    }
    if (piece.letters > 0) return;
  }
  if (piece.periods == length || piece.dashes == length) return;
  if (endsWord(a, q - 1) && (p == 0 || endsWord(a, p - 1)) &&
      piece.underscores + piece.periods + piece.dashes == length) {
    deleteFirstPiece(p, q, false);
    return;
  }
  if (piece.punctuation == 0 || (length < kShortLastLinePiece && lastLine)) return;
  if (length < kShortPiece || piece.letters + piece.digits > length / 2) {
    bool fewMarks = piece.punctuation < 2 * length / 3 || piece.punctuation < 2;
    if (fewMarks && (length < kLongPiece || piece.punctuation < length / 2)) return;
  }
  if (piece.periods >= length / 2 || piece.dashes >= length / 2) return;
  deleteFirstPiece(p, q, false);
}

// Deletes [p, q) with the line's space when the piece starts its line; the line end or word end of the deleted
// last object moves to the object before the piece.
void CVAgentSpell::deleteFirstPiece(int p, int q, bool wordEndCode) {
  const CVoteRes& a = *a_;
  int lineFirst = 0, lineEnd = 0, line = 0;
  syncAB_->GetLine(a_, p, &lineFirst, &lineEnd, &line);
  if (p == lineFirst && q < countA_ && isLoneSpace(a, q)) ++q;
  uint16_t code = 0;
  if (p >= 1 && endsLine(a, q - 1) && !endsLine(a, p - 1))
    code = kLineEnd;
  else if (wordEndCode && p >= 1 && endsWord(a, p) && !endsWord(a, p - 1))
    code = kWordEnd;
  AddRunObjection(p, q - p, -1, 0, code, kFromB);
}

void CVAgentSpell::deleteShortPieceAgainstThird(int p, int q, int lineFirst) {
  const CVoteRes& a = *a_;
  if (p == lineFirst && q < countA_ && isLoneSpace(a, q)) ++q;
  if (p >= 1 && endsLine(a, q - 1) && !endsLine(a, p - 1)) AddRunObjection(p, q - p, -1, 0, kLineEnd, kFromB);
  uint16_t code = p >= 1 && endsWord(a, q - 1) && !endsWord(a, p - 1) ? kWordEnd : 0;
  AddRunObjection(p, q - p, -1, 0, code, kFromB);
}

void CVAgentSpell::ReplaceLineEndHyphen(int i) {
  const CVoteRes& a = *a_;
  if (!inside(a, i)) return;
  CVoteObj space(object(a, i));
  int capital = capitalHeight(a, i);
  int spaceTop = std::max(0, baseline(a, i) - capital);
  int spaceBottom = spaceTop + (capital > 0 ? capital : kDefaultCapitalHeight) - 1;
  if (imageHeight_ > 0) spaceBottom = std::min(spaceBottom, imageHeight_ - 1);
  spaceBottom = std::max(spaceBottom, spaceTop);
  uint32_t x = static_cast<uint32_t>(left(a, i));
  space.nsW32_SetRect(CVRect(x, static_cast<uint32_t>(spaceTop), x, static_cast<uint32_t>(spaceBottom)));
  space.letter.layout = static_cast<uint16_t>(space.letter.layout & ~kWordEnd);
  if (replacedAlready(i)) return;
  replaced_.push_back(i);
  uint16_t code = i >= 1 && endsWord(a, i - 1) ? 0 : kWordEnd;
  AddObjectionText(i, 1, u" ", 1, space, code);
}

}  // namespace velmora
