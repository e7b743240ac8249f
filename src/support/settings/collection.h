// Settings collections: complete sets of setting values, each with data of its own and named by an id, the "sid".
// Collection 0 always exists. Under an id that is not in use every setting reads its default and ignores writes.
#pragma once

#include <velmora/progress.h>

#include <memory>
#include <type_traits>

#include "support/thread_state.h"

namespace velmora {

inline constexpr int kNoCollection = -1;

// What every collection carries beside its values; a copy of the collection starts with the same.
struct SessionRecord {
  PROGMON_CB* progress_callback = nullptr;
  void* progress_context = nullptr;
  STATISTIC statistics{};
};

// Null for an id that is not in use.
SessionRecord* SessionData(int sid);
bool SessionValid(int sid);

// Stopping deletes every collection but the global one, and empties that one's record and slots.
bool RmInitSettingsCollection();
void RmQuitSettingsCollection();

// A copy of collection `sid`, or, for a negative id, a collection of defaults. kNoCollection, with API_COLLECTION_ERR
// recorded, when `sid` is not in use.
int RmCreateSettingsCollection(int sid);
// The global collection only loses its record and slots.
void RmDeleteSettingsCollection(int sid);

// A private copy of a collection that is current for a scope and deleted at its end. Throws API_COLLECTION_ERR when
// `source` is not in use; a negative one gives the defaults.
class [[nodiscard]] TemporaryCollection {
 public:
  explicit TemporaryCollection(int source = RmGetSID());
  ~TemporaryCollection();
  TemporaryCollection(const TemporaryCollection&) = delete;
  TemporaryCollection& operator=(const TemporaryCollection&) = delete;

  int Sid() const { return sid_; }
  // For work that the host's progress callback should not hear of.
  void SilenceProgress();

 private:
  int sid_;
  int previous_;
};

class SessionSlotBase {
 public:
  // Makes a slot's data, as a copy of `original` unless that is null.
  using Factory = std::shared_ptr<void> (*)(const void* original);

  constexpr SessionSlotBase(Factory make, bool inherited) : make(make), inherited(inherited) {}
  SessionSlotBase(const SessionSlotBase&) = delete;
  SessionSlotBase& operator=(const SessionSlotBase&) = delete;

  const Factory make;
  const bool inherited;

 protected:
  void* DataIn(int sid) const;
};

// What a copy of a collection gets of a slot's data.
enum class OnCopy { kStartFresh, kInherit };

// Data that a higher layer keeps for each collection, declared once as a static object:
//
//   constinit SessionSlot<UserDictionaryRef, OnCopy::kInherit> user_dictionary;
//   user_dictionary.Current().handle = ...;
//
// The data is value-initialised at first use. Its copy constructor (for kInherit) and its destructor are the hooks for
// a collection's copying and deletion; both run under Section::kCollections with that collection current.
template <class Data, OnCopy kOnCopy = OnCopy::kStartFresh>
class SessionSlot : public SessionSlotBase {
 public:
  constexpr SessionSlot() : SessionSlotBase(&Make, kOnCopy == OnCopy::kInherit) {}

  // Null for an id that is not in use.
  Data* In(int sid) const { return static_cast<Data*>(DataIn(sid)); }

  // The global collection's when the thread's current id is not in use.
  Data& Current() const {
    Data* data = In(RmGetSID());
    return data ? *data : *In(kGlobalCollection);
  }

 private:
  static std::shared_ptr<void> Make([[maybe_unused]] const void* original) {
    if constexpr (kOnCopy == OnCopy::kInherit) {
      if (original) return std::make_shared<Data>(*static_cast<const Data*>(original));
    }
    return std::make_shared<Data>();
  }
};

}  // namespace velmora
