/*
 * Finds the speller modules in the module folder, collects the languages they serve and ties both
 * lists to the lifetime of the registry. SpellInit fills the lists before Registry::Start, which
 * makes a dictionary for each language entry, and SpellQuit clears them once no registry is left.
 * A language entry refers to its module by position in modules, so that order must not change
 * while entries exist.
 */
#include "spell/service.h"

#include <velmora/characters.h>
#include <velmora/errors.h>
#include <velmora/regex.h>

#include <cstring>

#include "core/modules.h"
#include "core/tunables/array_tunable.h"
#include "spell/registry.h"
#include "spell/spell.h"
#include "spell/user/user_dictionary.h"
#include "support/critical_section.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/collection.h"
#include "support/shared_module.h"
#include "text/characters/character_table.h"

namespace velmora {
namespace {

constexpr int kSpellVersion = 2210;

// The pattern of the speller module files in the module folder.
ARRAY_THRESHOLD spell_dsname("_spell_dsname", "spk*.dll", 20);

struct SpellerModuleRecord {
  std::string file;  // without folder
  Module module;
};

std::vector<SpellerModuleRecord> modules;
std::vector<SpellerLanguageRecord> languages;
Module dawg_module;

constinit SessionSlot<SpellSession, OnCopy::kInherit> spell_sessions;

// Gives up the count only while a registry exists; otherwise the handle is merely nulled.
void ReleaseUserDictionary(HDICT& dictionary) {
  if (dictionary && Registry::Get()) ChkDecUserDictRefCounter(&dictionary);
  dictionary = nullptr;
}

// Asks one module for the dictionaries it serves, then unloads it: the dictionaries load it again when they open.
void EnumerateModule(int index) {
  void* handle = nullptr;
  if (Failed(SpellerModule(index, &handle))) return;
  SP_GetFirstLangFn* first = nullptr;
  SP_GetNextLangFn* next = nullptr;
  SP_FreeFn* free = nullptr;
  first = reinterpret_cast<SP_GetFirstLangFn*>(FindModuleEntry(handle, "SP_GetFirstLang"));
  next = reinterpret_cast<SP_GetNextLangFn*>(FindModuleEntry(handle, "SP_GetNextLang"));
  free = reinterpret_cast<SP_FreeFn*>(FindModuleEntry(handle, "SP_Free"));
  // A module that lacks one of the three entries adds no languages but keeps its index. SP_Free is
  // looked up here without being called.
  if (first && next && free) {
    int32_t context = -1;
    SpellerLanguage record{};
    for (int result = first(&record, &context); result == 0; result = next(&record, &context)) {
      // The description is a buffer of fixed size; a 0 in its last byte makes the copy below end
      // inside it.
      record.description[kSpellerDescriptionBytes - 1] = 0;
      SpellerLanguageRecord entry;
      entry.language = record.language;
      entry.extension = record.extension != 0;
      entry.description = record.description;
      entry.module = index;
      languages.push_back(std::move(entry));
      // Fields that the next call leaves alone must not keep the values of this language.
      record = SpellerLanguage{};
    }
  }
  modules[static_cast<size_t>(index)].module.Free();
}

void FindSpellerModules() {
  modules.clear();
  languages.clear();
  for (const std::string& path : FindFiles(RmGetDllPath() + ModuleFileName(spell_dsname.text()))) {
    std::string name(FileNameOf(path));
    if (name.size() > kSpellerFileNameLimit) continue;
    // The entry must be in the list first, because EnumerateModule reaches the module by index.
    // Skipped names take no index.
    modules.push_back({std::move(name), Module()});
    EnumerateModule(static_cast<int>(modules.size() - 1));
  }
}

// The upper- and lower-case letters of the character table, for the expressions of the user dictionaries.
void PrepareExpressions() {
  RE_SetUppercaseChars(ChrUUpperCaseLetters().c_str());
  RE_SetLowercaseChars(ChrULowerCaseLetters().c_str());
}

}  // namespace

SpellSession::~SpellSession() {
  if (user_dictionary && Registry::Get()) ChkReleaseDict(user_dictionary);
  user_dictionary = nullptr;
  if (maintenance && Registry::Get()) ChkReleaseDict(maintenance);
  maintenance = nullptr;
  if (dataRules && Registry::Get()) ChkDecUserDictRefCounter(&dataRules);
  dataRules = nullptr;
}

SpellSession& CurrentSpellSession() { return spell_sessions.Current(); }

bool SpellStarted() { return Registry::Get() != nullptr; }

const std::vector<SpellerLanguageRecord>& SpellerLanguages() { return languages; }

std::string SpellerFileName(int module) {
  return module >= 0 && static_cast<size_t>(module) < modules.size() ? modules[static_cast<size_t>(module)].file : "";
}

// Loads the module on first use and leaves it loaded in its record. The handle is then looked up
// by path, and a failed lookup is an error even after a successful load.
RECERR SpellerModule(int index, void** handle) {
  *handle = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= modules.size()) return API_PARAMETER_ERR;
  SpellerModuleRecord& record = modules[static_cast<size_t>(index)];
  if (!record.module.IsLoaded()) {
    if (const RECERR result = record.module.LoadInternal(record.file); Failed(result)) return result;
  }
  *handle = FindLoadedModule(InternalModulePath(record.file));
  return *handle ? REC_OK : API_MODULELOAD_ERR;
}

RECERR DawgSpellerModule(void** handle) {
  // The test and the load are one step under the section, so two threads here cannot both load the
  // module.
  SectionLock lock(Section::kCollections);
  *handle = nullptr;
  if (!dawg_module.IsLoaded()) {
    if (const RECERR result = dawg_module.LoadInternal(kDawgSpellerName); Failed(result)) return result;
  }
  *handle = FindLoadedModule(InternalModulePath(kDawgSpellerName));
  return *handle ? REC_OK : API_MODULELOAD_ERR;
}

int SpellGetVer() { return kSpellVersion; }

RECERR SpellInit() try {
  // With a registry present its dictionaries rely on the lists, so they are not rebuilt; a further
  // start then only raises the count.
  if (!Registry::Get()) {
    FindSpellerModules();
    PrepareExpressions();
  }
  if (const RECERR result = Registry::Start(); Failed(result)) return SetError(result);
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR SpellQuit() {
  if (!Registry::Get()) return REC_OK;
  {
    // The user dictionary goes before Registry::Stop, since its count is given up only while a
    // registry exists. The section is left before the stop, because destroying dictionaries takes
    // the collections' lock.
    SectionLock lock(Section::kCollections);
    ReleaseUserDictionary(CurrentSpellSession().user_dictionary);
  }
  Registry::Stop();
  // Other starts or holding handles can keep the registry alive, and then the lists must stay for
  // its dictionaries.
  if (!Registry::Get()) {
    languages.clear();
    modules.clear();
    dawg_module.Free();
  }
  return REC_OK;
}

}  // namespace velmora
