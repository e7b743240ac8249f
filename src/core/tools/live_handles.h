// The set of live objects of one kind that a caller holds by handle. A handle is looked up here before it is read,
// so that a stale or foreign pointer is refused without touching its memory.
#pragma once

#include <mutex>
#include <unordered_set>

namespace velmora {

template <class Object>
class LiveHandles {
 public:
  static void Add(const Object* object) {
    const std::lock_guard lock(Set().mutex);
    Set().objects.insert(object);
  }
  static void Remove(const Object* object) {
    const std::lock_guard lock(Set().mutex);
    Set().objects.erase(object);
  }
  // The object, or null when the handle is none of them.
  static Object* Find(const void* handle) {
    if (handle == nullptr) return nullptr;
    const std::lock_guard lock(Set().mutex);
    const auto found = Set().objects.find(static_cast<const Object*>(handle));
    return found == Set().objects.end() ? nullptr : const_cast<Object*>(*found);
  }
  // For diagnostics.
  static size_t Count() {
    const std::lock_guard lock(Set().mutex);
    return Set().objects.size();
  }

 private:
  struct Registry {
    std::mutex mutex;
    std::unordered_set<const Object*> objects;
  };
  // Never destroyed: objects may die while the process exits.
  static Registry& Set() {
    static auto* registry = new Registry;
    return *registry;
  }
};

// Registers an object for its lifetime; a member of the object's class, so copies register themselves too.
template <class Object>
class LiveHandle {
 public:
  explicit LiveHandle(const Object* object) : object_(object) { LiveHandles<Object>::Add(object_); }
  LiveHandle(const LiveHandle&) = delete;
  LiveHandle& operator=(const LiveHandle&) { return *this; }  // each object keeps its own registration
  ~LiveHandle() { LiveHandles<Object>::Remove(object_); }

 private:
  const Object* object_;
};

}  // namespace velmora
