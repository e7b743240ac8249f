// Finding and erasing the holes of a filing punch and the rings of radio buttons on a page. Rectangles are in the
// coordinates of the current image; detection runs on the black-and-white image.
#pragma once

#include <velmora/types.h>

#include <span>
#include <vector>

namespace velmora {

class CPage;

enum CircleMarkFlag : unsigned { kDetectMarks = 1, kRemoveMarks = 2 };

// An area count of 0: the whole page; a negative one is refused once the black-and-white image is at hand. Radii of
// 0 take the defaults, in pixels of the black-and-white image.
RECERR DetectPunchHoles(CPage& page, const RECT* areas, int area_count, int min_radius, int max_radius,
                        std::vector<RECT>& holes);
RECERR DetectRadioButtons(CPage& page, const RECT* areas, int area_count, int min_radius, int max_radius,
                          std::vector<RECT>& buttons);

// Paints each rectangle's inscribed disc white in the black-and-white image and in the tone around it in the current
// one.
RECERR EraseHoles(CPage& page, std::span<const RECT> marks);

}  // namespace velmora
