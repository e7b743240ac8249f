/*
 * Defines the boosting kind's tunables, each built from its own name and a default; with these
 * defaults LinMax combines, using one weight vector.
 */
#include "classifier/methods/boost/super_tunables.h"

namespace velmora::DC {

INT_THRESHOLD docclfr_super_stepcount("docclfr_super_stepcount", 20);
INT_THRESHOLD docclfr_super_adaboost("docclfr_super_adaboost", 0);
INT_THRESHOLD docclfr_super_onecycle("docclfr_super_onecycle", 1);
DOUBLE_THRESHOLD docclfr_super_trainrate("docclfr_super_trainrate", 0.666);
INT_THRESHOLD docclfr_super_output("docclfr_super_output", 0);
INT_THRESHOLD docclfr_super_strong("docclfr_super_strong", 1);

}  // namespace velmora::DC
