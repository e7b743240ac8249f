/*
 * Defines the integer settings that the page code reads, each built from a name string and a
 * starting value; inversion and compressed storage start on.
 */
#include "page/page_tunables.h"

namespace velmora {

INT_THRESHOLD zconv_mask_image("zconv_mask_image", 0);
INT_THRESHOLD zconv_enable_inversion("zconv_enable_inversion", 1);
INT_THRESHOLD page_save_compressdata("page_save_compressdata", 1);
INT_THRESHOLD pdfinfo_numberof_filled_shapes_max_to_text("_pdfinfo_numberof_filled_shapes_max_to_text", 200);
INT_THRESHOLD img_textongraphic("img_textongraphic", 0);

}  // namespace velmora
