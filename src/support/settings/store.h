// Where the collections keep their values. Private to the settings store.
//
// A setting gets a slot when it is first written, and each collection has a cell for each slot. An empty cell stands
// for the default, so a setting that nobody changes costs nothing and a collection is cheap to copy.
#pragma once

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "support/settings/collection.h"
#include "support/settings/stable_table.h"

namespace velmora::settings_store {

using LongValue = std::variant<std::string, std::u16string, std::vector<int>, std::vector<double>>;

struct Cell {
  ~Cell() { Clear(); }
  void Clear() {
    bits = 0;
    delete long_value.exchange(nullptr);
  }

  std::atomic<uint64_t> bits{0};                // a number: its bits, exclusive-ored with those of the default
  std::atomic<LongValue*> long_value{nullptr};  // a text or an array, owned
};

struct Attachment {
  const SessionSlotBase* slot;
  std::shared_ptr<void> data;
};

// A deleted collection is emptied and kept for the next one, so a late reader never meets freed memory.
struct Collection {
  std::atomic<bool> in_use{false};
  StableTable<Cell, 64> cells;
  SessionRecord session;
  std::vector<Attachment> attachments;
  std::mutex mutex;  // guards the long values and the list of attachments
};

inline constexpr uint32_t kNoSlot = 0;

// Null for an id that is not in use.
Collection* FindCollection(int sid);

// Gives `slot` a number unless it has one.
uint32_t EnsureSlot(std::atomic<uint32_t>& slot);
// Empties the slot's cell in every collection and frees its number.
void ReleaseSlot(uint32_t slot);

}  // namespace velmora::settings_store
