// The registry of live model objects, so that a handle check never reads freed or foreign memory.
#include <mutex>
#include <unordered_set>

#include "classifier/project/project.h"

namespace velmora::DC {
namespace {

struct HandleRegistry {
  std::mutex lock;
  std::unordered_set<const RECDCSTRUCT*> live;
};

HandleRegistry& Registry() {
  static HandleRegistry registry;
  return registry;
}

}  // namespace

DCBase::~DCBase() { UnregisterHandle(); }

void DCBase::RegisterHandle() {
  HandleRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.live.insert(this);
}

void DCBase::UnregisterHandle() {
  HandleRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.live.erase(this);
}

bool IsLiveHandle(const RECDCSTRUCT* handle, uint32_t tag) {
  if (handle == nullptr) return false;
  HandleRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  return registry.live.contains(handle) && handle->tag == tag;
}

}  // namespace velmora::DC
