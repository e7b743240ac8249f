/*
 * Sets up a run's switches from the tunables and the trade-off, and converts noise maps to the
 * scale that callers get.
 */
#include "imaging/despeckle/state.h"

#include <velmora/engines.h>

#include "core/tunables/tunable.h"
#include "image/image_settings.h"
#include "imaging/despeckle/despeckle.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

INT_THRESHOLD img_despeckle_3way("img_despeckle_3way", 1);
INT_THRESHOLD img_despeckle_InverseWay("img_despeckle_InverseWay", 1);
INT_THRESHOLD img_despeckle_erosion1x1("img_despeckle_erosion1x1", 2);
INT_THRESHOLD img_despeckle_enablefast("img_despeckle_enablefast", 1);

}  // namespace

DESPECKLESTATE::DESPECKLESTATE(int trade_off) {
  // The default trade-off gives way to the global setting only while img_despeckle_enablefast is
  // on; otherwise it counts as not fast.
  if (trade_off == TO_DEFAULT && img_despeckle_enablefast) trade_off = ImgGetPreProcTradeOff();
  if (trade_off == TO_FAST) return;
  threeWay = img_despeckle_3way;
  inverseWay = img_despeckle_InverseWay;
  erosion1x1 = img_despeckle_erosion1x1;
}

void GetMaxDespeckleLevel(int* level, int* forced_level) {
  *level = img_despeckle_InverseWay == 1 ? kPepper4 : img_despeckle_3way > 0 ? kPepper3 : kPepper2;
  *forced_level = kPepper4;
}

void RaiseMiddleLevels(CImage& noise_map) {
  const ImageWriteLock writing(noise_map);
  if (!writing) {
    SetImgErrorCode(IMG_LOCKED_ERR);
    return;
  }
  ForEachCell(noise_map.Bounds(), [&](int x, int y) {
    uint8_t& level = Cell(noise_map, x, y);
    // Levels 2 and 3 become 3 and 4, while 1 and the white levels stay. A second call would turn 3
    // into 4 again, so a map may be raised only once.
    level += level == kPepper2 || level == kPepper3;
  });
}

ImagePtr HandOutNoiseMap(const DESPECKLESTATE& state) {
  // Raising the copy keeps the state's own map on its original scale, however often it is handed
  // out.
  ImagePtr map = PrivateCopy(*state.noiseMap);
  if (state.threeWay == 0) RaiseMiddleLevels(*map);
  return map;
}

}  // namespace velmora
