/*
 * Restores faint contours that binarization lost. ContourEdgeMap marks gray steps in the source, a
 * second mask collects the places to spare, and what remains of the edges is added to the
 * binarized image.
 */
#include "preprocess/protect_contours.h"

#include <cstdlib>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "image/image_rows.h"
#include "imaging/filters/morphology.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"

namespace velmora {
namespace {

// The difference of neighbouring grays above which they make a contour.
INT_THRESHOLD img_load_PDFcontourdiff("img_load_PDFcontourdiff", 5);

constexpr int kContourReach = 3;
constexpr int kTextMargin = 30;

bool ContourEdgeMap(const CImage& gray, CImage& edges) {
  const ImageReadLock reading(gray);
  if (!reading || !edges.CreateCleared(gray.GetSize(), gray.GetResolution(), 1)) return false;
  const int limit = img_load_PDFcontourdiff;
  for (int y = 0; y + 1 < gray.Height(); ++y) {
    const uint8_t *row = gray.Row(y), *below = gray.Row(y + 1);
    uint8_t* out = edges.Row(y);
    for (int x = 0; x + 1 < gray.Width(); ++x) {
      const auto is_step = [&](int neighbour) {
        // The neighbour must also differ from the pixel diagonally below. At a limit of 5, a gray
        // of 100 beside 110 counts if the diagonal is 112, but not if it is 110.
        return std::abs(row[x] - neighbour) > limit && neighbour != below[x + 1];
      };
      if (is_step(row[x + 1]) || is_step(below[x])) out[x / 8] |= 0x80 >> x % 8;
    }
  }
  ImgDilatation8N(&edges, kContourReach);
  return true;
}

}  // namespace

RECERR BuildTextProtectMask(const CPage* page, const CImage& gray, CImage& bits) {
  // `spared` starts as a copy of the ink, which is then widened so that contours do not thicken
  // the strokes.
  CImage edges, spared;
  if (!RequireDepth(gray, {8}) || !ContourEdgeMap(gray, edges) || !spared.GetImageArea(&bits, nullptr))
    return GetImgErrorCode();
  RETURN_IF_FAILED(ImgDilatation4(&spared));
  if (page && page->isTextualPdf()) {
    for (const RECT& text : page->GetPdfInfo()->character_boxes) {
      const RECT area = Intersection(Inflate(text, kTextMargin, kTextMargin), bits.Bounds());
      if (!IsEmpty(area)) spared.nsW32_SetRect(&area);
    }
  }
  ImgDilatation8N(&spared, kContourReach);
  // `bits` is written by the last operation only, which is why earlier failures leave it
  // unchanged.
  return ImgResult(NandImgs(&edges, &spared) && OrImgs(&bits, &edges));
}

}  // namespace velmora
