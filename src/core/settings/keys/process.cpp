#include "core/settings/keys/process.h"

namespace velmora {

CIntSetting sts_QVConfiguration("Kernel.QVConfiguration", STS_HIDDEN | STS_TRANSIENT | STS_RESOURCE | STS_INTERNAL, 0);
CIntSetting sts_Timeout("Kernel.Timeout", 0, 180000);
CIntSetting sts_TimeoutHard("Kernel.Timeout.Hard", 0, 10000);
CIntSetting sts_TimeoutKill("Kernel.Timeout.Kill", 0, 2000);
CIntSetting sts_CPUThrottle("Global.CPUThrottle", STS_RESOURCE, 100);
CIntSetting sts_RPPEx_RecThreadCount("Kernel.RPP.RecThreadCount", STS_RESOURCE, -1);
CIntSetting sts_RPPEx_LoadThreadCount("Kernel.RPP.LoadThreadCount", STS_RESOURCE, -1);
CIntSetting sts_RPPEx_WorkThreadCount("Kernel.RPP.WorkThreadCount", STS_HIDDEN | STS_RESOURCE, -1);
CIntSetting sts_RPPEx_SaveThreadCount("Kernel.RPP.SaveThreadCount", STS_HIDDEN | STS_RESOURCE, 1);
CIntSetting sts_RPPEx_From("Kernel.RPP.From", 0, 0);
CIntSetting sts_RPPEx_To("Kernel.RPP.To", 0, -1);
CEnumSetting sts_ProcessingMode("Processing.Mode", 0, 0, {{"PROCESSING_NORMAL", 0}, {"PROCESSING_BOOK", 1}});
CIntSetting sts_GlobalMaxOOXMLMemFileSizeGB("Global.MaxOOXMLMemFileSizeGB", STS_RESOURCE, 10);

}  // namespace velmora
