// Whole rows mapped through a built page-shape model. Each thread prepares a record of its own once and then maps any
// rows with it, fastest in increasing order. The spans last until the record's next use.
#pragma once

#include <span>
#include <vector>

#include "geometry/page_shape/page_shape.h"

namespace velmora {

// The buffers and the search position of one thread.
struct RowMapScratch {
  std::vector<double> along, heights;  // for rows that are not one of the model's lines
  Polyline curve;
  std::vector<double> arc, slopes;
  int lastRow = -1, lastLine = -1;
};

// The point of the curved page for each position of a straightened row; straightLength of them.
struct ShapeRowMap : RowMapScratch {
  std::span<const double> x, y;
};

// The straightened position and the y of the curve that starts in a row, for each column of the page.
struct ForwardRowMap : RowMapScratch {
  std::span<const double> s, y;
};

// A row between two lines follows a blend of them, and one above or below all lines the nearest. A model without lines
// maps every row to itself.
void PrepareInverseRow(const CPageShapeInfo& model, ShapeRowMap& map);
void MapDestRow(const CPageShapeInfo& model, int row, ShapeRowMap& map);

// False when the forward maps are not built.
bool PrepareForwardRow(const CPageShapeInfo& model, ForwardRowMap& map);
bool MapSourceRow(const CPageShapeInfo& model, int row, ForwardRowMap& map);

// The curve between the line `upper` and the next that starts in `row`.
void BlendPairs(const CPageShapeInfo& model, size_t upper, int row, Polyline& curve);

}  // namespace velmora
