// Making a page's black-and-white image.
#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image_settings.h"
#include "image/kernels/threshold.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/despeckle.h"
#include "imaging/despeckle/row_doubling.h"
#include "page/images/binarize_options.h"
#include "page/images/page_image_settings.h"
#include "preprocess/bwres/resolution_enhancement.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "preprocess/despeckle/page_despeckle.h"
#include "preprocess/images/slot_access.h"
#include "preprocess/skew/skew_detection.h"
#include "support/log.h"
#include "support/scope_exit.h"

namespace velmora {

INT_THRESHOLD img_proba("img_proba", 0);

namespace {

enum EnhancementBit { kAllowDoubling = 1, kAllowStrokeRepair = 2 };

constexpr int kBrokenStrokes = 101;  // the splittiness

// Whether the page may be despeckled at all, whatever its binarization found of specks.
bool MayDespeckle(CPage& page) {
  const auto capture = sts_ImgScreenCapture.As<ScreenCaptureMode>();
  if (capture == ScreenCaptureMode::kYes) return false;
  if (capture == ScreenCaptureMode::kAuto && (page.Has(PageFlag::kScreenCapture) || page.IsScreenCapture()))
    return false;
  return page.GetDespeckle() && !page.isTextualPdf() && !page.GetPreprocFlags(Preproc::kNoPixels);
}

bool WantsDespeckle(CPage& page) {
  return MayDespeckle(page) && page.GetPreprocFlags(Preproc::kDespeckleMask) != Preproc::kNoSpecks;
}

// Copies the screens of `screened`, and a margin around them, into `cells`, an image of its size.
bool TakeScreens(const CImage& screened, const std::vector<RECT>& screens, CImage& cells) {
  constexpr int kMarginsPerInch = 30;
  const int margin = std::max(screened.GetResolution().cx / kMarginsPerInch, 1);
  for (const RECT& screen : screens) {
    const RECT area = Intersection(Inflate(screen, margin, margin), screened.Bounds());
    if (!IsEmpty(area) && !cells.nsW32_CopyRect(&area, &screened, &area)) return false;
  }
  return true;
}

// The cell thresholds of a gray scan follow the dots of its printed screens: a dark screen comes out as a mesh that
// wears away white print on it, and a light one as rows of specks. A page with screens is binarized instead by one
// threshold, as a bilevel scan is, and despeckled as one, which joins the dots of its screens and clears those under
// print. Away from its screens the page keeps the binarization of its method: one threshold, set by the dark print
// and the screens, loses light print, as a gray caption beside a dark plate. Null for a page without screens, which
// keeps the binarization of its method.
ImagePtr ScreenedByOneThreshold(CPage& page, const CImage& current, ConversionRequest request, int method) {
  const bool gray_scan = current.GetBitsPerPixel() == 8 && request.conversion == CNV_AUTO;
  // The cell binarizer's finding that a page has no specks speaks of its cells, not of screens.
  if (!gray_scan || !MayDespeckle(page) || !page.GetDithering() || page.Has(PageFlag::kCameraImage)) return nullptr;
  // Below the resolution at which a bilevel page's screens are despeckled, small print binarized by one threshold
  // has the texture of a screen.
  bool high_resolution = false;
  if (!IsDespeckleResolution(current, true, &high_resolution)) return nullptr;
  // At the scan's own resolution, where the screen's holes are grains and not the rings that enlarging leaves. The
  // cells are binarized at that resolution too, also on a page that its method would enlarge, so that the screens
  // fit into them.
  ConversionRequest own_request = request;
  own_request.res_enh = RE_NO;
  request.conversion = CNV_GLOBAL;
  request.res_enh = RE_NO;
  ImagePtr single;
  if (Failed(BinarizePageImage(&page, &current, nullptr, request, method, &single)) || !single) return nullptr;
  const std::vector<RECT> screens = PrintedScreens(*single);
  if (screens.empty()) return nullptr;
  ImagePtr noise_map;
  single->SetParentPage(&page);
  const RECERR code = DespeckleEx(single.get(), &noise_map, high_resolution, true, false);
  single->SetParentPage(nullptr);
  if (Failed(code)) return nullptr;
  ImagePtr cells;
  if (Failed(BinarizePageImage(&page, &current, nullptr, own_request, method, &cells)) || !cells ||
      cells->GetSize() != single->GetSize() || !TakeScreens(*single, screens, *cells))
    return single;
  return cells;
}

CImage* Binarize(CPage& page, const CImage& current, const CImage* gray, int method, bool* made) {
  const ConversionRequest request = ConversionRequestOf(page);
  if (request.conversion == CNV_NO || request.conversion > CNV_GLOBAL) return NoImage(API_PARAMETER_ERR);
  ImagePtr result;
  // From the current image, which is at the scan's resolution, also when a deskewed gray enlargement is at hand.
  result = ScreenedByOneThreshold(page, current, request, method);
  if (!result && Failed(BinarizePageImage(&page, &current, gray, request, method, &result, made))) return nullptr;
  CImage* image = FillSlot(page, II_BW, std::move(result));
  if (image) page.SetPreprocFlags(Preproc::kAutoInversionMask | Preproc::kInverted, 0);
  return image;
}

// An enhancement that fails leaves the image as it is.
CImage* Enhance(CPage& page, ImagePtr image, Enlargement step, int allowed) {
  if (!image) return nullptr;
  if (HasRepeatedRows(image.get())) {
    SmoothContourSteps(image.get());
    return FillSlot(page, II_BW, std::move(image));
  }
  const CImage* attached = FillSlot(page, II_BW, std::move(image));
  if (!attached) return nullptr;
  if ((allowed & kAllowStrokeRepair) && GetSplittinessPage(attached).splittiness >= kBrokenStrokes) {
    BWResEnh_M(&page);
  } else if ((allowed & kAllowDoubling) && step == Enlargement::kDouble) {
    BWResEnh(&page);
  }
  Trace(LogModule::kImage, "BWResEnh: Resolution enhancement done.\n");
  return page.GetImage(II_BW);
}

CImage* Despeckled(CPage& page, CImage& current, CDespeckleWrapper* despeckler, bool high_resolution) {
  ImagePtr copy = current.Copy(), noise_map;
  if (!copy) return nullptr;
  const bool halftone = page.GetDithering();
  copy->SetParentPage(&page);
  const RECERR code = despeckler ? despeckler->Despeckle(copy.get(), &noise_map, high_resolution, halftone)
                                 : DespeckleEx(copy.get(), &noise_map, high_resolution, halftone, true);
  copy->SetParentPage(nullptr);
  if (Failed(code)) return NoImage(code);
  if (const Enlargement step = BWResEnhStep(&page); step != Enlargement::kNone) {
    return Enhance(page, std::move(copy), step, img_resenh_ena);
  }
  if (!(noise_map ? page.Attach(II_BW, std::move(copy)) : page.Attach(II_BW, &current))) return nullptr;
  page.SetNoiseMap(noise_map.release());
  return page.GetImage(II_BW);
}

CImage* FromBitonal(CPage& page, CImage& current, CDespeckleWrapper* despeckler) {
  bool high_resolution = false;
  if (WantsDespeckle(page) && IsDespeckleResolution(current, page.GetDithering(), &high_resolution)) {
    return Despeckled(page, current, despeckler, high_resolution);
  }
  page.SetNoiseMap(nullptr);
  if (const Enlargement step = BWResEnhStep(&page); step != Enlargement::kNone) {
    return Enhance(page, current.Copy(), step, kAllowDoubling | kAllowStrokeRepair);
  }
  return page.Attach(II_BW, &current) ? &current : nullptr;
}

// Detection is to see all that is printed, whatever colour is dropped out for reading.
RECERR BinarizeForDetect(CPage& page, const CImage& current, ImagePtr* owned) {
  const GrayWeights weights = ImgGetDropOutColorWeights(page);
  const auto set_weights = [&](GrayWeights chosen) {
    page.SetDropOutColorWeights(chosen.red, chosen.green, chosen.blue);
  };
  set_weights(GetRGB());
  const ScopeExit restore([&] { set_weights(weights); });

  const ConversionRequest request = ConversionRequestOf(page);
  const BinarizeOptions options = BinarizeOptionsOf(page);
  const int method = ImgGetBinarizationSecondaryModeAutoMethod(&page, request.conversion);
  if (!UsesGradientBinarizer(current, request.conversion, method, options.fast)) return ImgResult(GetBWImg(&page));
  const bool camera = page.Has(PageFlag::kCameraImage) && method != kMethodByTradeOff;
  auto quick = std::make_unique<CImage>();
  RETURN_IF_FAILED(ImgConvert2BW_1(&current, CNV_AUTO,
                                   camera ? ShadedBrightness(request.brightness) : request.brightness,
                                   request.threshold, request.res_enh, options, quick.get()));
  *owned = std::move(quick);
  return REC_OK;
}

}  // namespace

CImage* GetBWImg(CPage* page, CImage* gray, CDespeckleWrapper* despeckler, bool* made) {
  if (made) *made = true;
  if (!page) return NoImage(PAGE_NOPAGE_ERR);
  if (CImage* image = page->GetImage(II_BW)) return image;
  CImage* current = GetPreImg(page);
  if (!current) return nullptr;
  const int method = ImgGetBinarizationSecondaryModeAutoMethod(page, ConversionRequestOf(*page).conversion);
  if (method != kGbrAutoMethod && GetBGLImg(page)) return FillSlot(*page, II_BW, GetMaskImg(page));
  if (current->GetBitsPerPixel() == 1) return FromBitonal(*page, *current, despeckler);
  return Binarize(*page, *current, gray, method, made);
}

CImage* GetBWImg(CPage* page, bool* made) { return GetBWImg(page, nullptr, nullptr, made); }

RECERR GetBWImgForDetect(CPage* page, CImage** image, ImagePtr* owned) {
  owned->reset();
  *image = page->GetImage(II_BW);
  if (*image) return REC_OK;
  const CImage* current = GetPreImg(page);
  if (!current) return GetImgErrorCode();
  page->SetPreprocFlags(Preproc::kAutoInversionMask, 0);
  if (current->GetBitsPerPixel() > 1) {
    RETURN_IF_FAILED(BinarizeForDetect(*page, *current, owned));
  } else if (img_proba && !GetBGLImg(page) && current->GetResolution().cx < ImgGetEnhRes().upper) {
    *owned = current->Copy();
  }
  *image = *owned ? owned->get() : GetBWImg(page);
  return ImgResult(*image);
}

ImagePtr GetMaskImg(CPage* page) {
  const CImage *current = GetPreImg(page), *background = GetBGLImg(page);
  if (!current || !background) return NoImage(IMG_NOIMAGE_ERR);
  const int depth = current->GetBitsPerPixel();
  if (background->GetSize() != current->GetSize() || background->GetBitsPerPixel() != depth)
    return NoImage(IMG_SIZE_ERR);
  // Both pictures are read before the mask is made: a page file's damaged description is refused there, before a
  // mask of the size it claims is allocated.
  const ImageReadLock reading(*current), reading_background(*background);
  if (!reading || !reading_background) return nullptr;
  auto mask = std::make_unique<CImage>();
  if (!mask->CreateCleared(current->GetSize(), current->GetResolution(), 1)) return nullptr;
  const ImageWriteLock writing(*mask);
  if (!writing) return nullptr;
  for (int y = 0; y < mask->Height(); ++y)
    DiffMaskLine(mask->Row(y), current->Row(y), background->Row(y), mask->Width(), depth);
  return mask;
}

bool IsDespeckleResolution(const CImage& image, bool dithering, bool* high_resolution) {
  constexpr int kHighResolution = 250, kLowestForHalftones = 180;
  const auto [lower, higher] = std::minmax({image.GetResolution().cx, image.GetResolution().cy});
  *high_resolution = lower >= kHighResolution;
  // A resolution that is absent, absurd or that of a screen says nothing of the scan.
  const CPage* page = image.GetParentPage();
  const bool unknown = (page && page->GetPreprocFlags(Preproc::kDefaultResolution)) || higher < img_incorrectdpi ||
                       (lower == higher && (lower == 72 || lower == 96));
  return unknown || lower >= (dithering ? kLowestForHalftones : kHighResolution);
}

}  // namespace velmora
