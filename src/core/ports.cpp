/*
 * Holds one pointer for each port, without owning it. The pointers are atomic, so threads may
 * install and read them at once, and constinit, so they are already null before any dynamic
 * initialisation could ask for them.
 */
#include "core/ports.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<const ModulePreloadPort*> module_preloader = nullptr;
constinit std::atomic<const PageMakerPort*> page_maker = nullptr;
constinit std::atomic<const PageRecognitionPort*> page_recognizer = nullptr;

}  // namespace

void InstallModulePreloadPort(const ModulePreloadPort* port) { module_preloader = port; }
void InstallPageMakerPort(const PageMakerPort* port) { page_maker = port; }
void InstallPageRecognitionPort(const PageRecognitionPort* port) { page_recognizer = port; }

const ModulePreloadPort* ModulePreloader() { return module_preloader; }
const PageMakerPort* PageMaker() { return page_maker; }
const PageRecognitionPort* PageRecognizer() { return page_recognizer; }

}  // namespace velmora
