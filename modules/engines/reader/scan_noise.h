// The pixels of a gray scan's noise, which a scan enlarged for reading shows as specks as large as full stops.
#pragma once

#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/line_image.h"

namespace velmora::reader {

// Sifts out the blobs that are each a single pixel of the gray scan's noise, enlarged with the scan. Print reaches the
// scan through the scanner's optics, which spread even the smallest dot over the pixels around it; a pixel of noise
// comes from the sensor alone and stands over paper on every side. Such a pixel fainter than the print near it is
// left out; one as dark as that print is marked, for the line finder to keep only where a dot of print stands.
// `gray` is the read-locked 8-bit gray scan, coarser than the blobs' image; elsewhere nothing changes.
void SiftScanNoise(std::vector<Blob>& blobs, const GraySource& gray);

}  // namespace velmora::reader
