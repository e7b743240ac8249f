// Streaks down a page, which a dirty drum or a fax's scan head draws through the print, told from the rules of the
// page.
#pragma once

#include <vector>

#include "geometry/rect.h"
#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;

// Whether the upright line of the 1-bit image runs through print: the letters of most lines of text that it crosses
// stand against it on both sides, where a rule keeps clear of the text beside it.
bool IsStreakThroughPrint(const CImage& image, const RECLINE& line);

// The strips of the 1-bit image that a streak inks, a band of rows at a time, with its ragged edges: a streak wavers
// off the straight line fitted to it, so that the fit's own width misses some of it. Empty when the line is too short
// to be a streak.
std::vector<RECT> StreakCourse(const CImage& image, const RECLINE& line);

}  // namespace velmora
