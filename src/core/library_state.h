// What the whole library shares between start and stop.
#pragma once

#include <velmora/library.h>

#include <span>

namespace velmora {

inline constexpr int kLibraryVersion = 2210;

// Starts minus stops. Only the start-up code changes it.
int InitCount();
void SetInitCount(int count);
inline bool LibraryStarted() { return InitCount() > 0; }

// The table behind kRecGetModulesInfo, indexed by KRECMODULES.
std::span<KRECMODULEINFO, INFO_SIZE> ModulesInfo();
// An entry is filled when its module is first used, while other threads may be reading it: these read and write its
// fields whole, and a write leaves a field that keeps its value untouched.
KRECMODULEINFO ModuleInfoOf(KRECMODULES module);
void StoreModuleInfo(KRECMODULES module, const KRECMODULEINFO& info);

}  // namespace velmora
