// What a registration onto a template does after the page fits it: the letters printed around the template's fields
// follow the page, and the strokes of those letters that reach down into a field are taken out of the field.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <array>

namespace velmora {

class CImage;
class CPage;
class CTransform;
class CZone;

// Brings the environment letters of the template's fields to the page, and lays each on the page's letter with the
// same code at its place. `transform` maps template to page; with `image_transformed` the page image itself was
// moved onto the template by it, and the letters of the page follow their pixels.
void TransformEnvLetters(CPage& page, const CTransform& transform, bool image_transformed);

// What one stroke removal above a zone works with; the caller owns the work image, 1-bit and of the page image's size.
struct StrokeRemoval {
  static constexpr int kMaxPoints = 11;     // components of one letter that are removed at most
  static constexpr int kDefaultMargin = 5;  // pixels: the band of the zone's top that is cleaned

  const CZone* zone = nullptr;
  const LETTER* letter = nullptr;
  CImage* work = nullptr;
  int margin = kDefaultMargin;
  int pointCount = 0;
  std::array<POINT, kMaxPoints> points = {};
};

// Removes from the page's black-and-white image the parts of the letter's strokes that stand above the zone and end in
// the band of `margin` pixels below its top edge.
void RemoveStrokesAboveZone(StrokeRemoval& context, CPage& page, const CZone& zone, const LETTER& letter, CImage& work);

}  // namespace velmora
