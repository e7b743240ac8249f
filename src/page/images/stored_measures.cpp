/*
 * Reads five values off a page into a plain struct and writes such a struct back while holding the
 * page's lock, calling OnPageChanged once, after the last value is in place.
 */
#include "page/images/stored_measures.h"

#include "page/page_state.h"

namespace velmora {

StoredMeasures GetStoredMeasures(const CPage& page) {
  return {page.GetSlope(), page.GetActSlope(), page.GetRotation(), page.GetEnhRatePre2Ocr(),
          page.GetPreprocFlags(Preproc::kAll)};
}

void SetStoredMeasures(CPage& page, const StoredMeasures& measures) {
  const PageLock lock(page);
  PageMeasures& own = page.State().measures;
  own.slope = measures.slope;
  own.actual_slope = measures.actual_slope;
  own.rotation = measures.rotation;
  own.enhancement_rate = measures.enhancement_rate;
  page.SetPreprocFlags(Preproc::kAll, measures.preproc_flags);
  page.OnPageChanged();
}

}  // namespace velmora
