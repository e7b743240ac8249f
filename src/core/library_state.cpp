/*
 * Keeps the start count and the module table in static storage, initialized at compile time and so
 * ready before any dynamic initializer runs.
 */
#include "core/library_state.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<int> init_count = 0;
constinit KRECMODULEINFO modules_info[INFO_SIZE] = {};

}  // namespace

int InitCount() { return init_count; }

void SetInitCount(int count) { init_count = count; }

std::span<KRECMODULEINFO, INFO_SIZE> ModulesInfo() { return modules_info; }

KRECMODULEINFO ModuleInfoOf(KRECMODULES module) {
  // The module indexes the table unchecked. The two fields are loaded separately, so a reader may
  // see one from before a concurrent store and the other from after it.
  KRECMODULEINFO& entry = modules_info[module];
  return {std::atomic_ref(entry.Version).load(std::memory_order_relaxed),
          std::atomic_ref(entry.InitError).load(std::memory_order_relaxed)};
}

void StoreModuleInfo(KRECMODULES module, const KRECMODULEINFO& info) {
  KRECMODULEINFO& entry = modules_info[module];
  if (entry.Version != info.Version) std::atomic_ref(entry.Version).store(info.Version, std::memory_order_relaxed);
  if (entry.InitError != info.InitError) {
    std::atomic_ref(entry.InitError).store(info.InitError, std::memory_order_relaxed);
  }
}

}  // namespace velmora
