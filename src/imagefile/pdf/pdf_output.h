// The PDF document of a batch save: opened, given its pages by the batch, and closed.
#pragma once

#include "image/image.h"

namespace velmora {

// One document at a time; the instance belongs to the caller until PDFOutputClose.
RECERR PDFOutputOpen(const char* path, void** instance);
// API_MODULELOAD_ERR without an instance or after the module was unloaded.
RECERR PDFOutputClose(void* instance);
// The batch writes its pages itself.
RECERR PDFOutputSaveImg(const CImage* image, void* instance);

}  // namespace velmora
