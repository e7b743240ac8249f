/*
 * Hands the removal to the Zelto wrapper of the module store, or, if that cannot be taken into
 * use, returns its error without calling it.
 */
#include "engine/line_removal.h"

#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"

namespace velmora {

RECERR ZeltoLineRemoval(CImage& image, const RECT& area, unsigned flags, std::span<const RLINE> predicted,
                        std::vector<RLINE>& found, int min_length) {
  OZelto& zelto = ModuleStore().Zelto();
  const ModuleUse use(zelto);
  return use ? zelto.ZeltoLineRemoval(image, &area, &found, flags, min_length, predicted) : use.Result();
}

}  // namespace velmora
