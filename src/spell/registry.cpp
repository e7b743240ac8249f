/*
 * Keeps the dictionaries in a vector whose index is the id, and shares one registry between starts
 * and holders through two counts. Start builds a registry before taking the lock and installs it
 * under the lock; Stop and Unhold both go through LetGo, which destroys it once both counts are
 * zero. The speller languages must be collected before the first Start, because registration reads
 * them.
 */
#include "spell/registry.h"

#include <velmora/errors.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "spell/service.h"
#include "spell/user/user_dictionary.h"

namespace velmora {
namespace {

std::atomic<Registry*> registry = nullptr;

// Guards the counts and the hand-over of the registry. Dictionaries are built and destroyed outside it, because they
// take the collections' lock, which a handle may hold when it lets go of the registry.
std::mutex& LifetimeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The acquire pairs with the release in Start, so a reader that sees the pointer also sees the
// registry fully built. The pointer alone does not keep the registry alive; Hold does.
Registry* Registry::Get() { return registry.load(std::memory_order_acquire); }

RECERR Registry::Start() {
  std::unique_ptr<Registry> created;
  if (!Get()) {
    created = std::make_unique<Registry>();
    if (const RECERR result = created->RegisterSpellerDictionaries(); Failed(result)) return result;
  }
  const std::lock_guard lock(LifetimeLock());
  // The registry found at the first look may have gone with a last stop since; then nothing was
  // built here to install, and the start fails.
  if (!Get()) {
    // Another start may have found no registry either and installed its own first: then this one is dropped.
    if (!created) return CHK_NOMEMORY_ERR;
    registry.store(created.release(), std::memory_order_release);
  }
  ++Get()->references_;
  return REC_OK;
}

Registry* Registry::TakeWhenUnheld() {
  Registry* current = Get();
  if (!current || current->references_ > 0 || current->holders_ > 0) return nullptr;
  return registry.exchange(nullptr, std::memory_order_acq_rel);
}

// With one start and one hold, Stop leaves counts of 0 and 1 and the registry stays; Unhold then
// brings both to 0 and destroys it. A call that finds its count at 0 changes nothing.
void Registry::LetGo(uint32_t Registry::*count) {
  std::unique_ptr<Registry> finished;  // declared first, so destroyed after the lock is given back
  const std::lock_guard lock(LifetimeLock());
  Registry* current = Get();
  if (!current || current->*count == 0) return;
  --(current->*count);
  finished.reset(TakeWhenUnheld());
}

void Registry::Stop() { LetGo(&Registry::references_); }

bool Registry::Hold() {
  const std::lock_guard lock(LifetimeLock());
  Registry* current = Get();
  if (!current) return false;
  ++current->holders_;
  return true;
}

void Registry::Unhold() { LetGo(&Registry::holders_); }

RECERR Registry::RegisterSpellerDictionaries() {
  for (const SpellerLanguageRecord& record : SpellerLanguages()) {
    auto dictionary = std::make_unique<ChkLangDict>();
    const uint32_t kind = record.language == LANG_AUTO ? kDictIndependent
                          : record.extension           ? kDictExtension
                                                       : kDictLanguage;
    dictionary->Register(record.language, kind, record.description.c_str());
    if (const RECERR result = Add(dictionary.get()); Failed(result)) return result;
    // Add has stored the pointer, so the registry owns the dictionary from here; when Add fails,
    // the unique_ptr still frees it.
    dictionary.release();
  }
  return REC_OK;
}

bool Registry::IsLanguageEntry(const ChkDict& dictionary) {
  return dictionary.Kind() == kDictLanguage || dictionary.Kind() == kDictExtension ||
         dictionary.Language() == LANG_AUTO;
}

RECERR Registry::Add(ChkDict* dictionary) {
  if (!dictionary) return CHK_NOMEMORY_ERR;
  // Filling a hole leaves the other ids as they are: with id 1 released among three, the next
  // dictionary gets 1, not 3.
  const auto hole = std::find(records_.begin(), records_.end(), nullptr);
  if (hole != records_.end()) {
    *hole = dictionary;
  } else {
    records_.push_back(dictionary);
  }
  if (IsLanguageEntry(*dictionary)) ++language_count_;
  if (dictionary->Kind() == kDictExtension) ++extension_count_;
  return REC_OK;
}

ChkDict* Registry::At(int64_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= records_.size()) return nullptr;
  return records_[static_cast<size_t>(id)];
}

int64_t Registry::IdOf(const ChkDict* dictionary) const {
  const auto found = std::find(records_.begin(), records_.end(), dictionary);
  // A null argument would match a hole, so it is turned into -1 here.
  return found == records_.end() || !dictionary ? -1 : found - records_.begin();
}

RECERR Registry::Release(ChkDict* dictionary) {
  if (!ChkDict::IsLive(dictionary)) return CHK_HANDLE_ERR;
  const int64_t id = IdOf(dictionary);
  if (id < 0) return CHK_NOTFOUND_ERR;
  // The place is emptied rather than erased, which would shift the ids of later dictionaries.
  records_[static_cast<size_t>(id)] = nullptr;
  dictionary->Unload();
  delete dictionary;
  return REC_OK;
}

RECERR Registry::ReleaseAt(int64_t id) {
  if (id < 0 || static_cast<size_t>(id) >= records_.size()) return CHK_HANDLE_ERR;
  ChkDict* dictionary = records_[static_cast<size_t>(id)];
  // A hole counts as released already and succeeds, unlike an id out of range.
  return dictionary ? Release(dictionary) : REC_OK;
}

void Registry::DestroyAll() {
  for (ChkDict*& dictionary : records_) {
    if (!dictionary) continue;
    dictionary->Unload();
    delete std::exchange(dictionary, nullptr);
  }
  records_.clear();
}

bool Registry::LanguageHasDictionary(int32_t language) const {
  return std::any_of(records_.begin(), records_.end(), [&](const ChkDict* dictionary) {
    return dictionary && (dictionary->Kind() == kDictLanguage || dictionary->Kind() == kDictExtension) &&
           dictionary->Language() == language;
  });
}

RECERR Registry::Enumerate(size_t& cursor, bool extensions, DICTDESC* descriptor, uint32_t* id) {
  while (cursor < records_.size()) {
    // The cursor moves on before the tests, so the next call starts behind this record, even after
    // the error for one that is not live.
    ChkDict* dictionary = records_[cursor++];
    if (!dictionary) continue;
    if (!ChkDict::IsLive(dictionary)) return CHK_HANDLE_ERR;
    const bool wanted = extensions ? dictionary->Kind() == kDictExtension : IsLanguageEntry(*dictionary);
    if (!wanted) continue;
    if (descriptor) *descriptor = dictionary->Descriptor();
    if (id) *id = dictionary->Id();
    return REC_OK;
  }
  return CHK_NOMORE_WARN;
}

// Restarts the walk for all callers, as the cursor belongs to the registry. Extension dictionaries
// turn up here and again in the extension walk, which has its own cursor.
RECERR Registry::FirstLanguageDictionary(DICTDESC* descriptor, size_t* count) {
  language_cursor_ = 0;
  if (count) *count = language_count_;
  return Enumerate(language_cursor_, false, descriptor, nullptr);
}

RECERR Registry::NextLanguageDictionary(DICTDESC* descriptor) {
  return Enumerate(language_cursor_, false, descriptor, nullptr);
}

RECERR Registry::FirstExtensionDictionary(DICTDESC* descriptor, uint32_t* id, size_t* count) {
  extension_cursor_ = 0;
  if (count) *count = extension_count_;
  return Enumerate(extension_cursor_, true, descriptor, id);
}

RECERR Registry::NextExtensionDictionary(DICTDESC* descriptor, uint32_t* id) {
  return Enumerate(extension_cursor_, true, descriptor, id);
}

void* Registry::MultiDictionary(int32_t language) const {
  for (const ChkDict* dictionary : records_) {
    // Extensions are passed over, and a matching dictionary whose MultiDictionary is null does not
    // end the search.
    if (dictionary && (dictionary->Kind() == kDictLanguage || dictionary->Kind() == kDictIndependent) &&
        dictionary->Language() == language && dictionary->MultiDictionary()) {
      return dictionary->MultiDictionary();
    }
  }
  return nullptr;
}

// The output is nulled before the checks, so a failure leaves no old pointer in it.
RECERR Registry::Validate(HDICT handle, ChkDict** dictionary) {
  *dictionary = nullptr;
  if (!handle) return CHK_NOMEMORY_ERR;
  if (!ChkDict::IsLive(handle)) return CHK_HANDLE_ERR;
  *dictionary = ChkDict::From(handle);
  return REC_OK;
}

}  // namespace velmora
