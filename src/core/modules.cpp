/*
 * Loads shared modules and unloads them through FreeModule, where a tunable can keep them in
 * memory. Load first frees what the object holds, then turns a loader failure into a log line and
 * a recorded API error.
 */
#include "core/modules.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include "core/tunables/tunable.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/shared_module.h"

namespace velmora {
namespace {

INT_THRESHOLD _JIT("_JIT", 0);
INT_THRESHOLD _DLL_donotunload("_DLL_donotunload", 0);
// Threshold files may name these two, but this platform has neither error boxes nor an x87 control word to set.
INT_THRESHOLD _DLL_normalload("_DLL_normalload", 0);
INT_THRESHOLD _Control87("_Control87", 0x9001F);

}  // namespace

Module& Module::operator=(Module&& other) noexcept {
  // Taking the handle before freeing makes a move to itself harmless: Free then finds null and the
  // handle is put back.
  void* handle = other.Release();
  Free();
  handle_ = handle;
  return *this;
}

RECERR Module::Load(const std::string& path) {
  Free();
  std::string why;
  // Cleared so that an older error is not reported. When the loader leaves it at 0, or the path is
  // empty, ENOEXEC stands in.
  errno = 0;
  handle_ = path.empty() ? nullptr : LoadSharedModule(path, &why);
  if (handle_) return REC_OK;
  const int system_error = errno ? errno : ENOEXEC;
  LogError(LogModule::kKernel, "GetLastError:%x %s", system_error, why);
  return SetErrorEx(API_MODULELOAD_ERR, system_error, path);
}

RECERR Module::LoadInternal(std::string_view name) { return Load(InternalModulePath(name)); }

void Module::Free() { FreeModule(Release()); }

void* Module::Release() { return std::exchange(handle_, nullptr); }

void* Module::Address(const char* name) const { return FindModuleEntry(handle_, name); }

std::string InternalModulePath(std::string_view name) { return RmGetDllPath() + ModuleFileName(name); }

void FreeModule(void* handle) {
  if (handle && !_DLL_donotunload) FreeSharedModule(handle);
}

bool is_JIT() {
  static std::atomic<bool> debugged = false;
  // Once set, the flag stays true even if the tunable goes back to 0.
  if (_JIT) debugged = true;
  return debugged;
}

}  // namespace velmora
