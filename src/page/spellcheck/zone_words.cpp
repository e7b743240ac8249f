// The word checks of an OCR zone: the zone's check-control flags decide which sources take part (its callback, the
// user-dictionary section it names, language and extension dictionaries), and the check handle remembers the zone it
// prepared last, so that the flags are worked out once per zone.
#include <velmora/errors.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/library_state.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "spell/check_handle.h"
#include "spell/spell_call.h"
#include "spell/spell_settings.h"
#include "spell/user/user_dictionary.h"

namespace velmora {
namespace {

// Bits of ZONE.chk_ctrl: a low bit set leaves a source out; the checks write the high bit of a source they use.
enum CheckControl : uint32_t {
  kNoLanguageDictionaries = 0x1,
  kNoUserDictionary = 0x2,
  kNoCallback = 0x4,
  kNoExtensionDictionaries = 0x8,
  kUsedLanguageDictionaries = 0x10000,
  kUsedUserDictionary = 0x20000,
  kUsedCallback = 0x40000,
  kUsedExtensionDictionaries = 0x80000,
};

constexpr uint32_t kZoneIndexMask = 0xFFFF;

// Set by every recognition worker as it starts, read by the zone checks of all of them.
std::atomic<CHECKWORD_CB> zone_check_relay = nullptr;

void SetUsed(uint32_t& flags, uint32_t bit, bool used) { flags = used ? flags | bit : flags & ~bit; }

// The sources of a zone that a check works out: the language and extension dictionaries, the user dictionary and the
// callback, or those of either pair alone.
struct SourcesWorkedOut {
  bool dictionaries = true;
  bool user_and_callback = true;
};

// The sources of a check in one language: the language and extension dictionaries are left out for the user
// dictionary and for no language, the user dictionary and the callback for a language of its own.
SourcesWorkedOut SourcesOfLanguage(int language) {
  return {.dictionaries = language != LANG_NO && language != LANG_UD,
          .user_and_callback = language == LANG_NO || language == LANG_AUTO || language == LANG_UD};
}

// The zone's check-control flags with the bits of the sources worked out written as the check finds them used; the
// bits of the other sources keep their value.
uint32_t WrittenBack(const CZone& zone, SourcesWorkedOut sources) {
  uint32_t flags = zone.chk_ctrl;
  if (sources.dictionaries) {
    SetUsed(flags, kUsedLanguageDictionaries, !(flags & kNoLanguageDictionaries));
    SetUsed(flags, kUsedExtensionDictionaries, !(flags & kNoExtensionDictionaries));
  }
  if (sources.user_and_callback) {
    SetUsed(flags, kUsedUserDictionary, !(flags & kNoUserDictionary));
    SetUsed(flags, kUsedCallback, zone.chkfn && !(flags & kNoCallback));
  }
  return flags;
}

// Stores the written-back bits in the zone, as the page keeps them. Only a change locks the page: a zone that a check
// prepared before keeps its bits, and checking it again from a thread that reads for the page's own touches nothing
// of the page.
void StoreWrittenBack(CPage& page, int zone, const CZone& record, uint32_t flags) {
  if ((flags & ZONE_CHK_CTRL_MASK) != record.chk_ctrl) page.SetOCRZoneChkControl(zone, flags);
}

// Works out the sources of a zone into the cache; `language` limits them as the one-verdict check needs.
RECERR Prepare(CHKSTRUCT& handle, ZoneCheckCache& cache, CPage& page, uint32_t zone, int language, bool by_language) {
  const bool same_zone = cache.page == &page && cache.zone == zone;
  if (same_zone && (!by_language || cache.language == language)) return REC_OK;
  if (static_cast<int>(zone) >= page.OCRZoneCount()) return ZONE_INDEX_ERR;
  const CZone* record = page.OCRZone(static_cast<int>(zone));
  if (!record) return ZONE_INDEX_ERR;
  cache.page = &page;
  cache.zone = zone;
  cache.language = language;
  const SourcesWorkedOut sources = by_language ? SourcesOfLanguage(language) : SourcesWorkedOut{};
  const uint32_t flags = WrittenBack(*record, sources);
  cache.use_language = sources.dictionaries && (flags & kUsedLanguageDictionaries);
  cache.use_extension = sources.dictionaries && (flags & kUsedExtensionDictionaries);
  cache.use_user_dictionary = sources.user_and_callback && (flags & kUsedUserDictionary);
  cache.use_callback = sources.user_and_callback && (flags & kUsedCallback);
  if (cache.use_user_dictionary) {
    std::memset(cache.section, 0, sizeof cache.section);
    const size_t length = strnlen(record->chk_sect, sizeof record->chk_sect);
    if (length > 0) {
      std::memcpy(cache.section, record->chk_sect, std::min(length, sizeof cache.section - 1));
    } else {
      const std::string name = handle.UserSectionName();
      std::memcpy(cache.section, name.data(), std::min(name.size(), sizeof cache.section - 1));
    }
  }
  cache.check_flags = flags;
  StoreWrittenBack(page, static_cast<int>(zone), *record, flags);
  return REC_OK;
}

// The zone's callback: the relay of the recognition manager takes the OCR zone, any other the user zone.
int AskCallback(CPage& page, uint32_t zone, const char16_t* word) {
  const CZone* record = page.OCRZone(static_cast<int>(zone));
  if (!record || !record->chkfn) return kVerdictUnjudged;
  const int index = record->chkfn == zone_check_relay.load() ? static_cast<int>(zone) : record->u_zone_ind;
  CHECKWORDRETURNCODE answer = static_cast<CHECKWORDRETURNCODE>(-1);
  record->chkfn(index, word, &answer, record->cbData);
  return static_cast<int>(answer);
}

std::u16string CutForUser(const char16_t* word, int cut) {
  return CutToken(word, sts_UserDictionaryRemovePunctuation ? cut : 0, nullptr).core;
}

// Asks a slot's dictionary: a user dictionary in the zone's section, without its lock, any other by its check.
int Ask(CheckSlot& slot, ChkDict& dictionary, const char* section, const std::u16string& word) {
  int verdict = kVerdictNotFound;
  if (dictionary.IsUserDictionary()) {
    if (Failed(static_cast<ChkUserDict&>(dictionary).CheckInSection(section, word.c_str(), &verdict))) return -1;
    return verdict;
  }
  if (Failed(dictionary.CheckWord(word.c_str(), &verdict, slot.state))) return -1;
  return verdict;
}

bool KindWanted(const ChkDict& dictionary, const ZoneCheckCache& cache) {
  return (dictionary.Kind() == kDictLanguage && cache.use_language) ||
         (dictionary.Kind() == kDictExtension && cache.use_extension);
}

// The common start: the library, the page, the zone.
template <class Body>
RECERR OnZone(HPAGE handle, Body&& body) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef page(handle);
  if (!page) return PAGE_HANDLE_ERR;
  return body(*page);
}

}  // namespace

void SetZoneCheckRelay(CHECKWORD_CB relay) { zone_check_relay = relay; }

void PrepareZoneChecks(CPage& page) {
  for (int index = 0; index < page.OCRZoneCount(); ++index) {
    if (const CZone* record = page.OCRZone(index)) StoreWrittenBack(page, index, *record, WrittenBack(*record, {}));
  }
}

RECERR ChkZoneWord(HPAGE page_handle, int zone_id, HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict,
                   HDICT* dictionary, int cut_punctuation) {
  return SpellCall(
      "ChkZoneWord", "hPage=%p, zoneID=%i, hc=%p, lang=%i, pWord=%S, pSpRet=%p, pHd=%p, cutPunct=%i",
      [&]() -> RECERR {
        if (dictionary) *dictionary = nullptr;
        if (!word || !verdict) return Refuse("ChkZoneWord", API_PARAMETER_ERR);
        if (Unjudgeable(word)) {
          *verdict = kVerdictRejected;
          return REC_OK;
        }
        if (const RECERR result = GuardHandle(handle, "ChkZoneWord"); Failed(result)) return result;
        return OnZone(page_handle, [&](CPage& page) -> RECERR {
          const uint32_t zone = static_cast<uint32_t>(zone_id) & kZoneIndexMask;
          ZoneCheckCache& cache = handle->word_cache;
          if (const RECERR result = Prepare(*handle, cache, page, zone, language, true); Failed(result)) return result;
          *verdict = kVerdictUnjudged;
          int callback = kVerdictUnjudged;
          if (cache.use_callback) {
            callback = AskCallback(page, zone, word);
            if (callback == -1) callback = kVerdictUnjudged;
            if (callback >= kVerdictAccepted) {
              *verdict = callback;
              return REC_OK;
            }
          }
          if (handle->count == 0) {
            *verdict = callback;
            return REC_OK;
          }
          HDICT best_dictionary = nullptr;
          int best_overall = -1;
          const auto note = [&](int answer, ChkDict& found) {
            if (answer > best_overall) {
              best_overall = answer;
              best_dictionary = found.Handle();
            }
          };
          int user = kVerdictUnjudged;
          if (cache.use_user_dictionary) {
            user = kVerdictNotFound;
            const std::u16string cut = CutForUser(word, cut_punctuation);
            for (size_t i = 0; i < handle->count; ++i) {
              CheckSlot& slot = handle->slots[i];
              ChkDict* found = nullptr;
              if (slot.id < 0 || !slot.active || Failed(handle->SlotDictionary(slot, &found))) continue;
              const int answer = Ask(slot, *found, cache.section, cut);
              if (answer > user) {
                user = answer;
                note(answer, *found);
              }
              if (user >= kVerdictAccepted) {
                *verdict = user;
                if (dictionary) *dictionary = best_dictionary;
                return REC_OK;
              }
            }
          }
          int by_language = kVerdictUnjudged;
          bool answered = false;
          if (cache.use_language || cache.use_extension) {
            const std::u16string cut = CutToken(word, cut_punctuation, nullptr).core;
            for (size_t i = 0; i < handle->count; ++i) {
              CheckSlot& slot = handle->slots[i];
              ChkDict* found = nullptr;
              if (slot.id < 0 || slot.active || Failed(handle->SlotDictionary(slot, &found))) continue;
              if (language != LANG_AUTO && found->Language() != language) continue;
              if (!KindWanted(*found, cache)) continue;
              int answer = kVerdictNotFound;
              if (Failed(found->CheckWord(cut.c_str(), &answer, slot.state))) continue;
              // The first answer counts whatever it is; later ones only when better.
              if (!answered || answer > by_language) {
                by_language = answer;
                note(answer, *found);
              }
              answered = true;
              if (by_language >= kVerdictAccepted) {
                *verdict = by_language;
                if (dictionary) *dictionary = best_dictionary;
                return REC_OK;
              }
            }
          }
          if (by_language == kVerdictUnjudged && user == kVerdictUnjudged && callback == kVerdictUnjudged) {
            *verdict = kVerdictUnjudged;
          } else {
            *verdict = by_language == kVerdictRejected || user == kVerdictRejected || callback == kVerdictRejected
                           ? kVerdictRejected
                           : kVerdictNotFound;
          }
          if (dictionary) *dictionary = best_dictionary;
          return REC_OK;
        });
      },
      page_handle, zone_id, handle, language, word, verdict, dictionary, cut_punctuation);
}

RECERR ChkZoneWord2(HPAGE page_handle, int zone_id, HCHK handle, const WCHAR* word, int* language1, int* language2,
                    int cut_punctuation) {
  return SpellCall(
      "ChkZoneWord2", "hPage=%p, zoneID=%i, hc=%p, pWord=%S, lang1=%p, lang2=%p, cutPunct=%i",
      [&]() -> RECERR {
        if (!language1 || !language2) return Refuse("ChkZoneWord2", API_PARAMETER_ERR);
        *language1 = *language2 = LANG_NO;
        if (!word || Unjudgeable(word)) return REC_OK;
        if (const RECERR result = GuardHandle(handle, "ChkZoneWord2"); Failed(result)) return result;
        return OnZone(page_handle, [&](CPage& page) -> RECERR {
          const uint32_t zone = static_cast<uint32_t>(zone_id) & kZoneIndexMask;
          ZoneCheckCache& cache = handle->pair_cache;
          if (const RECERR result = Prepare(*handle, cache, page, zone, LANG_AUTO, false); Failed(result)) {
            return result;
          }
          if (handle->count == 0) return REC_OK;
          if (cache.use_language || cache.use_extension) {
            const std::u16string cut = CutToken(word, cut_punctuation, nullptr).core;
            for (size_t i = 0; i < handle->count; ++i) {
              CheckSlot& slot = handle->slots[i];
              ChkDict* found = nullptr;
              if (slot.id < 0 || slot.active || Failed(handle->SlotDictionary(slot, &found))) continue;
              if (!KindWanted(*found, cache) || found->Language() == *language1) continue;
              int answer = 0;
              if (Failed(found->CheckWord(cut.c_str(), &answer, slot.state)) || answer < kVerdictAccepted) continue;
              if (*language1 == LANG_NO) {
                *language1 = found->Language();
              } else {
                *language2 = found->Language();
                return REC_OK;
              }
            }
            if (*language1 != LANG_NO) return REC_OK;
          }
          if (cache.use_callback && AskCallback(page, zone, word) >= kVerdictAccepted) {
            *language1 = LANG_UD;
            return REC_OK;
          }
          if (cache.use_user_dictionary) {
            const std::u16string cut = CutForUser(word, cut_punctuation);
            for (size_t i = 0; i < handle->count; ++i) {
              CheckSlot& slot = handle->slots[i];
              ChkDict* found = nullptr;
              if (slot.id < 0 || !slot.active || Failed(handle->SlotDictionary(slot, &found))) continue;
              if (Ask(slot, *found, cache.section, cut) >= kVerdictAccepted) {
                *language1 = found->IsUserDictionary() ? LANG_UD : found->Language();
                return REC_OK;
              }
            }
          }
          return REC_OK;
        });
      },
      page_handle, zone_id, handle, word, language1, language2, cut_punctuation);
}

}  // namespace velmora
