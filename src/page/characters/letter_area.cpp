/*
 * Measures how much of a letter's box a zone covers by adding up the box's intersections with the
 * zone's rectangles.
 */
#include "page/characters/letter_area.h"

#include <velmora/letters.h>

#include "geometry/rect.h"
#include "page/zones/zone.h"

namespace velmora {

uint32_t LetterAreaInZone(const LETTER& letter, const CZone& zone) {
  const RECT box = RectOfSize({letter.width, letter.height}, {letter.left, letter.top});
  // A letter outside zone.rect is settled without visiting the single rectangles.
  if (!IsOverlapRects(box, zone.rect)) return 0;
  uint32_t area = 0;
  for (const RECT& part : zone.Rects()) area += static_cast<uint32_t>(Area(Intersection(box, part)));
  return area;
}

}  // namespace velmora
