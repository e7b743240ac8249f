// Whole images of 4, 8 or 24 bits to black and white by thresholds. A pixel darker than its threshold becomes black.
// A function that answers false or 0 has set the image error; a null rectangle is the whole image.
#pragma once

#include <span>

#include "image/image.h"
#include "imaging/binarize/options.h"

namespace velmora {

inline constexpr int kNeutralBrightness = 50;
inline constexpr int kMiddleThreshold = 128;

// Added to a mode: the cell statistics take every pixel, not the darkest of each 4 x 4 block.
inline constexpr int kConvFullResolution = 0x80;

// How the global threshold is refined on the extremes of light and dark runs.
enum class GlobalCut {
  kRunsAtThreshold,  // runs are cut at the first estimate
  kRunsAtWhite,      // only an estimate of 255 is refined, on the runs that are not pure white
};

// A threshold for each cell of CoarseCellSize() source pixels, row by row; negative for a cell without one.
using ThresholdMap = std::span<const int>;

// Added to a threshold of a ThresholdMap, one for each side of the cell: the neighbour there is a cell whose dark class
// is its majority, as inside a plate, while this one holds print on light paper and nothing of that ground in its half
// towards it. The neighbour's threshold parts the tones of its ground, not print from paper, so the converter keeps
// this cell's own threshold up to that border: blended, it would leave light print there white.
enum KeptApartSide : int {
  kApartAbove = 0x100,
  kApartBelow = 0x200,
  kApartLeft = 0x400,
  kApartRight = 0x800,
};
inline constexpr int kApartSides = kApartAbove | kApartBelow | kApartLeft | kApartRight;

// Replaces `target` by the source converted with CNV_AUTO (a threshold for each cell, moved towards the paper by a
// brightness above 50), CNV_SET or CNV_GLOBAL, and enlarged as `res_enh` says. After a failure `target` is empty.
RECERR ImgConvert2BW_1(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold, IMG_RESENH res_enh,
                       const BinarizeOptions& options, CImage* target);

// With a map, CNV_AUTO takes the cells' thresholds from it and the global one where it has none; `map_complete`, which
// may be null, tells whether that never happened.
RECERR ImgConvert2BW_1Ex(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold, IMG_RESENH res_enh,
                         const BinarizeOptions& options, CImage* target, ThresholdMap map, GlobalCut cut,
                         bool* map_complete);
// The same with the source's global threshold, which `ImageCutGlobalCore` gave for the whole source, already found.
RECERR ImgConvert2BW_1ExAtGlobal(const CImage* source, IMG_CONVERSION mode, int brightness, int threshold,
                                 IMG_RESENH res_enh, const BinarizeOptions& options, CImage* target, ThresholdMap map,
                                 int global_threshold, bool* map_complete);

// Finds the global threshold of the rectangle and, unless `target` is null, makes that the rectangle cut with it.
bool ImageCutGlobal(CImage* target, const CImage* source, int* threshold, const RECT* rect, GrayWeights weights,
                    GlobalCut cut = GlobalCut::kRunsAtThreshold);
// The same into an existing 1-bit image at `offset`. Returns the threshold, 1 to 255.
int ImageCutGlobalCore(CImage* target, const CImage* source, const RECT* rect, POINT offset, GrayWeights weights,
                       GlobalCut cut);

// The threshold, scaled to 256 levels, that parts the histogram best: the middle of the gap between the two classes,
// or 128 when there are not two. `quality` receives the variance between them.
int OtsuThreshold(std::span<const uint32_t> histogram, double* quality = nullptr);

// With a fixed threshold; a source of 32 bits is taken too, and one of 1 bit is copied.
bool ImageCutThreshold(CImage* target, const CImage* source, int threshold, const RECT* rect);

// With the cell thresholds and neutral weights, without enlargement; ImageCutT works in place and ignores a palette.
bool ImageCutAuto(CImage* target, const CImage* source, int brightness);
bool ImageCutT(CImage* image);

// Mode 0 lets cells take after their neighbours, as they do at first; any other keeps each to itself. Returns 1 or 0
// accordingly.
int ImgSetAutoThresholdMode(int mode);

}  // namespace velmora
