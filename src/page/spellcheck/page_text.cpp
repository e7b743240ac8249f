// Checking the recognised text of a page: which letters a dictionary confirms, and the languages of letters and
// zones.
#include <velmora/characters.h>
#include <velmora/errors.h>
#include <velmora/letters.h>

#include <array>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "page/characters/page_languages.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "spell/service.h"
#include "spell/spell.h"
#include "spell/spell_call.h"
#include "spell/spell_settings.h"
#include "spell/user/user_dictionary.h"
#include "support/critical_section.h"
#include "support/log.h"
#include "support/text.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

constexpr char16_t kSpace = u' ', kHyphen = u'-', kSoftHyphen = 0xAD;
constexpr size_t kWordBuffer = 128;
constexpr int16_t kNoLanguage = -1;

using LanguagePair = std::pair<int, int>;

std::array<int, LANG_SIZE> EnabledOf(const CPage& page) {
  std::array<int, LANG_SIZE> enabled{};
  if (const int* flags = page.GetEnabledLanguages()) {
    std::copy_n(flags, LANG_SIZE, enabled.begin());
  } else {
    enabled = LanguagesOfSettings();
  }
  return enabled;
}

// The first enabled language other than English; English when there is none.
int DefaultZoneLanguage(const std::array<int, LANG_SIZE>& enabled) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (language != LANG_ENG && enabled[language]) return language;
  }
  return LANG_ENG;
}

int FirstEnabled(const std::array<int, LANG_SIZE>& enabled) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language]) return language;
  }
  return LANG_ENG;
}

// The leader and runner-up of counts, the later of equal counts leading.
LanguagePair BestTwo(const std::array<int, LANG_SIZE>& counts) {
  int leader = -1, runner = -1, best = 0;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (counts[language] > 0 && counts[language] >= best) {
      runner = leader;
      leader = language;
      best = counts[language];
    }
  }
  if (leader < 0) return {-1, -1};
  if (runner >= 0 && counts[runner] == counts[leader]) return {runner, leader};
  return {leader, runner >= 0 && counts[runner] > 0 ? runner : -1};
}

class TextChecker {
 public:
  TextChecker(CPage& page, HCHK handle) : page_(page), handle_(handle), enabled_(EnabledOf(page)) {}

  void Run() {
    const std::span<LETTER> letters = page_.GetLetters().Letters();
    std::u16string word;
    size_t start = 0;
    int zone = letters.empty() ? 0 : letters.front().zone;
    for (size_t k = 0; k < letters.size(); ++k) {
      LETTER& letter = letters[k];
      if (letter.zone != zone) {
        FinishZone(zone);
        zone = letter.zone;
      }
      letter.language = letter.secondLanguage = kNoLanguage;
      letter.charInfo &= ~(CHARINFO_HYPHENATION | CHARINFO_IN_DICTIONARY);
      if (k + 1 < letters.size() && (letter.layout & POS_WORD_END) && letters[k + 1].code != kSpace) {
        letter.layout &= ~POS_WORD_END;
      }
      if (word.empty()) start = k;
      if (word.size() < kWordBuffer) {
        word.push_back(letter.code == kHyphen && (letter.layout & POS_LINE_END) ? kSoftHyphen : letter.code);
      }
      if (!(letter.layout & POS_WORD_END) && k + 1 < letters.size()) continue;
      if (k - start + 1 <= kWordBuffer - 1) MarkWord(word, start, letter.zone);
      word.clear();
    }
    if (!letters.empty()) FinishZone(zone);
    for (LETTER& letter : letters) {
      LANGUAGES z1 = LANG_NO, z2 = LANG_NO;
      page_.GetOCRZoneLang(letter.zone, &z1, &z2);
      if (z1 != LANG_NO && letter.secondLanguage == z1 && (z2 == LANG_NO || z2 == letter.language)) {
        std::swap(letter.language, letter.secondLanguage);
      }
      if (letter.language == kNoLanguage) {
        letter.language = static_cast<int16_t>(z1);
        letter.secondLanguage = kNoLanguage;
      }
    }
  }

 private:
  void MarkWord(std::u16string& word, size_t start, int zone) {
    languages_.assign(word.size(), {-1, -1});
    if (!CheckWithHyphens(word, 0, word.size(), zone)) return;
    const std::span<LETTER> letters = page_.GetLetters().Letters();
    for (size_t i = word.size(); i-- > 0;) {
      LETTER& letter = letters[start + i];
      // A word ends only before a space letter. A compound that the check split at its hyphen keeps its halves'
      // marks and languages but no word end there: the end would put a blank into the compound's written text
      // ("ISO -8859-2", and a rule of hyphens cut into pieces).
      if (word[i] == kSpace && i > 0 && letter.code == kSpace) letters[start + i - 1].layout |= POS_WORD_END;
      if (word[i] == kSoftHyphen) letter.charInfo |= CHARINFO_HYPHENATION;
      if (languages_[i].first != -1) {
        letter.uncertainty &= ~UNC_SUSPECT;
        letter.charInfo |= CHARINFO_IN_DICTIONARY;
        if (languages_[i].first >= 0) {
          letter.language = static_cast<int16_t>(languages_[i].first);
          letter.secondLanguage = static_cast<int16_t>(languages_[i].second);
        }
      }
    }
  }

  // word[begin..end) as one word, or as two halves at its first hyphen after the first character.
  bool CheckWithHyphens(std::u16string& word, size_t begin, size_t end, int zone) {
    if (CheckPlain(word, begin, end, zone)) return true;
    if (end - begin < 2) return false;
    const size_t hyphen = word.find(kHyphen, begin + 1);
    if (hyphen == std::u16string::npos || hyphen >= end) return false;
    const bool left = CheckPlain(word, begin, hyphen, zone);
    const bool right = CheckWithHyphens(word, hyphen, end, zone);
    if (left && right) {
      word[hyphen] = kSpace;
      return true;
    }
    return false;
  }

  bool CheckPlain(std::u16string& word, size_t begin, size_t end, int zone) {
    const size_t n = end - begin;
    const auto set_all = [&](LanguagePair pair) {
      for (size_t i = begin; i < end; ++i) languages_[i] = pair;
    };
    if (n > kMaxCheckedWord) {
      set_all({-1, -1});
      return false;
    }
    const std::u16string_view text = std::u16string_view(word).substr(begin, n);
    std::u16string plain;
    for (const char16_t c : text) {
      if (c != kSoftHyphen) plain.push_back(c);
    }
    LanguagePair pair = Ask(plain, zone);
    const bool soft = text.find(kSoftHyphen) != std::u16string_view::npos;
    if (pair.first == -1 && soft) {
      std::u16string hard(text);
      std::replace(hard.begin(), hard.end(), kSoftHyphen, kHyphen);
      pair = Ask(hard, zone);
      if (pair.first != -1) word[begin + text.rfind(kSoftHyphen)] = kHyphen;
    }
    // Split at the last soft hyphen, unless the text starts with it: that half is the plain word already asked.
    if (pair.first == -1 && soft && text.find(kHyphen) == std::u16string_view::npos && text.rfind(kSoftHyphen) > 0) {
      const size_t split = begin + text.rfind(kSoftHyphen);
      std::u16string left(word.substr(begin, split - begin));
      std::replace(left.begin(), left.end(), kSoftHyphen, kHyphen);
      std::u16string joined = word;
      joined.replace(begin, split - begin, left);
      const bool first = CheckWithHyphens(joined, begin, split, zone);
      for (size_t i = begin; i < split; ++i) {
        if (joined[i] == kSpace) word[i] = kSpace;  // where the left half was split at a hyphen
      }
      const bool second = CheckPlain(word, split, end, zone);
      if (first && second) {
        word[split] = kSpace;
        return true;
      }
      if (first != second) set_all({-1, -1});
      return false;
    }
    Count(pair);
    set_all(pair);
    return pair.first != -1;
  }

  LanguagePair Ask(const std::u16string& text, int zone) {
    int first = -1, second = -1;
    ChkZoneWord2(page_.Handle(), zone, handle_, text.c_str(), &first, &second, 1);
    return {first, second};
  }

  void Count(LanguagePair pair) {
    if (pair.second != -1) {
      if (IsLanguage(pair.first)) ++two_[pair.first];
      if (IsLanguage(pair.second)) ++two_[pair.second];
    } else if (IsLanguage(pair.first)) {
      ++one_[pair.first];
    }
  }

  void FinishZone(int zone) {
    LanguagePair pair = BestTwo(one_);
    if (pair.first < 0) pair = BestTwo(two_);
    if (pair.first < 0) pair = {DefaultZoneLanguage(enabled_), -1};
    page_.SetOCRZoneLang(zone, static_cast<LANGUAGES>(pair.first), static_cast<LANGUAGES>(pair.second));
    one_.fill(0);
    two_.fill(0);
  }

  CPage& page_;
  HCHK handle_;
  const std::array<int, LANG_SIZE> enabled_;
  std::array<int, LANG_SIZE> one_{}, two_{};
  std::vector<LanguagePair> languages_;
};

void ClearSpellMarks(CPage& page) {
  const int language = FirstEnabled(EnabledOf(page));
  for (int i = 0; i < page.OCRZoneCount(); ++i) page.SetOCRZoneLang(i, static_cast<LANGUAGES>(language), LANG_NO);
  for (LETTER& letter : page.GetLetters()) {
    letter.language = static_cast<int16_t>(language);
    letter.secondLanguage = kNoLanguage;
    if (letter.code != kReplacementCharacter) letter.uncertainty &= ~UNC_SUSPECT;
    letter.charInfo &= ~CHARINFO_IN_DICTIONARY;
  }
}

bool Letterlike(char16_t code) { return !ChrUIsDigit(code) && !ChrUIsPunct(code) && !ChrUIsMisc(code); }

constexpr char16_t kScriptStart = 0x0590;

template <class Body>
RECERR OnPage(HPAGE handle, const char* name, bool null_is_success, Body&& body) {
  if (!handle && null_is_success) return REC_OK;
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef page(handle);
  if (!page) return SetError(PAGE_HANDLE_ERR, name);
  return body(*page);
}

}  // namespace

RECERR ChkText(HPAGE page_handle, HCHK handle) {
  return SpellCall(
      "ChkText", "hPage=%p, hChk=%p",
      [&] {
        return OnPage(page_handle, "ChkText", false, [&](CPage& page) {
          if (page.GetLetters().Empty()) return REC_OK;
          if (!sts_SpellEnabled || ChkIsEmptyDictSet(handle)) {
            ClearSpellMarks(page);
            return REC_OK;
          }
          TextChecker checker(page, handle);
          checker.Run();
          return REC_OK;
        });
      },
      page_handle, handle);
}

RECERR ChkAsianText(HPAGE page_handle) {
  return SpellCall(
      "ChkAsianText", "hPage=%p",
      [&] {
        return OnPage(page_handle, "ChkAsianText", true, [&](CPage& page) -> RECERR {
          if (page.GetLetters().Empty()) return REC_OK;
          if (!page.GetEnabledLanguages()) return API_PARAMETER_ERR;
          const std::array<int, LANG_SIZE> enabled = EnabledOf(page);
          int language = -1;
          for (const int candidate : {LANG_JPN, LANG_CHS, LANG_CHT, LANG_KRN, LANG_ARA, LANG_HEB, LANG_THA}) {
            if (enabled[candidate]) {
              language = candidate;
              break;
            }
          }
          if (language < 0) return API_PARAMETER_ERR;
          CLetterCont& letters = page.GetLetters();
          const int zones = page.OCRZoneCount();
          std::vector<int> latin(static_cast<size_t>(std::max(zones, 0))), script(latin.size());
          for (LETTER& letter : letters) {
            letter.secondLanguage = kNoLanguage;
            if (letter.zone >= latin.size() || !Letterlike(letter.code)) continue;
            ++(letter.code >= kScriptStart ? script : latin)[letter.zone];
          }
          for (int zone = 0; zone < zones; ++zone) {
            const auto z = static_cast<size_t>(zone);
            if (25 * latin[z] > 75 * script[z]) {
              page.SetOCRZoneLang(zone, LANG_ENG, script[z] ? static_cast<LANGUAGES>(language) : LANG_NO);
            } else {
              page.SetOCRZoneLang(zone, static_cast<LANGUAGES>(language), latin[z] ? LANG_ENG : LANG_NO);
            }
          }
          const auto zone_first = [&](int zone) {
            LANGUAGES first = LANG_NO, second = LANG_NO;
            page.GetOCRZoneLang(zone, &first, &second);
            return static_cast<int16_t>(first);
          };
          const bool by_word =
              language == LANG_KRN || language == LANG_THA || language == LANG_ARA || language == LANG_HEB;
          std::span<LETTER> all = letters.Letters();
          if (by_word) {
            size_t start = 0;
            for (size_t k = 0; k < all.size(); ++k) {
              if (!(all[k].layout & POS_WORD_END)) continue;
              int16_t run = -2;
              for (size_t i = start; i <= k && run == -2; ++i) {
                if (Letterlike(all[i].code))
                  run = all[i].code >= kScriptStart ? static_cast<int16_t>(language) : static_cast<int16_t>(LANG_ENG);
              }
              if (run == -2) run = zone_first(all[start].zone);
              for (size_t i = start; i <= k; ++i) all[i].language = run;
              start = k + 1;
            }
          } else {
            for (size_t k = 0; k < all.size(); ++k) {
              LETTER& letter = all[k];
              if (Letterlike(letter.code)) {
                letter.language =
                    letter.code >= kScriptStart ? static_cast<int16_t>(language) : static_cast<int16_t>(LANG_ENG);
              } else if (k > 0 && all[k - 1].zone == letter.zone) {
                letter.language = all[k - 1].language;
              } else {
                letter.language = zone_first(letter.zone);
              }
            }
          }
          return REC_OK;
        });
      },
      page_handle);
}

RECERR ChkConsolidateLang(HPAGE page_handle) {
  return SpellCall(
      "ChkConsolidateLang", "hPage=%p",
      [&] {
        return OnPage(page_handle, "ChkConsolidateLang", true, [&](CPage& page) {
          const std::array<int, LANG_SIZE> enabled = EnabledOf(page);
          int count = 0, last = LANG_NO;
          bool all_have_dictionaries = true;
          for (int language = 0; language < LANG_SIZE; ++language) {
            if (!enabled[language]) continue;
            ++count;
            last = language;
            int has = 0;
            ChkLangHasDict(static_cast<LANGUAGES>(language), &has);
            all_have_dictionaries &= has != 0;
          }
          for (LETTER& letter : page.GetLetters()) {
            if (count == 0) {
              letter.language = kNoLanguage;
            } else if (count == 1) {
              letter.language = static_cast<int16_t>(last);
              if (!all_have_dictionaries) letter.uncertainty &= ~UNC_SUSPECT;
            } else if (!IsLanguage(letter.language)) {
              LANGUAGES first = LANG_NO, second = LANG_NO;
              page.GetOCRZoneLang(letter.zone, &first, &second);
              if (IsLanguage(first)) {
                letter.language = static_cast<int16_t>(first);
              } else if (!all_have_dictionaries) {
                letter.uncertainty &= ~UNC_SUSPECT;
              }
            }
          }
          return REC_OK;
        });
      },
      page_handle);
}

RECERR ChkDataRules(HPAGE page_handle) {
  return SpellCall(
      "ChkDataRules", "hPage=%p",
      [&] {
        if (!LibraryStarted()) return API_NOTINIT_ERR;
        const CPageRef reference(page_handle);
        if (!reference) return SetError(PAGE_HANDLE_ERR, "ChkDataRules");
        CPage& page = *reference;
        const CLetterCont& letters = page.GetLetters();
        if (letters.Empty()) {
          Trace(LogModule::kSpell, "No text for checking by data rules.");
          return NO_TXT_WARN;
        }
        const SectionLock section(Section::kCollections);
        const HDICT dictionary = CurrentSpellSession().user_dictionary;
        if (!dictionary) {
          Trace(LogModule::kSpell, "There is no data rule dictionary.");
          return REC_OK;
        }
        RECERR outcome = REC_OK;
        for (int zone = 0; zone < page.OCRZoneCount(); ++zone) {
          const CZone* record = page.OCRZone(zone);
          const std::string section(record->chk_sect, strnlen(record->chk_sect, sizeof record->chk_sect));
          if (section.empty()) continue;
          std::u16string text;
          for (const LETTER& letter : letters) {
            if (letter.zone != zone) continue;
            text.push_back(letter.code == kSpace && (letter.layout & POS_LINE_END) ? u'\n' : letter.code);
          }
          if (!text.empty() && text.back() == u'\n') text.pop_back();
          if (text.empty()) {
            Trace(LogModule::kSpell, "Zone #%d is empty.", zone);
            continue;
          }
          int distance = -1;
          const RECERR result = ChkWordDirectUD(dictionary, section.c_str(), text.c_str(), &distance);
          if (result == REC_OK) continue;
          page.SetOCRZoneFTEState(zone, FTE_DATARULE_MISMATCH);
          Trace(LogModule::kSpell, "DataRule not matched for zone #%d. New zone FTE state: %x", zone,
                static_cast<int>(FTE_DATARULE_MISMATCH));
          if (Failed(result) && outcome == REC_OK) outcome = result;
        }
        return outcome;
      },
      page_handle);
}

}  // namespace velmora
