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

}  // namespace velmora
