#include "preprocess/despeckle/second_stage.h"

#include <velmora/languages.h>

#include "core/settings/keys/language.h"
#include "image/bitmap/rotation.h"
#include "imaging/despeckle/despeckle_settings.h"
#include "imaging/despeckle/large_noise.h"
#include "imaging/despeckle/level_filters.h"
#include "imaging/despeckle/periodic_dots.h"
#include "imaging/despeckle/work_images.h"
#include "page/page.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

INT_THRESHOLD img_despeckle_saltnoiseremoval("img_despeckle_saltnoiseremoval", 1);

bool IsArabicSelected() { return sts_Languages[LANG_ARA] != 0; }

int LargestDot(int dpi) { return dpi <= 300 ? 4 : std::min(dpi / 150, 5) + 2; }

// The image may be null.
bool Turn(CImage* image, int quarters) {
  return !image || (quarters & 3) == 0 || ImageRotateImg(image, static_cast<IMG_ROTATE>(ROT_NO + (quarters & 3)));
}

// The state's map lies as the page did when it was made, `quarters` clockwise turns ago.
RECERR MergeAndFilter(DESPECKLESTATE& state, ImagePtr lattice, CImage* copy, int quarters) {
  if (!Turn(lattice.get(), -quarters) || !Turn(copy, -quarters)) return GetImgErrorCode();
  // The spare rows of the old map would turn into a margin that shifts it, so it is merged into the new one.
  if (const CImage* old = state.noiseMap.get()) {
    ForEachCell(Intersection(old->Bounds(), lattice->Bounds()), [&](int x, int y) {
      Cell(*lattice, x, y) = Cell(*lattice, x, y) != kClean ? uint8_t{kPepper2} : Cell(*old, x, y);
    });
  }
  state.noiseMap = std::move(lattice);
  if (copy) {
    const ScopeExit restore([&state, own = std::exchange(state.image, copy)] { state.image = own; });
    RETURN_IF_FAILED(DespeckleFilterBank(state));
  }
  return ImgResult(Turn(state.noiseMap.get(), quarters) && Turn(copy, quarters));
}

RECERR RemoveLatticeNoise(DESPECKLESTATE& state, ImagePtr* noise_map) {
  const CPage* page = state.page;
  if (page && page->GetImage(II_BW)) state.image = page->GetImage(II_BW);
  if (!state.image) return REC_OK;
  // The lattice is sought in the image as it was before the first stage thinned it out.
  const CImage* current = page && !state.isHalftone ? page->GetImage(II_CURRENT) : nullptr;
  const ImagePtr copy = current && current->GetBitsPerPixel() == 1 ? PrivateCopy(*current) : nullptr;
  CImage& work = copy ? *copy : *state.image;
  if (!HoldsWindow(work, kSmallestLargeNoiseSide) || std::max(work.Width(), work.Height()) > kMaxSpeckCoordinate)
    return REC_OK;

  SpeckList specks;
  if (!CollectSpecks(work, LargestDot(work.GetResolution().cx), specks)) return GetImgErrorCode();
  ImagePtr lattice = NewClearedImage(BlocksOf(work.GetSize()), 8, work.GetResolution());
  bool found = false;
  RETURN_IF_FAILED(RemovePeriodicDots(specks, work.Bounds(), &work, lattice.get(), &found));
  if (!found) return REC_OK;
  const int quarters =
      page && state.noiseMap ? static_cast<int>(page->GetRotation()) - static_cast<int>(state.rotation) : 0;
  RETURN_IF_FAILED(MergeAndFilter(state, std::move(lattice), copy.get(), quarters));
  *noise_map = HandOutNoiseMap(state);
  return ImgResult(!copy || state.image->Attach(*copy));
}

}  // namespace

RECERR DespeckleWithNoiseMap(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map) {
  if (!state.firstPass) return REC_OK;
  if (!state.image) state.image = image;
  if (state.page && !state.isHalftone && img_despeckle_saltnoiseremoval && IsArabicSelected())
    RemoveSaltFromText(state);
  if (!img_despeckle_period || !sts_ImgDespeckleLargeNoise) return REC_OK;
  state.firstPass = false;
  return RemoveLatticeNoise(state, noise_map);
}

}  // namespace velmora
