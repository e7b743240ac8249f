// Sorting the blobs of a zone into lines of text.
#pragma once

#include <optional>
#include <vector>

#include "engines/reader/blobs.h"

namespace velmora::reader {

struct TextLine {
  void Add(Blob blob);

  // Measured on the letters near column x, so they follow a line that slopes or bends.
  int BaselineAt(int x) const;
  int MiddleAt(int x) const;

  // How far capitals and ascenders reach above the baseline.
  int Ascent() const;

  std::vector<Blob> blobs;
  std::vector<RECT> spine;           // the boxes of the blobs that are surely letters, from left to right; never empty
  std::optional<Blob> drop_capital;  // not among the blobs, nor in the box
  RECT box{};
  int size = 0;  // the median height along the spine
};

// From top to bottom. Rules, frames and stray specks are left out.
std::vector<TextLine> FindLines(std::vector<Blob> blobs);

}  // namespace velmora::reader
