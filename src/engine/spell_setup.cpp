/*
 * Runs the spell service as a module of the store and turns the current collection's settings into
 * a check handle for a page. SetUpSpell gathers language, user and vertical dictionaries in a new
 * handle and gives it to the page only when no step has failed; the word questions at the end then
 * put their words to that handle. The user dictionary belongs to the session and the vertical
 * handle to the wrapper, so both outlast a single page. The session's dictionary is touched only
 * under Section::kCollections.
 */
#include "engine/spell_setup.h"

#include <velmora/errors.h>

#include <cstring>
#include <mutex>

#include "engine/module_store.h"
#include "engine/spell_settings.h"
#include "engine/user_dictionary.h"
#include "page/characters/page_languages.h"
#include "page/page.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "spell/check_handle.h"
#include "spell/service.h"
#include "spell/spell.h"
#include "spell/spell_settings.h"
#include "spell/user/user_dictionary.h"
#include "support/critical_section.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "support/text.h"

namespace velmora {
namespace {

// Bits of an OCR zone's reserved byte.
constexpr char kZoneSpellOn = 0x1;
constexpr char kZoneCorrectionOn = 0x2;
// Covers one bit more than the two set here, so a zone's 0x4 bit is cleared along with them.
constexpr char kZoneSpellBits = 0x7;

// "a,b" gives "a" and "b"; "a," gives "a" and an empty name, since the loop still runs with
// `start` equal to the size. The early return keeps an empty list from giving one empty name.
std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    names.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// To be called with Section::kCollections held, for as long as the pointer is used. The handle is
// tested before the cast, so one that no longer names a live user dictionary gives null.
ChkUserDict* HeldUserDictionary() {
  const HDICT held = CurrentSpellSession().user_dictionary;
  return held && ChkUserDict::IsLiveUser(held) ? static_cast<ChkUserDict*>(ChkDict::From(held)) : nullptr;
}

// Frees a handle that a failed set-up was building, and gives its code.
RECERR Abandon(HCHK handle, RECERR result, const char* what) {
  LogError(LogModule::kRecognition, "SetUpSpell: %s failed (0x%x)", what, result);
  if (handle) ChkFreeCheckHandle(handle);
  return result;
}

}  // namespace

OSpell::OSpell() : OModule("velmora.dll", INFO_SPL, {FM_NO_OCR}, Loading::kAtStart) {}

OSpell::~OSpell() = default;

// The cast passes an empty slot's null through.
OSpell* SpellWrapper() { return dynamic_cast<OSpell*>(ModuleStore().WrapperAt(INFO_SPL)); }

RECERR OSpell::Use() {
  const std::lock_guard lock(lock_);
  if (started_) return REC_OK;
  // SpellInit runs at most once until Stop clears this flag.
  started_ = true;
  const RECERR result = SpellInit();
  SetInfo(result == REC_OK ? SpellGetVer() : kNoVersion, result);
  ChkAttachDicts(nullptr, 0, &vertical_handle_);
  return result;
}

RECERR OSpell::Unuse() {
  const std::lock_guard lock(lock_);
  // A resident service stays up between pages; then only Quit stops it.
  if (resident_ || !started_) return REC_OK;
  Stop();
  return REC_OK;
}

void OSpell::Quit() {
  OModule::Quit();
  const std::lock_guard lock(lock_);
  // `started_` tells whether a stop is still due after the base's part, so Stop does not run
  // twice.
  if (started_) Stop();
}

void OSpell::Stop() {
  // Comes before SpellQuit because ReleaseSessionUserDict frees the dictionary only while the
  // service is started; later it would merely forget the handle.
  ReleaseSessionUserDict();
  if (vertical_handle_) ChkFreeCheckHandle(vertical_handle_);
  vertical_handle_ = nullptr;
  // With the handle gone, the list must go too, or the next set-up would take an unchanged setting
  // for one already loaded.
  vertical_list_.clear();
  SpellQuit();
  sts_UserDictionaryFileName = "";
  sts_UserDictionaryDefSection = "";
  started_ = false;
}

// The handle is created, or attached anew with an empty list, before the names are loaded and
// added one by one in the order of the setting.
RECERR OSpell::RefreshVerticalDictionaries(const std::string& setting) {
  if (setting == vertical_list_) return REC_OK;
  vertical_list_ = setting;
  if (!vertical_handle_) {
    if (const RECERR result = ChkAttachDicts(nullptr, 0, &vertical_handle_); Failed(result)) return result;
  } else if (const RECERR result = ChkReAttachDicts(vertical_handle_, nullptr, 0); Failed(result)) {
    vertical_handle_ = nullptr;
    return result;
  }
  for (const std::string& name : SplitNames(setting)) {
    HDICT dictionary = nullptr;
    if (const RECERR result = ChkLoadLangExtDict(name.c_str(), &dictionary); Failed(result)) return result;
    if (const RECERR result = ChkAddDict(vertical_handle_, dictionary); Failed(result)) return result;
  }
  return REC_OK;
}

// A null page is allowed: the handle is built in the same way and then freed, so what remains is
// the result code and the dictionaries that the session and the wrapper keep.
RECERR OSpell::SetUpSpell(CPage* page) try {
  const SectionLock section(Section::kCollections);
  Trace(LogModule::kRecognition, "pPage=%p", page);
  SpellSession& session = CurrentSpellSession();
  if (page) {
    for (int i = 0; i < page->OCRZoneCount(); ++i) {
      page->SetOCRZoneLang(i, LANG_NO, LANG_NO);
      char reserved = 0;
      if (sts_SpellEnabled) reserved = sts_SpellCorrectionEnabled ? kZoneSpellOn | kZoneCorrectionOn : kZoneSpellOn;
      const CZone* zone = page->OCRZone(i);
      // Only the spell bits are replaced. A reserved byte of 0x1F keeps 0x18 and becomes 0x19 with
      // spelling on, or 0x1B with correction on as well.
      const char kept = zone ? static_cast<char>(zone->reserved & ~kZoneSpellBits) : 0;
      page->SetOCRZoneReserved(i, static_cast<char>(kept | reserved));
    }
  }
  HCHK handle = nullptr;
  // With spelling off the handle stays null, and the page loses its former one below.
  if (sts_SpellEnabled) {
    if (const RECERR result = ChkAttachDicts(nullptr, 0, &handle); Failed(result)) {
      return Abandon(nullptr, result, "ChkAttachDicts");
    }
    LANG_ENA languages{};
    const int language = sts_SpellLang;
    if (language == LANG_AUTO) {
      // The page's own languages take precedence; those of the settings serve when there is no
      // page or it has none.
      if (page && page->GetEnabledLanguages()) {
        std::copy_n(page->GetEnabledLanguages(), LANG_SIZE, languages);
      } else {
        const auto settings = LanguagesOfSettings();
        std::copy(settings.begin(), settings.end(), languages);
      }
      if (const RECERR result = ChkAddEnabledLangDicts(languages, &handle); Failed(result)) {
        return Abandon(handle, result, "ChkAddEnabledLangDicts");
      }
    } else if (language >= LANG_SIZE) {
      // Such a value would index past the end of `languages`.
      return Abandon(handle, API_PARAMETER_ERR, "SpellLang");
    } else if (language >= 0) {
      // Marked here because ChkConcatDictSet below is given the same array. A negative value other
      // than LANG_AUTO adds no language dictionary at all.
      languages[language] = 1;
      if (const RECERR result = ChkAddLangDicts(handle, static_cast<LANGUAGES>(language)); Failed(result)) {
        return Abandon(handle, result, "ChkAddLangDicts");
      }
    }
    // The session keeps its user dictionary from page to page and lets go of it here only when
    // `reload` asks for the file to be read again.
    if (session.reload && session.user_dictionary) {
      ChkReleaseDict(session.user_dictionary);
      session.user_dictionary = nullptr;
    }
    session.reload = false;
    const std::string file = sts_UserDictionaryFileName.Get();
    if (!file.empty()) {
      if (!session.user_dictionary) {
        if (const RECERR result = ChkLoadUserDict(file.c_str(), &session.user_dictionary, nullptr); Failed(result)) {
          // Anything left here would make the next set-up skip the load and add it as if it were
          // complete.
          session.user_dictionary = nullptr;
          return Abandon(handle, result, "ChkLoadUserDict");
        }
      }
      if (const RECERR result = ChkAddDict(handle, session.user_dictionary); Failed(result)) {
        return Abandon(handle, result, "ChkAddDict");
      }
    }
    const std::string vertical = sts_splVertDicts.Get();
    if (!vertical.empty()) {
      if (const RECERR result = RefreshVerticalDictionaries(vertical); Failed(result)) {
        return Abandon(handle, result, "vertical dictionaries");
      }
      if (vertical_handle_) {
        if (const RECERR result = ChkConcatDictSet(handle, vertical_handle_, languages); Failed(result)) {
          return Abandon(handle, result, "ChkConcatDictSet");
        }
      }
    }
  }
  if (page) {
    // The swap comes last, so a failed set-up leaves the page its former handle, though the zones'
    // languages and spell bits have been rewritten by then. The former handle is ours to free once
    // it is replaced.
    if (const HCHK former = page->ReplaceHCHK(handle)) ChkFreeCheckHandle(former);
  } else if (handle) {
    ChkFreeCheckHandle(handle);
  }
  return REC_OK;
} catch (...) {
  LogError(LogModule::kRecognition, "SetUpSpell: exception, Return 0x%x", API_EXCEPTION_ERR);
  return API_EXCEPTION_ERR;
}

RECERR OSpell::ClearPageCache(CPage& page) {
  if (sts_SpellEnabled && page.GetHCHK()) ChkClearCache(page.GetHCHK());
  return REC_OK;
}

RECERR SetUpSpell(CPage& page) {
  OSpell* wrapper = SpellWrapper();
  if (!wrapper || !wrapper->IsLoaded()) {
    // While the service is not started, the page must not go on using a handle from an earlier
    // set-up.
    if (const HCHK former = page.ReplaceHCHK(nullptr)) ChkFreeCheckHandle(former);
    return REC_OK;
  }
  return wrapper->SetUpSpell(&page);
}

RECERR OcrSpellSetupHCHK(CPage* page) {
  OSpell* wrapper = SpellWrapper();
  // Unlike SetUpSpell above, this reports a missing wrapper as an error and does not ask whether
  // the service is loaded.
  return wrapper ? wrapper->SetUpSpell(page) : API_NOTAVAILABLE_ERR;
}

RECERR SpellClearPageCache(CPage& page) {
  OSpell* wrapper = SpellWrapper();
  return wrapper ? wrapper->ClearPageCache(page) : REC_OK;
}

RECERR ReleaseSessionUserDict() try {
  const SectionLock section(Section::kCollections);
  if (!SessionData(RmGetSID())) return REC_OK;
  SpellSession& session = CurrentSpellSession();
  if (session.user_dictionary && SpellStarted()) ChkReleaseDict(session.user_dictionary);
  session.user_dictionary = nullptr;
  session.reload = true;
  return REC_OK;
} catch (...) {
  return API_EXCEPTION_ERR;
}

// Each name is tried by loading its dictionary, and the setting is written only after the last one
// succeeds, so a failure leaves the old list in force. An empty first slot clears the list
// whatever `count` says.
RECERR SetVerticalDicts(int sid, const char* names, int count) {
  const ScopedCollection collection(sid);
  if (!names || count <= 0 || !*names) {
    sts_splVertDicts = "";
    return REC_OK;
  }
  std::string joined;
  for (int i = 0; i < count; ++i) {
    // The slots lie end to end: the third starts at byte 128. A name that fills its slot has no
    // terminating zero, hence strnlen.
    const char* slot = names + static_cast<size_t>(i) * kVerticalNameSize;
    const std::string name(slot, strnlen(slot, kVerticalNameSize));
    HDICT dictionary = nullptr;
    if (const RECERR result = ChkLoadLangExtDict(name.c_str(), &dictionary); Failed(result)) return result;
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  sts_splVertDicts = joined;
  return REC_OK;
}

RECERR GetVerticalDicts(int sid, char* names, int capacity, int* count) {
  const ScopedCollection collection(sid);
  const std::vector<std::string> list = SplitNames(sts_splVertDicts.Get());
  if (!count) return REC_OK;
  // Without a buffer only the number of names is given, which lets a caller size one first.
  if (!names) {
    *count = static_cast<int>(list.size());
    return REC_OK;
  }
  int filled = 0;
  for (const std::string& name : list) {
    // `count` then tells how many names were written, not how many exist: five names with a
    // capacity of three give 3.
    if (filled >= capacity) break;
    char* slot = names + static_cast<size_t>(filled) * kVerticalNameSize;
    std::memset(slot, 0, kVerticalNameSize);
    // At most 63 characters are copied, so the zeroed slot always ends in a zero.
    std::memcpy(slot, name.data(), std::min(name.size(), kVerticalNameSize - 1));
    ++filled;
  }
  *count = filled;
  return REC_OK;
}

// ---- What recognition asks of the current collection's user dictionary ----

bool HasUserDictionary() {
  const SectionLock section(Section::kCollections);
  return HeldUserDictionary() != nullptr;
}

std::vector<SectionWord> UserSectionWords(std::string_view name) {
  const SectionLock section(Section::kCollections);
  std::vector<SectionWord> words;
  ChkUserDict* dictionary = HeldUserDictionary();
  const std::string text(name);
  const CUDSect* found = dictionary ? dictionary->Find(text.c_str()) : nullptr;
  if (!found) return words;
  for (const CUDSect::Entry& entry : found->Entries()) {
    // The words are copied, so the result stays valid after the section is left and the dictionary
    // is released.
    words.push_back({entry.word, SortOf(entry.flags) == EntrySort::kExpression});
  }
  return words;
}

std::optional<std::u16string> UserSectionCharacters(std::string_view name) {
  const SectionLock section(Section::kCollections);
  ChkUserDict* dictionary = HeldUserDictionary();
  const std::string text(name);
  const char16_t* characters = nullptr;
  // nullopt means that there is no dictionary or that it refused the section; an empty string is a
  // real answer.
  if (!dictionary || Failed(dictionary->EnabledCharacters(text.c_str(), false, &characters))) return std::nullopt;
  return std::u16string(characters);
}

bool ZoneAcceptsWord(CPage& page, int zone, std::u16string_view word) {
  const HCHK handle = page.GetHCHK();
  if (!CHKSTRUCT::IsValid(handle)) return false;
  // A view need not end in a zero, which the C-style call expects.
  const std::u16string text(word);
  int verdict = 0;
  // The handle is shared by the threads that read the page's lines, so one question at a time may
  // use it.
  const std::lock_guard asking(handle->asking);
  const RECERR result = ChkZoneWord(page.Handle(), zone, handle, LANG_AUTO, text.c_str(), &verdict, nullptr, 1);
  return result == REC_OK && verdict >= kVerdictAccepted;
}

bool LanguageAcceptsWord(CPage& page, LANGUAGES language, std::u16string_view word) {
  const HCHK handle = page.GetHCHK();
  if (!CHKSTRUCT::IsValid(handle)) return false;
  const std::u16string text(word);
  int verdict = 0;
  constexpr int kCutPunctuation = 1;
  // The same mutex as in ZoneAcceptsWord, so that both kinds of question take turns with each
  // other.
  const std::lock_guard asking(handle->asking);
  const RECERR result = ChkEngineLangWord(handle, language, text.c_str(), &verdict, nullptr, kCutPunctuation, nullptr);
  return result == REC_OK && verdict >= kVerdictAccepted;
}

void PrepareWordQuestions(CPage& page) {
  if (page.GetHCHK()) PrepareZoneChecks(page);
}

bool HasVerticalDictionaries() { return !sts_splVertDicts.Get().empty(); }

}  // namespace velmora
