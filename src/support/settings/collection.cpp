/*
 * Keeps the values, records and attached data of settings collections in one process-wide store. A
 * collection is a row of cells, and a setting has the same slot number in every row, handed out by
 * EnsureSlot at its first write. Creation and deletion run one at a time under
 * Section::kCollections; below it the store's mutex comes first and a collection's own second.
 * FindCollection takes no lock and relies on in_use. Attached data is copied and destroyed outside
 * both mutexes, since its hooks may come back here for settings.
 */
#include "support/settings/collection.h"
#include "support/settings/statistics.h"

#include "support/critical_section.h"
#include "support/error.h"
#include "support/scope_exit.h"
#include "support/settings/store.h"

namespace velmora {
namespace settings_store {
namespace {

struct Store {
  Store() { collections.At(kGlobalCollection).in_use = true; }

  StableTable<Collection, 8> collections;
  std::mutex mutex;  // guards what follows; taken before a collection's own
  int collection_count = 1;
  uint32_t slot_count = kNoSlot + 1;
  std::vector<uint32_t> free_slots;
};

// Never destroyed: settings are read until the process is gone.
Store& TheStore() {
  static Store* const store = new Store;
  return *store;
}

// Takes the lowest free id, so ids are reused: with 0, 1 and 3 in use it gives 2, and the count
// stays 4. The count never shrinks and bounds the loops over all collections.
int ClaimCollection() {
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  int sid = kGlobalCollection;
  while (store.collections.At(sid).in_use) ++sid;
  store.collections.At(sid).in_use = true;
  store.collection_count = std::max(store.collection_count, sid + 1);
  return sid;
}

void CopyCells(Collection& from, Collection& to) {
  const std::lock_guard store_lock(TheStore().mutex);
  const std::lock_guard source_lock(from.mutex);
  for (uint32_t slot = 0; slot < TheStore().slot_count; ++slot) {
    const Cell* cell = from.cells.Find(slot);
    if (!cell) continue;
    // Bits of 0 stand for the default, so such a cell needs no copy.
    if (const uint64_t bits = cell->bits) to.cells.At(slot).bits = bits;
    if (const LongValue* value = cell->long_value) {
      Cell& copy = to.cells.At(slot);
      copy.long_value = new LongValue(*value);
    }
  }
}

// The hooks may read settings and other slots, so they run outside the collections' own locks.
void CopyAttachments(Collection& from, Collection& to) {
  std::unique_lock source_lock(from.mutex);
  // The copied pointers share ownership and keep the data alive while the factories run without
  // the lock.
  const std::vector<Attachment> originals = from.attachments;
  source_lock.unlock();
  for (const Attachment& original : originals) {
    if (!original.slot->inherited) continue;
    Attachment copy{original.slot, original.slot->make(original.data.get())};
    const std::lock_guard lock(to.mutex);
    to.attachments.push_back(std::move(copy));
  }
}

// Takes one attachment at a time, newest first, and looks again after each, so data that a
// destructor attaches anew is released too.
void ReleaseAttachments(Collection& collection) {
  for (;;) {
    Attachment last;
    const std::lock_guard lock(collection.mutex);  // released before `last` is destroyed
    if (collection.attachments.empty()) return;
    last = std::move(collection.attachments.back());
    collection.attachments.pop_back();
  }
}

// The caller must hold the collection's mutex.
void* FindAttachment(const Collection& collection, const SessionSlotBase* slot) {
  for (const Attachment& attachment : collection.attachments) {
    if (attachment.slot == slot) return attachment.data.get();
  }
  return nullptr;
}

// ClaimCollection needs the same store lock, so the id cannot be handed out again before its cells
// are cleared.
void Retire(Collection& collection) {
  const std::scoped_lock lock(TheStore().mutex, collection.mutex);
  for (uint32_t slot = 0; slot < TheStore().slot_count; ++slot) {
    if (Cell* cell = collection.cells.Find(slot)) cell->Clear();
  }
  collection.in_use = false;
}

}  // namespace

Collection* FindCollection(int sid) {
  Collection* collection = sid >= 0 ? TheStore().collections.Find(sid) : nullptr;
  return collection && collection->in_use.load(std::memory_order_acquire) ? collection : nullptr;
}

uint32_t EnsureSlot(std::atomic<uint32_t>& slot) {
  if (slot != kNoSlot) return slot;
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  // Another thread may have assigned the slot between the first test and the lock.
  if (slot != kNoSlot) return slot;
  if (store.free_slots.empty()) {
    store.free_slots.reserve(std::bit_ceil(store.slot_count));  // so that releasing a slot cannot fail
    return slot = store.slot_count++;
  }
  slot = store.free_slots.back();
  store.free_slots.pop_back();
  return slot;
}

void ReleaseSlot(uint32_t slot) {
  if (slot == kNoSlot) return;
  Store& store = TheStore();
  const std::lock_guard lock(store.mutex);
  // Every collection must forget the value before the number is free, or the next setting to get
  // it would start with this one's value.
  for (int sid = 0; sid < store.collection_count; ++sid) {
    if (Cell* cell = store.collections.At(sid).cells.Find(slot)) cell->Clear();
  }
  store.free_slots.push_back(slot);
}

}  // namespace settings_store

using settings_store::Collection;
using settings_store::FindCollection;

SessionRecord* SessionData(int sid) {
  Collection* collection = FindCollection(sid);
  return collection ? &collection->session : nullptr;
}

bool SessionValid(int sid) { return FindCollection(sid) != nullptr; }

bool RmInitSettingsCollection() { return SessionValid(kGlobalCollection); }

void RmQuitSettingsCollection() {
  const SectionLock lock(Section::kCollections);
  // Ids that are not in use are passed over. Each deletion enters the section again; holding it
  // here as well keeps new collections from appearing in between.
  for (int sid = settings_store::TheStore().collection_count - 1; sid >= 0; --sid) RmDeleteSettingsCollection(sid);
}

namespace {

constexpr int STATISTIC::*kStatisticFields[] = {
    &STATISTIC::iChrNumber,   &STATISTIC::iWordNumber, &STATISTIC::iChrRejected, &STATISTIC::iRecognitionTime,
    &STATISTIC::iReadingTime, &STATISTIC::iScanTime,   &STATISTIC::iPreprocTime, &STATISTIC::iDecompTime};

}  // namespace

// Each field is loaded atomically on its own, so counting may go on meanwhile and the result may
// mix moments. atomic_ref needs a non-const object, hence the cast.
STATISTIC LoadStatistics(const SessionRecord& session) {
  STATISTIC statistics{};
  for (int STATISTIC::*field : kStatisticFields)
    statistics.*field = std::atomic_ref(const_cast<int&>(session.statistics.*field)).load();
  return statistics;
}

void StoreStatistics(SessionRecord& session, const STATISTIC& statistics) {
  for (int STATISTIC::*field : kStatisticFields) Statistic(session, field) = statistics.*field;
}

int RmCreateSettingsCollection(int sid) {
  const SectionLock lock(Section::kCollections);
  Collection* source = FindCollection(sid);
  if (sid >= 0 && !source) {
    SetError(API_COLLECTION_ERR, std::to_string(sid));
    return kNoCollection;
  }
  const int created = settings_store::ClaimCollection();
  if (source) {
    // Declared before `current`, so that after an exception `current` ends first and the half-made
    // copy is deleted last.
    ScopeExit undo([&] { RmDeleteSettingsCollection(created); });
    const ScopedCollection current(created);
    Collection& copy = *FindCollection(created);
    settings_store::CopyCells(*source, copy);
    copy.session.progress_callback = source->session.progress_callback;
    copy.session.progress_context = source->session.progress_context;
    copy.session.statistics = LoadStatistics(source->session);
    settings_store::CopyAttachments(*source, copy);
    undo.Dismiss();
  }
  return created;
}

void RmDeleteSettingsCollection(int sid) {
  const SectionLock lock(Section::kCollections);
  Collection* collection = FindCollection(sid);
  if (!collection) return;
  const ScopedCollection current(sid);
  // The attachments go first, while the collection is still in use and current, because their
  // destructors may read its settings.
  settings_store::ReleaseAttachments(*collection);
  collection->session = {};
  if (sid != kGlobalCollection) settings_store::Retire(*collection);
}

TemporaryCollection::TemporaryCollection(int source) : sid_(RmCreateSettingsCollection(source)) {
  if (sid_ == kNoCollection) ThrowError(API_COLLECTION_ERR, std::to_string(source));
  previous_ = RmSetSID(sid_);
}

TemporaryCollection::~TemporaryCollection() {
  // The thread returns to its previous id first, so it is not left on a deleted collection.
  RmSetSID(previous_);
  RmDeleteSettingsCollection(sid_);
}

void TemporaryCollection::SilenceProgress() {
  SessionRecord& session = *SessionData(sid_);
  session.progress_callback = nullptr;
  session.progress_context = nullptr;
}

void* SessionSlotBase::DataIn(int sid) const {
  Collection* collection = FindCollection(sid);
  if (!collection) return nullptr;
  {
    const std::lock_guard lock(collection->mutex);
    if (void* data = settings_store::FindAttachment(*collection, this)) return data;
  }
  // Made without the lock, because the factory may read settings or other slots. If another thread
  // wins, `made` is destroyed after the lock is released, having been declared before it.
  const std::shared_ptr<void> made = make(nullptr);
  const std::lock_guard lock(collection->mutex);
  if (void* data = settings_store::FindAttachment(*collection, this)) return data;  // another thread was quicker
  collection->attachments.push_back({this, made});
  return made.get();
}

}  // namespace velmora
