/*
 * Runs a page's preprocessing from start to end and reports the outcome as one error code.
 * ImgPreprocess wraps Preprocess with logging; Preprocess checks that the run can start, saves the
 * original if asked, lets EditImages do the work and saves the results. EditImages takes one of
 * two routes, three-dimensional straightening or the upright run, and both end in an optional
 * downsampling of the current image. Later steps rely on the order, since each works on the
 * current image that the step before has left.
 */
#include "preprocess/preprocess.h"

#include <algorithm>
#include <bit>

#include "core/library_state.h"
#include "core/settings/keys/image.h"
#include "core/tunables/array_tunable.h"
#include "image/image_settings.h"
#include "imagefile/saving.h"
#include "imaging/filters/white_holes.h"
#include "imaging/resample/downsample.h"
#include "page/characters/page_scripts.h"
#include "page/images/page_image_edit.h"
#include "preprocess/derived_images.h"
#include "preprocess/deskew3d/deskew3d.h"
#include "preprocess/driver/upright_run.h"
#include "support/log.h"
#include "support/settings/settings_file.h"
#include "support/settings/tree.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// The files that receive the page before and after preprocessing.
ARRAY_THRESHOLD save_original("_save_originalimg", nullptr, 1024);
ARRAY_THRESHOLD save_preprocessed("_save_preprocessed", nullptr, 1024);
ARRAY_THRESHOLD save_preprocessed_bw("_save_preprocessed_bw", nullptr, 1024);

constexpr int kBitonalSteps = 14;
constexpr int kGraySteps = 32;
constexpr int kViewingResolution = 150;
constexpr int kLargestDownsampling = 4;

void SaveOriginal(const CPage& page) {
  const CImage* original = page.GetImage(II_ORIGINAL);
  // Nothing is written unless the setting names a file. The result of the save is not looked at,
  // so a failure does not stop the run.
  if (save_original.empty() || !original) return;
  const SavedError saved;
  SaveImageFile(save_original.c_str(), original->GetBitsPerPixel() == 1 ? FF_TIFG4 : FF_TIFNO, original);
}

void SaveResults(const CPage& page) {
  const SavedError saved;
  if (const std::string path = save_preprocessed.c_str(); !path.empty()) {
    SaveImageFile(path, path.find(".png") != std::string::npos ? FF_PNG : FF_QVL, page.GetImage(II_CURRENT));
    // The settings go beside the image under the full name: "a.png" is joined by "a.png.sts".
    SaveSubtree(StsManRoot(), path + ".sts", false, false);
  }
  if (!save_preprocessed_bw.empty()) SaveImageFile(save_preprocessed_bw.c_str(), FF_TIFG4, page.GetImage(II_BW));
}

bool Wants3DDeskew(CPage& page) {
  if (page.IsScreenCapture()) return false;
  const IMG_DESKEW mode = ImgGetDeskew();
  // Automatic mode becomes a firm request for three dimensions on a camera image; otherwise the
  // mode goes on as it is.
  return Use3DDeskew(page, mode == DSK_AUTO3D && page.Has(PageFlag::kCameraImage) ? DSK_3D : mode);
}

int DownsamplingFactor(const CPage& page, const CImage& image) {
  if (!page.GetDownsample() || page.GetImage(II_BGLAYER) || image.GetBitsPerPixel() < 8 || image.IsPalette()) return 1;
  const int resolution = std::max(image.GetResolution().cx, image.GetResolution().cy);
  // Rounds up, so that the result is at or below the viewing resolution unless the limit of 4
  // steps in: 150 gives 149 / 150 + 1 = 1, 151 gives 2, 301 gives 3 and 1200 gives 8, cut to 4. A
  // resolution of 0 gives 1.
  const int factor = std::clamp((resolution - 1) / kViewingResolution + 1, 1, kLargestDownsampling);
  // Keeps at least one pixel in each direction for very narrow images.
  return std::min({factor, image.Width(), image.Height()});
}

// The black-and-white image keeps its size.
RECERR Downsample(CPage& page, CPageImageEdit& edit) {
  CImage& current = *page.GetImage(II_CURRENT);
  const int factor = DownsamplingFactor(page, current);
  // Cleared before the early return, so that the factor of an earlier run does not linger.
  page.SetPreprocFlags(Preproc::kDownsampleMask, 0);
  if (factor <= 1) return REC_OK;

  ImagePtr reduced;
  if (Failed(DownsampleByFactor(current, &reduced, factor)) || !current.Attach(*reduced))
    return SetError(MEM_NOMEMORY_ERR);
  // Stored as the factor less one, moved up to the lowest bit of the mask: 1 to 4 fit as 0 to 3.
  page.SetPreprocFlags(Preproc::kDownsampleMask, (factor - 1) << std::countr_zero<uint32_t>(Preproc::kDownsampleMask));
  // Keeps the page's coordinate transform in step with the smaller image: at factor 2 a point at
  // 100 moves to 50.
  const double scaling[] = {1.0 / factor, 0, 0, 0, 1.0 / factor, 0, 0, 0};
  page.AdjustTransformMatrix(scaling);
  page.SetEnhRatePre2Ocr(false);
  edit.SetModified();
  return REC_OK;
}

RECERR SetUpright(CPage& page, PreprocProgress& progress) {
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, false));
  const RECERR result = UprightRun(page, progress).Run();
  if (Failed(result)) {
    const SavedError saved;
    // The images that follow the current one are dropped, as they may no longer match it. The
    // caller still gets the code of the run, not that of the drop.
    page.DropImageAfter(II_CURRENT);
  }
  return result;
}

RECERR EditImages(CPage& page) {
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, false));
  if (page.OCRZoneCount() > 0) page.FreeOCRZoneBuffer();
  if (Wants3DDeskew(page)) {
    edit.SetModified();
    int slope = 0;
    const RECERR result = Img3DDeskew(page, !sts_ImgDeskew3DEnablePerspectiveCorrection, &slope);
    if (Failed(result)) return result;
    // A straightened camera page is brought to the viewing resolution as any other page is.
    RETURN_IF_FAILED(Downsample(page, edit));
    // Not simply REC_OK: a code that is no failure but carries a message reaches the caller this
    // way.
    return result;
  }

  const bool had_thumbnail = page.GetImage(II_THUMBNAIL) != nullptr;
  PreprocProgress progress(page.GetImage(II_CURRENT)->GetBitsPerPixel() == 1 ? kBitonalSteps : kGraySteps);
  RETURN_IF_FAILED(SetUpright(page, progress));
  RETURN_IF_FAILED(Downsample(page, edit));
  // Remade after the downsampling, so that it shows the final image. A page that had none gets
  // none.
  if (had_thumbnail) {
    const SavedError saved;
    page.DropImage(II_THUMBNAIL);
    GetTNImg(&page);
  }
  if (IsArabicPage(page) && page.GetImage(II_BW)) RepairWhiteHoles(*page.GetImage(II_BW));
  progress.Finish();
  return REC_OK;
}

// The handler covers the whole body, so an exception such as one for lack of memory leaves as an
// error code.
RECERR Preprocess(CPage& page) try {
  if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
  // Black-and-white pixels made under other settings must not be reused.
  if (page.SetPreprocSettings()) page.DropImage(II_BW);
  page.SetPdfGraphicsMode();
  if (!page.GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);

  SaveOriginal(page);
  RETURN_IF_FAILED(EditImages(page));
  SaveResults(page);
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

}  // namespace

RECERR ImgPreprocess(CPage& page) {
  Trace(LogModule::kImage, "ImgPreprocess(hPage=%p)", page.Handle());
  const RECERR result = Preprocess(page);
  if (Failed(result)) LogError(LogModule::kApi, "ImgPreprocess: 0x%x", result);
  Trace(LogModule::kImage, "[%i] %s Return 0x%x", RmGetSID(), "ImgPreprocess", result);
  return result;
}

}  // namespace velmora
