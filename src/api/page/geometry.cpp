#include <velmora/geometry.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "api/page_call.h"
#include "core/settings/keys/image.h"
#include "page/images/image_slots.h"
#include "page/images/page_geometry.h"
#include "page/images/page_image_edit.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/deskew/page_warp.h"
#include "preprocess/deskew3d/deskew3d.h"
#include "preprocess/enhance/reshape.h"

using namespace velmora;

RECERR kRecDetectImgSkew(int sid, HPAGE hPage, int* pSlope, IMG_ROTATE* pImgRotate) {
  return ApiCall(sid, "sid=%i, hPage=%p, pSlope=%p, pImgRotate=%p", sid, hPage, pSlope, pImgRotate)
      .Needs(pSlope && pImgRotate)
      .WithPage(hPage, [&](CPage& page) {
        const RECERR result = ImgDetectSkew(page, pSlope, pImgRotate);
        ApiCall::Detail("Slope=%i, ImgRotate=%i", *pSlope, *pImgRotate);
        return result;
      });
}

RECERR kRecRotateImg(int sid, HPAGE hPage, IMG_ROTATE ImgRotation) {
  ApiCall call(sid, "sid=%i, hPage=%p, ImgRotation=%i", sid, hPage, ImgRotation);
  if (ImgRotation == ROT_NO) return call.Run([] {});
  return call.WithPage(hPage, [&](CPage& page) { return ImgRotate(page, ImgRotation); });
}

RECERR kRecDeskewImg(int sid, HPAGE hPage, int ImgSlope) {
  return ApiCall(sid, "sid=%i, hPage=%p, ImgSlope=%i", sid, hPage, ImgSlope).WithPage(hPage, [&](CPage& page) {
    return ImgDeskew(page, ImgSlope);
  });
}

RECERR kRecDeskewImgByAngle(int sid, HPAGE hPage, double angle) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, angle=%g"), sid, hPage, angle)
      .WithPage(hPage, [&](CPage& page) { return ImgDeskew(page, angle); });
}

RECERR kRecCropImg(int sid, HPAGE hPage, const RECT* pROI, IMAGEINDEX ROIlocation) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, pROI=%p, ROIlocation=%i"), sid, hPage, pROI, ROIlocation)
      .NeedsFirst(pROI != nullptr)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        return ImgCrop(page, *pROI, ROIlocation);
      });
}

RECERR kRecModifyResolution(int sid, HPAGE hPage, double Ratio) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, Ratio=%g"), sid, hPage, Ratio)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        return ImgModifyResolution(page, Ratio);
      });
}

RECERR kRec3DDeskewImg(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) -> RECERR {
    CPageImageEdit edit;
    RETURN_IF_FAILED(edit.Begin(page, true));
    int slope = 0;
    return Img3DDeskew(page, !sts_ImgDeskew3DEnablePerspectiveCorrection, &slope);
  });
}

RECERR kRecTransformImgByMatrix(int sid, HPAGE hPage, const SIZE* newsize, const double* matrix) {
  constexpr int kScale = 8;
  const bool usable = matrix && matrix[kScale] != 0 &&
                      std::all_of(matrix, matrix + kScale + 1, [](double m) { return std::isfinite(m); });
  // The trace shows the coefficients; a missing matrix, which is refused, shows as such.
  std::array<double, kScale + 1> shown{};
  if (matrix) std::copy_n(matrix, shown.size(), shown.begin());
  return ApiCall(sid,
                 matrix ? "sid=%i, hPage=%p, newsize=%p, matrix=%e,%e,%e,%e,%e,%e,%e,%e,%e"
                        : "sid=%i, hPage=%p, newsize=%p, matrix=%p",
                 sid, hPage, newsize, matrix ? FormatArg(shown[0]) : FormatArg(matrix), shown[1], shown[2], shown[3],
                 shown[4], shown[5], shown[6], shown[7], shown[8])
      .Needs(usable)
      .WithPage(hPage, [&](CPage& page) {
        TransformMatrix normalised;
        std::transform(matrix, matrix + kScale, normalised.begin(), [&](double m) { return m / matrix[kScale]; });
        return Img3DDeskew(page, newsize, normalised.data(), false);
      });
}

RECERR kRecTransformImgByPoints(int sid, HPAGE hPage, const SIZE* newsize, const POINT* pOriginal,
                                const POINT* pTransformed, int nPoints) {
  return ApiCall(sid, "sid=%i, hPage=%p, newsize=%p, pOriginal=%p, pTransformed=%p,nPoints=%i", sid, hPage, newsize,
                 pOriginal, pTransformed, nPoints)
      .Needs(pOriginal && pTransformed && nPoints > 0)
      .WithPage(hPage, [&](CPage& page) {
        return Image3DTransformP(page, newsize, {pOriginal, pOriginal + nPoints},
                                 {pTransformed, pTransformed + nPoints});
      });
}

RECERR kRecSetImgResolution(HPAGE hPage, SIZE DPI) {
  constexpr int kLowestUsual = 75, kHighestUsual = 2400;
  return ApiCall(KernelCallSite("hPage=%p, DPI.cx=%d, DPI.cy=%d"), hPage, DPI.cx, DPI.cy)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        const auto [lower, higher] = std::minmax(DPI.cx, DPI.cy);
        if (!page.GetImage(II_CURRENT)) return IMG_NOIMAGE_ERR;
        if (lower < 1) return API_PARAMETER_ERR;
        page.SetPreprocFlags(Preproc::kDefaultResolution, 0);
        page.SetPageFlag(PageFlag::kResolutionChanged, false);
        page.SetImgResolution(DPI, false);
        return SetError(lower < kLowestUsual || higher > kHighestUsual ? IMG_DPI_WARN : REC_OK);
      });
}

RECERR kRecTransformCoordinates(HPAGE hPage, IMAGEINDEX iiDst, IMAGEINDEX iiSrc, int nP, POINT* pPoint) {
  return ApiCall("hPage=%p, iiDst=%i, iiSrc=%i, nP=%i, pPoint=%p", hPage, iiDst, iiSrc, nP, pPoint)
      .Needs(nP == 0 || (nP > 0 && pPoint))
      .Needs(IsImageSlot(iiDst) && IsImageSlot(iiSrc))
      .WithPage(hPage, [&](CPage& page) {
        const RECERR result = ImgTransformPoints(page, iiDst, iiSrc, pPoint, nP);
        if (nP > 0) ApiCall::Detail("Point={%i,%i}", pPoint->x, pPoint->y);
        return result;
      });
}
