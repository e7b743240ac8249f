/*
 * Cuts a page to black and white in stages that hand their products on through one
 * GradientOutcome. MakeWorkingGray leaves the gray that all later steps measure, and MakeMap lays
 * a grid of cell thresholds over it. For a full analysis the map is then adjusted against the
 * page's global cut, before ThresholdsOf flattens it for the converter. Each stage returns its
 * error at once, so a failed call may leave the outcome partly filled. ShowThresholdMap and
 * ClampToCellRange instead paint a map's decisions into a gray image.
 */
#include "imaging/binarize/gradient/gradient_binarizer.h"

#include <optional>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "imaging/binarize/color_despeckle.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/gradient/paper_cells.h"
#include "imaging/binarize/gradient/threshold_map.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/binarize/methods.h"
#include "imaging/binarize/shading.h"
#include "imaging/binarize/threshold.h"

namespace velmora {
namespace {

constexpr int kWithThresholdMap = 2;

INT_THRESHOLD img_bin_colorbinarization("img_bin_colorbinarization", kWithThresholdMap);
INT_THRESHOLD img_bin_showthresholds("img_bin_showthresholds", 0);

// Despeckling happens at most once: on a copy of the source ahead of enlargement, or on the
// finished gray after shading correction.
RECERR MakeWorkingGray(const CImage* source, IMG_RESENH res_enh, const BinarizeOptions& options,
                       const GradientSetup& setup, GradientOutcome& outcome) {
  const bool despeckles = setup.despeckle && ColorDespeckleEnabled();
  const auto despeckle = [&](CImage* image) {
    // emplace() sets the flag to false before the call, so had_specks holds a value exactly when
    // despeckling was tried.
    return ColorDespeckle(image, setup.page, options, &outcome.had_specks.emplace());
  };
  // Declared out here because `source` may point into it until the conversion below is done.
  ImagePtr smoothed;
  if (despeckles && DespecklesBeforeEnlarging()) {
    RETURN_IF_FAILED(ImgTransform(source, nullptr, nullptr, 8, &smoothed));
    RETURN_IF_FAILED(despeckle(smoothed.get()));
    // Without specks the conversion goes on from the untouched source.
    if (*outcome.had_specks) source = smoothed.get();
  }
  if (IsPlainGray(*source) && res_enh == RE_NO) {
    RETURN_IF_FAILED(ImgConvert2Gray(source, &outcome.gray));
  } else {
    outcome.gray = std::make_unique<CImage>();
    RETURN_IF_FAILED(ImgConvert2BResEnh(source, res_enh, options, outcome.gray.get()));
  }
  CImage* gray = outcome.gray.get();
  if (setup.correct_shading && !ShadingCorrImgNew(gray, gray, ShadingStrength())) return GetImgErrorCode();
  return despeckles && !DespecklesBeforeEnlarging() ? despeckle(gray) : REC_OK;
}

RECERR MakeMap(const CImage& gray, AnalysisMode analysis, CellMap& map) {
  // Every code but IMG_NOMORE_WARN is final; that one falls through to a map with the same global
  // threshold in each cell.
  if (const RECERR code = GBina(&gray, analysis, {}, map); code != IMG_NOMORE_WARN) return code;
  int threshold = 0;
  if (!ImageCutGlobal(nullptr, &gray, &threshold, nullptr, {})) return GetImgErrorCode();
  map = CellMap(gray.Width(), gray.Height());
  for (cinf3& cell : map.cells) cell.thr = threshold;
  return REC_OK;
}

// Rewrites pixels in place, handing `paint` the position within the cell; if the lock fails the
// image stays as it was.
template <class Paint>
void PaintCells(CImage& gray, const CellMap& map, Paint paint) {
  const ImageWriteLock writing(gray);
  if (!writing) return;
  for (int y = 0; y < gray.Height(); ++y) {
    uint8_t* row = gray.Row(y);
    for (int x = 0; x < gray.Width(); ++x) row[x] = paint(map.At(x, y), row[x], x % kMapCellSize, y % kMapCellSize);
  }
}

}  // namespace

RECERR BinColorImage(const CImage* source, IMG_RESENH res_enh, int brightness, const BinarizeOptions& options,
                     const GradientSetup& setup, CImage* result, GradientOutcome& outcome) {
  // Clears what an earlier call left, so a reused outcome cannot show an old map or speck flag.
  outcome = {};
  if (!RequireDepth(*source, {8, 24})) return GetImgErrorCode();
  RETURN_IF_FAILED(MakeWorkingGray(source, res_enh, options, setup, outcome));
  if (setup.correct_shading) brightness = ShadedBrightness(brightness);
  const CImage& gray = *outcome.gray;
  // The converter cuts the cells that find no threshold at the page's own; it is found once.
  std::optional<int> global;
  if (setup.use_map && img_bin_colorbinarization == kWithThresholdMap) {
    RETURN_IF_FAILED(MakeMap(gray, setup.analysis, outcome.map));
    // Only here does `global` get a value, which later selects both the kept-apart sides and the
    // converter's entry.
    if (setup.analysis == AnalysisMode::kFull) {
      global = ImageCutGlobalCore(nullptr, &gray, nullptr, {}, options.weights, GlobalCut::kRunsAtWhite);
      // A global cut of 0 counts as failure.
      if (*global == 0) return GetImgErrorCode();
      KeepPaperCellsWhite(outcome.map, gray, *global, setup.dotted_tints);
      if (setup.marks_white) {
        KeepMarksOffThePrint(outcome.map, gray);
        KeepScreensWhite(outcome.map, gray, *global, source->Width());
      }
    }
  }
  // The gray and the adjusted map are complete by now, but `complete` keeps its default, as
  // nothing was cut.
  if (!result) return REC_OK;

  // The diagnostic picture replaces the normal cut, so `result` gets a painted copy of the gray.
  if (img_bin_showthresholds && !outcome.map.cells.empty()) {
    if (!result->GetImageArea(&gray, nullptr)) return GetImgErrorCode();
    ShowThresholdMap(result, outcome.map);
    return REC_OK;
  }
  const std::vector<int> thresholds =
      ThresholdsOf(outcome.map, gray.GetSize(), global ? SidesKeptApart(outcome.map, gray) : std::vector<int>{});
  if (global) {
    return ImgConvert2BW_1ExAtGlobal(&gray, CNV_AUTO, brightness, 0, RE_NO, options, result, thresholds, *global,
                                     &outcome.complete);
  }
  return ImgConvert2BW_1Ex(&gray, CNV_AUTO, brightness, 0, RE_NO, options, result, thresholds, GlobalCut::kRunsAtWhite,
                           &outcome.complete);
}

// On the converter's own grid, which a tunable may have made another.
std::vector<int> ThresholdsOf(const CellMap& map, SIZE size, std::span<const int> kept_apart) {
  std::vector<int> thresholds;
  if (map.cells.empty()) return thresholds;
  const int step = CoarseCellSize();
  // Partial cells at the right and bottom get an entry too: a width of 100 at a step of 32 gives
  // four per row.
  for (int y = 0; y < size.cy; y += step) {
    for (int x = 0; x < size.cx; x += step) {
      const int thr = map.At(x, y).thr;
      // Counted in map cells, not converter steps, because `kept_apart` follows the map's grid.
      const size_t index = static_cast<size_t>(y / kMapCellSize) * map.columns + x / kMapCellSize;
      // Negative thresholds pass unchanged, since side bits would alter their value.
      thresholds.push_back(thr >= 0 && index < kept_apart.size() ? thr | kept_apart[index] : thr);
    }
  }
  return thresholds;
}

void ShowThresholdMap(CImage* gray, const CellMap& map) {
  constexpr int kMarkSize = 9;
  PaintCells(*gray, map, [](const cinf3& cell, int pixel, int x, int y) {
    // The corner tells the origin: top left decided, top right from quarters, bottom left copied,
    // bottom right none of these.
    const bool top = cell.Is(cinf3::kDecided | cinf3::kFromQuarters);
    const bool left = cell.Is(top ? cinf3::kDecided : cinf3::kCopied);
    // Steps along both axes from the chosen corner; staying below 9 gives a triangle with rows of
    // 9, 8, down to 1 pixels.
    const int from_corner = (left ? x : kMapCellSize - 1 - x) + (top ? y : kMapCellSize - 1 - y);
    // The mark's own gray is the threshold; a negative one shows as black.
    if (from_corner < kMarkSize) return std::clamp(cell.thr, 0, kTopLevel);
    return pixel < cell.thr ? 0 : kTopLevel;
  });
}

void ClampToCellRange(CImage* gray, const CellMap& map) {
  PaintCells(*gray, map, [](const cinf3& cell, int pixel, int, int) {
    // Both ends of the range stay gray: with 90 to 140, 89 becomes 0, 141 becomes 255, and 90 and
    // 140 are kept.
    return pixel > cell.run.high ? kTopLevel : pixel < cell.run.low ? 0 : pixel;
  });
}

}  // namespace velmora
