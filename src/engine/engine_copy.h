// What the wrappers share in starting a copy of their module and calling its entry points.
#pragma once

#include <initializer_list>

#include "core/library_state.h"
#include "engine/entries.h"
#include "engine/loaded_module.h"

// The function `name` of entries.h in a loaded copy.
#define ENTRY_OF(copy, name) (*::velmora::EntryOf<decltype(::velmora::name)>(copy, #name))

namespace velmora {

template <class Function>
Function* EntryOf(const ModuleCopy& copy, const char* name) {
  Function* entry;
  copy.module.Require(name, entry);
  return entry;
}

// A copy that has all the entry points named, and that calls its entry `quit` at its end if it was started.
class EngineCopy final : public ModuleCopy {
 public:
  // Throws API_MODULEENTRY_ERR.
  EngineCopy(Module loaded, std::initializer_list<const char*> entries);
  ~EngineCopy() override;

  // Takes the answer of the module's init entry, and throws it unless it is REC_OK.
  void Started(RECERR result, const char* quit);

 private:
  void (*quit_)() = nullptr;
};

}  // namespace velmora
