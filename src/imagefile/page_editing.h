// Editing a TIFF file page by page; any other file gives IMF_NOTSUPPORTED_ERR. The target is open for writing. A page
// that is deleted or replaced keeps its space until the file is packed.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// Copies a page without decoding it. The format is the page's own, or FF_ASFILE.
RECERR ImfAppendPage(CIMF& target, IMF_FORMAT format, CIMF& source, int source_page);

// These put the new page in front of `page`.
RECERR ImfInsertPage(const CImage* image, IMF_FORMAT format, CIMF& file, int page);
RECERR ImfInsertPageCopy(CIMF& target, int page, CIMF& source, int source_page);

// For these, -1 is the last page.
RECERR ImfUpdatePage(const CImage* image, IMF_FORMAT format, CIMF& file, int page);
RECERR ImfUpdatePageCopy(CIMF& target, int page, CIMF& source, int source_page);
RECERR ImfDeletePage(CIMF& file, int page);

// Rewrites the file without its unused space. A failure leaves it as it was.
RECERR PackImageFile(const std::string& path);

}  // namespace velmora
