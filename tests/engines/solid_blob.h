#pragma once

#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// A solid patch of ink filling the box.
inline Blob SolidBlob(const RECT& box) {
  Blob blob;
  for (int y = box.top; y < box.bottom; ++y) blob.Add({y, box.left, box.right});
  return blob;
}

// A line drawn as solid patches of ink, and the symbols read on them.
struct DrawnLine {
  TextLine line;
  std::vector<Symbol> symbols;
};

}  // namespace velmora::reader
