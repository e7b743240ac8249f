/*
 * Tells whether a run of vote objects or a text is a word, and tries accent variants of a reading
 * against the same checks. CheckHyphenWord and CheckWord lead to CheckNormalized, which strips the
 * punctuation around the word and asks the shared dictionary set through CheckInDicts;
 * CheckCompound splits a word and sends its pieces the same way. The accent searches prepare
 * alternatives per position, and Enumerate runs the variants through the checks. The checks
 * overwrite dictId_, so after a search it tells of the last variant tried, not of the words
 * collected.
 */
#include "vote/experts/spell_expert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vote/align/sync_array.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/expert_statics.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// Dictionary checks that one accent search may make: every position with alternatives multiplies the variants.
constexpr int kVariantBudget = 256;
constexpr int kLongestAlternatives = 63;
constexpr int kShortAbbreviation = 4;
constexpr int kLongestStatWord = 63;

constexpr uint16_t kNoLanguage = 0xFFFF;
constexpr uint16_t kUserLanguage = 0xFFFD;

// The codes 0x2D and 0x2F differ in one bit, so setting it maps both, and no other unit, to "/".
bool IsSeparator(char16_t c) { return (c | 2) == u'/'; }  // "-" or "/"

LANGUAGES LanguageOf(const CVoteRes& res, int object) {
  return object >= 0 && object < res.GetCount() ? static_cast<LANGUAGES>(res.GetObj(object).letter.language) : LANG_NO;
}

}  // namespace

CVSpellExpert::CVSpellExpert(const CVoteRes& res, bool zoneDicts) : CVSpellExpert(res.GetCheck(), zoneDicts) {}

CVSpellExpert::CVSpellExpert(void* handle, bool zoneDicts) : zoneDicts_(zoneDicts) {
  CVExpertStatics::Get().Dictionaries().SetHandle(handle);
}

CSpellExp& CVSpellExpert::Dictionaries() const { return CVExpertStatics::Get().Dictionaries(); }
CVSpellExpert::operator CSpellExp&() const { return Dictionaries(); }

int CVSpellExpert::searchLEHyphen(const CVoteRes& res, int first, int count) {
  for (int k = first; k < first + count && k < res.GetCount(); ++k) {
    // Offsets count text units, as an object can hold several: with the first object at 40 and the
    // line-end one at 42 the result is 2. A first object that itself ends the line gives 0, the
    // same as no line end.
    if (res.GetObj(k).EndsLine()) return res.GetObjOffset(k) - res.GetObjOffset(first);
  }
  return 0;
}

bool CVSpellExpert::CheckInDicts(const CVoteRes* res, int first, std::u16string_view word, int hyphenPos) {
  CPage* page = res != nullptr ? res->GetPage() : nullptr;
  const unsigned zone = res != nullptr && first >= 0 && first < res->GetCount() ? res->GetObj(first).Zone() : 0;
  return Dictionaries().CheckWord(&dictId_, zoneDicts_, page, zone, word.data(), static_cast<int>(word.size()),
                                  hyphenPos);
}

bool CVSpellExpert::CheckWord(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos) {
  std::u16string_view word;
  if (text == nullptr) {
    if (res == nullptr || count < 1) return dictId_ = kDictNoneAccepted, false;
    word = res->GetRunText(first, first + count);
    hyphenPos = searchLEHyphen(*res, first, count);
  } else {
    word = std::u16string_view(text, static_cast<size_t>(std::max(count, 0)));
  }
  return CheckNormalized(res, first, word.data(), static_cast<int>(word.size()), hyphenPos);
}

bool CVSpellExpert::CheckNormalized(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos) {
  TextRange range{0, count};
  normalizeWord(text, &range);
  dictId_ = kDictNoneAccepted;
  // Punctuation alone is no word, but a word made of special signs comes through normalizeWord
  // whole and goes on.
  if (range.length < 1) return false;
  const int end = range.start + range.length;
  const std::u16string_view whole(text, static_cast<size_t>(count));
  // An abbreviation such as "e.g." loses its last period to the punctuation around it.
  if (range.length <= kShortAbbreviation && end == count - 1 && text[end - 1] == u'.' &&
      CheckInDicts(res, first, whole.substr(range.start, range.length + 1), hyphenPos - range.start)) {
    return true;
  }
  // hyphenPos moves with the stripped front: the hyphen at 5 in "(data-base" is at 4 in
  // "data-base".
  if (CheckInDicts(res, first, whole.substr(range.start, range.length), hyphenPos - range.start)) return true;
  dictId_ = kDictNoneAccepted;
  return false;
}

bool CVSpellExpert::CheckPiece(const CVoteRes* res, int first, std::u16string_view piece) {
  const CVChrExpert chars;
  // A single digit passes without a dictionary; any other single character fails, which
  // CheckCompound forgives for inner pieces.
  if (piece.size() == 1) return chars.IsDigit(piece[0]);
  const bool has_alnum = std::ranges::any_of(piece, [&](char16_t c) { return chars.IsAlpha(c) || chars.IsDigit(c); });
  if (piece.size() >= 3 && !has_alnum) return false;
  return CheckNormalized(res, first, piece.data(), static_cast<int>(piece.size()), 0);
}

// Pieces end at "-", "/" or a bracket that directly follows a character; piece_start marks the
// first unit not yet checked.
bool CVSpellExpert::CheckCompound(const CVoteRes* res, int first, std::u16string_view word) {
  const CVChrExpert chars;
  size_t start = 0;
  size_t end = word.size();
  // A word in brackets is the part between them.
  for (; start < end && chars.IsPunct(word[start]); ++start) {
    if (word[start] != u'(' && word[start] != u'[') continue;
    const char16_t closing = word[start] == u'(' ? u')' : u']';
    // Backs over punctuation behind the closing bracket. In "(word)," last goes from 7 to 6, then
    // end becomes 5 and start 1, which leaves "word". Without a closing bracket the opening one is
    // skipped like other leading punctuation.
    size_t last = end;
    while (last > start + 1 && chars.IsPunct(word[last - 1]) && word[last - 1] != closing) --last;
    if (last > start + 1 && word[last - 1] == closing) {
      end = last - 1;
      ++start;
      break;
    }
  }
  size_t piece_start = start;
  for (size_t i = start; i < end; ++i) {
    const char16_t c = word[i];
    // In "file(name)" the parts "file" and "name" are checked apart. The bracketed part needs two
    // or more units, letters or digits throughout, so "file(s)" fails. An opening bracket that is
    // not closed before end stays in its piece.
    if ((c == u'(' || c == u'[') && i > start && !chars.IsPunct(word[i - 1])) {
      const size_t closing = word.find(c == u'(' ? u')' : u']', i + 1);
      if (closing == std::u16string_view::npos || closing >= end) continue;
      const std::u16string_view before = word.substr(piece_start, i - piece_start);
      if (!before.empty() && !CheckPiece(res, first, before) && before.size() > 1) return false;
      const std::u16string_view inside = word.substr(i + 1, closing - i - 1);
      if (inside.size() < 2 ||
          !std::ranges::all_of(inside, [&](char16_t u) { return chars.IsAlpha(u) || chars.IsDigit(u); }) ||
          !CheckNormalized(res, first, inside.data(), static_cast<int>(inside.size()), 0)) {
        return false;
      }
      piece_start = closing + 1;
      i = closing;
      continue;
    }
    if (!IsSeparator(c)) continue;
    const std::u16string_view piece = word.substr(piece_start, i - piece_start);
    // An inner piece of at most one unit may fail, so "x-ray" depends on "ray" alone. The last
    // piece has no such allowance: "ray-x" fails, as "x" is no digit.
    if (!CheckPiece(res, first, piece) && piece.size() > 1) return false;
    piece_start = i + 1;
  }
  // Empty when the word ends in a separator or a closing bracket; the pieces checked before then
  // decide.
  const std::u16string_view rest = word.substr(piece_start, end - std::min(piece_start, end));
  return rest.empty() || CheckPiece(res, first, rest);
}

bool CVSpellExpert::CheckHyphenWord(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos) {
  if (CheckWord(res, first, text, count, hyphenPos)) return true;
  std::u16string word;
  if (text == nullptr) {
    if (res == nullptr || count < 1) return false;
    word = res->GetRunText(first, first + count);
    hyphenPos = searchLEHyphen(*res, first, count);
  } else {
    word.assign(text, static_cast<size_t>(std::max(count, 0)));
  }
  if (CheckCompound(res, first, word)) return true;
  const int length = static_cast<int>(word.size());
  // Helps compounds broken at a line end: "input/infor-mation" fails on "infor", but without the
  // hyphen at 11 it splits into "input" and "information".
  if (hyphenPos >= 1 && hyphenPos + 1 < length && word[hyphenPos] == u'-') {
    word.erase(static_cast<size_t>(hyphenPos), 1);
    if (CheckCompound(res, first, word)) return true;
  }
  // An accepted piece may have left its id although the word as a whole failed.
  dictId_ = kDictNoneAccepted;
  return false;
}

int CVSpellExpert::CheckCurtWord(const CVoteRes* res, int first, int count) {
  dictId_ = kDictNoneAccepted;
  if (res == nullptr || count < 1) return 0;
  const std::u16string_view word = res->GetRunText(first, first + count);
  const int score = Dictionaries().CurtScore(&dictId_, word.data(), static_cast<int>(word.size()));
  if (score == 0) dictId_ = kDictNoneAccepted;
  return score;
}

// The test has a direction: y supplies the accented letter and x the look-alike read for it, so
// swapping the arguments can change the answer. Neither result may be null. Each run takes the
// language of its first object.
bool CVSpellExpert::possibleSameWord(const CVoteRes* x, int xFirst, int xCount, const CVoteRes* y, int yFirst,
                                     int yCount) {
  const std::u16string_view xText = x->GetRunText(xFirst, xFirst + xCount);
  const std::u16string_view yText = y->GetRunText(yFirst, yFirst + yCount);
  if (xText.size() != yText.size()) return false;
  if (xText == yText) return true;
  const LANGUAGES yLanguage = LanguageOf(*y, yFirst);
  const LANGUAGES xLanguage = LanguageOf(*x, xFirst);
  // Without languages nothing is known about accents.
  if (yLanguage < 0 || xLanguage < 0) return false;
  CVSimilarChr& record = CVChrExpert().Accents().GetLanguage(yLanguage);
  for (size_t i = 0; i < xText.size(); ++i) {
    if (xText[i] == yText[i]) continue;
    // For "é" in y against "e" in x, the look-alikes of "é" for x's language must hold "e". One
    // pair that fails rejects the word.
    const int index = record.IndexOf(yText[i]);
    if (index < 0 || record.Similar(index, xLanguage).find(xText[i]) == std::u16string::npos) return false;
  }
  return true;
}

// Goes depth first and writes into buffer in place, so the last position with alternatives changes
// fastest. The character already there is tried only when its list holds it. Without alternatives
// the word itself is checked once.
void CVSpellExpert::Enumerate(CVoteString* out, const char16_t* const* alternatives, int pos, const CVoteRes& res,
                              int first, char16_t* buffer, int length, int hyphenPos, bool hyphen, int& budget) {
  // A null list keeps the character. A list that is present but empty means the character has no
  // replacement, so this branch yields no word.
  while (pos < length && (alternatives[pos] == nullptr || alternatives[pos][0] == 0)) {
    if (alternatives[pos] != nullptr) return;  // an empty list ends the branch
    ++pos;
  }
  if (pos < length) {
    const char16_t kept = buffer[pos];
    for (const char16_t* alternative = alternatives[pos]; *alternative != 0 && budget > 0; ++alternative) {
      buffer[pos] = *alternative;
      Enumerate(out, alternatives, pos + 1, res, first, buffer, length, hyphenPos, hyphen, budget);
    }
    buffer[pos] = kept;
    return;
  }
  if (budget <= 0) return;
  // Spent per complete word and shared by the whole recursion: three positions with 7 alternatives
  // make 343 variants, of which the first 256 are checked.
  --budget;
  const bool accepted = hyphen ? CheckHyphenWord(&res, first, buffer, length, hyphenPos)
                               : CheckWord(&res, first, buffer, length, hyphenPos);
  if (accepted) out->Append(buffer, length);
}

void CVSpellExpert::swapAccents(CVoteString* out, const char16_t* const* alternatives, int pos, const CVoteRes& res,
                                int first, char16_t* buffer, int length, int hyphenPos) {
  int budget = kVariantBudget;
  Enumerate(out, alternatives, pos, res, first, buffer, length, hyphenPos, false, budget);
}

void CVSpellExpert::swapAccentsHyphen(CVoteString* out, const char16_t* const* alternatives, int pos,
                                      const CVoteRes& res, int first, char16_t* buffer, int length, int hyphenPos) {
  int budget = kVariantBudget;
  Enumerate(out, alternatives, pos, res, first, buffer, length, hyphenPos, true, budget);
}

int CVSpellExpert::searchCorrectAccentedWord(CVoteString* out, const CVoteRes& res, int first, bool hyphen,
                                             const char16_t* word, int length, LANGUAGES otherLanguage, int hyphenPos) {
  out->Empty();
  if (length < 1 || word == nullptr) return 0;
  out->SetGrowStep(length);
  const LANGUAGES language = LanguageOf(res, first);
  if (language < 0 || otherLanguage < 0) return 0;
  CAccentsTable& accents = CVChrExpert().Accents();
  CVSimilarChr& own = accents.GetLanguage(language);
  CVSimilarChr& other = accents.GetLanguage(otherLanguage);
  std::vector<const char16_t*> alternatives(static_cast<size_t>(length), nullptr);
  for (int k = 0; k < length; ++k) {
    const int index = other.IndexOf(word[k]);
    // The list is not copied, so the string that Similar gives has to outlive the Enumerate call.
    // Letters that res's language also has stay fixed.
    if (index >= 0 && !own.Has(word[k])) alternatives[k] = other.Similar(index, language).c_str();
  }
  std::u16string buffer(word, static_cast<size_t>(length));
  int budget = kVariantBudget;
  Enumerate(out, alternatives.data(), 0, res, first, buffer.data(), length, hyphenPos, hyphen, budget);
  // Accepted words are joined without a separator and have equal length: 10 units at length 5 are
  // 2 words.
  return out->GetLength() / length;
}

// Works the other way round from the overload above: letters of res that the other result's
// language lacks get that language's look-alikes, and the variants are checked in the other
// result, at the partner of first.
int CVSpellExpert::searchCorrectAccentedWord(CVoteString* out, bool hyphen, const CVoteSync& sync, const CVoteRes& res,
                                             int first, int count) {
  out->Empty();
  if (count < 1) return 0;
  const CVoteRes* other = nullptr;
  const CVSyncArray* links = sync.GetArray(&res, &other);
  if (links == nullptr || other == nullptr || !links->HasPartners(first)) return 0;
  const int partner = links->FirstPartner(first);
  const uint16_t otherLanguage = static_cast<uint16_t>(other->GetObj(partner).letter.language);
  const uint16_t ownLanguage = static_cast<uint16_t>(res.GetObj(first).letter.language);
  if (otherLanguage == kNoLanguage || otherLanguage == kUserLanguage || ownLanguage == kNoLanguage ||
      ownLanguage == kUserLanguage) {
    return 0;
  }
  CAccentsTable& accents = CVChrExpert().Accents();
  CVSimilarChr& own = accents.GetLanguage(static_cast<LANGUAGES>(ownLanguage));
  CVSimilarChr& theirs = accents.GetLanguage(static_cast<LANGUAGES>(otherLanguage));
  std::u16string text(res.GetRunText(first, first + count));
  const int length = static_cast<int>(text.size());
  out->SetGrowStep(std::max(length, 1));
  // Owns the strings that alternatives points into. It has its full size from here on, and a list
  // is complete before its c_str() is taken, so the pointers stay valid.
  std::vector<std::u16string> lists(static_cast<size_t>(length));
  std::vector<const char16_t*> alternatives(static_cast<size_t>(length), nullptr);
  if (!own.chars.empty() && !theirs.chars.empty()) {
    for (int k = 0; k < length; ++k) {
      const char16_t c = text[k];
      const int index = own.IndexOf(c);
      if (index < 0 || theirs.Has(c)) continue;
      const int object = res.GetObjFromString(k, first);
      std::u16string& list = lists[k];
      // The letter that the other result read here goes first, so it is tried before the table's
      // look-alikes use up the budget. It counts when there is one partner, holding one unit of
      // that language.
      if (links->PartnerCount(object) == 1) {
        const std::u16string_view linked = other->GetObjText(links->FirstPartner(object));
        if (linked.size() == 1 && theirs.Has(linked[0])) list.push_back(linked[0]);
      }
      for (const char16_t similar : own.Similar(index, static_cast<LANGUAGES>(otherLanguage))) {
        if (static_cast<int>(list.size()) >= kLongestAlternatives) break;
        // front() is the linked letter when there is one; listing it twice would spend budget and
        // append the same word again.
        if (list.empty() || similar != list.front()) list.push_back(similar);
      }
      alternatives[k] = list.c_str();
    }
  }
  const int hyphenPos = searchLEHyphen(res, first, count);
  int budget = kVariantBudget;
  Enumerate(out, alternatives.data(), 0, *other, partner, text.data(), length, hyphenPos, hyphen, budget);
  return out->GetLength() / count;
}

void CVSpellExpert::CVChrStat::DoChrStat(const CVoteRes& res, int first, int count) {
  *this = CVChrStat();
  const CVChrExpert experts;
  CVSpellExpert spell(res, true);
  const int end = std::min(first + count, res.GetCount());
  for (int pos = first; pos < end;) {
    int next = pos;
    const int word_first = std::max(res.GetWord(&next), first);
    // Takes at least one object per round, so the loop ends even when GetWord does not advance
    // next. A word that crosses the edge of the run counts with the part inside.
    const int word_end = std::min(std::max(next, pos + 1), end);
    pos = word_end;
    const std::u16string_view text = res.GetRunText(word_first, word_end);
    const int length = static_cast<int>(text.size());
    // The spaces between words are no words.
    if (text.find_first_not_of(u' ') == std::u16string_view::npos) continue;
    const wc census = experts.MapWord(text);
    ++words;
    chars += length;
    letters += census.letters;
    digits += census.digits;
    if (length < 1 || length > kLongestStatWord) continue;
    if (!spell.CheckHyphenWord(&res, word_first, nullptr, word_end - word_first, 0)) continue;
    const bool is_short = length < 4;
    // A word of one unit enters neither count, yet can still count as letters or digits below.
    if (length >= 2) ++(is_short ? dictShort : dictLong);
    // "don't" has 4 letters in 5 units and counts; "U.S." has 2 in 4 and does not. An accepted
    // "A4" meets this test and the digit test, so it adds to both.
    if (census.letters > 0 && census.letters + 1 >= length) {
      ++dictLetters;
      if (length >= 2) ++(is_short ? dictLetters23 : dictLetters4);
    }
    if (census.digits > 0 && census.digits + 1 >= length) ++dictDigits;
  }
}

}  // namespace velmora
