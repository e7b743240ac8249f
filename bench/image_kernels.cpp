// The kernel families on an A4 page of text at 300 dpi, on one thread. Compare with Memcpy, a copy of the gray page.
#include <benchmark/benchmark.h>

#include <functional>

#include "image/components/color_areas.h"
#include "image/components/segmentation.h"
#include "image/contour/contours.h"
#include "image/contour/mark_rendering.h"
#include "image/image_rows.h"
#include "image/kernels/convolution.h"
#include "image/kernels/runs.h"
#include "image/kernels/shear.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"
#include "imaging/filters/ero_dil.h"
#include "imaging/filters/separable_filter.h"
#include "imaging/measure/profiles.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

struct Pages {
  Pages() {
    test::PagePainter painter = test::PagePainter::A4();
    painter.Columns({200, 200, 2280, 3308}, 2, 80, test::Prose(2000), {.points = 10});
    const test::Picture scan = test::WithNoise(test::Blurred(painter.Pixels()), 4);
    bits = test::ToImage(scan, 1);
    // This page is built from the 1-bit page, not from the scan, so the grays of blur and noise
    // are gone from it. It needs bits to be set first.
    labels = test::ToImage(test::ToPicture(*bits), 8);
    gray = test::ToImage(scan, 8);
    colour = test::ToImage(scan, 24);
    // A halftone picture above the text: its dots touch where the tones are dark, in objects with tops and holes all
    // over them.
    test::PagePainter pictured = test::PagePainter::A4();
    pictured.Halftone({300, 200, 2180, 1700}, 4);
    pictured.Columns({200, 1800, 2280, 3308}, 2, 80, test::Prose(900), {.points = 10});
    pictured_bits = test::ToImage(pictured.Pixels(), 1);
    // A comb hanging from a bar across the page, as a ruler's ticks: the paper under it has a top between each two
    // teeth.
    test::PagePainter combed = test::PagePainter::A4();
    combed.Fill({0, 0, combed.Pixels().width, 20});
    // Teeth two pixels wide stand four pixels apart, which leaves gaps of two: 620 teeth on a page
    // 2480 pixels wide.
    for (int x = 0; x < combed.Pixels().width; x += 4) combed.Fill({x, 20, x + 2, 1200});
    combed_bits = test::ToImage(combed.Pixels(), 1);
  }

  // Members are initialised before the constructor's body runs, so the library is started before
  // the first page is drawn.
  test::StartedLibrary without_workers{INIT_SETTINGS};
  ImagePtr bits, labels, gray, colour, pictured_bits, combed_bits;
};

// Times `work(image)` on a private, locked copy of one of the pages.
void Time(const char* name, ImagePtr Pages::*page, std::function<void(CImage&)> work) {
  // The page is named by a member pointer, so registering a benchmark does not draw the pages.
  benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
    // All benchmarks share this one set, drawn when the first of them runs and outside its timed
    // loop. It is never deleted, so the library it holds is not shut down among the destructors at
    // exit.
    static const Pages& pages = *new Pages;
    // The copy keeps kernels that write in place from changing the page for other benchmarks.
    // Within one run the changes do add up: Invert, for example, gets the original back at every
    // second iteration.
    const ImagePtr image = (pages.*page)->Copy();
    // Declared after the image, the lock is released before the image is freed.
    const ImageWriteLock writing(*image);
    for (auto _ : state) work(*image);
  })->Unit(benchmark::kMillisecond);
}

// The result is new at each call, so the time includes setting up its bitmap.
void Binarize(CImage& image, IMG_CONVERSION mode) {
  CImage result;
  ImgConvert2BW_1(&image, mode, kNeutralBrightness, kMiddleThreshold, RE_NO, {}, &result);
}

const bool registered = [] {
  // The buffer lives in the closure, which is why the lambda is mutable: after the first pass,
  // assign reuses its memory and the time is that of the copy alone. The copy takes whole strides,
  // row padding included.
  Time("Memcpy", &Pages::gray, [copy = std::vector<uint8_t>()](CImage& image) mutable {
    copy.assign(image.Row(0), image.Row(0) + image.Stride() * image.Height());
    // This makes the compiler treat the copied bytes as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  });
  Time("Runs", &Pages::bits, [](CImage& image) {
    // One reader serves all rows of a pass, so its construction is paid once a page.
    RunReader reader(0, image.Width());
    for (int y = 0; y < image.Height(); ++y) reader.Black(image.Row(y));
  });
  // The callbacks of the segmentation entries do nothing with what they are handed, so the time is
  // that of the search.
  Time("Components", &Pages::bits,
       [](CImage& image) { ImageSegmentation(&image, nullptr, [](auto&) { return true; }); });
  Time("ComponentsBesideHalftone", &Pages::pictured_bits,
       [](CImage& image) { ImageSegmentation(&image, nullptr, [](auto&) { return true; }); });
  Time("WhiteRegions", &Pages::bits,
       [](CImage& image) { ImageSegmentation0(&image, nullptr, [](auto&) { return true; }); });
  Time("WhiteRegionsUnderAComb", &Pages::combed_bits,
       [](CImage& image) { ImageSegmentation0(&image, nullptr, [](auto&) { return true; }); });
  Time("Contours", &Pages::bits,
       [](CImage& image) { ImageSegmentContour(&image, nullptr, ContourMode::Tree, [](auto&) { return 0; }); });
  Time("ColorAreas", &Pages::labels, [](CImage& image) {
    ImageSegmentColor(
        &image, nullptr, nullptr, [](auto&, void*, void*&) { return true; }, nullptr);
  });
  Time("QuarterTurn", &Pages::bits, [](CImage& image) { CImage().RotateImageArea(&image, nullptr, ROT_RIGHT); });
  Time("Profiles", &Pages::bits, [](CImage& image) { CenterOfGravity(&image); });
  Time("Invert", &Pages::bits, [](CImage& image) { image.InvertRect(nullptr); });
  Time("ParityFill", &Pages::bits, [](CImage& image) { render_bits(RowsOf(image), image.Bounds()); });
  Time("Shear", &Pages::bits, [](CImage& image) {
    // The shift grows by one every 50 rows: rows 0 to 49 get 0, row 50 gets 1 and row 3507 gets
    // 70.
    for (int y = 0; y < image.Height(); ++y) ShiftLineBits(image.Row(0), image.Stride(), y, image.Width(), y / 50, 0);
    // Columns go a byte, or eight pixels, at a time, and the shift grows every six bytes. That is
    // one in 48 pixels, close to the slope of the rows; the last of 310 byte columns gets 309 / 6
    // = 51.
    for (int i = 0; i < image.Width() / 8; ++i)
      ShiftColumnBytes(image.Row(0), image.Stride(), i, image.Height(), i / 6, 0);
  });
  Time("Histogram", &Pages::gray, [](CImage& image) {
    uint32_t histogram[256];
    ImageHistogram(&image, nullptr, histogram);
  });
  Time("Convolution3x3", &Pages::gray, [](CImage& image) {
    // The weights add up to 16, the last value passed below, so the two have to change together.
    static constexpr int kBlur[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    convolution(&image, {kBlur, 3, 3, 0, 16});
  });
  Time("Dilation9x9", &Pages::gray, [](CImage& image) { EroDil(&image, false, 9); });
  // A box of ones takes moving sums; the same reach with one weight other than one takes every tap.
  static constexpr int kBox15[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Both arrays are static so that the lambdas can use them without a capture and still find them
  // when the benchmarks run, after this initialiser has returned.
  static constexpr int kNearBox15[] = {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
  Time("SeparableBox15", &Pages::gray, [](CImage& image) { SeparableFilter(&image, nullptr, {kBox15}, {kBox15}); });
  Time("SeparableTaps15", &Pages::gray,
       [](CImage& image) { SeparableFilter(&image, nullptr, {kNearBox15}, {kNearBox15}); });
  // The same gray page goes through the same call in both modes, so this entry and the next differ
  // only in how the threshold is chosen.
  Time("FixedThresholdGray", &Pages::gray, [](CImage& image) { Binarize(image, CNV_SET); });
  Time("CellThresholdGray", &Pages::gray, [](CImage& image) { Binarize(image, CNV_AUTO); });
  Time("CellThresholdColour", &Pages::colour, [](CImage& image) { Binarize(image, CNV_AUTO); });
  return true;
}();

}  // namespace
}  // namespace velmora
