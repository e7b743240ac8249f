// The extent and strength of clouds of specks. All images have a pixel for each cell of 8 x 8.
#pragma once

#include "image/image.h"

namespace velmora {

struct SpeckMasses {
  ImagePtr total;   // the pixels of small and medium specks
  ImagePtr small;   // of the small ones alone
  ImagePtr number;  // of those specks
};

// 1 bit: the cells in a cloud. `density` holds all black pixels; `full` is set for cells inside merged ink.
ImagePtr FindCloudCells(const SpeckMasses& masses, const CImage& density, const CImage& full);

// 8 bits for each kStrengthSide x kStrengthSide cells: above kStrongCloud where medium specks make the cloud.
inline constexpr int kStrengthSide = 4;
inline constexpr int kStrongCloud = 20;
ImagePtr MeasureCloudStrength(const SpeckMasses& masses, const CImage& noisy);

}  // namespace velmora
