// The connected objects of an image, found without a label image: a run that touches nothing above it starts a walk
// round its outline, which tells whether it is the object's first, unless an earlier walk went past it. Objects come in
// the raster order of their first pixels. A null `area` is the whole image; what lies outside it is background.
#pragma once

#include <span>
#include <vector>

#include "image/contour/chain_code.h"
#include "image/kernels/bit_words.h"
#include "support/function_ref.h"

namespace velmora {

class CImage;
class WorkerTeam;

struct ImageObject {
  RECT box;
  POINT start;  // the leftmost pixel of its top row
  int steps;    // the length of its outer outline in pixel edges
};

// Returns true to go on and false to stop. It runs on the calling thread, under the image's read lock.
using ObjectVisitor = FunctionRef<bool(const ImageObject&)>;

// These return true when the whole area was scanned, and false when the visitor stopped them or, with the image error
// set, after a failure.

// The 8-connected black objects of a 1-bit image; large areas are searched in parallel.
bool ImageSegmentation(const CImage* image, const RECT* area, ObjectVisitor visitor);
// Those no wider and no higher than `max_size`.
bool ImageSegmentation(const CImage* image, const RECT* area, int max_size, ObjectVisitor visitor);
// The same objects on the calling thread alone, each found as the scan comes to it: a visitor that has seen enough
// spares the rest of a large area.
bool ImageSegmentationOnThisThread(const CImage* image, const RECT* area, ObjectVisitor visitor);
// The 4-connected white regions.
bool ImageSegmentation0(const CImage* image, const RECT* area, ObjectVisitor visitor);
// The 8-connected objects of an 8-bit image that are darker than `threshold`.
bool ImageSegmentationGray(const CImage* image, const RECT* area, uint8_t threshold, ObjectVisitor visitor);
// The black objects, or the white regions, of a bare bitmap, on this thread alone.
bool SegmRowLoop(ConstPixelRows bits, const RECT& area, ObjectVisitor visitor);
bool SegmWhiteRowLoop(ConstPixelRows bits, const RECT& area, ObjectVisitor visitor);

// What ImageSegmentation would report, as a list.
bool SegmCollectBands(const CImage* image, const RECT* area, std::vector<ImageObject>& objects);

// A quick sample: the black objects that reach one of every `row_step` rows, and whose outline is shorter than
// `max_steps` (0: about eight inches).
struct SampledObject {
  RECT box;
  POINT start;  // its leftmost pixel in the first sampled row that it reaches
  int area;     // the pixels inside its outer outline
};
bool ImageSegmentationStep(const CImage* image, const RECT* area, int row_step, unsigned max_steps,
                           FunctionRef<bool(const SampledObject&)> visitor);
// The same on a team, whose members call the visitor side by side and in no fixed order; false stops only that member.
bool ImageSegmentationStepMT(const CImage* image, const RECT* area, int row_step, unsigned max_steps, WorkerTeam& team,
                             FunctionRef<bool(const SampledObject&, int member)> visitor);

// The 4-connected black (Segment04: white) objects within the two limits, each with its outline. Return
// API_INTERNAL_ERR when the visitor stops them.
struct ObjData {
  RECT box;
  POINT start;
  int area;                          // holes included
  std::span<const ChainCode> chain;  // from `start`; valid only during the call
};
using ObjDataVisitor = FunctionRef<bool(const ObjData&)>;
RECERR Segment4(const CImage* image, const RECT* area, int max_size, int max_length, ObjDataVisitor visitor);
RECERR Segment04(const CImage* image, const RECT* area, int max_size, int max_length, ObjDataVisitor visitor);

}  // namespace velmora
