#pragma once

namespace velmora {

// Lets the despeckling of an image see its page, and gives it its second stage.
void InstallDespecklePagePort();

}  // namespace velmora
