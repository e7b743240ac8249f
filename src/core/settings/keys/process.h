// The settings of time-outs, threads and other limits of the process.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_QVConfiguration;              // Kernel.QVConfiguration
extern CIntSetting sts_Timeout;                      // Kernel.Timeout
extern CIntSetting sts_TimeoutHard;                  // Kernel.Timeout.Hard
extern CIntSetting sts_TimeoutKill;                  // Kernel.Timeout.Kill
extern CIntSetting sts_CPUThrottle;                  // Global.CPUThrottle
extern CIntSetting sts_RPPEx_RecThreadCount;         // Kernel.RPP.RecThreadCount
extern CIntSetting sts_RPPEx_LoadThreadCount;        // Kernel.RPP.LoadThreadCount
extern CIntSetting sts_RPPEx_WorkThreadCount;        // Kernel.RPP.WorkThreadCount
extern CIntSetting sts_RPPEx_SaveThreadCount;        // Kernel.RPP.SaveThreadCount
extern CIntSetting sts_RPPEx_From;                   // Kernel.RPP.From
extern CIntSetting sts_RPPEx_To;                     // Kernel.RPP.To
extern CEnumSetting sts_ProcessingMode;              // Processing.Mode
extern CIntSetting sts_GlobalMaxOOXMLMemFileSizeGB;  // Global.MaxOOXMLMemFileSizeGB

}  // namespace velmora
