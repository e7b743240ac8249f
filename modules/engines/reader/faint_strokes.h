// Strokes of a pencil in the margin of a gray scan, which the binarizer keeps beside the print.
#pragma once

#include <vector>

#include "engines/reader/line_image.h"
#include "engines/reader/lines.h"

namespace velmora::reader {

// Takes out of the lines the upright strokes that stand apart before or after their text and are much fainter than
// its ink, as a reader's pencil mark in the margin is, and drops the lines that held nothing else. Read with the
// text, such a stroke came out as an "I" of its own or glued to a line's first word ("Ilibrary,"). `gray` is the
// read-locked gray scan, no finer than the lines' image; without one nothing changes.
void DropFaintStrokes(std::vector<TextLine>& lines, const GraySource& gray);

}  // namespace velmora::reader
