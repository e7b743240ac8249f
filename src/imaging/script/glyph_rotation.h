// A glyph re-expressed as it looks on the page turned by a number of quarter turns, so that the tests written for
// upright glyphs tell how the page is turned.
#pragma once

#include <velmora/types.h>

namespace velmora {

struct CLangShapeDetector;

POINT RotatePoint(const CLangShapeDetector& detector, int turns, POINT point);
RECT RotateRect(const CLangShapeDetector& detector, int turns, const RECT& rect);
// The whole glyph for `turns` 1..3; the index of the raw segment where its string starts, -1 when it has no start.
int RotateGlyph(CLangShapeDetector& detector, int turns);
// Turns each letter of `in` forward by `quarter_turns` (the letter of code c becomes that of c + quarter_turns; other
// characters count as code 4), writing at most `room` - 1 letters and a NUL to `out`; returns the letters written.
int RotateDirectionLetters(char* out, const char* in, int room, int quarter_turns);

}  // namespace velmora
