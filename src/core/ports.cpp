#include "core/ports.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<const ModulePreloadPort*> module_preloader = nullptr;
constinit std::atomic<const PageMakerPort*> page_maker = nullptr;

}  // namespace

void InstallModulePreloadPort(const ModulePreloadPort* port) { module_preloader = port; }
void InstallPageMakerPort(const PageMakerPort* port) { page_maker = port; }

const ModulePreloadPort* ModulePreloader() { return module_preloader; }
const PageMakerPort* PageMaker() { return page_maker; }

}  // namespace velmora
