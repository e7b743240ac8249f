// Groups character boxes into text lines. Every size rule is a fraction of the resolution.
#pragma once

#include "imaging/text_lines/line_table.h"

namespace velmora {

class CImage;

struct AssemblyOptions {
  bool exclude_border_objects = false;
  bool letter_shaped_seeds = false;  // only an object that looks like a letter starts a line
};

// Fills the table with lines. The locked image is read, inside `rect`, only when the lines leave the pitch undecided.
RECERR SegmentTextLines(LineTable& table, const CImage& image, const RECT& rect, AssemblyOptions options,
                        bool& fixed_pitch);

}  // namespace velmora
