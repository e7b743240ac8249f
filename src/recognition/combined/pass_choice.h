#pragma once

#include <velmora/zones.h>

namespace velmora {

class CPage;

// Whether reading the page with `engine` runs the Zelto engine, which needs its own zoning data.
bool WillZeltoRun(const CPage& page, RECOGNITIONMODULE engine);

}  // namespace velmora
