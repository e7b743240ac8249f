// The base of all tunables, for each of the kinds.

#include <algorithm>
#include <mutex>

#include "core/tunables/array_tunable.h"
#include "core/tunables/scan.h"
#include "core/tunables/tunable.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr std::string_view kClauseSeparators = " \t\r\n:";
// Types may name each other, even in a circle.
constexpr int kMaxTypeReferences = 8;

// Modules register their tunables whenever they are loaded, from any thread.
std::unique_lock<std::recursive_mutex> LockRegistries() {
  static auto* const mutex = new std::recursive_mutex;
  return std::unique_lock(*mutex);
}

template <class Callback>
void RemoveNewest(std::vector<Callback>& callbacks, Callback callback) {
  const auto lock = LockRegistries();
  if (const auto found = std::ranges::find(callbacks, callback); found != callbacks.end()) callbacks.erase(found);
}

template <class Callback>
void AddAsNewest(std::vector<Callback>& callbacks, Callback callback) {
  const auto lock = LockRegistries();
  callbacks.insert(callbacks.begin(), callback);
}

// A callback may add or remove others while it runs.
template <class Callback>
std::vector<Callback> Snapshot(const std::vector<Callback>& callbacks) {
  const auto lock = LockRegistries();
  return callbacks;
}

const char* DefinitionOf(const char* type_name) {
  const THRESHOLD_TYPE* type = THRESHOLD_TYPE::find_by_name(type_name);
  return type ? type->definition() : nullptr;
}

THRESHOLD_TYPE bool_type("bool", "enum:NO, YES, FALSE = 0, TRUE, N = 0, Y, F = 0, T");
THRESHOLD_TYPE xbool_type("xbool", "enum:AUTO = -1, NO, YES, FALSE = 0, TRUE, N = 0, Y, F = 0, T");

}  // namespace

template <class T>
struct THRESHOLD<T>::Registry {
  THRESHOLD* start = nullptr;
  std::vector<Callback> callbacks;
  std::vector<Callback> calllasts;
};

// Never destroyed: it has to outlive every static tunable.
template <class T>
typename THRESHOLD<T>::Registry& THRESHOLD<T>::TheRegistry() {
  static auto* const registry = new Registry;
  return *registry;
}

template <class T>
THRESHOLD<T>::THRESHOLD(const char* name, const char* comment, const char* type_text)
    : name_(name), comment_(comment), type_text_(type_text), global_(ViewOf(name).starts_with('_')) {
  if (global_) ++name_;
}

template <class T>
THRESHOLD<T>::~THRESHOLD() = default;

template <class T>
void THRESHOLD<T>::Register() {
  const auto lock = LockRegistries();
  next_ = std::exchange(TheRegistry().start, this);
}

template <class T>
void THRESHOLD<T>::Unregister() {
  const auto lock = LockRegistries();
  try {
    for (const Callback calllast : Snapshot(TheRegistry().calllasts)) calllast(static_cast<T*>(this));
  } catch (...) {
    TheRegistry().calllasts.clear();
  }
  THRESHOLD** link = &TheRegistry().start;
  while (*link && *link != this) link = &(*link)->next_;
  if (*link) *link = next_;
}

template <class T>
void THRESHOLD<T>::Extract() {
  const auto lock = LockRegistries();
  for (int round = 0; !extracted_ && round < kMaxTypeReferences; ++round) {
    const char* source = get_type(true);
    if (!source) return;
    extracted_ = true;
    std::string_view text = source;
    for (scan::Skip(text, kClauseSeparators); !text.empty(); scan::Skip(text, kClauseSeparators)) {
      if (static_cast<T*>(this)->TakeClause(text)) continue;
      type_reference_ = text.data();
      extracted_ = false;
      scan::TakeUntil(text, kClauseSeparators);
    }
  }
}

template <class T>
const char* THRESHOLD<T>::get_type(bool resolve) const {
  return resolve && type_reference_ ? DefinitionOf(type_reference_) : type_text_;
}

template <class T>
void THRESHOLD<T>::update() {
  changed_ = true;
  for (const Callback callback : Snapshot(callbacks_)) callback(static_cast<T*>(this));
  for (const Callback callback : Snapshot(TheRegistry().callbacks)) callback(static_cast<T*>(this));
}

template <class T>
void THRESHOLD<T>::add_callback(Callback callback) {
  AddAsNewest(callbacks_, callback);
  callback(static_cast<T*>(this));
}

template <class T>
void THRESHOLD<T>::remove_callback(Callback callback) {
  RemoveNewest(callbacks_, callback);
}

template <class T>
void THRESHOLD<T>::add_global_callback(Callback callback) {
  AddAsNewest(TheRegistry().callbacks, callback);
  global_call(callback);
}

template <class T>
void THRESHOLD<T>::remove_global_callback(Callback callback) {
  RemoveNewest(TheRegistry().callbacks, callback);
}

template <class T>
void THRESHOLD<T>::add_global_calllast(Callback callback) {
  AddAsNewest(TheRegistry().calllasts, callback);
}

template <class T>
void THRESHOLD<T>::remove_global_calllast(Callback callback) {
  RemoveNewest(TheRegistry().calllasts, callback);
}

template <class T>
std::vector<T*> THRESHOLD<T>::all() {
  const auto lock = LockRegistries();
  std::vector<T*> objects;
  for (THRESHOLD* object = TheRegistry().start; object; object = object->next_) {
    objects.push_back(static_cast<T*>(object));
  }
  return objects;
}

template <class T>
void THRESHOLD<T>::global_call(Callback callback) {
  for (T* object : all()) callback(object);
}

template <class T>
T* THRESHOLD<T>::find_next_by_name(const T* previous, std::string_view name) {
  const auto lock = LockRegistries();
  for (THRESHOLD* object = previous ? previous->next_ : TheRegistry().start; object; object = object->next_) {
    if (object->name_ && object->name_ == name) return static_cast<T*>(object);
  }
  return nullptr;
}

template class THRESHOLD<THRESHOLD_TYPE>;
template class THRESHOLD<INT_THRESHOLD>;
template class THRESHOLD<FLOAT_THRESHOLD>;
template class THRESHOLD<DOUBLE_THRESHOLD>;
template class THRESHOLD<ARRAY_THRESHOLD>;
template class THRESHOLD<ARRAY_LIST_THRESHOLD>;

THRESHOLD_TYPE::THRESHOLD_TYPE(const char* name, const char* definition)
    : THRESHOLD(name, nullptr, nullptr), definition_(definition) {
  Register();
}

}  // namespace velmora
