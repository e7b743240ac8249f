#include "engines/reader/line_image.h"

#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <leptonica/allheaders.h>

#include <random>

#include "engines/reader/blobs.h"
#include "engines/reader/gray_picture.h"
#include "engines/reader/letter_boxes.h"
#include "engines/reader/lines.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/scans.h"

namespace velmora::reader {
namespace {

// A line of a 150 dpi bilevel scan, enlarged twice for reading: upright strokes of about the width of letters.
LineImage EnlargedLine() {
  constexpr int kWidth = 1060, kHeight = 62, kStroke = 6;
  std::mt19937 random(1);
  LineImage image(kWidth, kHeight);
  for (int x = 8; x + kStroke < kWidth - 8; x += kStroke + static_cast<int>(random() % 12)) {
    const int top = 12 + static_cast<int>(random() % 10), bottom = 44 + static_cast<int>(random() % 8);
    for (int y = top; y < bottom; ++y) std::fill_n(image.Row(y) + x, kStroke, 0);
  }
  return image;
}

// The blur that softens an enlarged bilevel line, and the shrinking to the recogniser's height after it.
void SmoothEnlargedLine(benchmark::State& state) {
  const LineImage line = EnlargedLine();
  for (auto _ : state) benchmark::DoNotOptimize(Smoothed(line, 1.2));
}
BENCHMARK(SmoothEnlargedLine)->Unit(benchmark::kMicrosecond);

void ShrinkLineToNetworkHeight(benchmark::State& state) {
  const LineImage line = EnlargedLine();
  for (auto _ : state) benchmark::DoNotOptimize(AtMostHigh(line, 36));
}
BENCHMARK(ShrinkLineToNetworkHeight)->Unit(benchmark::kMicrosecond);

// The shrunk line as the recogniser is handed it, and the patches of its ink that place its letters.
void HandLineToRecogniser(benchmark::State& state) {
  const std::optional<LineImage> line = AtMostHigh(Smoothed(EnlargedLine(), 1.2), 36);
  for (auto _ : state) {
    Pix* picture = GrayPictureOf(*line);
    benchmark::DoNotOptimize(picture);
    pixDestroy(&picture);
    benchmark::DoNotOptimize(ColumnsOfInkPatches(*line));
  }
}
BENCHMARK(HandLineToRecogniser)->Unit(benchmark::kMicrosecond);

// The letters that the recogniser read on a line put on the ink that they stand for: 80 letters, every fifth broken in
// two and a space before every sixth, each read a little off its middle.
void PlaceLettersOnInk(benchmark::State& state) {
  constexpr int kLetters = 80, kTop = 30, kBottom = 60;
  const auto blob_of = [](const RECT& box) {
    Blob blob;
    for (int y = box.top; y < box.bottom; ++y) blob.Add({y, box.left, box.right});
    return blob;
  };
  std::mt19937 random(2);
  TextLine line;
  line.size = kBottom - kTop;
  std::vector<Symbol> read;
  for (int letter = 0, x = 20; letter < kLetters; ++letter) {
    const int width = 18 + static_cast<int>(random() % 10);
    const bool starts_word = letter % 6 == 0;
    x += starts_word ? 20 : 0;
    if (letter % 5 == 4) {
      line.Add(blob_of({x, kTop, x + width / 2 - 1, kBottom}));
      line.Add(blob_of({x + width / 2 + 1, kTop, x + width, kBottom}));
    } else {
      line.Add(blob_of({x, kTop, x + width, kBottom}));
    }
    read.push_back(
        {.code = u'n', .starts_word = starts_word, .rough_centre = x + width / 2 + static_cast<int>(random() % 5) - 2});
    x += width + 4;
  }
  for (auto _ : state) {
    std::vector<Symbol> symbols = read;
    SnapToInk(line, symbols);
    benchmark::DoNotOptimize(symbols.data());
  }
}
BENCHMARK(PlaceLettersOnInk)->Unit(benchmark::kMicrosecond);

// The lines of a drawn two-column page scanned at 300 dpi or at 150 (the argument), as the first engine frames them for
// the network: how many pictures, how high, and how many columns they come to once scaled to the network's height
// (its time steps). A 150 dpi page is read from its OCR image, enlarged twice from the scan; the same page should cost
// the network no more than at 300 dpi. The time is that of finding, framing and drawing the lines.
void FrameLinesByResolution(benchmark::State& state) {
  constexpr int kNetworkHeight = 36;
  const test::StartedLibrary library;
  const int dpi = static_cast<int>(state.range(0));
  test::PagePainter painter = test::PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, test::Prose(900));
  const test::Picture scan = dpi < 300 ? test::Halved(painter.Pixels()) : painter.Pixels();
  CPage page;
  page.Attach(II_ORIGINAL, test::ToImage(scan, 1, dpi));
  kRecPreprocessImg(0, &page);
  kRecLocateZones(0, &page);
  const CImage* image = page.CreateOCRImg() ? page.GetImage(II_OCR) : nullptr;
  if (!image) return state.SkipWithError("no OCR image");
  const ImageReadLock reading(*image);
  const GraySource gray{.enlargement = 1.0 * image->GetResolution().cy / page.GetImage(II_CURRENT)->GetResolution().cy};

  int64_t pictures = 0, height = 0, columns = 0;
  for (auto _ : state) {
    pictures = height = columns = 0;
    for (int zone = 0; zone < page.OCRZoneCount(); ++zone) {
      for (const TextLine& line : FindLines(FindBlobs(*image, page.OCRZone(zone)->Rects()))) {
        for (const Stretch& stretch : StretchesOf(line)) {
          const LineImage picture = RenderLine(line, stretch, Rendering::kPlain, gray);
          ++pictures, height += picture.height, columns += picture.width * kNetworkHeight / picture.height;
        }
      }
    }
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["mean_height"] = pictures ? 1.0 * height / pictures : 0;
  state.counters["network_columns"] = static_cast<double>(columns);
}
BENCHMARK(FrameLinesByResolution)->Arg(300)->Arg(150)->Unit(benchmark::kMillisecond);

// A 300 dpi scan in gray halved by the means of two by two pixels, as a 150 dpi gray scan.
test::Picture HalvedGray(const test::Picture& scan) {
  test::Picture half(scan.width / 2, scan.height / 2);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      half.At(x, y) = static_cast<uint8_t>((scan.At(2 * x, 2 * y) + scan.At(2 * x + 1, 2 * y) +
                                            scan.At(2 * x, 2 * y + 1) + scan.At(2 * x + 1, 2 * y + 1) + 2) /
                                           4);
    }
  }
  return half;
}

// The lines of a drawn two-column page scanned in gray at 150 dpi, drawn with their gray edges and the strokes that
// binarizing lost, as the engines draw them (the argument: 0 the plain rendering, 1 the rescaled one). The time is that
// of drawing the pictures alone.
void DrawLinesFromGray(benchmark::State& state) {
  const test::StartedLibrary library;
  test::PagePainter painter = test::PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, test::Prose(900));
  CPage page;
  page.Attach(II_ORIGINAL, test::ToImage(HalvedGray(test::Scanned(painter.Pixels())), 8, 150));
  kRecPreprocessImg(0, &page);
  kRecLocateZones(0, &page);
  const CImage* image = page.CreateOCRImg() ? page.GetImage(II_OCR) : nullptr;
  const CImage* gray_image = page.GetImage(II_CURRENT);
  if (!image || !gray_image || gray_image->GetBitsPerPixel() != 8) return state.SkipWithError("no gray page");
  const ImageReadLock reading(*image), reading_gray(*gray_image);
  const GraySource gray{gray_image, 1.0 * gray_image->Width() / image->Width(),
                        1.0 * image->GetResolution().cy / gray_image->GetResolution().cy};
  const Rendering rendering = state.range(0) ? Rendering::kRescaled : Rendering::kPlain;
  std::vector<TextLine> lines;
  for (int zone = 0; zone < page.OCRZoneCount(); ++zone) {
    for (TextLine& line : FindLines(FindBlobs(*image, page.OCRZone(zone)->Rects()))) lines.push_back(std::move(line));
  }
  std::vector<std::pair<const TextLine*, Stretch>> stretches;
  for (const TextLine& line : lines) {
    for (Stretch& stretch : StretchesOf(line)) stretches.emplace_back(&line, std::move(stretch));
  }
  int64_t pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (const auto& [line, stretch] : stretches) pixels += RenderLine(*line, stretch, rendering, gray).pixels.size();
  }
  state.counters["pictures"] = static_cast<double>(stretches.size());
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(DrawLinesFromGray)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::reader
