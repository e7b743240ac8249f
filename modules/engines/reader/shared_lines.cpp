/*
 * Looks up an area's lines in a list kept with the page, and finds them in the image only where no
 * entry matches or the page carries no such list.
 */
#include "engines/reader/shared_lines.h"

#include <algorithm>
#include <memory>

#include "engine/entries.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"

namespace velmora::reader {
namespace {

struct FoundArea {
  // Only compared by address, never read through; the entry does not keep its image alive.
  const CImage* image;
  SIZE size;
  int zone;
  std::vector<RECT> area;
  std::vector<TextLine> lines;  // with their ink
};

using FoundLines = std::vector<FoundArea>;

FoundLines* KeptLinesOf(CPage& page) {
  auto* shared = page.FindRecord<SharedPageLines>();
  if (!shared) return nullptr;
  // Made at the first request, so a null result means only that the page has no record.
  if (!shared->lines) shared->lines = std::make_shared<FoundLines>();
  return static_cast<FoundLines*>(shared->lines.get());
}

// The same image, unchanged in size, and the same area give the same lines.
bool Matches(const FoundArea& found, const CImage& image, int zone, std::span<const RECT> area) {
  // The rectangles must agree in order too: the same ones listed otherwise count as another area.
  return found.image == &image && found.size == SIZE{image.Width(), image.Height()} && found.zone == zone &&
         std::ranges::equal(found.area, area);
}

}  // namespace

std::vector<TextLine> LinesOfArea(CPage& page, const CImage& image, int zone, std::span<const RECT> area, LineUse use) {
  FoundLines* kept = KeptLinesOf(page);
  if (!kept) return FindLines(FindBlobs(image, area));
  const auto found = std::ranges::find_if(*kept, [&](const FoundArea& it) { return Matches(it, image, zone, area); });
  if (found == kept->end()) {
    std::vector<TextLine> lines = FindLines(FindBlobs(image, area));
    if (use == LineUse::kShared) {
      kept->push_back({&image, {image.Width(), image.Height()}, zone, {area.begin(), area.end()}, lines});
    }
    return lines;
  }
  if (use == LineUse::kShared) return found->lines;
  // Moved out before the erase destroys the entry, which spares a copy of the ink.
  std::vector<TextLine> lines = std::move(found->lines);
  kept->erase(found);
  return lines;
}

}  // namespace velmora::reader
