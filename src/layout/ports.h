// What layout analysis needs of the layers above it. A port is installed in api/wiring.cpp.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CPage;

// For the reading order: the frames that the Zelto engine has found on a page; none when it cannot be used.
class EngineFramesPort {
 public:
  virtual std::vector<RECT> FramesOf(CPage& page) const = 0;

 protected:
  ~EngineFramesPort() = default;
};

void InstallEngineFramesPort(const EngineFramesPort* port);
// Null until it is installed.
const EngineFramesPort* EngineFrames();

}  // namespace velmora
