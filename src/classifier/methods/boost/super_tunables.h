// The tunables of the boosting kind, which its combiners read too.
#pragma once

#include "core/tunables/tunable.h"

namespace velmora::DC {

extern INT_THRESHOLD docclfr_super_stepcount;     // boosting rounds of the ensemble
extern INT_THRESHOLD docclfr_super_adaboost;      // 1: the ensemble combines in place of LinMax
extern INT_THRESHOLD docclfr_super_onecycle;      // 1: LinMax has one weight vector, 0: two
extern DOUBLE_THRESHOLD docclfr_super_trainrate;  // the training share of the kinds trained before the boosting kind
extern INT_THRESHOLD docclfr_super_output;        // 1: LinMax training prints its statistics
extern INT_THRESHOLD docclfr_super_strong;        // 1: the word-pair kind only scales weak classes down

}  // namespace velmora::DC
