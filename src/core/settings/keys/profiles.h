// What a profile is for. Profiles set these for the host; the library does not read them.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CEnumSetting sts_profIntent;              // Profiles.Intent
extern CBoolSetting sts_profSrcPrintedTextOnly;  // Profiles.Source.PrintedTextOnly
extern CBoolSetting sts_profSrcRelPages;         // Profiles.Source.RelatedPages
extern CEnumSetting sts_profSrcType;             // Profiles.Source.Type
extern CEnumSetting sts_profSrcContent;          // Profiles.Source.Content

}  // namespace velmora
