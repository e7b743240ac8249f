#pragma once

namespace velmora {

// The ports that the image-file layer needs, and those that it serves.
void InstallImageFilePorts();

}  // namespace velmora
