// The checks of the vote dictionaries that ask the spell-checking service.
#include <string>
#include <string_view>

#include "page/page.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "support/error.h"
#include "vote/experts/spell_exp.h"

namespace velmora {
namespace {

// A dictionary of this kind does not vouch for words of one character.
constexpr uint32_t kKindMask = 0xC000;
// Compared after masking, since the kind is a two-bit field and not a single flag: 0x8012 masks to
// 0x8000 and matches, while 0xC012 masks to 0xC000 and does not.
constexpr uint32_t kKindNoSingleLetters = 0x8000;
// An adaptive word counts once it was seen with a weight above this, or twice with this weight.
constexpr int kTrustedWeight = 2;

// One lookup of one word. The word is a view, so the caller's characters must outlive the object,
// and the set may be null, which leaves out the word lists.
class DictionaryCheck {
 public:
  DictionaryCheck(int* dictId, CPage* page, HCHK handle, unsigned zone, std::u16string_view word, CSpellExp* set)
      : dictId_(dictId), page_(page), handle_(handle), zone_(zone), word_(word), set_(set) {}

  // Asks the languages in order and stops at LANG_NO. The word lists are tried after each language
  // that did not settle the word, so a listed word returns before the second language is asked.
  // The user dictionary comes last, unless LANG_UD was already one of the two.
  bool ByZoneLanguages(LANGUAGES first, LANGUAGES second) {
    bool asked_user = false;
    for (const LANGUAGES language : {first, second}) {
      if (language == LANG_NO) break;
      asked_user = asked_user || language == LANG_UD;
      HDICT dictionary = nullptr;
      if (Accepted(language, &dictionary)) {
        if (word_.size() < 2) {
          // Accepted without a dictionary to name: the answer is true while the id stays
          // kDictNoneAccepted, so callers must go by the return value and not by the id.
          if (dictionary == nullptr) return true;
          if (!RefusesSingleLetters(dictionary)) return *dictId_ = language, true;
        } else {
          if (dictionary != nullptr) *dictId_ = language;
          return true;
        }
      }
      if (ByLists()) return true;
    }
    HDICT dictionary = nullptr;
    if (!asked_user && Accepted(LANG_UD, &dictionary)) return *dictId_ = kDictUser, true;
    return false;
  }

  bool ByPageLanguages() {
    HDICT dictionary = nullptr;
    if (Accepted(LANG_AUTO, &dictionary)) {
      if (dictionary == nullptr) return true;
      DICTDESC description{};
      const bool described = !Failed(ChkGetDictDesc(dictionary, &description));
      // A single character is turned down only when the description was read and has the refusing
      // kind. If reading it fails, the word is still accepted, without a dictionary id.
      if (!(word_.size() < 2 && described && (description.kind & kKindMask) == kKindNoSingleLetters)) {
        if (described) *dictId_ = description.language;
        return true;
      }
    }
    return ByLists();
  }

 private:
  bool Accepted(LANGUAGES language, HDICT* dictionary) {
    int verdict = 0;
    const RECERR result =
        ChkZoneWord(page_, static_cast<int>(zone_), handle_, language, Text(), &verdict, dictionary, 0);
    // A failed service call counts as a refusal, so the search goes on to the next source.
    return !Failed(result) && verdict >= kVerdictAccepted;
  }

  static bool RefusesSingleLetters(HDICT dictionary) {
    DICTDESC description{};
    return !Failed(ChkGetDictDesc(dictionary, &description)) && (description.kind & kKindMask) == kKindNoSingleLetters;
  }

  // The adaptive dictionary of the document, then the built-in list.
  bool ByLists() {
    if (set_ == nullptr) return false;
    const int length = static_cast<int>(word_.size());
    int count = 0;
    const int weight = set_->FindAdaptive(&count, word_.data(), length);
    // With weight 3 one sighting is enough; weight 2 needs a count of at least 2; weight 1 never
    // passes, however high the count, and the built-in list decides.
    if (weight > kTrustedWeight || (weight == kTrustedWeight && count >= 2)) return *dictId_ = kDictNoneAccepted, true;
    return set_->IsOurWord(dictId_, word_.data(), length);
  }

  const char16_t* Text() {
    if (set_ != nullptr) return set_->Buffered(word_);
    own_.assign(word_);
    return own_.c_str();
  }

  int* dictId_;
  CPage* page_;
  HCHK handle_;
  unsigned zone_;
  std::u16string_view word_;
  CSpellExp* set_;
  std::u16string own_;
};

// French and Italian elide the vowel of an article or preposition before a word that begins with a vowel or an h,
// "l’Empire", "d’Affaires", which the dictionaries know only without its elision.
constexpr std::u16string_view kElidingLetters = u"lLdD";
constexpr std::u16string_view kApostrophes = u"'\u2019";
constexpr std::u16string_view kElisionBeginnings =
    u"aeiouhyAEIOUHY\u00e0\u00e2\u00e9\u00e8\u00ea\u00ee\u00f4\u00fb\u00c0\u00c2\u00c9\u00c8\u00ca\u00ce\u00d4\u00db";
constexpr size_t kElisionLength = 2;
constexpr size_t kShortestElidedWord = 2;

bool OpensWithElision(std::u16string_view word) {
  // At least two characters must remain after the elision: "d'un" qualifies with four, "l'a" with
  // three does not.
  return word.size() >= kElisionLength + kShortestElidedWord &&
         kElidingLetters.find(word[0]) != std::u16string_view::npos &&
         kApostrophes.find(word[1]) != std::u16string_view::npos &&
         kElisionBeginnings.find(word[kElisionLength]) != std::u16string_view::npos;
}

}  // namespace

bool VoteCheckWordInDicts(int* dictId, CPage* page, void* handle, bool zoneDicts, unsigned zoneIndex, int length,
                          const char16_t* word, CSpellExp* set) {
  *dictId = kDictNoneAccepted;
  if (handle == nullptr || word == nullptr || length < 1) return false;
  DictionaryCheck check(dictId, page, static_cast<HCHK>(handle), zoneIndex,
                        std::u16string_view(word, static_cast<size_t>(length)), set);
  const CZone* zone = zoneDicts && page != nullptr ? page->OCRZone(static_cast<int>(zoneIndex)) : nullptr;
  // A zone whose first language is LANG_NO has no choice of its own and falls back to the page's
  // languages, as does a missing page or zone.
  if (zone != nullptr && zone->langs[0] != LANG_NO) return check.ByZoneLanguages(zone->langs[0], zone->langs[1]);
  return check.ByPageLanguages();
}

bool CSpellExp::CheckWord(int* dictId, bool zoneDicts, CPage* page, unsigned zoneIndex, const char16_t* word,
                          int length, int hyphenPos) {
  if (VoteCheckWordInDicts(dictId, page, handle_, zoneDicts, zoneIndex, length, word, this)) return true;
  // "l'Empire" is asked again as "Empire". The recursion goes one level deep, because the
  // remainder begins with a letter of kElisionBeginnings, which holds neither l nor d. The hyphen
  // position shifts along: 5 in "l'ani-mal" becomes 3 in "ani-mal", and one inside the elision
  // becomes 0, which means none.
  if (length > 0 && OpensWithElision(std::u16string_view(word, static_cast<size_t>(length)))) {
    const int elision = static_cast<int>(kElisionLength);
    return CheckWord(dictId, zoneDicts, page, zoneIndex, word + elision, length - elision,
                     hyphenPos > elision ? hyphenPos - elision : 0);
  }
  // The hyphen must have a character on both sides. "exam-ple" with position 4 is then asked as
  // "example", one unit shorter.
  if (hyphenPos < 1 || hyphenPos + 1 >= length || word[hyphenPos] != u'-') return false;
  std::u16string joined(word, static_cast<size_t>(length));
  joined.erase(static_cast<size_t>(hyphenPos), 1);
  return VoteCheckWordInDicts(dictId, page, handle_, zoneDicts, zoneIndex, length - 1, joined.c_str(), this);
}

}  // namespace velmora
