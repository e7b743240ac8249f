/*
 * Compiles the included patch tables into this namespace and exposes their list.
 */
#include "imaging/patches/patch_bank.h"

namespace velmora {

#include "imaging/patches/patch_bank.inc"

std::span<const NamedPatchSet> PatchSets() { return kPatchSets; }

}  // namespace velmora
