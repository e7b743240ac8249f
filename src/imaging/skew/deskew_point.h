// Where deskewing takes the pixels of an image.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// Whether deskewing the image interpolates, and the least skew per 1000 that is worth it.
bool IsDeskewInterpolated(const CImage& image);
int UsualMinSlope(bool interpolated, bool fast);

// How the skew step moved the pixels. Two shears, of whole pixels or, for a small skew of a gray or colour page,
// interpolating ones, turn and scale a little; a steeper skew of such a page is turned exactly about its centre.
enum class SkewRotation { kTwoShears, kExact };

// These map a place in `image`, which is already quarter-turned and need have no pixels, to where the skew step for
// `slope` moves it by `rotation`. A skew below `min_slope` per 1000 moves nothing, and a negative `min_slope` takes the
// tunables'. False, with nothing changed, for a slope that cannot be corrected.
bool DeskewPoint(POINT* point, const CImage* image, const POINT* slope, int min_slope, SkewRotation rotation);
bool DeskewRect(RECT* rect, const CImage* image, const POINT* slope, int min_slope, SkewRotation rotation);

}  // namespace velmora
