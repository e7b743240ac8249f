// The exported calls of preprocessing.
#include <velmora/preprocessing.h>

#include <algorithm>
#include <atomic>

#include "api/page_call.h"
#include "core/settings/dump.h"
#include "core/settings/keys/times.h"
#include "engine/worker.h"
#include "page/diagnostics/memory_layout.h"
#include "page/images/page_image_settings.h"
#include "preprocess/enhance/page_colors.h"
#include "preprocess/preprocess.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"

using namespace velmora;

namespace {

RECERR PreprocessTimed(CPage& page) {
  DumpAllSettings("preproc");
  LogMemoryLayout("Prep", &page);
  const TimedStep time(sts_TimesPreprocess);
  const RECERR result = RunOcrJob(JobKind::kPreprocessing, page, [&page] { return ImgPreprocess(page); });
  if (SessionRecord* session = SessionData(RmGetSID())) {
    Statistic(*session, &STATISTIC::iPreprocTime) += time.Elapsed();
  }
  return result;
}

PREPROC_INFO PreprocessInfoOf(CPage& page) {
  IMG_ROTATE rotation = ROT_AUTO;
  int slope = 0, fax_corrected = 0, inverted = 0;
  ImgAskRotation(&page, &rotation);
  ImgAskSlope(&page, &slope);
  ImgAskFaxCorrection(&page, &fax_corrected);
  ImgAskInversion(&page, &inverted);

  PREPROC_INFO info = {.Rotation = rotation, .Slope = slope, .Flags = 0, .Matrix = {}};
  if (fax_corrected) info.Flags |= PREPROC_INFO_FAXCORRECTION;
  if (inverted) info.Flags |= PREPROC_INFO_INVERSION;
  if (page.GetPreprocFlags(Preproc::k3DDeskewDone)) info.Flags |= PREPROC_INFO_3DDESKEW;
  if (page.Has(PageFlag::k3DDeskewApplied)) info.Flags |= PREPROC_INFO_WARPED;
  if (page.Has(PageFlag::kDespeckled)) info.Flags |= PREPROC_INFO_DESPECKLED;
  const double* matrix = page.GetTransformMatrix();
  for (size_t i = 0; i < sizeof info.Matrix / sizeof(double); ++i) info.Matrix[i] = matrix[i];
  return info;
}

}  // namespace

RECERR kRecPreprocessImg(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).NeedsCollection().WithPage(hPage, PreprocessTimed);
}

RECERR kRecGetPreprocessInfo(HPAGE hPage, PREPROC_INFO* pPreprocInfo) {
  return ApiCall("hPage=%p, pPreprocInfo=%p", hPage, pPreprocInfo).WithPage(hPage, [&](CPage& page) {
    RequirePointers(pPreprocInfo);
    *pPreprocInfo = PreprocessInfoOf(page);
    // The latest answer on record is this success, for a host that peeks at it.
    return SetError(REC_OK);
  });
}

RECERR kRecDetectDropoutColorWeights(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int* pwRed,
                                     int* pwGreen, int* pwBlue) {
  return ApiCall(sid, "sid=%i,hPage=%p,iiImg=%i,pRect=%p,pwRed=%p,pwGreen=%p,pwBlue=%p", sid, hPage, iiImg, pRect,
                 pwRed, pwGreen, pwBlue)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(pwRed, pwGreen, pwBlue);
        GrayWeights weights;
        const RECERR result = ImgDetectDropoutColorWeights(page, iiImg, pRect, &weights);
        RETURN_IF_FAILED(result);
        *pwRed = weights.red, *pwGreen = weights.green, *pwBlue = weights.blue;
        ApiCall::Detail("wRed=%i,wGreen=%i,wBlue=%i", *pwRed, *pwGreen, *pwBlue);
        return result;
      });
}
