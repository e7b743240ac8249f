#include "preprocess/auto_invert.h"

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/inverse_print.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"

namespace velmora {
namespace {

void NoteInversionTest(CPage& page, bool inverted) {
  const uint32_t state = page.GetPreprocFlags(Preproc::kAutoInversionMask);
  const bool stands_inverted = (state == Preproc::kAutoInversionApplied) != inverted;
  page.SetPreprocFlags(Preproc::kAutoInversionMask,
                       stands_inverted ? Preproc::kAutoInversionApplied : Preproc::kAutoInversionChecked);
}

}  // namespace

bool ImageAutoInvertRect(CPage* page, const RECT* rect, bool also_current) {
  CImage* current = GetPreImg(page);
  const CImage* bw = current ? GetBWImg(page) : nullptr;
  if (!bw) return false;
  const bool whole_page = !rect || *rect == current->Bounds();
  RECT tested = bw->Bounds();
  if (!whole_page && !SetImgErrorCodeB(page->TransPre2Ocr(*rect, tested))) return false;
  tested = Intersection(tested, bw->Bounds());

  bool inverse = false;
  if (!ImageIsInverse(bw, &tested, &inverse)) return false;
  if (inverse) {
    // This also parts the black-and-white image from the current one, if they are the same.
    if (!page->DropImageAfter(II_BW)) return false;
    if (also_current && !ImageInvert(current, rect)) return false;
    if (!ImageInvert(page->GetImage(II_BW), &tested)) return false;
  }
  if (!whole_page) return true;
  if (inverse && !also_current) page->SetInversion(!page->GetInversion());
  NoteInversionTest(*page, inverse);
  return true;
}

RECERR ImageAutoInvertZone(CPage* page, int zone) {
  if (!page || !page->OCRZone(zone)) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage* image = GetOCRImg(page);
  if (!image) return GetImgErrorCode();
  std::vector<RECT> rects;
  int64_t black = 0, area = 0;
  for (const RECT& rect : page->OCRZone(zone)->Rects()) {
    if (!IsOverlapRects(rect, image->Bounds())) continue;
    rects.push_back(Intersection(rect, image->Bounds()));
    uint32_t pixels[2];
    if (image->GetBitsPerPixel() != 1) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
    if (!ImageHistogram(image, &rects.back(), pixels)) return GetImgErrorCode();
    black += pixels[1];
    area += Area(rects.back());
  }
  if (black <= area / 10) return REC_OK;

  int inverse_lead = 0;
  for (const RECT& rect : rects) {
    LetterCounts counts;
    if (!CountLetterLikeObjects(image, &rect, &counts)) return GetImgErrorCode();
    inverse_lead += counts.inverted - counts.normal;
  }
  if (inverse_lead <= 0) return REC_OK;
  return ImgResult(std::ranges::all_of(rects, [&](const RECT& rect) {
    CImage turned;
    return InvertPrintArea(*image, rect, &turned) && image->nsW32_CopyRect(&rect, &turned, nullptr);
  }));
}

RECERR ImageAutoInvertZones(CPage* page) {
  if (!page) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!GetOCRImg(page)) return GetImgErrorCode();
  for (int i = 0; i < page->OCRZoneCount(); ++i) {
    const CZone& zone = *page->OCRZone(i);
    const FILLINGMETHOD method = zone.fm == FM_DEFAULT ? sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>() : zone.fm;
    if ((zone.type == ZT_FLOW || zone.type == ZT_TABLE) && method == FM_PLIXFONT) {
      RETURN_IF_FAILED(ImageAutoInvertZone(page, i));
    }
  }
  return REC_OK;
}

}  // namespace velmora
