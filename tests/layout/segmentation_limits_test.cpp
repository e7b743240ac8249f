// Segmentation and line finding on images at their limits: nothing, one pixel, ink everywhere, tens of thousands of
// objects, and rectangles without height.
#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/contour/contours.h"
#include "imaging/filters/zone_noise.h"
#include "imaging/text_lines/text_segmentation.h"
#include "layout/blank/blank_page.h"
#include "layout/handwriting/written_zones.h"
#include "layout/segment/projection_peaks.h"
#include "layout/segment/segmentation.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Drives the library's segmentation functions with degenerate images and areas and compares how
// many things each one reports. Most tests go through SegmentAll, which runs the segmentations one
// after another on the same image and gathers the results in a Counts. There -1 stands for a call
// that failed and 0 for one that ran and found nothing, so the two outcomes stay apart. The last
// two tests call the page-level functions directly and check only success and bounds, since exact
// results are not the point there.
struct Counts {
  int objects = 0, white = 0, contours = 0, segments = 0, zones = 0, hw_zones = 0;
};

// Runs every segmentation over `area` (null: all) and says what each found; a failure counts -1.
Counts SegmentAll(CImage& image, const RECT* area) {
  Counts counts;
  // Makes a visitor that adds to the given counter and always returns true, so the walk goes on to
  // the last object. It holds a reference to the field of `counts`, which outlives each call.
  const auto count = [](int& n) {
    return [&n](const ImageObject&) {
      ++n;
      return true;
    };
  };
  // A failure overwrites whatever the visitor had counted up to then.
  if (!ImageSegmentation(&image, area, count(counts.objects))) counts.objects = -1;
  if (!ImageSegmentation0(&image, area, count(counts.white))) counts.white = -1;
  // The contour count is taken as returned, with no mapping to -1, so an image without a bitmap
  // gives 0 here.
  counts.contours = ImageSegmentContour(&image, area, ContourMode::Tree, [](const Contour&) { return 0; });
  Segmentation segmentation;
  const SegmentOptions options = {.measure_clutter = true, .with_characters = true};
  counts.segments =
      Failed(DecompSegment(image, area, options, segmentation)) ? -1 : static_cast<int>(segmentation.segments.size());
  std::vector<ZONE> zones;
  counts.zones = TextSegmentation(image, area, zones, true) ? static_cast<int>(zones.size()) : -1;
  counts.hw_zones = TextSegmentationHW(image, area, zones, false) ? static_cast<int>(zones.size()) : -1;
  // HistAnal takes its area by reference, so it runs only when there is one. Its score is dropped
  // here; the tests that care call it themselves.
  if (area) {
    ProjectionPeaks peaks;
    HistAnal(image, *area, 16, peaks);
  }
  // The filter gets the image as non-const and so runs last, after every count is taken.
  const RECERR filtered = ImgFiltRect(&image, area);
  // Filtering must fail exactly when there is no bitmap or the given area is empty. A null area
  // means the whole image and is no failure.
  EXPECT_EQ(Failed(filtered), !image.HasBitmap() || (area && IsEmpty(*area)));
  return counts;
}

TEST(SegmentationLimits, TinyAndFullImages) {
  {
    CImage empty;
    const Counts counts = SegmentAll(empty, nullptr);
    EXPECT_EQ(counts.objects, -1);
    EXPECT_EQ(counts.white, -1);
    EXPECT_EQ(counts.contours, 0);
    EXPECT_EQ(counts.segments, -1);
    EXPECT_EQ(counts.zones, -1);
    EXPECT_EQ(counts.hw_zones, -1);
    ProjectionPeaks peaks;
    EXPECT_EQ(HistAnal(empty, {0, 0, 10, 10}, 16, peaks), 0);
  }
  {
    const ImagePtr white = ToImage(Picture(1, 1));
    const Counts counts = SegmentAll(*white, nullptr);
    EXPECT_EQ(counts.objects, 0);
    EXPECT_EQ(counts.white, 1);
    EXPECT_EQ(counts.contours, 0);
    EXPECT_EQ(counts.segments, 0);
    EXPECT_EQ(counts.zones, 0);
  }
  {
    const ImagePtr black = ToImage(Picture(1, 1, 0));
    const Counts counts = SegmentAll(*black, nullptr);
    EXPECT_EQ(counts.objects, 1);
    EXPECT_EQ(counts.white, 0);
    EXPECT_EQ(counts.contours, 1);
    EXPECT_EQ(counts.segments, 0);  // too small to be a character
  }
  // One object over the whole page, large enough to be searched in bands.
  for (const int side : {999, 1000, 1200}) {
    const ImagePtr black = ToImage(Picture(side, side + 7, 0));
    const Counts counts = SegmentAll(*black, nullptr);
    EXPECT_EQ(counts.objects, 1) << side;
    EXPECT_EQ(counts.white, 0) << side;
    EXPECT_EQ(counts.contours, 1) << side;
    EXPECT_EQ(counts.segments, 1) << side;
    ProjectionPeaks peaks;
    // More than nine tenths of the area is ink, which scores -5.
    EXPECT_EQ(HistAnal(*black, black->Bounds(), 16, peaks), -5) << side;
  }
}

TEST(SegmentationLimits, RectanglesWithoutHeightOrWidth) {
  PagePainter page(300, 200);
  page.Fill({20, 20, 280, 180});
  const ImagePtr image = ToImage(page.Pixels());
  // One area has no height, one no width and one neither. Unlike a null pointer, none of them
  // falls back to the whole image: the segmentations checked below must fail.
  for (const RECT area : {RECT{10, 50, 200, 50}, RECT{50, 10, 50, 150}, RECT{0, 0, 0, 0}}) {
    const Counts counts = SegmentAll(*image, &area);
    EXPECT_EQ(counts.objects, -1);
    EXPECT_EQ(counts.segments, -1);
    EXPECT_EQ(counts.zones, -1);
    ProjectionPeaks peaks;
    // For an empty area the projection gives score 0 and no peaks, not an error code.
    EXPECT_EQ(HistAnal(*image, area, 16, peaks), 0);
    EXPECT_TRUE(peaks.peaks.empty());
  }
  // A single row or column is a valid area.
  const RECT row = {0, 100, 300, 101};
  // The bottom edge is exclusive, so 100 to 101 is one row. It crosses the filled block from x =
  // 20 to 280, a single run of ink and thus one object.
  EXPECT_EQ(SegmentAll(*image, &row).objects, 1);
}

// More objects than a 16-bit count holds, each large enough to be a character, in 256 rows of 256.
TEST(SegmentationLimits, SixtyFiveThousandObjects) {
  // Squares of 5 at a pitch of 7 leave 2 white pixels between neighbours, so no two touch, even at
  // a corner, and the white around them stays one region.
  constexpr int kPerRow = 256, kPitch = 7, kSide = 5;  // tall enough at 100 dpi to start a line
  PagePainter page(kPerRow * kPitch, kPerRow * kPitch);
  for (int row = 0; row < kPerRow; ++row) {
    for (int column = 0; column < kPerRow; ++column) {
      page.Fill(RectOfSize({kSide, kSide}, {column * kPitch, row * kPitch}));
    }
  }
  const ImagePtr image = ToImage(page.Pixels(), 1, 100);
  const Counts counts = SegmentAll(*image, nullptr);
  // 256 * 256 is 65,536, one more than 16 bits hold; a counter of that width would wrap to 0.
  EXPECT_EQ(counts.objects, kPerRow * kPerRow);
  EXPECT_EQ(counts.contours, kPerRow * kPerRow);
  EXPECT_EQ(counts.white, 1);
  EXPECT_EQ(counts.segments, kPerRow);
  EXPECT_EQ(counts.zones, 128);

  // A checkerboard is one black object, and as many white regions as it has white pixels.
  Picture checkers(640, 640);
  // Odd rows start one pixel further right, so black pixels meet only at their corners. Black
  // joins across corners and white does not, which gives one object and 204,800 white regions.
  for (int y = 0; y < checkers.height; ++y) {
    for (int x = (y & 1); x < checkers.width; x += 2) checkers.At(x, y) = 0;
  }
  const ImagePtr board = ToImage(checkers);
  const Counts board_counts = SegmentAll(*board, nullptr);
  EXPECT_EQ(board_counts.objects, 1);
  EXPECT_EQ(board_counts.white, 640 * 640 / 2);
}

TEST(SegmentationLimits, BlankPageAndHandwritingOfTinyImages) {
  const StartedLibrary library;
  for (const uint8_t gray : {255, 0}) {
    CPage page;
    ASSERT_TRUE(page.Attach(II_CURRENT, ToImage(Picture(1, 1, gray))));
    bool blank = false;
    // Only success is asked for; the verdict in `blank` is left open for both colours.
    EXPECT_FALSE(Failed(DetectBlankPage(page, blank)));
    EXPECT_FALSE(Failed(DetectBlankPageEx(page, 90, nullptr, blank)));
    std::vector<RECT> zones;
    EXPECT_FALSE(Failed(CreateZonesFromTextLines(*ToImage(Picture(1, 1, gray)), zones)));
    EXPECT_TRUE(zones.empty());
  }
  const ImagePtr black = ToImage(Picture(40, 30, 0));
  // Each list pairs a box over the whole image with an empty one, and the zones made from them
  // must stay inside the image.
  const WrittenLayout layout = {.words = {{0, 0, 40, 30}, {0, 0, 0, 0}}, .lines = {{0, 0, 40, 30}, {5, 5, 5, 5}}};
  for (const RECT& zone : GroupWrittenZones(*black, layout)) EXPECT_TRUE(Contains(black->Bounds(), zone));
}

// A text layer may hold letters without width or height, and letters far outside the image.
TEST(SegmentationLimits, TextLayersWithDegenerateLetters) {
  const auto page = PageWith(ToImage(Picture(1000, 600)));
  auto info = createPDFINFO({});
  info->image_size = {1000, 600};
  const auto add = [&](int left, int top, int width, int height) {
    LETTER letter = MakeLetter(u'x');
    letter.left = left, letter.top = top, letter.width = width, letter.height = height;
    info->Layer(PDF_GTLAYER::kVisible).AddLetter(letter);
  };
  // Three rows of 14 letters, at x = 100 to 490: ordinary ones, then some without height, then
  // some without width.
  for (int x = 100; x < 500; x += 30) add(x, 100, 20, 30);
  for (int x = 100; x < 500; x += 30) add(x, 200, 20, 0);
  for (int x = 100; x < 500; x += 30) add(x, 300, 0, 30);
  // This letter's bottom edge is at 400 + 65535 = 65935, beyond both the image and the 16-bit
  // range; the next letter lies wholly outside the image.
  add(0, 400, 65535, 65535);
  add(65535, 65535, 1, 1);
  page->SetPdfInfo(info);
  // The image itself is all white, so segments can come only from the text layer, and the page
  // must count as textual first.
  ASSERT_TRUE(page->isTextualPdf());
  const CImage& image = *page->GetImage(II_ORIGINAL);
  for (const bool exclude : {false, true}) {
    Segmentation found;
    ASSERT_EQ(
        DecompSegment(image, nullptr,
                      {.exclude_border_objects = exclude, .measure_clutter = true, .with_characters = true}, found),
        REC_OK);
    for (const DECOMPSEGM& segment : found.segments) {
      // Only the centre has to lie in the image; a segment's edges may reach past it.
      EXPECT_TRUE(Contains(image.Bounds(), Center(segment.rect)));
      EXPECT_GE(segment.body_height, 0);
    }
  }
}

}  // namespace
}  // namespace velmora::test
