/*
 * Compares the area of text running across, up and down a page, and picks a quarter turn when one
 * of the turned directions outweighs the rest. For that turn it copies the zones, rules and frames
 * onto a temporary page, turned, and runs the usual detection there. Only zone indexes come back,
 * so the page itself stays as it was.
 */
#include "layout/order/turned_page.h"

#include <velmora/page.h>

#include <array>
#include <cstdint>
#include <memory>

#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/image.h"
#include "layout/order/page_nodes.h"
#include "page/images/new_page.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// The ways text can run on the page.
enum class Run { kAcross, kUpward, kDownward };

std::optional<Run> RunOf(ZONETYPE type) {
  switch (type) {
    case ZT_FLOW:
    case ZT_TABLE: return Run::kAcross;
    case ZT_LEFTTEXT: return Run::kUpward;
    case ZT_RIGHTTEXT: return Run::kDownward;
    default: return std::nullopt;
  }
}

// On the turned page the turned text reads across, and the text that read across runs the other way.
ZONETYPE TypeOnTurnedPage(ZONETYPE type, IMG_ROTATE turn) {
  // The type has to turn with the box, because the ordering accepts only ZT_FLOW zones as
  // captions, running heads and feet. Tables and pictures keep their type.
  const ZONETYPE upright = turn == ROT_LEFT ? ZT_RIGHTTEXT : ZT_LEFTTEXT;
  const ZONETYPE across = turn == ROT_LEFT ? ZT_LEFTTEXT : ZT_RIGHTTEXT;
  if (type == upright) return ZT_FLOW;
  return type == ZT_FLOW ? across : type;
}

RECT TurnedRect(SIZE size, RECT rect, IMG_ROTATE turn) {
  ImgRotateRect(size, &rect, turn);
  return rect;
}

// What the reading order reads of a zone: its box, its kind, and what groups it with others.
CZone TurnedZone(const CZone& zone, SIZE size, IMG_ROTATE turn) {
  CZone turned;
  turned.type = TypeOnTurnedPage(zone.type, turn);
  turned.rect = TurnedRect(size, zone.rect, turn);
  turned.u_zone_ind = zone.u_zone_ind;
  turned.seq = zone.seq;
  return turned;
}

bool BuildTurnedPage(CPage& page, bool engine_frames, IMG_ROTATE turn, CPage& turned) {
  SIZE size{}, dpi{};
  if (Failed(GetImgSize(page, II_BW, size)) || Failed(GetImgDPI(page, II_BW, dpi))) return false;
  // The ordering takes the page's size and resolution from its II_BW image, so a description with
  // both turned is attached.
  std::unique_ptr<CImage> image = ImgNewDescription(Turned(size, turn), Turned(dpi, turn));
  if (!image || !turned.Attach(II_BW, std::move(image))) return false;
  for (const auto& zone : page.OCRZones()) {
    // Appending in the page's own order keeps each zone's index, so the order found on the turned
    // page holds for the original.
    if (!turned.InsertOCRZone(turned.OCRZoneCount(), TurnedZone(*zone, size, turn))) return false;
  }
  for (const RLINE& line : page.Lines()) {
    if (!turned.InsertLine(turned.LineCount(), ImgRotateLine(size, line, turn))) return false;
  }
  for (const RECT& frame : RodBuildFrameList(page, engine_frames)) {
    CELL_INFO cell{};
    cell.rect = TurnedRect(size, frame, turn);
    if (!turned.InsertFrame(turned.FrameCount(), cell)) return false;
  }
  return true;
}

}  // namespace

std::optional<IMG_ROTATE> UprightTurn(const CPage& page) {
  std::array<int64_t, 3> area{};
  for (const auto& zone : page.OCRZones()) {
    const std::optional<Run> run = RunOf(zone->type);
    if (!run) continue;
    for (const RECT& rect : zone->Rects()) area[static_cast<int>(*run)] += int64_t{Width(rect)} * Height(rect);
  }
  const int64_t across = area[static_cast<int>(Run::kAcross)];
  const int64_t upward = area[static_cast<int>(Run::kUpward)], downward = area[static_cast<int>(Run::kDownward)];
  // One direction must exceed the other two together: upward 600 against 300 across and 200
  // downward gives ROT_RIGHT, but against 400 and 200 it gives no turn. A page without text gives
  // none either.
  if (upward > across + downward) return ROT_RIGHT;
  if (downward > across + upward) return ROT_LEFT;
  return std::nullopt;
}

std::vector<int> DecompDetectTurnedReadingOrder(CPage& page, bool engine_frames, ReadingMode mode, IMG_ROTATE turn) {
  CPage turned;
  if (!BuildTurnedPage(page, engine_frames, turn, turned)) return DecompDetectReadingOrder(page, engine_frames, mode);
  // The frames, the engine's included, were already copied and turned, so they are read from the
  // temporary page.
  return DecompDetectReadingOrder(turned, false, mode);
}

}  // namespace velmora
