/*
 * Answers the character questions of the voting layer: case and class tests passed on to the text
 * layer, a one-pass census of a word, and lookups of accented letters by language. An expert holds
 * no table of its own but a pointer into the shared expert statics, so a record loaded through one
 * expert serves the others, and Free empties the table for them too. MapWord calls the virtual
 * IsAlpha and IsDigit, which lets CAsianChrExpert change the census by overriding those two.
 * Language records and lists of similar letters are fetched on first request and kept until
 * RemoveAll.
 */
#include "vote/experts/chr_expert.h"

#include <velmora/characters.h>

#include <array>
#include <memory>

#include "support/error.h"
#include "text/characters/character_table.h"
#include "text/characters/classify.h"
#include "vote/experts/expert_statics.h"

namespace velmora {
namespace {

constexpr std::u16string_view kBullets = u"\u2022\u2666\u25CA\u2756\u220E\u25AA\u2751\u25A0\u25BA\u27A2\u21D2\u2713";
constexpr std::u16string_view kRomanLetters = u"IXCMDLV";
constexpr char16_t kOrdinal = u'\u00BA';

// The range from U+00C0 to U+00FD also spans the multiplication and division signs, so ask this
// only about characters that passed a letter test, as MapWord does.
bool IsAccentedLatin(char16_t c) {
  return (c >= u'\u1EA0' && c <= u'\u1EF9') || (c >= u'\u00C0' && c <= u'\u00FD') || (c >= u'\u0100' && c <= u'\u01B0');
}

// The counter of the census that a character other than a letter, digit or space belongs to; null for none.
int* SignCounter(wc& census, char16_t c) {
  switch (c) {
    case u'\uFFFD': return &census.rejects;
    case u'.': return &census.periods;
    case u',': return &census.commas;
    case u':': return &census.colons;
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}': return &census.brackets;
    case u'-':
    case u'\u2013':
    case u'\u2014': return &census.dashes;
    case u'+': return &census.addSigns;
    case u'_': return &census.underscores;
    case u'$':
    case u'\u00A3': return &census.currencies;
    case u'\u20AC': return &census.euros;
    case u'/': return &census.slashes;
    case u'\\': return &census.backslashes;
    case u'%': return &census.percents;
    case u'\u00B0': return &census.degrees;
    case u'\u00A9':
    case u'\u00AE': return &census.marks;
    case u'*': return &census.asterisks;
    case u'@': return &census.ats;
    case u'\u2116': return &census.numeros;
    case u'"': return &census.quotes;
    default: return kBullets.find(c) != std::u16string_view::npos ? &census.bullets : nullptr;
  }
}

}  // namespace

// Get makes the shared block when there is none. The pointer dies with that block, so an expert
// must not be used after VoteFreeExpertStatics.
CVChrExpert::CVChrExpert() : accents_(&CVExpertStatics::Get().Accents()) {}

void CVChrExpert::Free() { accents_->RemoveAll(); }
bool CVChrExpert::IsUpper(char16_t c) const { return ChrUIsUpper(c); }
bool CVChrExpert::IsLower(char16_t c) const { return ChrUIsLower(c); }
bool CVChrExpert::IsDigit(char16_t c) const { return ChrUIsDigit(c); }
bool CVChrExpert::IsPunct(char16_t c) const { return ChrUIsPunct(c); }
bool CVChrExpert::IsAlpha(char16_t c) const { return ChrUIsAlpha(c); }
char16_t CVChrExpert::toUpper(char16_t c) const { return ChrUToUpper(c); }
char16_t CVChrExpert::toLower(char16_t c) const { return ChrUToLower(c); }

bool CAsianChrExpert::IsDigit(char16_t c) const { return (classifyUni(c) & kUniDigit) != 0; }
bool CAsianChrExpert::IsAlpha(char16_t c) const { return (classifyUni(c) & kUniLetter) != 0; }

void CVChrExpert::MapWord(const char16_t* word, int length, wc* census) const {
  *census = wc();
  int accents = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t c = word[i];
    if (c == u' ') {
      ++census->spaces;
      continue;
    }
    if (IsAlpha(c)) {
      ++census->letters;
      if (IsUpper(c)) ++census->uppers;
      if ((c & 0xFF00) == 0x0400) {
        ++census->cyrillic;
      } else if (c >= u'\u0370' && c <= u'\u03FF') {
        ++census->greek;
      } else if (IsAccentedLatin(c) && accents < wc::kAccentSlots) {
        // Only the first four positions fit; a fifth accented letter still counts in letters but
        // leaves no position.
        census->accentPos[accents++] = i;
      }
      if (kRomanLetters.find(c) != std::u16string_view::npos) ++census->romans;
      // The bound keeps the look-ahead inside a word that need not be terminated. The second
      // character still gets its own turn: "TM" gives two letters, one roman (the M) and one
      // tmPair.
      if (i + 1 < length) {
        if (c == u'N' && word[i + 1] == kOrdinal) {
          ++census->numeroPairs;
        } else if (c == u'T' && word[i + 1] == u'M') {
          ++census->tmPairs;
        }
      }
      continue;
    }
    if (IsDigit(c)) {
      ++census->digits;
      if (c == u'1') ++census->ones;
      continue;
    }
    if (int* counter = SignCounter(*census, c)) {
      ++*counter;
    } else if (ChrUIsMisc(c)) {
      ++census->miscs;
    }
  }
}

bool CVChrExpert::containAccentedLetter(const char16_t* word, int length, LANGUAGES lang) const {
  if (lang < 0 || length < 1) return false;
  const CVSimilarChr& record = accents_->GetLanguage(lang);
  if (record.chars.empty()) return false;
  for (int i = 0; i < length; ++i) {
    if (record.Has(word[i])) return true;
  }
  return false;
}

int CVSimilarChr::IndexOf(char16_t letter) const {
  const size_t at = chars.find(letter);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

const std::u16string& CVSimilarChr::Similar(int index, LANGUAGES other) {
  const auto key = std::pair(index, other);
  auto found = similar_.find(key);
  // The letters are collected before the map is touched, so a throw leaves no empty entry behind.
  // Map nodes do not move, so the returned reference holds until the record itself is deleted.
  if (found == similar_.end()) found = similar_.emplace(key, CAccentsTable::CollectSimilar(chars[index], other)).first;
  return found->second;
}

CVSimilarChr& CAccentsTable::GetLanguage(LANGUAGES language) {
  if (const int found = Find(language); found >= 0) return *(*this)[found];
  LANGUAGE_INFO info{};
  if (const RECERR result = ChrGetLanguageInfo(language, &info); Failed(result)) ThrowError(result);
  auto record = std::make_unique<CVSimilarChr>(language);
  for (const CHR_CODE* code = info.letters; code != nullptr && *code != 0; ++code) record->chars.push_back(I2U(*code));
  CVSimilarChr* kept = record.get();
  // The unique_ptr lets go only after Insert has returned, so a throw from Insert still frees the
  // record. The array holds pointers, so references handed out earlier survive its growth.
  Insert(kept);
  record.release();
  return *kept;
}

std::u16string CAccentsTable::CollectSimilar(char16_t letter, LANGUAGES language) {
  constexpr size_t kBufferUnits = 32;
  constexpr size_t kAskedBytes = 31;  // fifteen letters and the terminator
  // Zero-filled and longer than the size passed to the call, so the conversion to a string below
  // finds a terminator.
  std::array<char16_t, kBufferUnits> buffer{};
  if (const RECERR result = ChrCollectSimilarAccents(language, letter, buffer.data(), kAskedBytes); Failed(result)) {
    ThrowError(result);
  }
  return std::u16string(buffer.data());
}

void CAccentsTable::RemoveAll() {
  // The array owns its records through plain pointers, so they are deleted before the base call
  // drops the pointers. References obtained from GetLanguage or Similar end here.
  for (CVSimilarChr* record : *this) delete record;
  CSSVArray::RemoveAll();
  SetGrowStep(kGrowStep);
}

}  // namespace velmora
