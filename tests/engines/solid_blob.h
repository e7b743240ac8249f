#pragma once

#include "engines/reader/blobs.h"

namespace velmora::reader {

// A solid patch of ink filling the box.
inline Blob SolidBlob(const RECT& box) {
  Blob blob;
  for (int y = box.top; y < box.bottom; ++y) blob.Add({y, box.left, box.right});
  return blob;
}

}  // namespace velmora::reader
