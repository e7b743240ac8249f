/*
 * Defines the tunables that steer the registration of a filled form, together with those that
 * carry its results back. Inputs and results have the same type and differ only in who writes
 * them, so a default of 0 on a result is merely the value before the first registration. They are
 * single global objects, so a later registration overwrites earlier results.
 */
#include "core/settings/keys/form_registration.h"

namespace velmora {

INT_THRESHOLD img_apply_trafo_image("img_apply_trafo_image", 2);
INT_THRESHOLD form_apply_adjustzones("form_apply_adjustzones", 1);
INT_THRESHOLD form_apply_formzoneposition("form_apply_formzoneposition", 1);
// At 600 per mille, an anchor of 2000 pixels may differ in 1200 of them.
INT_THRESHOLD QTM_formregsim("QTM_formregsim", 600);
INT_THRESHOLD QTM_noiseanchor("QTM_noiseanchor", 75);
INT_THRESHOLD QTM_log("QTM_log", 0);
INT_THRESHOLD QTM_display("QTM_display", 0);
INT_THRESHOLD QTM_scoreimg("QTM_scoreimg", 0);
// QTM_SUMERR reports on another scale: an error equal to this limit, 0.14, shows there as 140.
DOUBLE_THRESHOLD QTM_CheckAnchorsError("QTM_CheckAnchorsError", 0.14);
INT_THRESHOLD QTM_UsedAnchors("QTM_UsedAnchors", 3);
// Registered with a leading underscore that the variable lacks; lookups by name need _save_anchor.
ARRAY_THRESHOLD save_anchor("_save_anchor", "", 1024);
INT_THRESHOLD QTM_display_envletter("QTM_display_envletter", 0);
INT_THRESHOLD QTM_transform_ver("QTM_transform_ver", 1);
INT_THRESHOLD form_display_zonetransformation("form_display_zonetransformation", 0);
INT_THRESHOLD form_page_handwr("form_page_handwr", 0);
INT_THRESHOLD QTM_SUMERR("QTM_SUMERR", 0);
INT_THRESHOLD QTM_OUTRECT("QTM_OUTRECT", 0);
// The default selects the scaled run search.
INT_THRESHOLD QTM_register_mode("QTM_register_mode", 1);
INT_THRESHOLD QTM_confidence_0("QTM_confidence_0", 0);
INT_THRESHOLD QTM_confidence_1("QTM_confidence_1", 0);
INT_THRESHOLD QTM_confidence_2("QTM_confidence_2", 0);
INT_THRESHOLD QTM_confidence_3("QTM_confidence_3", 0);
INT_THRESHOLD QTM_registration_time("QTM_registration_time", 0);
INT_THRESHOLD QTM_registration_rate("QTM_registration_rate", 0);

CIntSetting sts_FormApplyFormTemplateMethod("Kernel.Form.ApplyFormTemplate.Method", 1, 3);

}  // namespace velmora
