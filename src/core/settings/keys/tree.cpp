/*
 * Defines two hidden, internal settings under Global; the flag among them starts out false.
 */
#include "core/settings/keys/tree.h"

namespace velmora {

CBoolSetting sts_ListHidden("Global.StsMan.ListHidden", STS_HIDDEN | STS_RESOURCE | STS_INTERNAL, false);
CStringSetting sts_dumpPath("Global.StsDumpPath", STS_HIDDEN | STS_RESOURCE | STS_INTERNAL);

}  // namespace velmora
