#pragma once

namespace velmora {

// Installs the ports through which lower layers reach higher ones. Every start calls it, so it must be idempotent.
void InstallPorts();

}  // namespace velmora
