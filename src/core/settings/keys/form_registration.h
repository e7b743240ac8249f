// The tunables and settings of registering a filled form onto its template. Those marked as results hold the
// values of the last registration in the process, for a caller to read by name.
#pragma once

#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"
#include "support/settings/setting.h"

namespace velmora {

extern INT_THRESHOLD img_apply_trafo_image;
extern INT_THRESHOLD form_apply_adjustzones;
extern INT_THRESHOLD form_apply_formzoneposition;
extern INT_THRESHOLD QTM_formregsim;   // per mille of a bitmap anchor's pixels that may differ
extern INT_THRESHOLD QTM_noiseanchor;  // percent: contour pixels of a bitmap anchor area against its black
extern INT_THRESHOLD QTM_log;          // 1 anchor logs, 2 also diagnostic images
extern INT_THRESHOLD QTM_display;
extern INT_THRESHOLD QTM_scoreimg;
extern DOUBLE_THRESHOLD QTM_CheckAnchorsError;  // sum error above which one of four letter anchors is dropped
extern INT_THRESHOLD QTM_UsedAnchors;
extern ARRAY_THRESHOLD save_anchor;  // _save_anchor: a text file for the bitmap search's anchor lines
extern INT_THRESHOLD QTM_display_envletter;
extern INT_THRESHOLD QTM_transform_ver;
extern INT_THRESHOLD form_display_zonetransformation;
extern INT_THRESHOLD form_page_handwr;
extern INT_THRESHOLD QTM_SUMERR;         // result: the last anchor check's sum error x 1000
extern INT_THRESHOLD QTM_OUTRECT;        // result: the last letter-road found count
extern INT_THRESHOLD QTM_register_mode;  // bitmap search: 0 exhaustive difference search, 1 scaled run search
extern INT_THRESHOLD QTM_confidence_0;   // results: the search result of bitmap anchors 0 to 3
extern INT_THRESHOLD QTM_confidence_1;
extern INT_THRESHOLD QTM_confidence_2;
extern INT_THRESHOLD QTM_confidence_3;
extern INT_THRESHOLD QTM_registration_time;  // result: milliseconds of the last bitmap search
extern INT_THRESHOLD QTM_registration_rate;  // result: the scale in percent that it found

extern CIntSetting sts_FormApplyFormTemplateMethod;  // Kernel.Form.ApplyFormTemplate.Method

}  // namespace velmora
