/*
 * Keeps a check handle's list of dictionary slots and puts checks and suggestions to those
 * dictionaries in slot order. A slot stores only a registry id, so nearly every method turns it
 * into a dictionary through SlotDictionary and passes over holes, whose id is negative. Attach,
 * Detach and Append change the list and settle the active flags, by which CheckLanguageWord later
 * separates language-independent checks from those for one language. Suggestions are a
 * conversation held in the handle: SuggestFirst stores the word and the answering slot, and
 * SuggestNext goes on from there.
 */
#include "spell/check_handle.h"

#include <velmora/characters.h>
#include <velmora/errors.h>

#include <algorithm>
#include <cstring>

#include "core/tunables/array_tunable.h"
#include "spell/registry.h"
#include "spell/spell_call.h"
#include "spell/user/user_dictionary.h"
#include "support/file.h"
#include "support/text.h"

using velmora::CheckSlot;
using velmora::ChkDict;
using velmora::Failed;
using velmora::Registry;

namespace velmora {
inline constexpr size_t kSlotGrowth = 5;

namespace {

// Files to which accepted words are appended, one a line in UTF-16: words of dictionaries whose description begins
// with "Inso", and words that a dictionary for any language accepted.
ARRAY_THRESHOLD spell_InsoWordsLogFile("spell_InsoWordsLogFile", nullptr, 1024);
ARRAY_THRESHOLD spell_InterWordsLogFile("spell_InterWordsLogFile", nullptr, 1024);

// The result of the append is dropped, so a log that cannot be written does not change the verdict
// of the check.
void LogAcceptedWord(const ARRAY_THRESHOLD& log, const char16_t* word) {
  if (log.empty()) return;
  std::u16string line(word);
  line += u"\r\n";
  (void)AppendToFile(std::string(log.text()), BytesOf(line));
}

}  // namespace

namespace {

bool InList(char16_t unit, const char16_t* list) {
  if (!list) return false;
  for (; *list; ++list) {
    if (*list == unit) return true;
  }
  return false;
}

}  // namespace

// A null word counts as empty text and is therefore judgeable. A word of exactly kMaxCheckedWord
// units still passes.
bool Unjudgeable(const char16_t* word) {
  const std::u16string_view text(word ? word : u"");
  return text.size() > kMaxCheckedWord || text.find(kReplacementCharacter) != std::u16string_view::npos;
}

// The second scan stops at `begin`, so a token made wholly of cut characters ends up in `leading`,
// with an empty core and no full stop. For " cat. " in mode 0 with "." as `extra`, begin is 1 and
// end is 4: the core is "cat", the trailing part ". ", and full_stop is set. Without `extra` the
// core is "cat." and full_stop stays false.
TokenParts CutToken(std::u16string_view token, int mode, const char16_t* extra) {
  const auto cut = [&](char16_t unit) {
    if (InList(unit, extra)) return true;
    if (mode == 0) return unit == u' ';
    return ChrUIsPunct(unit) || ChrUIsMisc(unit);
  };
  size_t begin = 0, end = token.size();
  while (begin < end && cut(token[begin])) ++begin;
  while (end > begin && cut(token[end - 1])) --end;
  TokenParts parts;
  parts.leading = token.substr(0, begin);
  parts.core = token.substr(begin, end - begin);
  parts.trailing = token.substr(end);
  parts.full_stop = !parts.core.empty() && end < token.size() && token[end] == u'.';
  return parts;
}

}  // namespace velmora

CHKSTRUCT::CHKSTRUCT() {
  word_cache.Clear();
  pair_cache.Clear();
}

CHKSTRUCT::~CHKSTRUCT() {
  // The slots go first, because releasing their suggestion data needs the dictionaries, which are
  // found through the registry that the next line lets go.
  DetachAll();
  if (holds_registry_) Registry::Unhold();
  tag = 0;
}

// A handle takes at most one hold however often this is called, which matches the single Unhold in
// the destructor. A hold that failed is tried again at the next call.
void CHKSTRUCT::HoldRegistry() {
  if (!holds_registry_) holds_registry_ = Registry::Hold();
}

// The output is null on failure. Detach and DetachAll rely on this when they ignore the result and
// hand the pointer to ReleaseSlot, which accepts null.
RECERR CHKSTRUCT::SlotDictionary(const CheckSlot& slot, ChkDict** dictionary) const {
  *dictionary = nullptr;
  const Registry* registry = Registry::Get();
  if (!registry) return CHK_NOMEMORY_ERR;
  *dictionary = registry->At(slot.id);
  return *dictionary ? REC_OK : CHK_NOMEMORY_ERR;
}

void CHKSTRUCT::ReleaseSlot(CheckSlot& slot, ChkDict* dictionary) {
  // The suggestion data goes back to the dictionary that made it, and before the state is reset,
  // as the reset loses the pointer.
  if (dictionary && slot.state.suggestion_data) dictionary->FreeSuggestionData(slot.state.suggestion_data);
  slot.state.FreeSuggestions();
  slot.state = velmora::ChkWordState();
  slot.id = -1;
  slot.active = false;
}

RECERR CHKSTRUCT::Attach(int64_t id) {
  if (id < 0) return CHK_HANDLE_ERR;
  HoldRegistry();
  // Attaching a dictionary twice succeeds without a second slot.
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id == id) return REC_OK;
  }
  // The first hole is reused before the list grows: with ids 4, -1, 7 the new one goes to index 1
  // and `count` stays 3.
  size_t index = count;
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id < 0) {
      index = i;
      break;
    }
  }
  if (index == count) {
    if (count >= slots.size()) slots.resize(slots.size() + velmora::kSlotGrowth);
    ++count;
  }
  // The reference is taken only after the resize above, which may move the slots.
  CheckSlot& slot = slots[index];
  slot.id = static_cast<int32_t>(id);
  ChkDict* dictionary = nullptr;
  if (const RECERR result = SlotDictionary(slot, &dictionary); Failed(result)) {
    ReleaseSlot(slot, nullptr);
    return result;
  }
  // Only these dictionaries are opened on attaching; an independent one with a language of its own
  // is taken as it is.
  if (dictionary->Kind() == velmora::kDictLanguage || dictionary->Kind() == velmora::kDictExtension ||
      dictionary->Language() == LANG_AUTO) {
    if (const RECERR result = dictionary->LoadLanguage(static_cast<LANGUAGES>(dictionary->Language()));
        Failed(result)) {
      // A dictionary that cannot be opened is not left attached, so that no check asks it.
      ReleaseSlot(slot, dictionary);
      // Only a slot at the end shortens the list. One in the middle stays as a hole, so the slots
      // after it keep their indices.
      if (index + 1 == count) --count;
      return result;
    }
  }
  // This follows the opening, since a speller dictionary without an open speller reports success
  // here but gives null data.
  if (const RECERR result = dictionary->CreateSuggestionData(&slot.state.suggestion_data); Failed(result)) {
    ReleaseSlot(slot, dictionary);
    if (index + 1 == count) --count;
    return result;
  }
  return MarkActive();
}

// A null `dictionary` is looked up from the slot. The flags are worked out again afterwards,
// because an extension becomes active once the language dictionary that covered it has gone.
RECERR CHKSTRUCT::Detach(int64_t id, ChkDict* dictionary) {
  if (id < 0 || slots.empty()) return CHK_HANDLE_ERR;
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id != id) continue;
    if (!dictionary) SlotDictionary(slots[i], &dictionary);
    ReleaseSlot(slots[i], dictionary);
    if (i + 1 == count) --count;
    return MarkActive();
  }
  return CHK_HANDLE_ERR;
}

void CHKSTRUCT::DetachAll() {
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id < 0) continue;
    ChkDict* dictionary = nullptr;
    SlotDictionary(slots[i], &dictionary);
    ReleaseSlot(slots[i], dictionary);
  }
  count = 0;
}

// An active slot answers language-independent checks, an inactive one those for its own language.
// With a language dictionary and an extension for language 3 and an extension for language 5, only
// the last is active. All extensions are switched on first, and then each language dictionary
// switches off those of its language, so the result does not depend on slot order.
RECERR CHKSTRUCT::MarkActive() {
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (const RECERR result = SlotDictionary(slots[i], &dictionary); Failed(result)) return result;
    if (dictionary->Kind() == velmora::kDictExtension) slots[i].active = true;
  }
  for (size_t i = 0; i < count; ++i) {
    if (slots[i].id < 0) continue;
    ChkDict* dictionary = nullptr;
    // The result needs no test here: the first pass has already returned if the dictionary of any
    // used slot could not be found.
    SlotDictionary(slots[i], &dictionary);
    if (dictionary->Kind() == velmora::kDictIndependent) {
      slots[i].active = true;
    } else if (dictionary->Kind() == velmora::kDictLanguage) {
      slots[i].active = false;
      for (size_t j = 0; j < count; ++j) {
        if (slots[j].id < 0) continue;
        ChkDict* other = nullptr;
        SlotDictionary(slots[j], &other);
        if (other->Kind() == velmora::kDictExtension && other->Language() == dictionary->Language()) {
          slots[j].active = false;
        }
      }
    }
  }
  return REC_OK;
}

// Only ids are taken over; each slot gets a fresh state and suggestion data of its own, so the two
// handles share none. Ids already present are not looked for, so a dictionary can stand in two
// slots.
RECERR CHKSTRUCT::Append(const CHKSTRUCT& other, const int* languages) {
  HoldRegistry();
  const size_t first = count;
  slots.resize(std::max(slots.size(), count + other.count));
  for (size_t i = 0; i < other.count; ++i) {
    CheckSlot& slot = slots[first + i];
    slot = CheckSlot();
    slot.id = other.slots[i].id;
  }
  count = first + other.count;
  for (size_t i = first; i < count; ++i) {
    CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    const int32_t language = dictionary->Language();
    // The range test keeps a language outside the table from indexing it.
    const bool enabled = languages && language >= 0 && language < LANG_SIZE && languages[language] != 0;
    // Here the caller's table decides, not the attached language dictionaries: an extension for
    // language 3 is inactive if languages[3] is set, and active if it is 0 or the table is null. A
    // later Attach or Detach replaces these flags by the rule of MarkActive.
    slot.active =
        dictionary->Kind() == velmora::kDictIndependent || (dictionary->Kind() == velmora::kDictExtension && !enabled);
    if (const RECERR result = dictionary->CreateSuggestionData(&slot.state.suggestion_data); Failed(result)) {
      return result;
    }
  }
  return REC_OK;
}

size_t CHKSTRUCT::UsedSlots() const {
  return static_cast<size_t>(std::count_if(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(count),
                                           [](const CheckSlot& slot) { return slot.id >= 0; }));
}

// The cursor belongs to the handle, so starting a second walk restarts the first.
RECERR CHKSTRUCT::FirstId(int64_t* id, size_t* number) {
  if (number) *number = UsedSlots();
  cursor = 0;
  return NextId(id);
}

RECERR CHKSTRUCT::NextId(int64_t* id) {
  while (cursor < count) {
    const CheckSlot& slot = slots[cursor++];
    if (slot.id >= 0) {
      *id = slot.id;
      return REC_OK;
    }
  }
  *id = -1;
  return CHK_NOMORE_WARN;
}

// For LANG_NO and LANG_UD any active slot is enough. For another language only a language
// dictionary counts; an extension alone does not.
bool CHKSTRUCT::IncludesLanguage(int32_t language) const {
  for (size_t i = 0; i < count; ++i) {
    const CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    if (language == LANG_NO || language == LANG_UD) {
      if (slot.active) return true;
      continue;
    }
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    if (dictionary->Kind() == velmora::kDictLanguage && dictionary->Language() == language) return true;
  }
  return false;
}

std::string CHKSTRUCT::UserSectionName() const {
  for (size_t i = 0; i < count; ++i) {
    const CheckSlot& slot = slots[i];
    if (slot.id < 0 || !slot.active) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary)) || !dictionary->IsUserDictionary()) continue;
    return static_cast<velmora::ChkUserDict*>(dictionary)->DefaultSectionName();
  }
  return {};
}

// Asks the slots whatever their language or active flag, and stops at the first answer above
// kVerdictUnjudged. Dictionaries that fail are passed over; if none answers, the verdict is
// kVerdictNotFound.
RECERR CHKSTRUCT::CheckWord(const char16_t* word, int* verdict, HDICT* found) {
  *verdict = velmora::kVerdictUnjudged;
  if (found) *found = nullptr;
  if (slots.empty()) return REC_OK;
  int best = velmora::kVerdictNotFound;
  HDICT best_dictionary = nullptr;
  for (size_t i = 0; i < count; ++i) {
    CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    int answer = velmora::kVerdictNotFound;
    if (Failed(dictionary->CheckWord(word, &answer, slot.state))) continue;
    if (answer > best) {
      best = answer;
      best_dictionary = dictionary->Handle();
    }
    if (best > velmora::kVerdictUnjudged) break;
  }
  *verdict = best;
  if (found) *found = best_dictionary;
  return REC_OK;
}

RECERR CHKSTRUCT::CheckLanguageWord(int32_t language, const char16_t* word, int* verdict, HDICT* found) {
  *verdict = velmora::kVerdictUnjudged;
  if (found) *found = nullptr;
  if (slots.empty()) return REC_OK;
  const bool independent = language == LANG_NO || language == LANG_UD;
  bool answered = false;
  int best = velmora::kVerdictNotFound;
  HDICT best_dictionary = nullptr;
  for (size_t i = 0; i < count; ++i) {
    CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    // Without a language only active slots are asked; with one, only inactive slots of that
    // language.
    if (independent ? !slot.active : (slot.active || dictionary->Language() != language)) continue;
    int answer = velmora::kVerdictNotFound;
    if (Failed(dictionary->CheckWord(word, &answer, slot.state))) continue;
    if (answer > best) {
      best = answer;
      best_dictionary = dictionary->Handle();
    }
    answered = true;
    if (best >= velmora::kVerdictAccepted) break;
  }
  // If no dictionary answered, the verdict stays kVerdictUnjudged, so "nobody was asked" differs
  // from "nobody knew it".
  if (answered) *verdict = best;
  if (found) *found = best_dictionary;
  if (best >= velmora::kVerdictAccepted && best_dictionary) {
    const ChkDict* accepting = ChkDict::From(best_dictionary);
    if (!independent && std::string_view(accepting->Description()).starts_with("Inso")) {
      velmora::LogAcceptedWord(velmora::spell_InsoWordsLogFile, word);
    } else if (independent && accepting->Language() == LANG_AUTO) {
      velmora::LogAcceptedWord(velmora::spell_InterWordsLogFile, word);
    }
  }
  return REC_OK;
}

// `languages` must have room for LANG_SIZE entries. Active flags play no part, and a word that is
// too long or holds U+FFFD leaves the table all zero with REC_OK.
RECERR CHKSTRUCT::MatchingLanguages(const char16_t* word, int cut_mode, int* languages) {
  std::fill_n(languages, LANG_SIZE, 0);
  const std::u16string_view text(word);
  if (text.size() > velmora::kMaxCheckedWord || text.find(u'\xFFFD') != std::u16string_view::npos) return REC_OK;
  const velmora::TokenParts parts = velmora::CutToken(text, cut_mode, nullptr);
  for (size_t i = 0; i < count; ++i) {
    CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    const int32_t language = dictionary->Language();
    // A language that one dictionary has already accepted is not asked about again.
    if (language < 0 || language >= LANG_SIZE || languages[language]) continue;
    int answer = 0;
    if (!Failed(dictionary->CheckWord(parts.core.c_str(), &answer, slot.state)) &&
        answer >= velmora::kVerdictAccepted) {
      languages[language] = 1;
    }
  }
  return REC_OK;
}

// A dictionary that fails, or gives an empty text, yields to the next slot. When none is left,
// suggestion_slot is set to `count`, which makes SuggestNext end at once.
RECERR CHKSTRUCT::SuggestFrom(size_t first_slot, char16_t* output, size_t size) {
  for (size_t i = first_slot; i < count; ++i) {
    CheckSlot& slot = slots[i];
    if (slot.id < 0) continue;
    ChkDict* dictionary = nullptr;
    if (Failed(SlotDictionary(slot, &dictionary))) continue;
    const RECERR result = dictionary->SuggestFirst(suggestion_word, output, size, slot.state);
    if (result == REC_OK && output && output[0]) {
      suggestion_slot = i;
      suggestions_given = 1;
      return REC_OK;
    }
  }
  suggestion_slot = count;
  if (output && size) output[0] = 0;
  return CHK_NOMORE_WARN;
}

RECERR CHKSTRUCT::SuggestFirst(const char16_t* word, char16_t* output, size_t size) {
  // The word is cut to 127 units to leave room for the terminator. It is kept because SuggestNext
  // later puts it to the dictionaries that have not yet been asked.
  const size_t length = std::min(std::char_traits<char16_t>::length(word), std::size(suggestion_word) - 1);
  std::copy_n(word, length, suggestion_word);
  suggestion_word[length] = 0;
  return SuggestFrom(0, output, size);
}

RECERR CHKSTRUCT::SuggestNext(char16_t* output, size_t size) {
  if (suggestion_slot >= count) {
    if (output && size) output[0] = 0;
    return CHK_NOMORE_WARN;
  }
  CheckSlot& slot = slots[suggestion_slot];
  ChkDict* dictionary = nullptr;
  if (slot.id >= 0 && !Failed(SlotDictionary(slot, &dictionary))) {
    const RECERR result = suggestions_given == 0 ? dictionary->SuggestFirst(suggestion_word, output, size, slot.state)
                                                 : dictionary->SuggestNext(output, size, slot.state);
    if (result == REC_OK && output && output[0]) {
      ++suggestions_given;
      return REC_OK;
    }
  }
  // The current dictionary has run out or failed, so the next one starts from its first
  // suggestion. Nothing compares the lists, so a text offered by two dictionaries comes twice.
  return SuggestFrom(suggestion_slot + 1, output, size);
}

namespace velmora {

RECERR GuardHandle(HCHK handle, const char* name) {
  if (!handle) return Refuse(name, CHK_NOMEMORY_ERR);
  if (!CHKSTRUCT::IsValid(handle)) return Refuse(name, CHK_HANDLE_ERR);
  return REC_OK;
}

}  // namespace velmora
