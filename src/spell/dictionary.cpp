/*
 * Implements the dictionaries that answer through the entry points of a speller module, with the
 * bookkeeping that the dictionaries share. A ChkLangDict opens its speller from a language record
 * and a ChkCudDict from a file; once either has the speller, its entry points and its code page,
 * the ChkSpellerDict methods do the checking and suggesting. CheckWord leaves the converted word
 * and its acceptance in the caller's ChkWordState, and the suggestion methods build on that state,
 * so a check has to come before them. Suggestions in a code page are collected and ranked, while
 * Unicode ones are passed on one at a time in the speller's order.
 */
#include "spell/dictionary.h"

#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <shared_mutex>
#include <unordered_set>
#include <vector>

#include "spell/service.h"
#include "support/critical_section.h"
#include "support/log.h"
#include "support/shared_module.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr uint32_t kLiveTag = 0x54434944;  // "DICT"
constexpr uint16_t kFirstSuggestionRoom = 30;
constexpr uint16_t kSuggestionGrowth = 10;

// Bits of the dictionary ID.
constexpr uint32_t kVendorInso = 0x8000;
// These values overlap: this one contains kVendorInso, and the domain values for extensions also
// carry 0x4000. An ID can be compared as a whole, but its vendor cannot be read from single bits.
constexpr uint32_t kVendorDmd = 0xC000;
constexpr uint32_t kDomainLanguage = 0x0500;
constexpr uint32_t kDomainMedical = 0x4A00;
constexpr uint32_t kDomainLegal = 0x4E00;
constexpr uint32_t kDomainGeneral = 0x4200;
constexpr uint32_t kDomainFinancial = 0x1000;

// The entry's type comes from the pointer passed in and cannot be checked against the module, so
// its declaration has to match the exported function. On failure the pointer is null.
template <class Entry>
bool Resolve(void* module, const char* name, Entry*& entry) {
  entry = reinterpret_cast<Entry*>(module ? FindModuleEntry(module, name) : nullptr);
  return entry != nullptr;
}

// Reads no unit at or past `limit`, so the text may lack a terminator within that length.
size_t UnitLength(const char16_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  return length;
}

// The output is terminated whenever it has any room: "house" into 4 units becomes "hou", and a
// null source gives an empty text.
void CopyUnits(const char16_t* source, char16_t* output, size_t size) {
  if (!output || size == 0) return;
  const size_t length = source ? UnitLength(source, size - 1) : 0;
  std::copy_n(source, length, output);
  output[length] = 0;
}

}  // namespace

// The pointer is cleared with the counters, so a second call does nothing and CollectRanked
// allocates anew.
void ChkWordState::FreeSuggestions() {
  delete[] suggestions;
  suggestions = nullptr;
  capacity = count = cursor = 0;
}

// The dictionaries that exist, so that a handle that a caller hands in is tested without being read.
struct LiveDictionaries {
  // Tests of handles share the lock; only the creation and destruction of a dictionary take it
  // exclusively.
  std::shared_mutex lock;
  std::unordered_set<const DICTSTRUCT*> members;
};
LiveDictionaries& Live() {
  // Built at first use, so a dictionary created during static initialisation already finds the
  // set, and the set outlives it.
  static LiveDictionaries live;
  return live;
}

ChkDict::ChkDict() : tag_(kLiveTag) {
  std::unique_lock lock(Live().lock);
  Live().members.insert(this);
}

ChkDict::~ChkDict() {
  tag_ = 0;
  std::unique_lock lock(Live().lock);
  Live().members.erase(this);
}

bool ChkDict::IsLive(const DICTSTRUCT* handle) {
  if (!handle) return false;
  std::shared_lock lock(Live().lock);
  // Membership is tested first, so the tag is read only from an object still in the set, and the
  // lock keeps the destructor from erasing it meanwhile.
  return Live().members.contains(handle) && static_cast<const ChkDict*>(handle)->tag_ == kLiveTag;
}

// These are the answers of a dictionary that does not load in the given way; a derived class
// overrides the one by which it opens.
RECERR ChkDict::LoadLanguage(LANGUAGES) { return CHK_LOAD_ERR; }
RECERR ChkDict::LoadUserDictionary(const char*, const char*) { return CHK_LOAD_ERR; }
RECERR ChkDict::LoadFile(const char*) { return CHK_LOAD_ERR; }

DICTDESC ChkDict::Descriptor() const {
  DICTDESC descriptor{};
  descriptor.self = self_;
  descriptor.language = language_;
  std::memcpy(descriptor.description, description_, sizeof descriptor.description);
  descriptor.kind = kind_;
  descriptor.reserved = reserved_;
  return descriptor;
}

void ChkDict::SetDescription(std::string_view text) {
  // Clearing the whole buffer first ends the copied text with a zero and leaves no remains of a
  // longer one, which matters because Descriptor copies the full field.
  std::memset(description_, 0, sizeof description_);
  std::memcpy(description_, text.data(), std::min(text.size(), size_t{kSpellerDescriptionBytes - 1}));
}

void ChkDict::Register(int32_t language, uint32_t kind, const char* description) {
  self_ = this;
  language_ = language;
  kind_ = kind;
  SetDescription(description ? description : "");
  // The ID is built from the stored description, so this comes after SetDescription. LoadDict also
  // finds its language record by that text, which must therefore match the record exactly.
  id_ = DictionaryId(language, kind, description_);
}

void ChkDict::ResetBase() {
  kind_ = kDictNone;
  loaded_ = false;
}

// Combines language, vendor and domain. Language 5 as a language dictionary "Inso X" gives 0x8505,
// and an extension "Inso Medical" for it gives 0xCA05.
uint32_t DictionaryId(int32_t language, uint32_t kind, std::string_view description) {
  // The low byte is sign-extended: language -2 gives 0xFFFFFFFE, where the bits added below are
  // already set.
  uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(language & 0xFF)));
  if (description.starts_with("Inso ")) {
    id |= kVendorInso;
  } else if (description.starts_with("DMD ")) {
    id |= kVendorDmd;
  }
  if (kind == kDictLanguage) {
    id |= kDomainLanguage;
  } else if (kind == kDictExtension || kind == kDictIndependent) {
    if (description.find("Medic") != std::string_view::npos) {
      id |= kDomainMedical;
    } else if (description.find("Legal") != std::string_view::npos) {
      id |= kDomainLegal;
    } else {
      id |= kDomainGeneral;
    }
    // This is added to the domain chosen above rather than replacing it, so a general 0x4200
    // becomes 0x5200.
    if (description.find("Finan") != std::string_view::npos) id |= kDomainFinancial;
  }
  return id;
}

int PositionalMatches(std::string_view a, std::string_view b) {
  const size_t length = std::min(a.size(), b.size());
  int matches = 0;
  for (size_t i = 0; i < length; ++i) matches += a[i] == b[i];
  return matches;
}

// Compares the texts in place and shifted by one either way, so that one missing or extra letter
// does not spoil all the matches after it. For "cat", "cut" scores 2 * 7 = 14. "cart" gets 14 for
// "ca", 3 for the shifted "t" and -11 for its length, so 6, and ranks lower.
int SuggestionScore(std::string_view word, std::string_view suggestion) {
  constexpr int kSameWeight = 7, kShiftWeight = 3, kLengthWeight = 11;
  int score = kSameWeight * PositionalMatches(word, suggestion);
  if (suggestion.size() > 1) score += kShiftWeight * PositionalMatches(word, suggestion.substr(1));
  if (word.size() > 1) score += kShiftWeight * PositionalMatches(word.substr(1), suggestion);
  const int difference = static_cast<int>(word.size()) - static_cast<int>(suggestion.size());
  return score - kLengthWeight * std::abs(difference);
}

// ---- The speller dictionaries ----

RECERR ChkSpellerDict::ReadCodePage() {
  char name[kSpellerCodePageBytes] = {};
  // The speller has to be open already, since it is the speller that names its code page.
  if (!get_code_page_ || get_code_page_(speller_, name) != 0) return CHK_LOAD_ERR;
  name[sizeof name - 1] = 0;
  if (strcasecmp(name, kSpellerUnicode) == 0) {
    unicode_ = true;
    return REC_OK;
  }
  unicode_ = false;
  int id = -1;
  if (Failed(ChrFindCodePage(name, &id))) return CHK_LOAD_ERR;
  code_page_ = id;
  return REC_OK;
}

// Can be called repeatedly, as the speller pointer is cleared. The module and its entry points
// stay, so a later load can reuse them.
void ChkSpellerDict::CloseSpeller() {
  if (close_ && speller_) close_(speller_);
  speller_ = nullptr;
  code_page_ = -1;
  loaded_ = false;
}

RECERR ChkSpellerDict::Unload() {
  CloseSpeller();
  return REC_OK;
}

RECERR ChkSpellerDict::CheckWord(const char16_t* word, int* verdict, ChkWordState& state) {
  *verdict = kVerdictRejected;
  bool converted = true;
  if (unicode_) {
    // For a Unicode speller the byte buffer of the state holds UTF-16 units; otherwise it holds
    // bytes of the code page.
    auto* target = reinterpret_cast<char16_t*>(state.word);
    const size_t length = UnitLength(word, kMaxCheckedWord);
    std::copy_n(word, length, target);
    target[length] = 0;
  } else {
    size_t length = 0;
    for (; word[length] && length < kMaxCheckedWord; ++length) {
      uint8_t byte = 0;
      if (Failed(ChrConvUnicode2CP(word[length], code_page_, &byte)) || byte == 0) {
        // The word is not rejected at once, because the tests below may give a different verdict,
        // such as unjudged when there is no speller.
        converted = false;
        break;
      }
      state.word[length] = static_cast<char>(byte);
    }
    state.word[length] = 0;
    // An unrecognised character rejects the word wherever it stands.
    if (std::u16string_view(word).find(kReplacementCharacter) != std::u16string_view::npos) {
      state.accepted = false;
      return REC_OK;
    }
  }
  // Without a speller the word is unjudged rather than rejected, so that CheckLanguageWord does
  // not take the lack of an answer for a refusal.
  if (language_ == LANG_NO || !speller_) {
    state.accepted = false;
    *verdict = kVerdictUnjudged;
    return REC_OK;
  }
  if (!converted) {
    state.accepted = false;
    return REC_OK;
  }
  int32_t found = 0;
  // An error from the speller counts the same as a word it does not know.
  if (is_good_word_(speller_, state.word, &found, state.suggestion_data) != 0 || found == 0) {
    state.accepted = false;
  } else {
    state.accepted = true;
    *verdict = kVerdictAccepted;
  }
  return REC_OK;
}

RECERR ChkSpellerDict::CopyOut(const char* suggestion, char16_t* output, size_t size) const {
  if (!output || size == 0) return REC_OK;
  if (unicode_) {
    CopyUnits(reinterpret_cast<const char16_t*>(suggestion), output, size);
    return REC_OK;
  }
  size_t length = 0;
  for (; suggestion[length] && length + 1 < size && length < kSpellerWordBytes - 1; ++length) {
    WCHAR character = 0;
    if (const RECERR result = ChrConvCP2Unicode(code_page_, static_cast<uint8_t>(suggestion[length]), &character);
        Failed(result)) {
      // A character that cannot be converted empties the output, so no half-converted suggestion
      // is left in it.
      output[0] = 0;
      return result;
    }
    output[length] = character;
  }
  output[length] = 0;
  return REC_OK;
}

// Reads the speller's whole list before giving out anything, because the best suggestion may come
// last. `first` must have room for kSpellerWordBytes.
RECERR ChkSpellerDict::CollectRanked(ChkWordState& state, char* first, bool* more) {
  state.count = 0;
  state.cursor = 0;
  if (!state.suggestions) {
    state.suggestions = new ChkWordState::Suggestion[kFirstSuggestionRoom]();
    state.capacity = kFirstSuggestionRoom;
  }
  int32_t has_more = 0;
  if (const int result = sugg_first_(speller_, state.suggestions[0].text, &has_more, state.suggestion_data)) {
    return static_cast<RECERR>(result);
  }
  // has_more tells whether the text just received is valid, so the one that arrives with 0 is not
  // counted. The entry at `count` is always the place for the next text.
  while (has_more) {
    ChkWordState::Suggestion& received = state.suggestions[state.count];
    received.text[sizeof received.text - 1] = 0;
    // The word itself is not a suggestion when it was accepted. `count` then stays as it is, and
    // the next text overwrites this one.
    const bool repeats_word = state.accepted && std::strcmp(received.text, state.word) == 0;
    if (!repeats_word) {
      if (++state.count == kMaxSuggestions) break;  // the list is full: further suggestions are not collected
      // Grows as soon as the list is full, since the next call writes to the entry at `count`: at
      // 30 entries the room becomes 40. The break above keeps `count` below the limit to which the
      // room is held.
      if (state.count >= state.capacity) {
        const auto room = static_cast<uint16_t>(std::min<int>(state.capacity + kSuggestionGrowth, kMaxSuggestions));
        auto* grown = new ChkWordState::Suggestion[room]();
        std::copy_n(state.suggestions, state.count, grown);
        delete[] state.suggestions;
        state.suggestions = grown;
        state.capacity = room;
      }
    }
    if (const int result =
            sugg_next_(speller_, state.suggestions[state.count].text, &has_more, state.suggestion_data)) {
      return static_cast<RECERR>(result);
    }
  }
  *more = state.cursor < state.count;
  if (!*more) return REC_OK;
  const std::string_view word(state.word);
  std::vector<int> scores(state.count);
  for (uint16_t i = 0; i < state.count; ++i) scores[i] = SuggestionScore(word, state.suggestions[i].text);
  std::vector<uint16_t> order(state.count);
  std::iota(order.begin(), order.end(), 0);
  // The sort is stable, so suggestions with equal scores keep the speller's order.
  std::stable_sort(order.begin(), order.end(), [&](uint16_t a, uint16_t b) { return scores[a] > scores[b]; });
  std::vector<ChkWordState::Suggestion> sorted(state.count);
  for (uint16_t i = 0; i < state.count; ++i) sorted[i] = state.suggestions[order[i]];
  std::copy(sorted.begin(), sorted.end(), state.suggestions);
  std::memcpy(first, state.suggestions[state.cursor++].text, kSpellerWordBytes);
  return REC_OK;
}

RECERR ChkSpellerDict::BeginSuggestions(ChkWordState& state, char* first, bool* more) {
  // Set before anything can fail, so that SuggestNext does not start the list again after an
  // error.
  state.begun = true;
  *more = false;
  if (!unicode_) return CollectRanked(state, first, more);
  int32_t has_more = 0;
  if (const int result = sugg_first_(speller_, first, &has_more, state.suggestion_data)) {
    return static_cast<RECERR>(result);
  }
  *more = has_more != 0;
  return REC_OK;
}

// Unicode suggestions come from the speller one by one; the others come from the list that
// CollectRanked sorted, without another call to the speller.
RECERR ChkSpellerDict::NextSuggestion(ChkWordState& state, char* next, bool* more) {
  *more = false;
  if (unicode_) {
    int32_t has_more = 0;
    if (const int result = sugg_next_(speller_, next, &has_more, state.suggestion_data)) {
      return static_cast<RECERR>(result);
    }
    *more = has_more != 0;
    return REC_OK;
  }
  if (state.cursor >= state.count) return REC_OK;
  std::memcpy(next, state.suggestions[state.cursor++].text, kSpellerWordBytes);
  *more = true;
  return REC_OK;
}

RECERR ChkSpellerDict::SuggestFirst(const char16_t* word, char16_t* output, size_t size, ChkWordState& state) {
  if (output && size) output[0] = 0;
  // If the word is accepted, it is itself the first suggestion and the list is not started.
  // SuggestNext sees this flag still false and begins the list then.
  state.begun = false;
  int verdict = 0;
  // The suggestion entry points are not given the word, so the check has to put it to the speller
  // first.
  if (const RECERR result = CheckWord(word, &verdict, state); Failed(result)) return result;
  if (state.accepted) {
    CopyUnits(word, output, size);
    return REC_OK;
  }
  // Success with an empty output; CHKSTRUCT::SuggestFrom takes the empty text as no suggestion and
  // asks the next dictionary.
  if (language_ == LANG_NO || !speller_) return REC_OK;
  alignas(2) char suggestion[kSpellerWordRoom] = {};
  bool more = false;
  if (const RECERR result = BeginSuggestions(state, suggestion, &more); result != REC_OK) return result;
  if (!more) return CHK_NOMORE_WARN;
  return CopyOut(suggestion, output, size);
}

RECERR ChkSpellerDict::SuggestNext(char16_t* output, size_t size, ChkWordState& state) {
  if (output && size) output[0] = 0;
  if (language_ == LANG_NO || !speller_) return CHK_NOMORE_WARN;
  // Aligned for char16_t, as a Unicode speller's text is read from these bytes as UTF-16.
  alignas(2) char suggestion[kSpellerWordRoom] = {};
  for (;;) {
    bool more = false;
    const RECERR result =
        state.begun ? NextSuggestion(state, suggestion, &more) : BeginSuggestions(state, suggestion, &more);
    if (result != REC_OK) return result;
    if (!more) return CHK_NOMORE_WARN;
    const bool same = unicode_ ? std::u16string_view(reinterpret_cast<const char16_t*>(suggestion)) ==
                                     std::u16string_view(state.Unicode())
                               : std::strcmp(suggestion, state.word) == 0;
    // An accepted word was already given by SuggestFirst, so its repeat is skipped and the loop
    // fetches another.
    if (!(same && state.accepted)) break;
  }
  return CopyOut(suggestion, output, size);
}

RECERR ChkSpellerDict::CreateSuggestionData(void** data) {
  *data = nullptr;
  // Having no speller is not an error: the data stays null, and the checks pass that null on.
  if (!create_sugg_data_ || !speller_) return REC_OK;
  return create_sugg_data_(speller_, data) == 0 ? REC_OK : CHK_SPELLER_ERR;
}

RECERR ChkSpellerDict::FreeSuggestionData(void* data) {
  // Takes no speller, so data can still be freed after CloseSpeller.
  if (data && free_sugg_data_) free_sugg_data_(data);
  return REC_OK;
}

// ---- Language dictionaries ----

ChkLangDict::ChkLangDict() { kind_ = kDictLanguage; }

ChkLangDict::~ChkLangDict() {
  CloseSpeller();
  ResetBase();
}

RECERR ChkLangDict::LoadLanguage(LANGUAGES language) {
  // Threads that copy check handles attach the same dictionaries at once; the first opens it.
  SectionLock lock(Section::kCollections);
  if (loaded_) return REC_OK;
  load_language_ = language;
  return LoadDict();
}

// Enters the section that LoadLanguage already holds, so one thread must be able to enter it
// twice. Exceptions, as from a failed allocation, become an error code here.
RECERR ChkLangDict::LoadDict() try {
  SectionLock lock(Section::kCollections);
  if (loaded_) return REC_OK;
  const std::vector<SpellerLanguageRecord>& records = SpellerLanguages();
  const auto record = std::find_if(records.begin(), records.end(), [&](const SpellerLanguageRecord& candidate) {
    return candidate.language == load_language_ && candidate.description == description_;
  });
  if (record == records.end()) return CHK_NODICTIONARY_ERR;
  if (!module_) {
    if (const RECERR result = SpellerModule(record->module, &module_); Failed(result)) return result;
  }
  // A module lacking any of these ten entry points is refused, so the other methods can call the
  // required ones without a test.
  if (!Resolve(module_, "SP_Init", init_) || !Resolve(module_, "SP_Close", close_) ||
      !Resolve(module_, "SP_IsGoodWord", is_good_word_) || !Resolve(module_, "SP_SuggFirst", sugg_first_) ||
      !Resolve(module_, "SP_SuggNext", sugg_next_) || !Resolve(module_, "SP_WildFirst", wild_first_) ||
      !Resolve(module_, "SP_WildNext", wild_next_) || !Resolve(module_, "SP_GetCodePage", get_code_page_) ||
      !Resolve(module_, "SP_CreateSuggData", create_sugg_data_) ||
      !Resolve(module_, "SP_FreeSuggData", free_sugg_data_)) {
    return CHK_SPELLER_ERR;
  }
  SpellerInit init{};
  init.language = record->language;
  std::memcpy(init.name, record->description.data(),
              std::min(record->description.size(), size_t{kSpellerDescriptionBytes - 1}));
  init.extension = record->extension;
  if (init_(&init, &speller_) != 0 || !speller_) {
    // Cleared so that CloseSpeller does not later close a speller whose start failed.
    speller_ = nullptr;
    return CHK_SPELLER_ERR;
  }
  std::string name = SpellerFileName(record->module);
  // The "spk" prefix is optional: "spkdawg" and "dawg" both pass the test below, in either case.
  if (strncasecmp(name.c_str(), "spk", 3) == 0) name.erase(0, 3);
  if (strncasecmp(name.c_str(), "dawg", 4) == 0) {
    // This entry point is optional; a module without it is only noted in the trace.
    if (Resolve(module_, "SP_GetMDMD", get_mdmd_)) {
      get_mdmd_(speller_, &multi_dictionary_);
    } else {
      Trace(LogModule::kSpell, "m_pGetMDMD not found");
    }
  }
  if (const RECERR result = ReadCodePage(); Failed(result)) {
    CloseSpeller();
    return result;
  }
  // Set last, so a load that failed at any step is tried again by the next call.
  loaded_ = true;
  return REC_OK;
} catch (...) {
  return API_EXCEPTION_ERR;
}

// ---- DAWG dictionary files ----

ChkCudDict::ChkCudDict() { kind_ = kDictLanguage; }

RECERR ChkCudDict::LoadLanguage(LANGUAGES) {
  // The file was loaded with the dictionary; attaching it to a check handle loads nothing more.
  return loaded_ ? REC_OK : CHK_LOAD_ERR;
}

ChkCudDict::~ChkCudDict() {
  CloseSpeller();
  ResetBase();
}

// One object holds one file: once loaded, a further call succeeds without looking at `path`. It
// takes no lock of its own, so loading should be finished before threads share the dictionary.
RECERR ChkCudDict::LoadFile(const char* path) {
  if (loaded_) return REC_OK;
  if (!module_) {
    if (const RECERR result = DawgSpellerModule(&module_); Failed(result)) return result;
  }
  if (!Resolve(module_, "SP_Load", load_) || !Resolve(module_, "SP_Close", close_) ||
      !Resolve(module_, "SP_IsGoodWord", is_good_word_) || !Resolve(module_, "SP_SuggFirst", sugg_first_) ||
      !Resolve(module_, "SP_SuggNext", sugg_next_) || !Resolve(module_, "SP_GetCodePage", get_code_page_) ||
      !Resolve(module_, "SP_CreateSuggData", create_sugg_data_) ||
      !Resolve(module_, "SP_FreeSuggData", free_sugg_data_)) {
    return CHK_SPELLER_ERR;
  }
  SpellerFileInfo info{};
  if (load_(path ? path : "", &speller_, &info) != 0 || !speller_) {
    speller_ = nullptr;
    return CHK_SPELLER_ERR;
  }
  info.description[sizeof info.description - 1] = 0;
  // The language and the description come from the file itself, not from the caller.
  language_ = load_language_ = info.language;
  SetDescription(info.description);
  // Replaces the kind set by the constructor before the ID is built from it. As an extension, the
  // dictionary is inactive in a check handle that also holds a language dictionary for its
  // language.
  kind_ = kDictExtension;
  id_ = DictionaryId(language_, kind_, description_);
  if (const RECERR result = ReadCodePage(); Failed(result)) {
    CloseSpeller();
    return result;
  }
  loaded_ = true;
  return REC_OK;
}

}  // namespace velmora
