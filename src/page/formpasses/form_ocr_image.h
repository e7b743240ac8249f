// The OCR image inside form zones, and the passes that fit a form zone's letters, colours and frames to its form page.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;
class CPage;

inline constexpr int kAllOcrZones = -1;

// Keeps in `target` only where filled-in text is expected in the form zones (one, or all for kAllOcrZones): the text
// lines of the fields, with inverse print turned to normal when `invert` is set. With a mask, the areas are marked in
// the mask instead, and the target only serves the inverse test.
RECERR ImgFormFilterOCRInterestArea(CImage& target, CPage& page, CImage* mask, bool invert, int zone);

// Links the letters of each form zone to the text lines of its form page.
RECERR ImgFormSortFormZoneLetters(CPage& page);
// Records where each text line's letters lie, and links them anew where a form object asks for it.
RECERR ImgFormSynchFormZoneLettersBeginEnd(CPage& page);
// Gives every rectangle object of a form page whose background is unknown a white one.
RECERR ImgFormClearAllInverseBackground(CPage& page);
// The page's frames that lie wholly inside a form zone belong to its form page, and are dropped.
RECERR ImgFormAdjustConflictingFrames(CPage& page);

}  // namespace velmora
