/*
 * Brings a template's anchors to the page's pixel density, so that both can be compared in one
 * unit. The resolution ratio is worked out separately for each axis, then applied to every anchor
 * that has a bitmap or letters. The results are collected in lists that run parallel by anchor
 * number and are handed to the target in one call at the end.
 */
#include "forms/register/template_anchors.h"

#include <cmath>

#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/images/page_geometry.h"
#include "support/memory.h"

namespace velmora {
namespace {

struct AxisScale {
  double x, y;
};

// Rounds to the nearest integer with halves going up, for negative values too: at a scale of 1.5,
// 101 gives 152 and -101 gives -151.
int Scaled(int value, double scale) { return static_cast<int>(std::floor(value * scale + 0.5)); }

RECT ScaledRect(const RECT& rect, AxisScale scale) {
  return {Scaled(rect.left, scale.x), Scaled(rect.top, scale.y), Scaled(rect.right, scale.x),
          Scaled(rect.bottom, scale.y)};
}

// The bitmap at the size of its scaled rectangle; a copy when the size stays.
CImage* ScaledImage(const CImage& image, const RECT& rect) {
  const SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  // Both branches return a raw pointer that the caller must take over.
  if (size == image.GetSize()) return image.Copy().release();
  auto scaled = std::make_unique<CImage>();
  if (!scaled->GetImageArea(&image, nullptr, &size)) return nullptr;
  return scaled.release();
}

// The letters with their boxes scaled; their exact boxes go to `exact`. Both are library blocks.
LETTER* ScaledLetters(const LETTER* letters, int count, AxisScale scale, F4RECT** exact) {
  auto* scaled = static_cast<LETTER*>(D_RmAlloc(sizeof(LETTER) * count));
  *exact = static_cast<F4RECT*>(D_RmAlloc(sizeof(F4RECT) * count));
  // Letters and exact boxes are useful only together, so if either block is lacking both are given
  // back and the caller sees null twice.
  if (!scaled || !*exact) {
    D_RmFree(scaled);
    D_RmFree(*exact);
    *exact = nullptr;
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    const LETTER& letter = letters[i];
    // Only the code and the box are carried over; the other fields of the letter start out empty.
    LETTER& out = scaled[i] = LETTER{};
    out.code = letter.code;
    const int left = Scaled(letter.left, scale.x);
    const int top = Scaled(letter.top, scale.y);
    out.left = static_cast<uint16_t>(left);
    out.top = static_cast<uint16_t>(top);
    // The width is the difference of two rounded edges, so letters that touch still touch after
    // scaling. With left 101, width 3 and scale 1.5, the edges become 152 and 156 and the width 4,
    // where rounding 4.5 by itself would give 5.
    out.width = static_cast<uint16_t>(Scaled(letter.left + letter.width, scale.x) - left);
    out.height = static_cast<uint16_t>(Scaled(letter.top + letter.height, scale.y) - top);
    (*exact)[i] = {static_cast<float>(letter.left * scale.x), static_cast<float>(letter.top * scale.y),
                   static_cast<float>((letter.left + letter.width) * scale.x),
                   static_cast<float>((letter.top + letter.height) * scale.y)};
  }
  return scaled;
}

}  // namespace

bool PrepareTemplateAnchors(const CFormTemplate& source, const CPage& page, CPageAnchorMng& target) {
  CPageAnchorMng borrowed;
  borrowed.Init(&source);
  if (borrowed.count == 0) return true;
  SIZE resolution{};
  GetImgDPI(page, II_BW, resolution);
  const AxisScale scale = {static_cast<double>(resolution.cx) / source.resolution.cx,
                           static_cast<double>(resolution.cy) / source.resolution.cy};
  const auto count = static_cast<size_t>(borrowed.count);
  std::vector<RECT> rects(count, RECT{0, 0, 0, 0});
  std::vector<CImage*> images(count, nullptr);
  std::vector<LETTER*> letters(count, nullptr);
  std::vector<int> letter_counts(count, 0);
  std::vector<F4RECT*> letter_rects(count, nullptr);
  for (size_t k = 0; k < count; ++k) {
    if (const CImage* image = borrowed.images[k]) {
      rects[k] = ScaledRect(borrowed.rects[k], scale);
      images[k] = ScaledImage(*image, rects[k]);
    }
    if (borrowed.letters[k] && borrowed.letterCounts[k] > 0) {
      letters[k] = ScaledLetters(borrowed.letters[k], borrowed.letterCounts[k], scale, &letter_rects[k]);
      // The count stays 0 when the letters could not be built, so it never promises letters behind
      // a null pointer.
      if (letters[k]) letter_counts[k] = borrowed.letterCounts[k];
    }
  }
  // Entry k of all five lists belongs to anchor k; an anchor without a bitmap keeps an empty
  // rectangle and a null image.
  target.Attach(std::move(rects), std::move(images), std::move(letters), std::move(letter_counts),
                std::move(letter_rects));
  return true;
}

}  // namespace velmora
