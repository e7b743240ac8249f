/*
 * Carries out the host calls that erase round marks, fill areas and change the tones or colours of
 * a page's images. Page calls go through ApiCall, which takes the arguments for the trace and
 * turns the page handle into the CPage that the lambda works on. Punch holes and radio buttons
 * share CircleMarks and differ in the detector they pass. Several of the tone and fill calls first
 * open a CPageImageEdit and touch no pixels unless Begin succeeds, while others hand the page
 * straight to the worker function. kRecModifyRGBbyHLS is the exception that needs no page, as it
 * computes a single colour.
 */
#include <velmora/image_editing.h>

#include <span>
#include <vector>

#include "api/page_call.h"
#include "imaging/enhance/tones.h"
#include "page/images/page_image_edit.h"
#include "preprocess/enhance/area_fill.h"
#include "preprocess/enhance/circle_marks.h"
#include "preprocess/enhance/page_colors.h"
#include "preprocess/enhance/tones.h"
#include "support/memory.h"

using namespace velmora;

namespace {

using MarkDetector = RECERR (*)(CPage&, const RECT*, int, int, int, std::vector<RECT>&);

// Detects, erases, or both; the detected list goes to the host unless it passed no pointer for it.
RECERR CircleMarks(CPage& page, const RECT* areas, int area_count, RECT** marks, int* mark_count, unsigned flags,
                   int min_radius, int max_radius, MarkDetector detect) {
  // At least one of the two flags must be set. With kDetectMarks, `marks` and `mark_count` are
  // outputs and may be null; with kRemoveMarks alone they are inputs and both are required.
  if (!(flags & (kDetectMarks | kRemoveMarks))) return SetError(API_PARAMETER_ERR);
  if (!(flags & kDetectMarks)) {
    // Checks the host's list before a span is built on it. A count of 0 passes even with a null
    // list, whereas a count of 2 with a null list, or a count of -1, is refused.
    if (!marks || !mark_count || *mark_count < 0 || (*mark_count > 0 && !*marks)) return SetError(API_PARAMETER_ERR);
    if (!(flags & kRemoveMarks)) return REC_OK;
    // The list is only read here; it remains the host's to release.
    return EraseHoles(page, std::span<const RECT>(*marks, static_cast<size_t>(*mark_count)));
  }
  std::vector<RECT> found;
  // A failed detection returns before either output is written and before anything is erased.
  RETURN_IF_FAILED(detect(page, areas, area_count, min_radius, max_radius, found));
  if (marks) {
    // No finds give a null list, so an empty result leaves the host nothing to release. Otherwise
    // the host gets its own copy, because `found` dies with this call.
    RECT* list = found.empty() ? nullptr : CopyForCaller(std::span<const RECT>(found));
    // Running out of memory ends the call before the erasing, so the page is not changed without
    // the host learning where.
    if (!found.empty() && !list) return SetError(MEM_NOMEMORY_ERR);
    *marks = list;
  }
  // The count is reported even when the host passed no pointer for the list.
  if (mark_count) *mark_count = static_cast<int>(found.size());
  // Erases from `found`, not from the host's copy, so it also works when `marks` is null. The
  // outputs are already filled by now, so a failed erasure still leaves the host a list to
  // release.
  if (flags & kRemoveMarks) return EraseHoles(page, found);
  return REC_OK;
}

}  // namespace

RECERR kRecRemovePunchHoles(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppHoles, int* pnHoles,
                            unsigned flags, int minRadius, int maxRadius) {
  return ApiCall(sid,
                 "sid=%i, hPage=%p, pAreas=%p, nAreas=%i, ppHoles=%p, pnHoles=%p, flags=%u, minRadius=%i, maxRadius=%i",
                 sid, hPage, pAreas, nAreas, ppHoles, pnHoles, flags, minRadius, maxRadius)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        // The outputs are emptied first, so that a failed detection leaves no stale list behind.
        if ((flags & kDetectMarks) && ppHoles) *ppHoles = nullptr;
        // Tied to kDetectMarks because in a call that only removes, these pointers carry the list
        // to erase; clearing them would wipe the input before CircleMarks reads it.
        if ((flags & kDetectMarks) && pnHoles) *pnHoles = 0;
        return CircleMarks(page, pAreas, nAreas, ppHoles, pnHoles, flags, minRadius, maxRadius, DetectPunchHoles);
      });
}

RECERR kRecDetectAndRemoveRadioButtons(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppButtons,
                                       int* pnButtons, unsigned flags, int minRadius, int maxRadius) {
  return ApiCall(sid,
                 "sid=%i, hPage=%p, pAreas=%p, nAreas=%i, ppButtons=%p, pnButtons=%p, flags=%u, minRadius=%i, "
                 "maxRadius=%i",
                 sid, hPage, pAreas, nAreas, ppButtons, pnButtons, flags, minRadius, maxRadius)
      .WithPage(hPage, [&](CPage& page) {
        return CircleMarks(page, pAreas, nAreas, ppButtons, pnButtons, flags, minRadius, maxRadius, DetectRadioButtons);
      });
}

RECERR kRecFillRect(int sid, HPAGE hPage, IMAGEINDEX ROIlocation, const RECT* pROIs, uint8_t red, uint8_t green,
                    uint8_t blue, int nROIs) {
  return ApiCall(sid,
                 KernelCallSite("sid=%i, hPage=%p, ROIlocation=%i, pROIs=%p, red=%u, green=%u, blue=%u, nROIs = %i"),
                 sid, hPage, ROIlocation, pROIs, red, green, blue, nROIs)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        // `edit` lives until the lambda returns, so it spans the whole fill. If Begin fails, its
        // code is returned and no pixel is filled.
        RETURN_IF_FAILED(edit.Begin(page, true));
        return ImgFillRect(page, ROIlocation, pROIs, nROIs, red, green, blue);
      });
}

RECERR kRecFillImgArea(int sid, HPAGE hPage, const RECT* pArea, unsigned color, unsigned flags) {
  return ApiCall(sid, "sid=%i, hPage=%p, pArea=%p, color=0x%x, flags=%u", sid, hPage, pArea, color, flags)
      .WithPage(hPage, [&](CPage& page) { return FillImgArea(page, pArea, color, flags); });
}

RECERR kRecDropOutColor(int sid, HPAGE hPage, DROPOUTCOLOR Color, const RECT* pColorROI, IMAGEINDEX ROIlocation) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, Color=0x%x, pColorROI=%p,ROIlocation=%i"), sid, hPage, Color,
                 pColorROI, ROIlocation)
      .NeedsFirst(pColorROI != nullptr)
      .WithPage(hPage, [&](CPage& page) {
        // pColorROI is dereferenced without a check at this point, which relies on the NeedsFirst
        // condition above; removing that would let a null pointer through.
        return ImgDropOutColor(page, static_cast<DropoutColor>(Color), *pColorROI, ROIlocation, {});
      });
}

RECERR kRecEnhanceWhiteboardImg(HPAGE hPage) {
  return ApiCall("hPage=%p", hPage).WithPage(hPage, [](CPage& page) { return ImgEnhanceWhiteboard(page); });
}

RECERR kRecModifyBrightnessContrast(int sid, HPAGE hPage, int Brightness, int Contrast, RECT* pROIs, int nROIs) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, Brightness=%i, Contrast=%i, pROIs=%p, nROIs=%i"), sid, hPage,
                 Brightness, Contrast, pROIs, nROIs)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        // The image is fixed to II_CURRENT, so the host chooses the areas but not the image they
        // apply to.
        return SetImgBrightnessContrast(page, Brightness, Contrast, pROIs, nROIs, II_CURRENT);
      });
}

RECERR kRecModifyHueSaturation(int sid, HPAGE hPage, int Hue, int Saturation, int Lightness, RECT* pROIs, int nROIs) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, Hue=%i, Saturation=%i, Lightness=%i, pROIs=%p, nROIs=%i"), sid,
                 hPage, Hue, Saturation, Lightness, pROIs, nROIs)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        // Hue, saturation and lightness go on as the host gave them; no range is checked in this
        // call.
        return SetImgHueSaturation(page, Hue, Saturation, Lightness, pROIs, nROIs, II_CURRENT);
      });
}

unsigned kRecModifyRGBbyHLS(int sid, unsigned rgb, int hue, int saturation, int lightness) {
  // A colour is worked out without any collection, so an id that names none is not refused; the colour never sets the
  // top bit that marks a failure.
  return ApiCall(KernelCallSite("sid=%i, rgb=0x%x, hue=%i, saturation=%i, lightness=%i,"), sid, rgb, hue, saturation,
                 lightness)
      .Run([&] { return ModifyRGBbyHLS(rgb, hue, saturation, lightness); });
}

RECERR kRecModifyBinarizationBrightness(int sid, HPAGE hPage, int NewLevel, RECT* pROIs, int nROIs,
                                        IMAGEINDEX ROIlocation) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, NewLevel=%i, pROIs=%p, nROIs = %i, ROIlocation=%i"), sid, hPage,
                 NewLevel, pROIs, nROIs, ROIlocation)
      .WithPage(hPage,
                [&](CPage& page) { return SetImgBinarizationBrightness(page, NewLevel, pROIs, nROIs, ROIlocation); });
}

RECERR kRecRemoveRedEye(HPAGE hPage, const RECT* pRect) {
  return ApiCall("hPage=%p, pRect=%p", hPage, pRect).WithPage(hPage, [&](CPage& page) {
    const RECERR result = ImgRemoveRedEye(page, pRect);
    // A wrong bit depth is still returned to the host, but by way of Unrecorded; other results
    // pass straight through.
    return result == IMG_BITSPERPIXEL_ERR ? ApiCall::Unrecorded(result) : result;
  });
}
