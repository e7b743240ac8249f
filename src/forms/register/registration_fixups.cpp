/*
 * Carries the environment letters of the fields from template to page coordinates and erases those
 * strokes of theirs that run down into a zone. TransformEnvLetters goes over the zones twice: the
 * first pass makes the letters absolute, the second lays them on the page's own letters, which may
 * have been moved in between. RemoveStrokesAboveZone takes one such letter, already in page
 * coordinates. It picks connected components by where they end, redraws each alone in a work
 * bitmap and uses that as the mask for erasing.
 */
#include "forms/register/registration_fixups.h"

#include <algorithm>
#include <vector>

#include "forms/match/match_template.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"
#include "page/form/form_field.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Right and bottom are exclusive: a letter at left 10 with width 5 ends at 15.
RECT LetterRect(const LETTER& letter) {
  return {letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
}

// The values are cut to 16 bits, so the rectangle has to lie within 0 to 65535.
void StoreRect(LETTER& letter, const RECT& rect) {
  letter.left = static_cast<uint16_t>(rect.left);
  letter.top = static_cast<uint16_t>(rect.top);
  letter.width = static_cast<uint16_t>(rect.right - rect.left);
  letter.height = static_cast<uint16_t>(rect.bottom - rect.top);
}

// The bounding box of the rectangle's corners mapped in the transform's forward direction, rounded.
RECT RectForward(const CTransform& transform, const RECT& rect) {
  const CTPoint corners[4] = {
      transform.XY2UV(CTPoint(rect.left, rect.top)), transform.XY2UV(CTPoint(rect.right, rect.top)),
      transform.XY2UV(CTPoint(rect.left, rect.bottom)), transform.XY2UV(CTPoint(rect.right, rect.bottom))};
  double left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
  for (const CTPoint& corner : corners) {
    left = std::min(left, corner.x), top = std::min(top, corner.y);
    right = std::max(right, corner.x), bottom = std::max(bottom, corner.y);
  }
  const auto round = [](double value) { return static_cast<int>(value + 0.5); };
  return {round(left), round(top), round(right), round(bottom)};
}

// The zone keeps ownership of the field. Null stands for a missing field as well as for one
// without letters, so callers need a single test.
CFormField* EnvLetterField(const CZone& zone) {
  CFormField* field = zone.formField.get();
  return field && !field->envLetters.Empty() ? field : nullptr;
}

// Letters are stored relative to the zone's corner plus a displacement. With the zone at left 200,
// a displacement of -30 and a letter at 12, the letter's absolute left is 182. The displacement
// then becomes -200, so that corner plus displacement is 0 and the stored 182 is already the page
// coordinate.
void MoveEnvLettersToPage(const CZone& zone, CFormField& field, const CTransform& transform, bool image_transformed) {
  const int dx = zone.rect.left + field.envLetterRelDispl.x, dy = zone.rect.top + field.envLetterRelDispl.y;
  for (LETTER& letter : field.envLetters) {
    const RECT absolute = {letter.left + dx, letter.top + dy, letter.left + dx + letter.width,
                           letter.top + dy + letter.height};
    StoreRect(letter, image_transformed ? absolute : RectToPage(transform, absolute));
  }
  field.envLetterRelDispl = {-zone.rect.left, -zone.rect.top};
}

// Points on the border do not count, so a letter one pixel wide or high contains no point.
bool StrictlyContains(const LETTER& letter, int x, int y) {
  return letter.left < x && x < letter.left + letter.width && letter.top < y && y < letter.top + letter.height;
}

// Only the first page letter around the centre is considered. If its code differs, the environment
// letter keeps its mapped place, even when another page letter also covers that point.
void SnapToPageLetters(CFormField& field, std::span<const LETTER> page_letters) {
  for (LETTER& letter : field.envLetters) {
    const int x = letter.left + letter.width / 2, y = letter.top + letter.height / 2;
    const auto on =
        std::ranges::find_if(page_letters, [&](const LETTER& page) { return StrictlyContains(page, x, y); });
    if (on != page_letters.end() && on->code == letter.code) {
      letter.left = on->left, letter.top = on->top, letter.width = on->width, letter.height = on->height;
    }
  }
}

// Copies the 8-connected object through the seed, as far as it lies inside `area`, from one bitmap into another of the
// same stride.
void CopyObjectInRect(POINT seed, const RECT& area, ConstPixelRows source, PixelRows target) {
  // An explicit stack keeps large objects from exhausting the call stack.
  std::vector<POINT> pending = {seed};
  while (!pending.empty()) {
    const POINT at = pending.back();
    pending.pop_back();
    // Neighbours are pushed unchecked, so this test has to come before any bit is read.
    if (at.x < area.left || at.x >= area.right || at.y < area.top || at.y >= area.bottom) continue;
    // A bit set in the target doubles as the visited mark, so the target must be clear inside the
    // area beforehand or the fill stops early.
    if (!IsBitSet(source[at.y], at.x) || IsBitSet(target[at.y], at.x)) continue;
    SetRowBit(target[at.y], at.x);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) pending.push_back({at.x + dx, at.y + dy});
      }
    }
  }
}

}  // namespace

void TransformEnvLetters(CPage& page, const CTransform& transform, bool image_transformed) {
  for (const auto& zone : page.UserZones()) {
    if (CFormField* field = zone ? EnvLetterField(*zone) : nullptr) {
      MoveEnvLettersToPage(*zone, *field, transform, image_transformed);
    }
  }
  if (image_transformed) {
    // The page's letters lay on the pixels that the transform has just moved.
    for (LETTER& letter : page.GetLetters()) StoreRect(letter, RectForward(transform, LetterRect(letter)));
  }
  // Fetched after the move above, so that both sets of letters are compared in the same
  // coordinates.
  std::span<const LETTER> page_letters = page.GetLetters().Letters();
  if (page_letters.empty() && page.isTextualPdf()) page_letters = page.GetPdfLetters()->Letters();
  for (const auto& zone : page.UserZones()) {
    if (CFormField* field = zone ? EnvLetterField(*zone) : nullptr) SnapToPageLetters(*field, page_letters);
  }
}

void RemoveStrokesAboveZone(StrokeRemoval& context, CPage& page, const CZone& zone, const LETTER& letter,
                            CImage& work) {
  context.zone = &zone;
  context.letter = &letter;
  context.work = &work;
  context.pointCount = 0;
  const RECT letter_rect = LetterRect(letter);
  const RECT& box = zone.rect;
  RECT overlap;
  // A letter lying mostly inside the zone is left alone: at 20 by 30 pixels, an overlap of more
  // than 300 ends the work here.
  if (GetOverlapRect(letter_rect, box, overlap) &&
      int64_t{Width(overlap)} * Height(overlap) > int64_t{letter.width} * letter.height / 2) {
    return;
  }
  CImage* image = page.GetImage(II_BW);
  const int margin = context.margin;
  const int band_bottom = box.top + margin;
  // With the zone's top at 100 and a margin of 5, the letter must start above 100 and end between
  // 95 and 105. Sideways it may stick out of the zone by up to 5 pixels.
  if (!image || letter_rect.top >= box.top || letter_rect.left < box.left - margin ||
      letter_rect.right > box.right + margin || letter_rect.bottom < box.top - margin ||
      letter_rect.bottom > band_bottom) {
    return;
  }
  RECT search = {letter_rect.left, letter_rect.top, letter_rect.right, band_bottom};
  if (!image->GetValidRect(&search, &search) || IsEmpty(search)) return;
  ImageSegmentation(image, &search, [&](const ImageObject& object) {
    // In the same example components ending at 101 to 104 are taken. One that reaches 105 may
    // continue into the zone's content and stays.
    if (object.box.bottom > box.top && object.box.bottom < band_bottom &&
        context.pointCount < StrokeRemoval::kMaxPoints) {
      context.points[context.pointCount++] = object.start;
    }
    return true;
  });
  if (context.pointCount == 0 || work.GetSize() != image->GetSize()) return;

  const ImageWriteLock page_writing(*image);
  const ImageWriteLock work_writing(work);
  if (!page_writing || !work_writing) return;
  const ConstPixelRows source = {image->Row(0), image->Stride()};
  const PixelRows target = {work.Row(0), work.Stride()};
  const int cut_left = std::max(letter_rect.left, box.left), cut_right = std::min(letter_rect.right, box.right);
  const int cut_top = std::max(box.top, 0), cut_bottom = std::min(band_bottom, image->Height());
  for (int k = 0; k < context.pointCount; ++k) {
    // The mask must hold one component only. Bits left from an earlier one, already erased from
    // the page, would be set again by the XOR below.
    work.ClearRect(&search);
    CopyObjectInRect(context.points[k], search, source, target);
    // Only the band inside the zone is cleared: what the stroke draws above the zone is the form's own print.
    if (cut_left < cut_right && cut_top < cut_bottom) {
      // The mask was copied from this same image, so each of its bits is set there and the XOR can
      // only clear.
      XorBitsRect2(image->Row(0), image->Stride(), work.Row(0), work.Stride(), cut_left, cut_top, cut_right,
                   cut_bottom);
    }
  }
  image->OnImageChanged();
}

}  // namespace velmora
