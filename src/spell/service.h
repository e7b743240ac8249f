// The spell service's process-wide tables: the speller modules found at start-up and the dictionaries they serve.
#pragma once

#include <string>
#include <vector>

#include "spell/spell_types.h"

namespace velmora {

// The module file names have at most this many characters.
inline constexpr size_t kSpellerFileNameLimit = 19;

struct SpellerLanguageRecord {
  int32_t language = LANG_NO;
  bool extension = false;
  std::string description;  // at most 64 characters
  int module = -1;          // index in the module table
};

// The language records in the order in which the modules delivered them. Filled by SpellInit.
const std::vector<SpellerLanguageRecord>& SpellerLanguages();
// The module's file name, without folder.
std::string SpellerFileName(int module);
// Loads module `module` on first use; it stays loaded until SpellQuit. API_PARAMETER_ERR for a bad index.
RECERR SpellerModule(int module, void** handle);
// The module file of the DAWG dictionary files.
inline constexpr const char* kDawgSpellerName = "spkdawg.dll";
// Loads the DAWG speller once for the process.
RECERR DawgSpellerModule(void** handle);

// What the spell service keeps for each settings collection. Read and written under Section::kCollections.
struct SpellSession {
  SpellSession() = default;
  // A copy of a collection loads its own dictionaries when it needs them.
  SpellSession(const SpellSession&) {}
  SpellSession& operator=(const SpellSession&) = delete;
  // Deleting a collection releases its dictionaries.
  ~SpellSession();

  HDICT user_dictionary = nullptr;  // the collection's default user dictionary, loaded by the spell set-up
  bool reload = false;              // its file or default section changed: the next set-up loads it anew
  HDICT maintenance = nullptr;      // the user dictionary that a host opened for editing
  HDICT dataRules = nullptr;        // of the form-template library loaded last; held by its reference count
};
// The current collection's.
SpellSession& CurrentSpellSession();
// Whether the service is started: the registry exists.
bool SpellStarted();

}  // namespace velmora
