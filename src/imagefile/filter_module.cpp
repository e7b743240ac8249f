/*
 * Loads image-filter modules by name, binds their entries, and keeps one shared PNG filter for the
 * process behind a mutex.
 */
#include "imagefile/filter_module.h"

#include <mutex>

namespace velmora {
namespace {

struct FilterState {
  std::mutex mutex;
  bool tried = false;
  FilterModulePtr filter;
};

// Never destroyed: no module is unloaded while the process exits.
FilterState& PngState() {
  static auto* state = new FilterState;
  return *state;
}

}  // namespace

// The body runs before the members are destroyed, so `quit` is called while `module` still exists.
// It is null when loading failed.
FilterModule::~FilterModule() {
  if (quit) quit();
}

RECERR ImfLoadFilterModule(std::string_view name, FilterModulePtr* loaded) {
  auto filter = std::make_shared<FilterModule>();
  Module& module = filter->module;
  RETURN_IF_FAILED(module.LoadInternal(name));
  module.Find("IF_SetFile", filter->set_file);
  module.Find("IF_LoadHeader", filter->load_header);
  module.Find("IF_GetPalette", filter->get_palette);
  module.Find("IF_LoadLine", filter->load_line);
  module.Find("IF_CloseFile", filter->close_file);
  module.Find("IF_StartSave", filter->start_save);
  module.Find("IF_SaveHeader", filter->save_header);
  module.Find("IF_SaveLine", filter->save_line);
  module.Find("IF_CloseSave", filter->close_save);
  module.Find("IF_Quit", filter->quit);
  *loaded = std::move(filter);
  return REC_OK;
}

// The lock is held during loading, so threads that ask at the same time wait for a single attempt.
// A failed attempt shows as a null filter.
RECERR GetPngFilter(FilterModulePtr* filter) {
  FilterState& state = PngState();
  const std::lock_guard lock(state.mutex);
  if (!state.tried) ImfLoadFilterModule("pxf_png.dll", &state.filter);
  state.tried = true;
  *filter = state.filter;
  return *filter ? REC_OK : API_MODULELOAD_ERR;
}

// Callers that still hold the filter keep it; the next GetPngFilter loads afresh.
void ForgetFilterModules() {
  FilterState& state = PngState();
  const std::lock_guard lock(state.mutex);
  state.tried = false;
  state.filter.reset();
}

}  // namespace velmora
