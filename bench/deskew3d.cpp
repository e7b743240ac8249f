#include <benchmark/benchmark.h>
#include <velmora/geometry.h>

#include <array>

#include "geometry/transform/transform.h"
#include "image/image.h"
#include "imaging/warp/warp.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// An A4 page at 300 dpi, photographed from below its bottom edge: the top is 10 % narrower. Each run corrects a fresh
// copy, analysis, frame fit and warp included.
void Deskew3DPage(benchmark::State& state) {
  const StartedLibrary library;
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, Prose(1200));
  const ImagePtr flat = ToImage(painter.Pixels(), static_cast<int>(state.range(0)));
  const double w = flat->Width(), h = flat->Height(), d = 0.05 * w;
  const std::array<CTPoint, 4> photo = {CTPoint(d, 0), CTPoint(w - d, 0), CTPoint(0, h), CTPoint(w, h)};
  const std::array<CTPoint, 4> corners = {CTPoint(0, 0), CTPoint(w, 0), CTPoint(0, h), CTPoint(w, h)};
  CTransform keystone;
  keystone.SetAnchorCoords(photo, corners);
  CImage scan;
  scan.CreateWhite(flat->GetSize(), flat->GetResolution(), flat->GetBitsPerPixel());
  Image3DTransform(*flat, scan, nullptr, POINT{0, 0}, keystone);
  for (auto _ : state) {
    CPage page;
    page.Attach(II_ORIGINAL, scan.Copy());
    kRec3DDeskewImg(0, &page);
  }
}
BENCHMARK(Deskew3DPage)->Arg(8)->Arg(24)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
