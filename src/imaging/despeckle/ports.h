// What despeckling needs of the page that holds an image. Without the port an image counts as having no page, and a run
// has no second stage.
#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

enum class SpeckVerdict { kClean, kNoisy, kHalftone };

class DespecklePagePort {
 public:
  struct Facts {
    int trade_off;
    IMG_ROTATE rotation;
    bool known_clean;
    IMG_RESENH enhancement;  // of a 1-bit image
  };
  virtual Facts FactsOf(const CPage& page) const = 0;
  virtual void Record(CPage& page, SpeckVerdict verdict) const = 0;
  virtual RECERR RunSecondStage(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map) const = 0;

 protected:
  ~DespecklePagePort() = default;
};

// Written only while the library starts.
const DespecklePagePort*& DespecklePages();

// The page may be null.
DespecklePagePort::Facts DespeckleFactsOf(const CPage* page);
void RecordSpeckVerdict(CPage* page, SpeckVerdict verdict);

}  // namespace velmora
