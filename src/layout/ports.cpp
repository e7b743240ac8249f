#include "layout/ports.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<const EngineFramesPort*> engine_frames = nullptr;

}  // namespace

void InstallEngineFramesPort(const EngineFramesPort* port) { engine_frames = port; }
const EngineFramesPort* EngineFrames() { return engine_frames; }

}  // namespace velmora
