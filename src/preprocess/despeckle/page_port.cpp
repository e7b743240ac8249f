/*
 * Connects image despeckling to the page: it reads the page's facts, writes the verdict back to
 * its flags and forwards the second stage to DespeckleWithNoiseMap.
 */
#include "preprocess/despeckle/page_port.h"

#include "imaging/despeckle/ports.h"
#include "page/page.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/despeckle/second_stage.h"

namespace velmora {
namespace {

class DespeckledPages final : public DespecklePagePort {
  Facts FactsOf(const CPage& page) const override {
    return {.trade_off = page.GetTradeOff(),
            .rotation = page.GetRotation(),
            .known_clean = page.GetPreprocFlags(Preproc::kDespeckleMask) == Preproc::kNoSpecks,
            .enhancement = GetPageResEnhBW(page)};
  }

  void Record(CPage& page, SpeckVerdict verdict) const override {
    // Any verdict but kClean, a halftone included, is stored as kSpecksRemoved; FactsOf later
    // reports only kNoSpecks as known clean.
    page.SetPreprocFlags(Preproc::kDespeckleMask,
                         verdict == SpeckVerdict::kClean ? Preproc::kNoSpecks : Preproc::kSpecksRemoved);
    if (verdict == SpeckVerdict::kHalftone) page.SetPageFlag(PageFlag::kDespeckled, true);
  }

  RECERR RunSecondStage(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map) const override {
    return DespeckleWithNoiseMap(state, image, noise_map);
  }
};

}  // namespace

void InstallDespecklePagePort() {
  // Static, because the stored pointer must outlive this call.
  static constexpr DespeckledPages pages;
  DespecklePages() = &pages;
}

}  // namespace velmora
