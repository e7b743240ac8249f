/*
 * Defines the template finder's tunables with the values they hold until something sets them. Each
 * string repeats its variable's name and is what threshold files use, so changing one cuts off the
 * files that name it.
 */
#include "core/forms/matching_tunables.h"

namespace velmora {

DOUBLE_THRESHOLD form_minAnchorMatchQuality("form_minAnchorMatchQuality", 0.75);
DOUBLE_THRESHOLD form_minAnchorLocationQuality("form_minAnchorLocationQuality", 0.65);
DOUBLE_THRESHOLD form_minTemplateMatchQuality("form_minTemplateMatchQuality", 0.65);
DOUBLE_THRESHOLD form_minQuality("form_minQuality", 0.4, "read by nothing; kept for threshold files");
DOUBLE_THRESHOLD form_maxaspratio("form_maxaspratio", 1.15, "read by nothing; kept for threshold files");
DOUBLE_THRESHOLD form_minaspratio("form_minaspratio", 0.85, "read by nothing; kept for threshold files");
INT_THRESHOLD form_display_words("form_display_words", 0);
INT_THRESHOLD form_save_image("form_save_image", 0);
INT_THRESHOLD form_display_anchor("form_display_anchor", 0);
INT_THRESHOLD set_max_anchor_distance("set_max_anchor_distance", 5);
INT_THRESHOLD form_display_confidence("form_display_confidence", 0, "read by nothing; kept for threshold files");
// Starts at 1, so combinations are rated by fitted transforms; the minimums that the header marks
// as classic rating belong to the other way.
INT_THRESHOLD form_new_confidence("form_new_confidence", 1);
DOUBLE_THRESHOLD form_collinearity("form_collinearity", 0.1);
DOUBLE_THRESHOLD form_missing_ref_anchor_error("form_missing_ref_anchor_error", 0.9);

}  // namespace velmora
