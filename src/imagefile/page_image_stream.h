// The serialized page image (docs/image-files.md). CPage::Save, SaveEx, Load and LoadEx are defined with it, since they
// write and read image files.
#pragma once

#include "support/file.h"

namespace velmora {

// A handle whose position 0 is the start of the stream's image file, or of the file itself when it is no such stream.
RECERR FindImageInStream(const File& file, File* image_file);

}  // namespace velmora
