/*
 * Entry points for despeckling a page: automatically with a noise map, by one fixed filter level,
 * or in two stages around other preprocessing. DespecklePage and CDespeckleWrapper leave their map
 * on the page through StoreNoiseMap, while Despeckle filters pixels and makes no map.
 * CDespeckleWrapper carries its state from Despeckle to ApplyNoiseMap, so the two must be called
 * in that order.
 */
#include "preprocess/despeckle/page_despeckle.h"

#include "core/tunables/tunable.h"
#include "image/image_rows.h"
#include "imaging/despeckle/level_filters.h"
#include "imaging/despeckle/pipeline.h"
#include "imaging/despeckle/work_images.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "preprocess/derived_images.h"
#include "preprocess/despeckle/second_stage.h"

namespace velmora {
namespace {

INT_THRESHOLD img_200to300("img_200to300", 1);

// Ownership passes to the page only once SetNoiseMap has succeeded; on failure the map is still
// freed here.
RECERR StoreNoiseMap(CPage& page, ImagePtr map) {
  RETURN_IF_FAILED(page.SetNoiseMap(map.get()));
  static_cast<void>(map.release());
  return REC_OK;
}

// Levels count from 1, and the white-speck filters have an upper limit of their own.
bool IsValidLevel(int level, bool inverse) {
  int highest = 0, highest_forced = 0;
  GetMaxDespeckleLevel(&highest, &highest_forced);
  return level >= 1 && level <= (inverse ? highest_forced : highest);
}

}  // namespace

RECERR DespecklePage(HPAGE handle) {
  CPage* page = CPage::CheckHandle(handle);
  if (!page) return SetImgErrorCode(PAGE_HANDLE_ERR);
  CPageImageEdit edit;
  if (const RECERR result = edit.Begin(*page, true); Failed(result)) return SetError(result);
  CImage* current = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page, II_CURRENT, &current));
  ImagePtr map;
  RETURN_IF_FAILED(DespeckleEx(current, &map, true, WantsHalftoneCheck(), img_200to300 != 0));
  // Dropped first, since the page cuts a map to its black-and-white image.
  if (const CImage* stale = page->GetImage(II_BW); stale && stale != current) page->DropImage(II_BW);
  return StoreNoiseMap(*page, std::move(map));
}

RECERR Despeckle(HPAGE handle, int level, RECT* rects, int count, IMAGEINDEX location, bool inverse,
                 IMAGEINDEX target) {
  // Null rects with a count of 0 or 1 mean the whole image; a larger count is refused further
  // down.
  if (rects && count < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  const CPage* page = CPage::CheckHandle(handle);
  if (!page) return SetImgErrorCode(PAGE_HANDLE_ERR);
  CImage* image = page->GetImage(target);
  if (!IsValidLevel(level, inverse) || (location != II_CURRENT && location != II_BW) || !image)
    return SetImgErrorCode(API_PARAMETER_ERR);
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  if (!rects && count > 1) return SetImgErrorCode(IMG_RECT_ERR);

  const auto filter = [&](CImage& area) {
    // Inverse levels continue from kSalt1: level 1 gives kSalt1 itself, level 2 the value after
    // it.
    return FilterAtLevel(area, static_cast<NoiseLevel>(inverse ? kSalt1 + level - 1 : level));
  };
  if (!rects) return filter(*image);
  // Every rectangle is converted before any is checked, so the caller gets all of them back converted.
  if (location == II_CURRENT) {
    for (RECT& rect : std::span(rects, count)) {
      if (Failed(page->TransPre2Ocr(rect, rect))) return SetImgErrorCode(IMG_RECT_ERR);
    }
  }
  // All rectangles are checked before the first is filtered, so a bad one leaves the image
  // untouched. A filter failing later does not undo the rectangles already done.
  for (const RECT& rect : std::span(rects, count)) {
    if (!image->RectValidate(&rect)) return GetImgErrorCode();
  }
  for (const RECT& rect : std::span(rects, count)) RETURN_IF_FAILED(WorkOnArea(*image, &rect, filter));
  return REC_OK;
}

RECERR CDespeckleWrapper::Despeckle(CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone) {
  return DespeckleAuto(state_, image, noise_map, despeckle, check_halftone, true);
}

void CDespeckleWrapper::ApplyNoiseMap(CPage* page) {
  if (page->GetPreprocFlags(Preproc::kNoPixels)) return;
  // Preprocessing may have replaced the image of the first stage.
  if (state_.image) state_.image = page->GetImage(II_BW);
  // The second stage reads the page's images and rotation through this pointer, and without it
  // skips the salt in text. The map stays null when no lattice was removed, and the page then
  // keeps the one it has.
  state_.page = page;
  ImagePtr map;
  DespeckleWithNoiseMap(state_, nullptr, &map);
  if (map) StoreNoiseMap(*page, std::move(map));
}

}  // namespace velmora
