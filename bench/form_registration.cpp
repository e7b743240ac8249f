// The search for four bitmap anchors on a filled A4 page at 300 dpi, shifted against its template, by the scaled run
// search and by the exhaustive difference search on the image workers.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/settings/keys/form_registration.h"
#include "forms/register/bitmap_registration.h"
#include "forms/template/form_template.h"
#include "image/image.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

constexpr int kDx = 45, kDy = -30;

// A frame with bars that differ from mark to mark, at (x, y).
void DrawMark(test::PagePainter& page, int x, int y, int kind) {
  page.Fill({x, y, x + 240, y + 12});
  page.Fill({x, y + 108, x + 240, y + 120});
  page.Fill({x, y, x + 12, y + 120});
  for (int bar = 0, left = x + 30; bar < 5; ++bar) {
    const int width = 8 + 6 * ((bar + kind) % 4), height = 30 + 15 * ((bar * 3 + kind) % 4);
    page.Fill({left, y + 100 - height, left + width, y + 100});
    left += width + 14 + 4 * kind;
  }
}

const POINT kCorners[] = {{150, 150}, {2050, 160}, {140, 3200}, {2060, 3190}};

std::unique_ptr<CPage> Page(int dx, int dy) {
  test::PagePainter page = test::PagePainter::A4();
  page.Columns({300, 500, 2180, 3000}, 2, 80, test::Prose(700));
  for (int k = 0; k < 4; ++k) DrawMark(page, kCorners[k].x + dx, kCorners[k].y + dy, k);
  return test::PageOf(page);
}

void FindBitmapAnchors(benchmark::State& state) {
  const test::StartedLibrary library;
  QTM_register_mode = static_cast<int>(state.range(0));
  const std::unique_ptr<CPage> blank = Page(0, 0);
  std::vector<RECT> rects;
  std::vector<CImage*> images;
  for (const POINT& corner : kCorners) {
    rects.push_back({corner.x - 20, corner.y - 20, corner.x + 260, corner.y + 140});
    auto image = std::make_unique<CImage>();
    image->GetImageArea(blank->CreateImage(II_BW), &rects.back());
    images.push_back(image.release());
  }
  CPageAnchorMng anchors;
  anchors.Attach(rects, images, std::vector<LETTER*>(4, nullptr), std::vector<int>(4, 0),
                 std::vector<F4RECT*>(4, nullptr));
  const std::unique_ptr<CPage> filled = Page(kDx, kDy);
  std::vector<CTPoint> template_points(5), page_points(5);
  int found = 0;
  bool recognised = false, last_found = false;
  for (auto _ : state) {
    RegisterFormBitmap(*filled, anchors, template_points, page_points, found, recognised, last_found);
  }
  state.counters["found"] = found;
}
BENCHMARK(FindBitmapAnchors)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
