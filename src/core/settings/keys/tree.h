// The settings of the settings tree itself.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CBoolSetting sts_ListHidden;  // Global.StsMan.ListHidden
extern CStringSetting sts_dumpPath;  // Global.StsDumpPath

}  // namespace velmora
