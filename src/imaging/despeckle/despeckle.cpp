/*
 * Removes specks from an image in two stages, for whole images, rectangles and pixel buffers.
 * Those entry points all end in DespeckleEx, which builds one state from the page's trade-off and
 * hands it to both stages. MakeDespeckleNoisemap stands apart: it computes the map and leaves the
 * image as it is.
 */
#include "imaging/despeckle/despeckle.h"

#include <velmora/engines.h>

#include "core/settings/keys/times.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "imaging/despeckle/despeckle_settings.h"
#include "imaging/despeckle/pipeline.h"
#include "imaging/despeckle/ports.h"
#include "imaging/despeckle/three_way_map.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

// At 0 MakeDespeckleNoisemap raises the middle levels of its map; any other value leaves them as
// found.
INT_THRESHOLD img_despeckle_3waymap("img_despeckle_3waymap", 0);

}  // namespace

std::optional<PIXELS> despeckle(PIXELS& pixels) {
  ImagePtr noise_map;
  pixels.edit_as_image("despeckle", [&](CImage* image) {
    return !Failed(DespeckleEx(image, &noise_map, true, sts_ImgDespeckleHalftone != 0, false));
  });
  if (!noise_map) return std::nullopt;
  return PIXELS(std::move(noise_map));
}

bool WantsHalftoneCheck() {
  const int wish = sts_ImgDespeckleHalftone;
  // The default of -1 gives true unless the trade-off is TO_FAST; 1 gives true at any trade-off,
  // and 0 gives false.
  return wish == 1 || (wish != 0 && ImgGetPreProcTradeOff() != TO_FAST);
}

RECERR DespeckleEx(CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone, bool allow_res_enh) {
  const TimedStep timed(sts_TimesPreprocessBinarizationDespeckle);
  DESPECKLESTATE state(DespeckleFactsOf(image->GetParentPage()).trade_off);
  // A failure here returns before the second stage, which works on the image and map that this
  // stage leaves.
  RETURN_IF_FAILED(DespeckleAuto(state, image, noise_map, despeckle, check_halftone, allow_res_enh));
  // The image is usable whatever becomes of the second stage.
  if (DespecklePages()) DespecklePages()->RunSecondStage(state, image, noise_map);
  return REC_OK;
}

RECERR DespeckleImg(CImage* image) {
  ImagePtr noise_map;
  return DespeckleEx(image, &noise_map, true, WantsHalftoneCheck(), false);
}

RECERR DespeckleImgRect(CImage* image, const RECT* rect) {
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  return WorkOnArea(*image, rect, [](CImage& area) { return DespeckleImg(&area); });
}

RECERR MakeDespeckleNoisemap(const CPage* page, const CImage* image, ImagePtr* noise_map) {
  // Cleared first, so the caller holds null, not an old map, after a failure or a clean image.
  noise_map->reset();
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  auto map = std::make_unique<CImage>();
  bool found = false;
  RETURN_IF_FAILED(MakeNoiseMap3Way(DESPECKLESTATE(DespeckleFactsOf(page).trade_off), *image, *map, &found));
  if (!found) return REC_OK;
  if (!img_despeckle_3waymap) RaiseMiddleLevels(*map);
  *noise_map = std::move(map);
  return REC_OK;
}

}  // namespace velmora
