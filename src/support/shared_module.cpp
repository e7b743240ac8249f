/*
 * Wraps the dynamic loader: it opens and closes shared objects, looks up their entries and answers
 * questions about what is loaded. Handles are those of dlopen, and a successful LoadSharedModule
 * needs one FreeSharedModule to give its reference back.
 */
#include "support/shared_module.h"

#include <dlfcn.h>
#include <link.h>

#include "support/text.h"

namespace velmora {

void* LoadSharedModule(const std::string& path, std::string* why) {
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module) *why = ViewOf(dlerror());
  return module;
}

void FreeSharedModule(void* module) {
  if (module) dlclose(module);
}

void* FindModuleEntry(void* module, const char* name) { return module && name ? dlsym(module, name) : nullptr; }

void* FindLoadedModule(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a hit still adds a reference, which is dropped at once. The
  // handle returned is good only while someone else keeps the module loaded.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  FreeSharedModule(module);
  return module;
}

bool IsLoadedModule(const void* handle) {
  if (!handle) return false;
  // A module's handle is its entry in the loader's list of loaded objects, which begins with the program's.
  void* program = dlopen(nullptr, RTLD_LAZY);
  const link_map* loaded = nullptr;
  bool found = false;
  if (program && dlinfo(program, RTLD_DI_LINKMAP, &loaded) == 0) {
    for (; loaded && !found; loaded = loaded->l_next) found = loaded == handle;
  }
  FreeSharedModule(program);
  return found;
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  return std::string(dladdr(address, &info) ? ViewOf(info.dli_fname) : "");
}

}  // namespace velmora
