#include "api/wiring.h"

namespace velmora {

void InstallPorts() {}

}  // namespace velmora
