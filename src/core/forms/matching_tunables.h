// The template finder's tunables, process-wide and settable by name from threshold files. The four marked
// "kept for threshold files" are read by nothing: old threshold files still name them.
#pragma once

#include "core/tunables/tunable.h"

namespace velmora {

extern DOUBLE_THRESHOLD form_minAnchorMatchQuality;     // least text quality of an anchor word
extern DOUBLE_THRESHOLD form_minAnchorLocationQuality;  // least location quality of a candidate (classic rating)
extern DOUBLE_THRESHOLD form_minTemplateMatchQuality;   // least combined quality (classic rating)
extern DOUBLE_THRESHOLD form_minQuality;                // kept for threshold files
extern DOUBLE_THRESHOLD form_maxaspratio;               // kept for threshold files
extern DOUBLE_THRESHOLD form_minaspratio;               // kept for threshold files
extern INT_THRESHOLD form_display_words;                // diagnostics: the words of each area
extern INT_THRESHOLD form_save_image;                   // diagnostics: intermediate images, zones and texts
extern INT_THRESHOLD form_display_anchor;               // diagnostics: anchors
extern INT_THRESHOLD set_max_anchor_distance;           // most edits of an anchor text search
extern INT_THRESHOLD form_display_confidence;           // kept for threshold files
extern INT_THRESHOLD form_new_confidence;               // non-zero: rate combinations by fitted transforms
extern DOUBLE_THRESHOLD form_collinearity;              // anchor points nearer a line than this are merged
extern DOUBLE_THRESHOLD form_missing_ref_anchor_error;  // quality of a word that stands in for a missing reference

}  // namespace velmora
