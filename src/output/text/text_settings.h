// The settings that several text formats read.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CUStringSetting sts_PageBreak;      // Kernel.DTxt.PageBreak
extern CUStringSetting sts_txt_LineBreak;  // Kernel.DTxt.txt.LineBreak

}  // namespace velmora
