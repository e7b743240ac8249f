// Drawing a page into a debug window.
#include "core/tools/debug_window.h"
#include "image/image.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kWindowLeft = 100;
constexpr int kWindowFlags = 17;
constexpr float kLabelSize = 30;
constexpr MW_COLOR kPlainColor = 1;

template <size_t kCount>
MW_COLOR Pick(const std::array<MW_COLOR, kCount>& colors, int kind, MW_COLOR otherwise) {
  // A negative kind becomes a huge size_t, so this one comparison turns away both ends of the
  // range. ColorOfLine has five colours: style 4 gives 17, while style 5 or -1 gives the fallback,
  // 2.
  return static_cast<size_t>(kind) < kCount ? colors[kind] : otherwise;
}

MW_COLOR ColorOfZone(ZONETYPE type) { return Pick(std::array{7, 6, 5, 4, 4, 4, 19, 3, 8}, type, 4); }
MW_COLOR ColorOfLine(RLSTYLE style) { return Pick(std::array{19, 7, 8, 3, 17}, style, 2); }
MW_COLOR ColorOfBorder(RLSTYLE style) { return Pick(std::array{6, 8}, style, 17); }

void DrawSegment(MANWIN& window, POINT from, POINT to) {
  window.move(static_cast<float>(from.x), static_cast<float>(from.y));
  window.draw(static_cast<float>(to.x), static_cast<float>(to.y));
}

void DrawOutline(MANWIN& window, std::span<const POINT> corners) {
  // The modulo closes the outline: with four corners, i = 3 draws from corner 3 back to corner 0.
  // An empty span draws nothing, as the loop body with its modulo is not reached.
  for (size_t i = 0; i < corners.size(); ++i) DrawSegment(window, corners[i], corners[(i + 1) % corners.size()]);
}

// From each corner to the next runs the left, top, right and bottom side.
std::array<POINT, 4> CornersOf(const RECT& r, POINT origin = {}) {
  const int left = origin.x + r.left, top = origin.y + r.top, right = origin.x + r.right, bottom = origin.y + r.bottom;
  return {{{left, bottom}, {left, top}, {right, top}, {right, bottom}}};
}

// Sets the pen as well as the text colour. The outline or line that a caller draws next takes its
// colour from here, so the label has to come first.
void Label(MANWIN& window, MW_COLOR color, POINT place, int index) {
  window.pen_color(color);
  window.text_color(color);
  window.textf(static_cast<float>(place.x), static_cast<float>(place.y), "%d", index);
}

void DrawCells(MANWIN& window, const CZone& zone) {
  for (const CTableCell& cell : zone.table->Cells()) {
    // Cell rectangles count from the zone's top left corner: a cell with left 20 in a zone with
    // left 100 is drawn at 120.
    const std::array<POINT, 4> corners = CornersOf(cell.rect, {zone.rect.left, zone.rect.top});
    for (size_t side = 0; side < corners.size(); ++side) {
      // The sides of CornersOf and the entries of borderStyle are matched by index, so both must
      // keep the order left, top, right, bottom.
      window.pen_color(ColorOfBorder(cell.borderStyle[side]));
      DrawSegment(window, corners[side], corners[(side + 1) % corners.size()]);
    }
  }
}

void DrawZones(MANWIN& window, const ZoneVector& zones) {
  for (int i = 0; i < std::ssize(zones); ++i) {
    const CZone* zone = zones[i].get();
    // An empty slot is skipped but still counted, so a label is the zone's index in the vector.
    if (!zone) continue;
    Label(window, ColorOfZone(zone->type), {zone->rect.left, zone->rect.top}, i);
    DrawOutline(window, zone->GetNodeArray());
    // The cells come after the outline, so their border colours cover it where the two meet.
    if (zone->table) DrawCells(window, *zone);
  }
}

void DrawLines(MANWIN& window, std::span<const RLINE> lines) {
  for (int i = 0; const RLINE& line : lines) {
    Label(window, ColorOfLine(line.style), {line.x1, line.y1}, i++);
    DrawSegment(window, {line.x1, line.y1}, {line.x2, line.y2});
  }
}

void DrawFrames(MANWIN& window, std::span<const CELL_INFO> frames) {
  for (int i = 0; const CELL_INFO& frame : frames) {
    Label(window, kPlainColor, {frame.rect.left, frame.rect.top}, i++);
    DrawOutline(window, CornersOf(frame.rect));
  }
}

}  // namespace

MANWIN* CPage::Display(const char* title, IMAGEINDEX ii, unsigned what) const {
  CImage* image = GetImage(ii);
  if (!image) return nullptr;
  MANWIN* window = MANWIN::create_window(title, kWindowLeft, 0, 0, 0, 0, 0, static_cast<float>(image->Width()),
                                         static_cast<float>(image->Height()), kWindowFlags);
  if (!window) return nullptr;
  // The image is read before the page is locked, because a thread that holds a page may not wait
  // for its images. If the read lock is not obtained, the window stays without the bitmap but
  // still gets the zones, lines and frames.
  if (const ImageReadLock reading(*image); reading) {
    window->image(0, 0, image->Width(), image->Height(), image->GetBitsPerPixel(), image->GetBitmap());
  }
  window->pen_color(kPlainColor);
  window->text_size(kLabelSize);

  const PageLock lock(*this);
  if (what & kShowUserZones) DrawZones(*window, UserZones());
  if (what & kShowOcrZones) DrawZones(*window, OCRZones());
  if (what & kShowLines) DrawLines(*window, Lines());
  if (what & kShowFrames) DrawFrames(*window, Frames());
  window->update();
  return window;
}

}  // namespace velmora
