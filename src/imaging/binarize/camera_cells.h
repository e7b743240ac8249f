// The thresholds of a photographed page whose light has been evened out (shading.h), cell by cell.
#pragma once

#include <span>

#include "image/image.h"
#include "image/kernels/row_arithmetic.h"

namespace velmora {

struct CAMCELL {
  enum Flag : unsigned { kUniform = 4, kFlat = 32 };

  int threshold = 128;  // darker pixels become black
  int lowMean = 128;
  int highMean = 128;
  unsigned flags = 0;
};

// In these, the 8-bit images are whole cells in size, and `cells` has a record for each, row by row.

// `difference` tells where the page departs from its background. False with the image error set.
bool CameraCellBinarize(const CImage* gray, const CImage* difference, CImage* result, int cell_size,
                        std::span<CAMCELL> cells);

// Marks the cells in which the mask is all kPaperLevel as uniform.
bool MarkEmptyCells(const CImage* mask, int cell_size, std::span<CAMCELL> cells);

// For a locked image.
GrayHistogram CellHistogram(const CImage& image, int size, POINT corner);

enum class ClassRatio { kLowToHigh = 0, kHighToLow = 1 };

// Moves the threshold from `start` until it lies `weight` percent of the way between the means of its two classes.
// Returns the ratio of their sizes in thousandths: 1000 when there is nothing to divide by.
int64_t IterativeHistThreshold(std::span<const uint32_t> histogram, int start, CAMCELL& cell, int weight = 50,
                               ClassRatio ratio = ClassRatio::kLowToHigh);

}  // namespace velmora
