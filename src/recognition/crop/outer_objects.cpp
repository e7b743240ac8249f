/*
 * Readies the black-and-white image, resolves the area against it and has the Zelto engine remove
 * the objects that the area's border cuts.
 */
#include "recognition/crop/outer_objects.h"

#include "core/settings/keys/image.h"
#include "engine/module.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "image/image.h"
#include "page/page.h"

namespace velmora {

RECERR EraseOuterObjects(CPage& page, const RECT* area) {
  if (!page.CreateImage(II_BW)) return GetImgErrorCode();
  if (!page.SeparateImage(II_BW)) return GetImgErrorCode();
  CImage* black_and_white = page.GetImage(II_BW);
  RECT valid;
  // The engine gets `valid` and not `area`, which may be null.
  if (!black_and_white->GetValidRect(area, &valid)) return GetImgErrorCode();
  OZelto& zelto = ModuleStore().Zelto();
  const ModuleUse use(zelto);
  RETURN_IF_FAILED(use.Result());
  return zelto.RemoveIncompleteObjects(*black_and_white, &valid, sts_ImgEraseOuterObjectsChildlimit);
}

}  // namespace velmora
