#pragma once

#include "core/tunables/tunable.h"

namespace velmora {

// Non-zero: the engine does not render the OCR image, and every zone is drawn from the page's images.
extern INT_THRESHOLD zconv_mask_image;
// Non-zero: white-on-black text zones may be inverted in the OCR image.
extern INT_THRESHOLD zconv_enable_inversion;
// Non-zero: a page file stores zones and Exif information compressed.
extern INT_THRESHOLD page_save_compressdata;
// More filled shapes than this, in bands like lines, are a PDF page's text drawn as shapes.
extern INT_THRESHOLD pdfinfo_numberof_filled_shapes_max_to_text;
// Non-zero: a page without a background layer has text rectangles too.
extern INT_THRESHOLD img_textongraphic;

}  // namespace velmora
