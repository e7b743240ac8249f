// How many tiles of a tiling pattern a device is asked to draw.
#pragma once

namespace velmora::pdfread {

// Whether a tiling pattern spans more tiles, columns x0 to x1 and rows y0 to y1, than the page has pixels. Not one of
// them could be seen, and where a device does not tile a pattern itself Poppler draws each tile in turn: a pattern a
// thousandth of a point wide held a page for hours.
inline bool MoreTilesThanPixels(int x0, int y0, int x1, int y1, double page_pixels) {
  return (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0) > page_pixels;
}

}  // namespace velmora::pdfread
