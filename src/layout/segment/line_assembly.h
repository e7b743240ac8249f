// Groups character boxes into text lines. Every size rule is a fraction of the resolution.
#pragma once

#include "imaging/text_lines/line_table.h"

namespace velmora {

class CImage;

struct AssemblyOptions {
  bool exclude_border_objects = false;
  bool letter_shaped_seeds = false;  // only an object that looks like a letter starts a line
};

// The widest gap from a leader's dot to the next dot of its row: a tenth of an inch, or more for larger dots, which a
// typesetter sets wider apart. Dots of a twelfth of an inch stood three tenths apart, and a gap bounded by the inch
// alone cut their row at every dot.
int WidestLeaderGap(const RECT& dot, SIZE dpi);

// Fills the table with lines. The locked image is read, inside `rect`, only when the lines leave the pitch undecided.
RECERR SegmentTextLines(LineTable& table, const CImage& image, const RECT& rect, AssemblyOptions options,
                        bool& fixed_pitch);

}  // namespace velmora
