// The text lines that page decomposition starts from.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CImage;

// Boxes are in pixels of the image, right and bottom exclusive.

// A text line, or a piece of one between wide gaps.
struct DECOMPSEGM {
  RECT rect = {};
  uint32_t mark = 0;    // the caller's own
  int body_height = 0;  // without the first character, which may be an initial; 0 when nothing lies right of that
};

// The same line with its characters, from left to right.
struct DECOMPLINE {
  RECT rect = {};
  int first = 0;  // in Segmentation::chars
  int count = 0;
};

struct DECOMPCHAR {
  RECT rect = {};
  char16_t code = 0;  // known only for the letters of a PDF text layer
};

struct SegmentOptions {
  bool exclude_border_objects = false;  // large objects near the image's edges start no line
  bool measure_clutter = false;
  bool with_characters = false;
};

struct Segmentation {
  std::vector<DECOMPSEGM> segments;  // in the order of their bottom edges
  bool fixed_pitch = false;

  // With measure_clutter, for an area of at least an inch each way. The index grows with the share of white holes and
  // of specks, as in halftones; the boxes are the rectangular white regions, such as the cells of a table.
  int clutter = 0;
  unsigned box_count = 0;
  unsigned box_area = 0;

  // With with_characters: a line for each segment.
  std::vector<DECOMPLINE> lines;
  std::vector<DECOMPCHAR> chars;
};

// Segments a rectangle (null: all) of a 1-bit image. On a PDF page with a text layer, the layer's letters stand in for
// the image's objects. After a failure `result` is empty.
RECERR DecompSegment(const CImage& image, const RECT* rect, const SegmentOptions& options, Segmentation& result);

}  // namespace velmora
