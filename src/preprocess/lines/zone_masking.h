// For a module that streams the rows of a page's image: keeps only what lies in the zones of one filling method.
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

namespace velmora {

class RowMasker;

// Takes the zones from the page's T zones, of which there must be 1 to 4096. `*masker` is null after a failure.
RECERR ImgClearInit(HPAGE page, IMAGEINDEX ii, FILLINGMETHOD method, RowMasker** masker);
// Zeroes the bits outside the zones. To be called for each row in turn, from the top.
RECERR ImgClearLine(RowMasker* masker, uint8_t* row);
RECERR ImgClearQuit(RowMasker* masker);

}  // namespace velmora
