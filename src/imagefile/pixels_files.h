// PIXELS buffers to and from image files. Failures are fatal events, which throw, unless a code is returned.
#pragma once

#include <velmora/image_file_types.h>

#include "image/bitmap/pixels.h"

namespace velmora {

// Wraps the file's first page for reading. This and write_file return the size of the buffer.
size_t read_file(PIXELS& pixels, const char* path, IMG_CONVERSION mode = CNV_NO);

// Writes in the standard polarity, whatever zero means in the buffer. A negative format is the default for the depth,
// and a negative `append` the default too.
size_t write_file(const PIXELS& pixels, const char* path, int format = -1, int append = -1);

// Writes the values as they are.
RECERR save(const PIXELS& pixels, const char* path, IMF_FORMAT format = FF_ASFILE, bool append = false);

}  // namespace velmora
