// Loading the modules that lie beside the library.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace velmora {

// A loaded module, which is unloaded with the object.
class Module {
 public:
  Module() = default;
  Module(Module&& other) noexcept : handle_(other.Release()) {}
  Module& operator=(Module&& other) noexcept;
  ~Module() { Free(); }

  // Both give API_MODULELOAD_ERR on failure. LoadInternal takes a name such as "tindral" from the library's folder.
  [[nodiscard]] RECERR Load(const std::string& path);
  [[nodiscard]] RECERR LoadInternal(std::string_view name);
  void Free();
  bool IsLoaded() const { return handle_ != nullptr; }

  // Hands the loader's handle to the caller.
  void* Release();

  // Sets `entry` to the named function, or to null; false when the module has none.
  template <class Function>
  bool Find(const char* name, Function*& entry) const {
    entry = reinterpret_cast<Function*>(Address(name));
    return entry != nullptr;
  }

  // As Find, but records and throws API_MODULEENTRY_ERR.
  template <class Function>
  void Require(const char* name, Function*& entry) const {
    if (!Find(name, entry)) ThrowError(API_MODULEENTRY_ERR, name);
  }

 private:
  void* Address(const char* name) const;

  void* handle_ = nullptr;
};

std::string InternalModulePath(std::string_view name);

// Unloads a module by its handle, unless the tunable DLL_donotunload is set.
void FreeModule(void* handle);

// True once the tunable JIT has marked the process as being debugged; workers then get all the time they want.
bool is_JIT();

}  // namespace velmora
