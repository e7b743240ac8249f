// Raw bitmap files: the current image's lines as plain bytes, with a description file beside them whose lines are
// option words for the raw_* tunables, so that the pair can be read back. A text dump carries the bytes as Base64.
#pragma once

#include <velmora/image_types.h>
#include <velmora/types.h>

#include <string>

#include "support/bytes.h"
#include "support/error.h"

namespace velmora::testtools {

RECERR SaveRawImage(const std::string& path, HPAGE page);
RECERR LoadRawImage(const std::string& path, const IMG_INFO& info, HPAGE* page);
// The whole file, at most 4 GiB.
RECERR ReadWholeTestFile(const std::string& path, Bytes& content);

// Rebuilds interleaved bytes from up to three PackBits planes: `output_size` bytes whose channel k is plane k. A
// failure is recorded with `path`, the file that the planes come from.
RECERR UnpackPlanes(ByteSpan packed, size_t output_size, const int plane_sizes[3], Bytes& output,
                    const std::string& path = {});

}  // namespace velmora::testtools
