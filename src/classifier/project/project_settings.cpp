#include "classifier/project/project_settings.h"

namespace velmora::DC {

CIntSetting sts_DCConfidenceLevel("Kernel.DC.ConfidenceLevel", 0, 50);
CIntSetting sts_DCLogLevel("Kernel.DC.Log.Level", STS_HIDDEN, 1);
INT_THRESHOLD docclfr_defaultclassifier("docclfr_defaultclassifier", 9, "the classifier kind of the API",
                                        "enum: Bayes,Winnow,RLH,Matrix,Layout,Layout2,Temaplate,2Gram,Selector,Super");

}  // namespace velmora::DC
