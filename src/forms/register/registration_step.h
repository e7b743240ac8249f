// Fitting the registration transform to the anchor pairs of a registration, and making the page fit the template by
// it: the image warped or turned, or the zones moved.
#pragma once

#include <velmora/errors.h>

#include <vector>

#include "geometry/transform/plane.h"

namespace velmora {

class CPage;

// Pair k is page_points[k] and template_points[k]; the first `count` pairs are used, and both lists are changed.
// `recognised` says the page points come from the image rather than from a PDF page's text; `letters` that they are
// letter anchors, whose printed surroundings are then cleaned out of the zones. IMG_ANCHORNOTFOUND_ERR when no
// transform fits or a zone would leave the image, API_PARAMETER_ERR when Kernel.Form.ApplyFormTemplate.Method allows
// nothing.
RECERR ApplyRegistration(CPage& page, int count, std::vector<CTPoint>& page_points,
                         std::vector<CTPoint>& template_points, bool recognised, bool letters);

// In radians: how the angle between u1 and u2 differs from that between w1 and w2.
double AngleDifference(CTVector u1, CTVector u2, CTVector w1, CTVector w2);

// In radians: the sum over the three corners of how the angles of the two triangles differ; 0 for similar ones.
double TriangleAngleError(CTPoint a0, CTPoint a1, CTPoint a2, CTPoint b0, CTPoint b1, CTPoint b2);

// No user zone reaches beyond the right or the bottom edge of the black-and-white image.
bool UserZonesInsideImage(const CPage& page);

}  // namespace velmora
