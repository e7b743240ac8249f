/*
 * Checks image transformation, palette reduction and enlargement. Small synthetic images are
 * converted and compared with tables worked out from the same formulas, and quantized images are
 * measured by their mean square error. The enlargement tests pin down the interpolated rows value
 * by value. The fax correction is also compared with a slow model that applies its rule to one
 * pixel at a time.
 */
#include "image/convert/transform.h"

#include <cmath>

#include "core/tunables/tunable.h"
#include "image/convert/enlarge.h"
#include "image/convert/quantizer.h"
#include "support/settings/setting.h"
#include "tests/image/pixel_model.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Makes `count` different colours, one per column. Red repeats after 256 columns, so green moves
// on by 99: column 256 is (0, 99, 7), not a second (0, 0, 7).
ImagePtr WithColors(int count) {
  return ImageOf(MakeTable({count, 2}, [](int x, int) { return Rgb(x & 255, x / 256 * 99, 7); }), 24);
}

ImagePtr Gradient(SIZE size, int depth) {
  return ImageOf(MakeTable(size, [&](int x, int y) { return Rgb(x * 255 / size.cx, y * 255 / size.cy, 40); }), depth);
}

double MeanSquareError(const PixelTable& a, const PixelTable& b) {
  double sum = 0;
  for (size_t y = 0; y < a.size(); ++y) {
    for (size_t x = 0; x < a[y].size(); ++x) {
      // Converting to double before subtracting keeps negative differences from wrapping around in
      // unsigned arithmetic.
      for (int i = 0; i < 3; ++i) sum += std::pow(double(Channel(a[y][x], i)) - Channel(b[y][x], i), 2);
    }
  }
  return sum / double(3 * a.size() * a[0].size());
}

TEST(Transform, SizeDepthAndLayoutAreThoseAskedFor) {
  const ImagePtr source = ImageOf({{1, 1, 0, 0}, {1, 1, 0, 0}}, 1);
  for (const int depth : {1, 4, 8, 24, 32}) {
    for (const SIZE size : {SIZE{2, 1}, SIZE{4, 2}, SIZE{6, 5}}) {
      ImagePtr result;
      ASSERT_EQ(ImgTransform(source.get(), nullptr, &size, depth, &result, {BOTTOM_UP, COLOR_BGR, PAD_WORDBOUNDARY}),
                REC_OK);
      // The stride is negative because the rows are stored bottom-up; its size still includes the
      // padding to a word boundary.
      EXPECT_EQ(result->Stride(), -ptrdiff_t{CImage::CalcLineSize(size, depth, PAD_WORDBOUNDARY)});
      EXPECT_EQ(ColorsOf(*result), MakeTable(size, [&](int x, int) { return 2 * x < size.cx ? 0 : 0xFFFFFF; }));
    }
  }
}

TEST(Transform, FewColoursAreKeptExactly) {
  for (const int depth : {4, 8}) {
    const PaletteOptions exact = {.bits_per_pixel = depth, .exact_only = true};
    const ImagePtr source = WithColors(1 << depth);
    source->SetFormat(TOP_DOWN, COLOR_BGR);
    ImagePtr result;
    int colors = 0;
    ASSERT_EQ(ImgTransformPalette(source.get(), nullptr, nullptr, &result, exact, &colors), REC_OK);
    EXPECT_EQ(colors, 1 << depth);
    EXPECT_EQ(ColorsOf(*result), ColorsOf(*source));
    // With one colour too many, 17 or 257, the call still returns REC_OK. The null image and the
    // count of -1 are what tell a caller that no exact palette exists.
    ASSERT_EQ(ImgTransformPalette(WithColors(colors + 1).get(), nullptr, nullptr, &result, exact, &colors), REC_OK);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(colors, -1);
  }
}

TEST(Transform, QuantizedColoursAreCloseAndTheirErrorIsReported) {
  const StartedLibrary library;
  for (const int source_depth : {24, 32}) {
    const ImagePtr source = Gradient({90, 70}, source_depth);
    for (const int fine_map : {0, 1}) {
      // The lookup result is dereferenced, so the tunable has to be registered under this name.
      const ScopedSetting tunable(*INT_THRESHOLD::find_by_name("img_TransformPalette"), fine_map);
      for (const PaletteOptions asked : {PaletteOptions{8}, PaletteOptions{4}, PaletteOptions{4, false, true}}) {
        // Four-byte pixels always come out at 8 bits, undithered.
        const PaletteOptions options = source_depth == 32 ? PaletteOptions{8} : asked;
        ImagePtr result;
        double error = 0;
        // The call receives `asked`, while `options` describes what should come out; for 32-bit
        // sources the two can differ.
        ASSERT_EQ(ImgTransformPalette(source.get(), nullptr, nullptr, &result, asked, nullptr, &error), REC_OK);
        EXPECT_EQ(result->GetBitsPerPixel(), options.bits_per_pixel);
        EXPECT_NEAR(error, MeanSquareError(ColorsOf(*result), ColorsOf(*source)), 1e-6);
        // An even grid of 4 x 4 colours over the two channels that vary gives 228, one of 16 x 16 gives 14.
        EXPECT_LT(error, options.dither ? 700 : options.bits_per_pixel == 4 ? 300 : 30);
        // Dithering trades a larger error per pixel for smoother areas, so a dithered result must
        // exceed 300 and the others must stay at or below it.
        EXPECT_EQ(error > 300, options.dither);
      }
    }
  }
}

TEST(Transform, PaperStaysPureWhite) {
  std::vector<objcolor> colors = {
      {{255, 255, 255}, 900, 1, -1}, {{244, 244, 244}, 100, 1, -1}, {{250, 0, 0}, 9, 0, -1}};
  // Adds a grid of three red and five green levels. Together with white these 15 colours fill all
  // 16 entries.
  for (uint32_t i = 0; i < 15; ++i) colors.push_back({{i % 3 * 70, i / 3 * 50, 0}, 100, 1, -1});
  Palette palette;
  ASSERT_EQ(ConvertPaletteFromColorObject(colors, 16, palette.data()), REC_OK);
  EXPECT_EQ(colors[0].index, colors[1].index);
  // The light gray shares the entry of white but does not tint it; a mean weighted 900 to 100
  // would give about 254.
  EXPECT_EQ(palette[3 * colors[0].index], 255);
  // No entry is left for (250, 0, 0), so it goes to the nearest one, (140, 0, 0).
  EXPECT_EQ(palette[3 * colors[2].index], 140);
}

TEST(Transform, RegionsLieOnTheirBackground) {
  const RECT rects[] = {{2, 1, 9, 4}, {6, 6, 15, 8}};
  const uint32_t background = Rgb(1, 2, 3);
  for (const ImagePtr& source : {RandomImage({16, 9}, 24), WithRandomPalette(RandomImage({16, 9}, 4))}) {
    const PixelTable colors = ColorsOf(*source);
    ImagePtr result;
    ASSERT_EQ(ImgTransformRegion(source.get(), rects, nullptr, kSourceDepth, background, &result), REC_OK);
    // The result covers the box around both rectangles, from (2, 1) to (15, 8), which makes it 13
    // x 7; the offsets 2 and 1 lead back to the source.
    EXPECT_EQ(ColorsOf(*result), MakeTable({13, 7}, [&](int x, int y) {
                const POINT at = {x + 2, y + 1};
                return Contains(rects[0], at) || Contains(rects[1], at) ? colors[at.y][at.x] : background;
              }));
  }
  const ImagePtr source = RandomImage({16, 9}, 24);
  const ImagePtr target = RandomImage({16, 9}, 8);
  // The rectangles hold 7 * 3 = 21 and 9 * 2 = 18 pixels. At most 39 colours fit easily into an
  // 8-bit palette, so the copy can be exact.
  EXPECT_EQ(ImgConvertRegionPalette(source.get(), rects, target.get()), 21 + 18);
  EXPECT_EQ(Cropped(ColorsOf(*target), rects[1]), Cropped(ColorsOf(*source), rects[1]));
}

TEST(Enlarge, NewRowsHaveTheKnownValues) {
  const PixelTable column = {{10}, {0}, {200}, {241}, {40}, {40}};
  const auto enlarged = [&](auto enlarge) {
    CImage result;
    EXPECT_EQ(enlarge(&result, ImageOf(column, 8).get(), nullptr), REC_OK);
    std::vector<uint32_t> values;
    // Reading the first column is enough, because the source is one pixel wide.
    for (const auto& row : TableOf(result)) values.push_back(row[0]);
    return values;
  };
  using Values = std::vector<uint32_t>;
  // Source rows keep their values at even positions, and new rows go between them. The new row
  // between 200 and 241 is 255, above both neighbours.
  EXPECT_EQ(enlarged(ImgDup), (Values{10, 5, 0, 90, 200, 255, 241, 148, 40, 40, 40, 40}));
  // Here a new row is the plain mean without its fraction: (200 + 241) / 2 = 220. The last row has
  // no successor and is repeated.
  EXPECT_EQ(enlarged(ImgDup_old), (Values{10, 5, 0, 100, 200, 220, 241, 140, 40, 40, 40, 40}));
  // Adds one row inside each pair of source rows, so 6 become 9: (10, 0) gains 5, (200, 241) gains
  // 255 and (40, 40) gains 40.
  EXPECT_EQ(enlarged([](auto... args) { return Img3_2_Res(args..., true); }),
            (Values{10, 5, 0, 200, 255, 241, 40, 40, 40}));

  ImagePtr tripled;
  const ImagePtr step = ImageOf(MakeTable({4, 4}, [](int, int y) { return y < 2 ? 0 : 90; }), 8);
  ASSERT_EQ(ImgConvert2GrayResEnh(step.get(), &tripled, Enlargement::kTriple, 0), REC_OK);
  // The step is sharpened as it is spread out: 95 and 94 overshoot the bright level of 90, while
  // the dark side stays at 0, the lowest value a byte can hold.
  EXPECT_EQ(TableOf(*tripled),
            MakeTable({12, 12}, [](int, int y) { return Values{0, 0, 0, 0, 0, 28, 61, 90, 95, 94, 90, 90}[y]; }));
}

TEST(Enlarge, ChannelsStayApartInImagesOfAnySize) {
  for (const SIZE size : {SIZE{1, 1}, SIZE{2, 2}, SIZE{5, 3}}) {
    // Blending equal pixels must return the same pixel. The three channels are far apart, so a
    // value taken from the wrong one would show.
    const auto plain = [](int, int) { return Rgb(250, 3, 90); };
    const ImagePtr source = ImageOf(MakeTable(size, plain), 24);
    for (const auto enlarge : {ImgDup, ImgDup_old}) {
      CImage result;
      ASSERT_EQ(enlarge(&result, source.get(), nullptr), REC_OK);
      EXPECT_EQ(TableOf(result), MakeTable({2 * size.cx, 2 * size.cy}, plain));
    }
  }
}

TEST(Enlarge, AFaxKeepsItsDotsAndStrokes) {
  ImagePtr fax = ImageOf({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}}, 1, {204, 98});
  ASSERT_EQ(ImgStdFax(fax.get(), &fax, true), REC_OK);
  EXPECT_EQ(fax->GetResolution(), (SIZE{204, 196}));
  // The single dot in source row 1 survives as one dot in row 3. Plain doubling would stretch the
  // stroke over rows 0 to 5, but its ends are trimmed and rows 2 to 4 remain.
  EXPECT_EQ(TableOf(*fax),
            MakeTable({4, 8}, [](int x, int y) { return (x == 0 && y == 3) || (x == 3 && y >= 2 && y <= 4); }));
  // The image is now at 204 x 196, so a second correction is refused.
  EXPECT_EQ(ImgStdFax(fax.get(), &fax, true), IMG_DPI_ERR);
}

// The fax rule pixel by pixel, with everything outside the page white: an independent model of the bytewise code.
PixelTable NaiveFaxCorrection(const PixelTable& fax) {
  const int height = static_cast<int>(fax.size()), width = static_cast<int>(fax[0].size());
  const auto at = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height && fax[y][x] != 0; };
  // A source line yields two output lines, `first` above `second`. `moved_down` marks a dot that
  // is dropped from `second` and set in the upper output line of the next source line instead.
  struct Lines {
    bool first, second, moved_down;
  };
  const auto lines = [&](int x, int y) {
    const bool s = at(x, y), sl = at(x - 1, y), sr = at(x + 1, y);
    const bool a = at(x, y - 1), al = at(x - 1, y - 1), ar = at(x + 1, y - 1);
    const bool b = at(x, y + 1), bl = at(x - 1, y + 1), br = at(x + 1, y + 1);
    // False for a dot without left and right neighbours where a stroke begins or ends, or where
    // full runs of three lie both above and below. At the top of a vertical stroke, b is set and
    // a, al and ar are not, so the dot moves down.
    const bool keep =
        !((a && al && ar && b && bl && br) || (b && !a && !al && !ar) || (a && !b && !bl && !br)) || sl || sr;
    // Decides the upper output line from the dot, its neighbours and the line above. The second
    // half can set a pixel whose own source dot is white, which joins diagonal parts.
    const bool e = (s && ((sl && sr && !al && !ar) || a || (ar && (sl || bl || b)) || (al && (ar || b || sr || br)))) ||
                   (a && ((((ar && !br && !al) || (al && !bl && !ar)) && (sl || sr)) || (sl && sr)));
    return Lines{e, s && keep, s && b && !keep};
  };
  return MakeTable({width, 2 * height}, [&](int x, int y) {
    const int line = y / 2;
    if (y % 2 == 1) return uint32_t{lines(x, line).second};
    return uint32_t{lines(x, line).first || (line > 0 && lines(x, line - 1).moved_down)};
  });
}

TEST(Enlarge, AFaxFollowsItsRuleAcrossByteEdgesAndPageEdges) {
  // Widths that end inside a byte, on one and just past one; rows dense enough to meet every case of the rule.
  for (const SIZE size : {SIZE{13, 9}, SIZE{16, 6}, SIZE{41, 17}}) {
    uint32_t seed = 12345;
    const PixelTable table = MakeTable(size, [&](int, int) {
      // Unsigned overflow wraps by definition, and the seed restarts for each size, so the pattern
      // is the same on every run.
      seed = seed * 1103515245 + 12345;
      // Uses the upper bits, since the low bits of such a generator repeat after short periods.
      // Two remainders out of five make about 40 percent of the dots black.
      return uint32_t{(seed >> 16) % 5 < 2};
    });
    ImagePtr fax = ImageOf(table, 1, {204, 98});
    ASSERT_EQ(ImgStdFax(fax.get(), &fax, true), REC_OK);
    EXPECT_EQ(TableOf(*fax), NaiveFaxCorrection(table)) << size.cx << "x" << size.cy;
  }
}

}  // namespace
}  // namespace velmora::test
