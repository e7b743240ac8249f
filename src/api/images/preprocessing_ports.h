#pragma once

namespace velmora {

// Connects preprocessing to the engines, and pages to the screen-capture tests.
void InstallPreprocessingPorts();

}  // namespace velmora
