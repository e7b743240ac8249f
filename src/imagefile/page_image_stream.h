// The serialized page image (docs/image-files.md). CPage::Save, SaveEx, Load and LoadEx are defined with it, since they
// write and read image files.
#pragma once

#include "support/file.h"

namespace velmora {

// The records of the stream, which follow its magic "QV01". The older ones are still read.
enum class PageStreamTag : uint16_t {
  kOldImage = 0x0010,
  kImage = 0x0011,
  kOldestMeasures = 0x0020,
  kOldMeasures = 0x0021,
  kMeasures = 0x0022,
  kOldPdfInfo = 0x0030,
  kPdfInfo = 0x0031,
  kOtherPdfInfo = 0x0032,
  kSourcePath = 0x0040,
  kOldPreprocFlags = 0x0050,
  kPreprocFlags = 0x0051,
  kActualSlope = 0x0060,
  kNoiseMap = 0x0070,
  kEnd = 0x1000,
};

// A handle whose position 0 is the start of the stream's image file, or of the file itself when it is no such stream.
RECERR FindImageInStream(const File& file, File* image_file);

}  // namespace velmora
