// What a despeckle run carries from step to step.
#pragma once

#include <array>
#include <optional>

#include "image/image.h"

namespace velmora {

// A noise map is an 8-bit image with one of these for each block of 8 x 8 pixels. The level chooses the block's filter.
enum NoiseLevel : uint8_t {
  kClean = 0,
  kPepper1 = 1,  // black specks, from the lightest to the heaviest
  kPepper2 = 2,
  kPepper3 = 3,
  kPepper4 = 4,
  kSalt1 = 8,  // white specks likewise
  kSalt2 = 9,
  kSalt3 = 10,
  kSalt4 = 11,
  kNoiseLevels = 12,
};

// A 3 x 3 table, or null, for each level.
using LevelTables = std::array<const uint8_t*, kNoiseLevels>;

struct DESPECKLESTATE {
  // `trade_off` is an RMTRADEOFF; the fast one turns the three switches off.
  explicit DESPECKLESTATE(int trade_off);

  // Whether white specks are looked for too, which also gives black ones a fourth level.
  bool Inverse() const { return inverseWay == 1; }
  // Whether black specks are graded by their patterns.
  bool Graded() const { return threeWay != 0 || inverseWay != 0; }

  bool despeckle = true;
  bool checkHalftone = true;
  CPage* page = nullptr;
  CImage* image = nullptr;       // null after a run that failed or found nothing
  IMG_ROTATE rotation = ROT_NO;  // the page's, when the map was made
  ImagePtr noiseMap;
  bool isHalftone = false;
  bool firstPass = false;  // the second stage is still to come
  int threeWay = 0;
  int inverseWay = 0;
  int erosion1x1 = 0;
  std::optional<LevelTables> tables;  // while there are any, the level filters only store theirs
};

// A copy of the state's map for the caller, on the scale of four black levels.
ImagePtr HandOutNoiseMap(const DESPECKLESTATE& state);
// Brings a map that was made with three levels to that scale.
void RaiseMiddleLevels(CImage& noise_map);

}  // namespace velmora
