// Clean-ups of a page that a form template has been applied to, so that the form's rule lines and the strokes that
// reach into a field from outside are not read as part of what was filled in.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Removes the page's rule lines from its black-and-white image, sparing barcode and mark areas, and then the lines
// that the form-field zones recorded.
RECERR ImgFormRemoveLines(CPage& page);

// Erases, inside the text zones, the slices of outside components that reach over a zone's top or bottom edge.
RECERR ImgFormZoneCleanup(CPage& page);

}  // namespace velmora
