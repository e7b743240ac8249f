// Shared objects loaded at run time. core/modules.h adds the library's paths, tunables and error codes.
#pragma once

#include <string>

namespace velmora {

// Null on failure, with the loader's reason in `why`.
void* LoadSharedModule(const std::string& path, std::string* why);
void FreeSharedModule(void* module);

// Null when the module has no such entry.
void* FindModuleEntry(void* module, const char* name);

// The handle of a module that is loaded already, or null. It holds no reference of its own.
void* FindLoadedModule(const std::string& path);

// Whether `handle` is that of a module loaded in the process now. It compares the handle with those of the loaded
// modules and never reads through it, so that a host's stale or made-up handle is refused rather than followed.
bool IsLoadedModule(const void* handle);

// The path of the shared object that holds `address`.
std::string ModulePathOf(const void* address);

}  // namespace velmora
