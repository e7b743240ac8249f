// Single points through a built page-shape model, both ways: from the straightened page to the curved one, as the
// image warp takes its pixels, and back from the curved page to where its point lies once straightened.
#pragma once

#include <map>
#include <vector>

#include "geometry/page_shape/row_maps.h"
#include "geometry/transform/plane.h"

namespace velmora {

// Keeps the rows that it has mapped, so that many points of one area cost few rows. One object serves one thread.
class ShapePointMap {
 public:
  explicit ShapePointMap(const CPageShapeInfo& model) : model_(model) { PrepareInverseRow(model_, scratch_); }

  // The point of the curved page from which the straightened page takes its pixel at `straight`, blended between the
  // neighbouring rows and positions.
  CTPoint Curved(CTPoint straight);
  // The inverse: the straightened point whose pixel comes from `curved`. The maps move a page by a few line heights
  // at most and change slowly, so a walk that corrects a guess by what it misses settles within a few steps.
  CTPoint Straightened(CTPoint curved);

 private:
  struct MappedRow {
    std::vector<double> x, y;
  };
  const MappedRow& Row(int row);

  const CPageShapeInfo& model_;
  ShapeRowMap scratch_;
  std::map<int, MappedRow> rows_;
};

}  // namespace velmora
