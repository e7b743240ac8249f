#include "text/characters/character_settings.h"

#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "core/settings/keys/language.h"
#include "support/error.h"
#include "support/settings/tree.h"
#include "support/text.h"
#include "text/characters/character_state.h"
#include "text/outputs.h"
#include "text/utf16.h"

namespace velmora {

CIntSetting sts_ChrRejected("Kernel.Chr.Rejected", 0, u'~');
CIntSetting sts_ChrMissing("Kernel.Chr.Missing", 0, u'^');

namespace {

CEnumSetting default_filter("Kernel.Chr.DefaultFilter", STS_BITS, FILTER_ALL,
                            {{"FILTER_DEFAULT", FILTER_DEFAULT},
                             {"FILTER_DIGIT", FILTER_DIGIT},
                             {"FILTER_UPPERCASE", FILTER_UPPERCASE},
                             {"FILTER_LOWERCASE", FILTER_LOWERCASE},
                             {"FILTER_PUNCTUATION", FILTER_PUNCTUATION},
                             {"FILTER_MISCELLANEOUS", FILTER_MISCELLANEOUS},
                             {"FILTER_PLUS", FILTER_PLUS},
                             {"FILTER_PLUS_1", FILTER_PLUS_1},
                             {"FILTER_PLUS_2", FILTER_PLUS_2},
                             {"FILTER_PLUS_3", FILTER_PLUS_3},
                             {"FILTER_USER_DICT", FILTER_USER_DICT},
                             {"FILTER_ALL", FILTER_ALL},
                             {"FILTER_ALPHA", FILTER_ALPHA},
                             {"FILTER_NUMBERS", FILTER_NUMBERS}});

// A text of extra characters, and the flag that they get.
struct PlusText {
  CUStringSetting setting;
  CharacterFlag flag;
};
constexpr int kFilterPlusSlots = 4;
PlusText plus_texts[] = {
    {{"Kernel.Chr.FilterPlus", 0}, kChrFilterPlus},       {{"Kernel.Chr.FilterPlus1", 0}, kChrFilterPlus1},
    {{"Kernel.Chr.FilterPlus2", 0}, kChrFilterPlus2},     {{"Kernel.Chr.FilterPlus3", 0}, kChrFilterPlus3},
    {{"Kernel.Chr.LanguagesPlus", 0}, kChrLanguagesPlus},
};
CUStringSetting& languages_plus = plus_texts[kFilterPlusSlots].setting;

using StateWords = std::array<int, kCharacterStateWords>;

bool IsFilter(int value) { return value >= 0 && value < FILTER_SIZE; }

HCHR StateOfLanguages(std::span<const int> languages) {
  HCHR state;
  ChrStateSetLanguages(state, languages.data());
  ChrStateApplyLanguages(state);
  return state;
}

// Its default is the record that the defaults of the other settings give, so a new collection needs no computing.
CIntArraySettingData& StoredState() {
  static CIntArraySettingData& stored = []() -> CIntArraySettingData& {
    std::array<int, LANG_SIZE> english{};
    english[LANG_ENG] = 1;
    HCHR state = StateOfLanguages(english);
    RecomputeEnabled(state, FILTER_ALL);
    const auto words = std::bit_cast<StateWords>(state);
    auto record = std::make_unique<CIntArraySettingData>(STS_HIDDEN | STS_READONLY | STS_TRANSIENT | STS_INTERNAL,
                                                         std::vector(words.begin(), words.end()));
    record->MakePermanent();
    CIntArraySettingData& added = *record;
    StsManRoot().AddChildNode("Kernel.Chr.HCHR", std::move(record));
    return added;
  }();
  return stored;
}

// The node must be ours before a host can create one of that name.
[[maybe_unused]] const CIntArraySettingData& stored_at_load = StoredState();

// Reads the one word of the record that holds the character's flags, as another thread may be rewriting the record.
bool IsEnabledGlobally(int index) {
  if (index == kNoCharacter) return false;
  const size_t byte = offsetof(HCHR, flags) + index;
  std::array<uint8_t, sizeof(int)> word;
  const int value = StoredState().ValueAt(static_cast<int>(byte / sizeof(int)));
  std::memcpy(word.data(), &value, sizeof value);
  return (word[byte % sizeof(int)] & kChrEnabled) != 0;
}

// Always from all the inputs, so that it does not matter in which order a file or a reset changes them. Threads that
// change inputs of one collection at once take turns, so that the last to store reads the inputs that the last change
// left; otherwise a record made from older inputs could be stored over a newer one. Storing the record comes back here,
// so the lock is recursive.
void UpdateState() {
  static std::recursive_mutex updating;
  const std::lock_guard lock(updating);
  HCHR state = StateOfLanguages(sts_Languages.Copy());
  for (const PlusText& text : plus_texts) {
    CharacterSet characters;
    ChrParseCharString(text.setting.Get().c_str(), characters, false);
    state.AssignFlag(text.flag, characters);
  }
  ChrRecomputeEnabled(state);
  const auto words = std::bit_cast<StateWords>(state);
  if (!std::ranges::equal(words, StoredState().CopyOfValue())) StoredState().SetValue(words);
}

// Each character once, in the order of the table; nothing when one has no row.
std::u16string Normalized(const std::u16string& text) {
  CharacterSet characters;
  if (Failed(ChrParseCharString(text.c_str(), characters, false))) return {};
  std::u16string normal;
  for (int index = 0; index < kCharacterCount; ++index) {
    if (characters[index]) normal += CharacterAt(index).unicode;
  }
  return normal;
}

// A handler that corrects its setting runs again, and then finds nothing to correct.

void OnPlusTextChange() {
  for (PlusText& text : plus_texts) {
    const std::u16string value = text.setting.Get();
    if (const std::u16string normal = Normalized(value); normal != value) text.setting = normal;
  }
  UpdateState();
}

void OnFilterChange() {
  if (!IsFilter(default_filter)) default_filter = FILTER_ALL;
  UpdateState();
}

void OnSymbolChange() {
  for (CIntSetting* symbol : {&sts_ChrRejected, &sts_ChrMissing}) {
    const auto value = static_cast<char32_t>(symbol->Get());
    if (value >= kFirstSupplementary || IsSurrogate(value)) symbol->SetToDefault();
  }
}

RECERR SetPlusText(CUStringSetting& setting, const char16_t* text) {
  CharacterSet characters;
  RETURN_IF_FAILED(ChrParseCharString(text, characters, false));
  setting = text;
  return REC_OK;
}

}  // namespace

HCHR GlobalCharacterState() {
  StateWords words;
  std::ranges::copy(StoredState().CopyOfValue(), words.begin());
  return std::bit_cast<HCHR>(words);
}

void StartCharacterSettings() {
  for (CIntSetting* symbol : {&sts_ChrRejected, &sts_ChrMissing}) {
    symbol->SetToDefault();
    symbol->AddOnChangeCallback(OnSymbolChange);
  }
  default_filter.SetToDefault();
  default_filter.AddOnChangeCallback(OnFilterChange);
  for (PlusText& text : plus_texts) {
    text.setting.SetToDefault();
    text.setting.AddOnChangeCallback(OnPlusTextChange);
  }
  sts_Languages.AddOnChangeCallback(UpdateState);
  StoredState().AddOnChangeCallback(UpdateState);  // a reset or a copy of the record alone must not falsify it
  UpdateState();
}

}  // namespace velmora

using namespace velmora;

RECERR ChrSetLanguages(const LANG_ENA languages) {
  if (!languages) return API_PARAMETER_ERR;
  const std::span flags(languages, LANG_SIZE);
  if (!std::ranges::all_of(flags, [](int flag) { return flag == 0 || flag == 1; })) return API_PARAMETER_ERR;
  sts_Languages = flags;
  return REC_OK;
}

RECERR ChrGetLanguages(LANG_ENA languages) {
  if (!languages) return API_PARAMETER_ERR;
  std::ranges::copy(sts_Languages.Copy(), languages);
  return REC_OK;
}

RECERR ChrSetLanguagesplus(const WCHAR* characters) { return SetPlusText(languages_plus, characters); }

RECERR ChrGetLanguagesplus(WCHAR* buffer, size_t capacity_bytes) {
  CopyText(buffer, UnitsIn(capacity_bytes), languages_plus.Get());
  return REC_OK;
}

RECERR ChrSetEnabledplus(int slot, const WCHAR* characters) {
  CharacterSet parsed;
  RETURN_IF_FAILED(ChrParseCharString(characters, parsed, false));
  if (slot < 0 || slot >= kFilterPlusSlots) return API_PARAMETER_ERR;
  return SetPlusText(plus_texts[slot].setting, characters);
}

RECERR ChrGetEnabledplus(WCHAR* buffer, size_t capacity_bytes) {
  CopyText(buffer, UnitsIn(capacity_bytes), plus_texts[0].setting.Get());
  return REC_OK;
}

RECERR ChrSetEnachrs(CHR_FILTER filter) {
  if (!IsFilter(filter)) return CHR_RANGE_ERR;
  default_filter = filter == FILTER_DEFAULT ? FILTER_ALL : filter;
  return REC_OK;
}

RECERR ChrGetEnachrs(CHR_FILTER* filter) {
  Store(filter, default_filter.As<CHR_FILTER>());
  return REC_OK;
}

RECERR ChrIsChrenabled(CHR_CODE code, uint32_t* enabled) {
  const int index = ChrCodeToIndex(code);
  Store(enabled, IsEnabledGlobally(index));
  return index == kNoCharacter ? CHR_CHARACTER_ERR : REC_OK;
}

bool ChrIsEnabled(CHR_CODE code) { return IsEnabledGlobally(ChrCodeToIndex(code)); }

bool ChrUIsEnabled(WCHAR character) { return IsEnabledGlobally(ChrUnicodeToIndex(character)); }

RECERR ChrSetMissing(WCHAR character) {
  sts_ChrMissing = character;
  return REC_OK;
}

RECERR ChrGetMissing(WCHAR* character) {
  Store(character, MissingSymbol());
  return REC_OK;
}

RECERR ChrSetRejected(WCHAR character) {
  sts_ChrRejected = character;
  return REC_OK;
}

RECERR ChrGetRejected(WCHAR* character) {
  Store(character, RejectedSymbol());
  return REC_OK;
}
