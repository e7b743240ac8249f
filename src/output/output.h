// Writing recognised pages as a document.
#pragma once

#include <velmora/image_types.h>
#include <velmora/output.h>

namespace velmora {

// Writes the pages before the first null handle, in the format of Kernel.DTxt.DirectTxtFormat and with the coordinates
// of the image `ii`. A page that fails is left out or cut short, and the others are still written.
RECERR DoConvert2DTXT(const HPAGE* handles, int count, IMAGEINDEX ii, const char* path);

// Writes a PDF document that was written page by page, each page appended to the file as an update, again as one
// piece of the same pages, which drops what every update superseded. The file stays as it was when that fails.
RECERR DoCompactPdf(const char* path);

// Adds a text layer to the pages of a PDF file.
RECERR DoMakePageSearchable(const char* path, int from_page, const HPAGE* handles, int count, IMAGEINDEX ii);

}  // namespace velmora
