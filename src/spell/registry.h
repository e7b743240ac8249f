// The process-wide registry of dictionaries. A dictionary's place in it is its dictionary id; released dictionaries
// leave holes that later ones fill. The registry takes no lock: registering and releasing must not overlap with checks
// that use the dictionaries concerned. Its lifetime is shared: the starts count, and so do the check handles that
// have dictionaries attached, so that a handle that outlives the last stop still finds the dictionaries that lent it
// their suggestion data; the last of them destroys it.
#pragma once

#include <cstdint>
#include <vector>

#include "spell/dictionary.h"

namespace velmora {

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry() { DestroyAll(); }

  // Starting: creates the registry on the first start and registers the speller dictionaries. Counted.
  static RECERR Start();
  // Stopping: at the last stop all dictionaries are destroyed, or when the last handle that holds the registry lets go.
  static void Stop();
  // A check handle holds the registry while dictionaries are attached to it; false when there is none to hold.
  static bool Hold();
  static void Unhold();
  // Null before the first start and after the last stop.
  static Registry* Get();

  RECERR Add(ChkDict* dictionary);
  // Null for a hole or an id beyond the records.
  ChkDict* At(int64_t id) const;
  // -1 when the dictionary is not registered.
  int64_t IdOf(const ChkDict* dictionary) const;
  // Unloads, destroys and forgets a registered dictionary.
  RECERR Release(ChkDict* dictionary);
  RECERR ReleaseAt(int64_t id);
  size_t Count() const { return records_.size(); }

  bool LanguageHasDictionary(int32_t language) const;
  // The language dictionaries (kinds 1 and 2, and those for any language); CHK_NOMORE_WARN at the end.
  RECERR FirstLanguageDictionary(DICTDESC* descriptor, size_t* count);
  RECERR NextLanguageDictionary(DICTDESC* descriptor);
  RECERR FirstExtensionDictionary(DICTDESC* descriptor, uint32_t* id, size_t* count);
  RECERR NextExtensionDictionary(DICTDESC* descriptor, uint32_t* id);
  void* MultiDictionary(int32_t language) const;

  // The dictionary of a handle that a caller hands in: CHK_NOMEMORY_ERR for null, CHK_HANDLE_ERR for one that is no
  // live dictionary.
  static RECERR Validate(HDICT handle, ChkDict** dictionary);

 private:
  static bool IsLanguageEntry(const ChkDict& dictionary);
  RECERR RegisterSpellerDictionaries();
  RECERR Enumerate(size_t& cursor, bool extensions, DICTDESC* descriptor, uint32_t* id);
  void DestroyAll();

  // Destroys the registry when neither a start nor a handle holds it any more. Called under the lifetime lock; the
  // registry to destroy comes back, to be destroyed outside it.
  static Registry* TakeWhenUnheld();
  // Gives up one start or one hold.
  static void LetGo(uint32_t Registry::*count);

  uint32_t references_ = 0;
  uint32_t holders_ = 0;
  std::vector<ChkDict*> records_;
  size_t language_count_ = 0;
  size_t extension_count_ = 0;
  size_t language_cursor_ = 0;
  size_t extension_cursor_ = 0;
};

}  // namespace velmora
