// The settings and tunables of classifier projects.
#pragma once

#include "core/tunables/tunable.h"
#include "support/settings/setting.h"

namespace velmora::DC {

// The confidence level that a host may keep beside its projects; a project's own level is what classification uses.
extern CIntSetting sts_DCConfidenceLevel;  // Kernel.DC.ConfidenceLevel, percent
// Above 0 the boosting kind writes a log per classified document.
extern CIntSetting sts_DCLogLevel;  // Kernel.DC.Log.Level
// The classifier kind that training, the trained test and every classification call use.
extern INT_THRESHOLD docclfr_defaultclassifier;

}  // namespace velmora::DC
