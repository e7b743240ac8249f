/*
 * Languages reach a page's record by one of two routes: the flags of the settings, or a detector
 * installed through the page ports. FillPageLanguage chooses the route, and both end in
 * StoreLanguages, which hands the flags, the level and the status to the character code. The CPage
 * methods below share the record, detection status and check handle kept in the page's state. The
 * record has to exist before its level can be compared, so FillPageLanguage creates it first.
 */
#include "page/characters/page_languages.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/settings/keys/language.h"
#include "core/settings/keys/recognition.h"
#include "page/characters/page_characters.h"
#include "page/page_state.h"
#include "page/ports.h"
#include "spell/check_handle.h"
#include "support/error.h"
#include "text/languages/language_table.h"

namespace velmora {

CBoolSetting sts_EnableCCJKRecognition("Kernel.OcrMgr.Asian.EnableCCJKRecognition", 0, false);

namespace {

using LanguageFlags = std::array<int, LANG_SIZE>;

// More would slow orientation detection down without helping it.
constexpr int kMostLatinLanguages = 4;

// Walks the languages in index order and clears the flag of any that is not enabled, not Latin, or
// comes after the fourth one kept. With six Latin languages enabled, the four with the lowest
// indices survive.
LanguageFlags FirstLatinLanguagesOfSettings() {
  LanguageFlags flags = LanguagesOfSettings();
  int kept = 0;
  for (int language = 0; language < LANG_SIZE; ++language) {
    flags[language] = flags[language] && GetLanguageRow(language)->script == SCRIPT_LATIN && kept < kMostLatinLanguages;
    kept += flags[language];
  }
  return flags;
}

LanguageFlags LanguagesOf(const LanguageDetectionPort::Result& detected) {
  // A detection of the script alone answers English for any Latin page.
  if (static_cast<LanguageLevel>(detected.level) == LanguageLevel::kOrientation && detected.first == LANG_ENG) {
    return FirstLatinLanguagesOfSettings();
  }
  LanguageFlags flags{};
  for (const LANGUAGES language : {detected.first, detected.second}) {
    // The detector may leave either place without a real language, which must not be used as an
    // index. The same language in both places sets one flag.
    if (IsLanguage(language)) flags[language] = 1;
  }
  return flags;
}

RECERR StoreLanguages(CPage& page, const LanguageFlags& languages, LanguageLevel level, RECERR status) {
  const RECERR result = ChrPageSetLanguages(page, languages.data(), level, status);
  return result == REC_OK ? REC_OK : SetError(result);
}

RECERR FillByDetection(CPage& page, LanguageLevel level, IMG_ROTATE* orientation) {
  const LanguageDetectionPort* detector = InstalledPagePorts().language_detection;
  // The library installs it as it starts.
  if (!detector) return SetError(API_INTERNAL_ERR, "no language detection installed");
  LanguageDetectionPort::Result detected{.level = static_cast<int>(level)};
  const RECERR status = detector->DetectPageLanguage(page, detected);
  // The orientation is passed on even with a warning that makes the next line return, so a caller
  // can have it although no languages were stored.
  if (orientation && !Failed(status)) *orientation = detected.orientation;
  if (status != REC_OK && status != LANGDET_DEFAULT_WARN) return SetError(status);
  // The level stored is the one the detector reports back, which may differ from the one
  // requested.
  return StoreLanguages(page, LanguagesOf(detected), static_cast<LanguageLevel>(detected.level), status);
}

// The first `capacity` distinct languages that the zones name, ascending.
bool CollectLanguages(const ZoneVector& zones, LANGUAGES* languages, int capacity, int* count) {
  std::set<LANGUAGES> found;
  for (const auto& zone : zones) {
    if (!zone) continue;
    for (const LANGUAGES language : zone->langs) {
      // Once the set is full, later zones add nothing, so the limit goes by zone order and only
      // the result is sorted. With capacity 2 and zones naming 7, 3, 7, 1, the output is 3, 7.
      if (language != LANG_NO && std::ssize(found) < capacity) found.insert(language);
    }
  }
  std::ranges::copy(found, languages);
  *count = static_cast<int>(found.size());
  return true;
}

}  // namespace

LanguageFlags LanguagesOfSettings() {
  LanguageFlags flags{};
  const std::vector<int> enabled = sts_Languages.Copy();
  // A settings list shorter than the table leaves the remaining flags 0, and a longer one is cut
  // off.
  std::copy_n(enabled.begin(), std::min(enabled.size(), flags.size()), flags.begin());
  return flags;
}

RECERR FillPageLanguage(CPage& page, LanguageLevel level, bool force, IMG_ROTATE* orientation) {
  if (force || !page.GetLangInfo()) page.ChrStrucInit();
  // Levels are ordered. A page settled for recognition satisfies a request for orientation at
  // once, but a request for recognition goes on even when that level was reached, to refresh the
  // settings or the extra characters.
  const bool reached = page.GetLangInfo()->language_mode >= level;
  if (reached && level < LanguageLevel::kRecognition) return REC_OK;
  // The settings may have changed since, so they are read every time; a detection is not repeated.
  if (!IsDetectSingleLanguage()) return StoreLanguages(page, LanguagesOfSettings(), level, REC_OK);
  return reached ? ChrPageCombChrAndLangData(page) : FillByDetection(page, level, orientation);
}

bool IsDetectSingleLanguage() { return sts_OcrMgrDetectSingleLanguage && !sts_EnableCCJKRecognition; }

void ResetPageLanguageData(CPage& page) {
  const PAGELANGINFO* record = page.GetLangInfo();
  // A record that reached a higher level is kept.
  if (record && record->language_mode == LanguageLevel::kOrientation) page.ChrStrucInit();
}

void CPage::ChrStrucInit() {
  // An existing record is cleared where it stands, so pointers obtained from GetLangInfo or
  // GetEnabledLanguages stay valid.
  std::unique_ptr<PAGELANGINFO>& record = state_->languages.characters;
  if (record) {
    *record = {};
  } else {
    record = std::make_unique<PAGELANGINFO>();
  }
}

PAGELANGINFO* CPage::GetLangInfo() const { return state_->languages.characters.get(); }
int* CPage::GetEnabledLanguages() const { return GetLangInfo() ? GetLangInfo()->languages.data() : nullptr; }
RECERR CPage::GetLanguageStatus() const { return state_->languages.detection_status; }
void CPage::SetLanguageStatus(RECERR status) { state_->languages.detection_status = status; }
HCHK CPage::GetHCHK() const { return state_->languages.check_handle; }
// Nothing is freed here: the former handle passes to the caller.
HCHK CPage::ReplaceHCHK(HCHK handle) { return std::exchange(state_->languages.check_handle, handle); }

bool CPage::GetLanguagesFromUserZones(LANGUAGES* languages, int capacity, int* count) const {
  const PageLock lock(*this);
  return CollectLanguages(UserZones(), languages, capacity, count);
}

bool CPage::GetLanguagesFromOCRZones(LANGUAGES* languages, int capacity, int* count) const {
  const PageLock lock(*this);
  return CollectLanguages(OCRZones(), languages, capacity, count);
}

void CPage::GetOCRZoneLang(int i, LANGUAGES* first, LANGUAGES* second) const {
  const CZone* zone = OCRZone(i);
  *first = zone ? zone->langs[0] : LANG_NO;
  *second = zone ? zone->langs[1] : LANG_NO;
}

void CPage::CopyLangDataFrom(const CPage& source) {
  // Copying a page onto itself would free its check handle before the dictionaries are taken from
  // it.
  if (&source == this) return;
  const PageLock lock(*this);
  PageLanguages& languages = state_->languages;
  languages.characters = source.GetLangInfo() ? std::make_unique<PAGELANGINFO>(*source.GetLangInfo()) : nullptr;
  languages.detection_status = source.GetLanguageStatus();
  if (!source.GetHCHK()) return;

  // The slot is emptied before the handle is freed, so a failure to attach a new one does not
  // leave a freed handle in the page.
  if (const HCHK former = ReplaceHCHK(nullptr)) ChkFreeCheckHandle(former);
  if (Failed(ChkAttachDicts(nullptr, 0, &languages.check_handle))) return;
  // The record was replaced above, so these are the source's languages, or those of the settings
  // when it has no record.
  const LanguageFlags enabled = GetLangInfo() ? GetLangInfo()->languages : LanguagesOfSettings();
  ChkConcatDictSet(GetHCHK(), source.GetHCHK(), enabled.data());
}

}  // namespace velmora
