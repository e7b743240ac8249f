// Check handles: a caller's set of dictionaries from the registry, each with the check state of its last word.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "core/tools/live_handles.h"
#include "spell/dictionary.h"
#include "spell/spell.h"

namespace velmora {

struct CheckSlot {
  ChkWordState state;
  int32_t id = -1;  // -1 for a free slot
  bool active = false;
};

// What the zone checks remember of the zone that they prepared last.
struct ZoneCheckCache {
  const void* page = nullptr;
  uint32_t zone = 0xFFFF;
  int language = -10;
  uint32_t check_flags = 0;
  bool use_user_dictionary = false;
  bool use_callback = false;
  bool use_language = false;
  bool use_extension = false;
  char section[18] = {};
  void Clear() { *this = ZoneCheckCache(); }
};

// The longest token that the token cutting takes; it works on local buffers, so checks on several threads do not
// wait for each other.
inline constexpr size_t kTokenUnits = 512;

struct TokenParts {
  std::u16string core, leading, trailing;
  bool full_stop = false;  // a "." stood right after the core
};

// Cuts the leading and trailing characters of a token: blanks and the `extra` characters in mode 0, punctuation,
// miscellaneous and `extra` characters in any other.
TokenParts CutToken(std::u16string_view token, int mode, const char16_t* extra);

}  // namespace velmora

struct CHKSTRUCT {
  static constexpr uint32_t kValidTag = 1234;

  CHKSTRUCT();
  ~CHKSTRUCT();
  CHKSTRUCT(const CHKSTRUCT&) = delete;
  CHKSTRUCT& operator=(const CHKSTRUCT&) = delete;

  // A handle is read only once it is known to be one of the live check handles, so that a freed or foreign pointer is
  // refused without touching its memory.
  static bool IsValid(const CHKSTRUCT* handle) {
    return velmora::LiveHandles<CHKSTRUCT>::Find(handle) != nullptr && handle->tag == kValidTag;
  }

  RECERR Attach(int64_t id);
  RECERR Detach(int64_t id, velmora::ChkDict* dictionary);
  void DetachAll();
  // Appends the slots of `other`, marking them active by the enabled languages (null: none enabled).
  RECERR Append(const CHKSTRUCT& other, const int* languages);
  RECERR MarkActive();
  size_t UsedSlots() const;
  RECERR FirstId(int64_t* id, size_t* count);
  RECERR NextId(int64_t* id);
  bool IncludesLanguage(int32_t language) const;
  std::string UserSectionName() const;

  RECERR CheckWord(const char16_t* word, int* verdict, HDICT* dictionary);
  RECERR CheckLanguageWord(int32_t language, const char16_t* word, int* verdict, HDICT* dictionary);
  RECERR MatchingLanguages(const char16_t* word, int cut_mode, int* languages);
  RECERR SuggestFirst(const char16_t* word, char16_t* output, size_t size);
  RECERR SuggestNext(char16_t* output, size_t size);

  // The dictionary of a slot in use; CHK_NOMEMORY_ERR for a hole of the registry.
  RECERR SlotDictionary(const velmora::CheckSlot& slot, velmora::ChkDict** dictionary) const;

  std::vector<velmora::CheckSlot> slots;  // the capacity; slots at and after `count` are free
  size_t count = 0;
  size_t cursor = 0;
  size_t suggestion_slot = 0;
  size_t suggestions_given = 0;
  char section[18] = {};
  velmora::ZoneCheckCache word_cache;
  velmora::ZoneCheckCache pair_cache;
  // The checks change the handle's caches and its slots' states, so a handle serves one thread at a time: callers
  // that share one among threads ask under this.
  std::mutex asking;
  uint32_t tag = kValidTag;
  char16_t suggestion_word[128] = {};

 private:
  velmora::LiveHandle<CHKSTRUCT> live_{this};
  bool holds_registry_ = false;
  void ReleaseSlot(velmora::CheckSlot& slot, velmora::ChkDict* dictionary);
  // Keeps the registry, and so the attached dictionaries, alive until the handle is destroyed.
  void HoldRegistry();
  RECERR SuggestFrom(size_t first_slot, char16_t* output, size_t size);
};

namespace velmora {

// Words that never reach a dictionary: too long, or holding an unrecognised character.
bool Unjudgeable(const char16_t* word);

// The guard of a call that takes a check handle: CHK_NOMEMORY_ERR without one, CHK_HANDLE_ERR for one that is not
// live, each reported under the call's name.
RECERR GuardHandle(HCHK handle, const char* name);

}  // namespace velmora
