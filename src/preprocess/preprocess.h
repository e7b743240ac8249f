#pragma once

#include <velmora/image_types.h>

namespace velmora {

class CPage;

// Applies the preprocessing steps that the current collection enables.
RECERR ImgPreprocess(CPage& page);

// Reports one more step of the collection's preprocessing run, if there is one; any answer but REC_OK asks to stop.
RECERR PreprocCallback();

// Whether the page is to be straightened in three dimensions under a mode.
bool Use3DDeskew(CPage& page, IMG_DESKEW mode);

// Replaces detection by ROT_NO and DSK_NO where the settings forbid it for the page's script.
void ApplyScriptPreprocSwitches(const CPage& page, IMG_ROTATE& rotation, IMG_DESKEW& deskew);

}  // namespace velmora
