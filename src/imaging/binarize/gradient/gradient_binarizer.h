// The usual binarizer of gray and colour pages: gray, enlarged and despeckled, then cut by a threshold map.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "image/image.h"
#include "imaging/binarize/gradient/threshold_cell.h"
#include "imaging/binarize/options.h"

namespace velmora {

struct GradientSetup {
  AnalysisMode analysis = AnalysisMode::kFull;
  bool despeckle = false;
  bool correct_shading = false;
  bool use_map = true;  // else the plain cell thresholds serve
  // For reading: stains, stamps and spots lighter than the ink stay white (KeepMarksOffThePrint), and so do light
  // screens and dithers smoothed to gray (KeepScreensWhite). The shapes that measure a page's geometry keep the edges'
  // own thresholds.
  bool marks_white = false;
  // The gray is the density of a bilevel page's dots (KeepPaperCellsWhite).
  bool dotted_tints = false;
  const CPage* page = nullptr;  // for the despeckler
};

// What a conversion leaves besides its result.
struct GradientOutcome {
  ImagePtr gray;  // the image that was cut
  CellMap map;
  std::optional<bool> had_specks;  // unset when they were not looked for
  bool complete = true;            // every cell had a threshold
};

// For a source of 8 or 24 bits. With a null `result` only the outcome is made.
RECERR BinColorImage(const CImage* source, IMG_RESENH res_enh, int brightness, const BinarizeOptions& options,
                     const GradientSetup& setup, CImage* result, GradientOutcome& outcome);

// The map of an image of `size` as ImgConvert2BW_1Ex takes it; `kept_apart` holds the KeptApartSide bits of each cell.
std::vector<int> ThresholdsOf(const CellMap& map, SIZE size, std::span<const int> kept_apart = {});

// For diagnosis, on the image of the map: cuts each cell, and marks a corner that tells how it was decided.
void ShowThresholdMap(CImage* gray, const CellMap& map);
// Makes what lies beyond each cell's range of thresholds black or white.
void ClampToCellRange(CImage* gray, const CellMap& map);

}  // namespace velmora
