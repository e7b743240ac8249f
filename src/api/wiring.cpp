#include "api/wiring.h"

#include "api/images/preprocessing_ports.h"
#include "core/ports.h"
#include "engine/module_store.h"

namespace velmora {
namespace {

class ModulePreloading final : public ModulePreloadPort {
  RECERR Preload(KRECMODULES module) const override { return OcrPreloadModule(module) ? REC_OK : API_MODULELOAD_ERR; }
};

}  // namespace

void InstallPorts() {
  static constexpr ModulePreloading module_preloading;
  InstallModulePreloadPort(&module_preloading);
  InstallPreprocessingPorts();
}

}  // namespace velmora
