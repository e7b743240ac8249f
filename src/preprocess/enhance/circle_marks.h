// Finding and erasing the holes of a filing punch and the rings of radio buttons on a page. Rectangles are in the
// coordinates of the current image; detection runs on the black-and-white image.
#pragma once

#include <velmora/types.h>

#include <span>
#include <vector>

namespace velmora {

class CPage;

enum CircleMarkFlag : unsigned { kDetectMarks = 1, kRemoveMarks = 2 };

// `areas` empty: the whole page. Radii of 0 take the defaults, in pixels of the black-and-white image.
RECERR DetectPunchHoles(CPage& page, std::span<const RECT> areas, int min_radius, int max_radius,
                        std::vector<RECT>& holes);
RECERR DetectRadioButtons(CPage& page, std::span<const RECT> areas, int min_radius, int max_radius,
                          std::vector<RECT>& buttons);

// Paints each rectangle's inscribed disc white in the black-and-white image and in the tone around it in the current
// one.
RECERR EraseHoles(CPage& page, std::span<const RECT> marks);

}  // namespace velmora
