#pragma once

#include <velmora/types.h>

#include <string>

namespace velmora {

class CImage;

// Writes a 1-bit image as a Group 4 TIFF file, for the dumps that tunables switch on; `append` adds it as a page.
RECERR SaveDiagnosticImage(const CImage& image, const std::string& path, bool append = false);

}  // namespace velmora
