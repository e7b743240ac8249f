// The files in which the shape detector shows what it looked at: the image, its letters and the boxes that counted.
#pragma once

#include <span>

namespace velmora {

class CImage;
class CPage;
struct LineCandidate;

// Writes them into the folder of Kernel.OcrMgr.LangDetect.zonepath; nothing while that is empty. `lines`, when not
// empty, are the boxes written instead of the page's OCR zones. Failures are silent.
void SaveShapeDump(const CPage& detection_page, CPage& page, const CImage& detector_image,
                   std::span<const LineCandidate> lines);

}  // namespace velmora
