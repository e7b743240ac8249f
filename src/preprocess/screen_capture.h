// Whether a page's current image is a screen capture. Both tests note their answer in the page's flags.
#pragma once

#include <memory>

namespace velmora {

class CPage;

bool DetectScreenCapture(CPage& page);
// The quick test, which only rules out.
bool CanBeScreenCapture(CPage& page);

// For studying the screen binarization: the page's black-and-white image becomes the foreground, and the new page holds
// the enlarged gray image and the result. Null when there is no result.
std::unique_ptr<CPage> TestBinScreen(CPage& page);

}  // namespace velmora
