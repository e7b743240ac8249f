// A threshold for each cell of a gray image, found where its gray histogram, its run histogram and its edges agree, and
// otherwise taken from its neighbours.
#pragma once

#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/gray.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// For an 8-bit image; the weights are for its palette. With img_gbintest other than 1, `map` may stay empty: on
// success, or with IMG_NOMORE_WARN for an image that is not fit.
RECERR GBina(const CImage* image, AnalysisMode mode, GrayWeights weights, CellMap& map);

// Whether fewer than one pixel in eight differs from its left neighbour, as in drawn pictures.
bool CheckDiscreteColor(ConstPixelRows pixels, int rows, int columns);

}  // namespace velmora
