// Image-filter modules, which read and write a format on behalf of its class.
#pragma once

#include <memory>

#include "core/modules.h"
#include "imagefile/filter_interface.h"

namespace velmora {

// An entry that the module lacks is null.
struct FilterModule {
  ~FilterModule();

  Module module;
  decltype(&IF_SetFile) set_file = nullptr;
  decltype(&IF_LoadHeader) load_header = nullptr;
  decltype(&IF_GetPalette) get_palette = nullptr;
  decltype(&IF_LoadLine) load_line = nullptr;
  decltype(&IF_CloseFile) close_file = nullptr;
  decltype(&IF_StartSave) start_save = nullptr;
  decltype(&IF_SaveHeader) save_header = nullptr;
  decltype(&IF_SaveLine) save_line = nullptr;
  decltype(&IF_CloseSave) close_save = nullptr;
  decltype(&IF_Quit) quit = nullptr;
};

// The module stays loaded while anyone holds it.
using FilterModulePtr = std::shared_ptr<const FilterModule>;

RECERR ImfLoadFilterModule(std::string_view name, FilterModulePtr* loaded);

// Loaded on first use; a failure (API_MODULELOAD_ERR) is remembered until the modules are forgotten.
RECERR GetPngFilter(FilterModulePtr* filter);
void ForgetFilterModules();

}  // namespace velmora
