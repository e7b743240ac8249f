// The areas of a PDF page whose content has to be recognised from its pixels.
#include <velmora/zoning.h>

#include <map>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "page/pdf/page_content.h"
#include "page/pdf/pdf_settings.h"
#include "page/ports.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kNearMargin = 10;  // pixels
constexpr size_t kManyStrips = 10;
// Percentages of the page, and of the rectangles.
constexpr int kAreaOfScan = 20;
constexpr int kLengthOfStrip = 55;
constexpr int kShareOfStrips = 30;
constexpr int kCoverOfShortSide = 45;
constexpr int kCoverOfLongSide = 60;

// The shapes of about the commonest size, as letters.
CLetterCont GlyphLikeShapes(std::span<const RECT> shapes) {
  const auto extent = [](const RECT& shape) { return Width(shape) + Height(shape); };
  std::map<int, int> counts;
  for (const RECT& shape : shapes) ++counts[extent(shape)];
  // The caller must pass at least one shape, or there is no maximum to dereference. Among equally
  // common sizes the smallest wins, since the map is ordered and the first maximum is taken.
  const int commonest = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
  // A fifth of the largest extent: if that is 99, the tolerance is 20, and with a commonest extent
  // of 30 the shapes from 10 to 50 are kept.
  const int tolerance = (counts.rbegin()->first + 1) / 5;

  CLetterCont letters;
  for (const RECT& shape : shapes) {
    if (std::abs(extent(shape) - commonest) > tolerance) continue;
    LETTER letter = MakeLetter(0);
    SetBox(letter, shape);
    letters.AddLetter(letter);
  }
  return letters;
}

bool DescribePage(const PDFINFO& info, CPage& page) {
  page.SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  page.SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  page.ChrStrucInit();
  auto image = std::make_unique<CImage>();
  // The image is given only a size, resolution and depth, matching the kNoPixels flag set above.
  return image->Attach(tagIMAGE{.size = info.image_size, .resolution = info.resolution, .bits_per_pixel = 1}) &&
         page.Attach(II_ORIGINAL, std::move(image));
}

bool AreNear(const RECT& a, const RECT& b) {
  const auto widened = [](const RECT& rect) {
    // An edge within the margin of zero is left alone, so widening never makes it negative.
    const auto lowered = [](int edge) { return edge > kNearMargin ? edge - kNearMargin : edge; };
    return RECT{lowered(rect.left), lowered(rect.top), rect.right + kNearMargin, rect.bottom + kNearMargin};
  };
  return IsOverlapRects(widened(a), widened(b));
}

// Overlapping rectangles are near each other too.
void MergeNearRects(std::vector<RECT>& rects) {
  // Passes repeat until one merges nothing, because a grown rectangle may now be near one that was
  // passed over before.
  for (size_t before = 0; before != rects.size();) {
    before = rects.size();
    for (size_t i = 0; i < rects.size(); ++i) {
      // Going backwards, an erased entry shifts only entries that were already compared.
      for (size_t j = rects.size() - 1; j > i; --j) {
        if (!AreNear(rects[i], rects[j])) continue;
        rects[i] = BoundingBox(rects[i], rects[j]);
        rects.erase(rects.begin() + j);
      }
    }
  }
}

// Whether the rectangles are a scan of the page: whole, in strips or in tiles.
bool CoverPage(std::span<const RECT> rects, SIZE page) {
  const bool landscape = page.cy < page.cx;
  const int64_t short_side = std::min(page.cx, page.cy), long_side = std::max(page.cx, page.cy);
  if (short_side <= 0) return false;
  // One rectangle is enough if it takes up more than a fifth of the page.
  if (rects.size() == 1 && Area(rects.front()) * (100 / kAreaOfScan) > short_side * long_side) return true;

  int64_t across = 0, along = 0;
  size_t strips = 0;
  for (const RECT& rect : rects) {
    // Landscape pages are turned, so that widths are always measured along the short side.
    const RECT upright = landscape ? Transposed(rect) : rect;
    across += Width(upright);
    along += Height(upright);
    strips += int64_t{100} * Width(upright) / short_side >= kLengthOfStrip;
  }
  // At least 30 percent must be strips: 3 of 10 rectangles, or 4 of 12.
  if (rects.size() >= kManyStrips && kShareOfStrips * rects.size() <= 100 * strips) return true;
  // Widths and heights are summed, not united. On a page of 1000 by 1400 the widths must add up to
  // more than 450 and the heights to more than 840.
  return 100 * across > short_side * kCoverOfShortSide && 100 * along > long_side * kCoverOfLongSide;
}

}  // namespace

std::vector<RECT> make_bounds_to_area(const PDFINFO& info) {
  const int fewest = pdfinfo_numberof_filled_shapes_min_to_text;
  // The test for no shapes is needed even if the setting is 0 or less, since GlyphLikeShapes needs
  // at least one.
  if (info.filled_shapes.empty() || std::ssize(info.filled_shapes) < fewest) return {};
  CLetterCont letters = GlyphLikeShapes(info.filled_shapes);
  CPage page;
  // The count is checked again, because shapes of unusual size have been dropped by now.
  if (letters.Count() < fewest || !DescribePage(info, page)) return {};
  const PdfLayoutPort* layout = InstalledPagePorts().pdf_layout;
  if (Failed(layout ? layout->DecompPdf(page, letters) : ServiceNotConnected("the layout of PDF pages"))) return {};
  std::vector<RECT> areas;
  // The rectangles are copied out, as the zones go away with the local page.
  for (const auto& zone : page.OCRZones()) areas.push_back(zone->rect);
  return areas;
}

std::vector<RECT> PdfInfoConcatenateBitmaps(const PDFINFO& info) {
  std::vector<RECT> rects = make_bounds_to_area(info);
  // Without bitmaps the areas of drawn text are returned as they are, not merged.
  if (info.bitmaps.empty()) return rects;
  const bool has_drawn_text = !rects.empty();
  for (const PDBITMAP& bitmap : info.bitmaps) rects.push_back(bitmap.Box());
  MergeNearRects(rects);
  // Drawn text keeps all the rectangles. Bitmaps alone count only if, once merged, they look like
  // a scan of the page; otherwise the result is empty.
  if (!has_drawn_text && !CoverPage(rects, info.image_size)) rects.clear();
  return rects;
}

}  // namespace velmora
