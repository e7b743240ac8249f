#include "engines/reader/line_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/lines.h"
#include "image/image.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

// A picture twice as high as wanted: each pixel of the smaller one is the mean of two by two.
TEST(LineImage, AShrunkPictureAveragesTheAreasAndMapsItsColumnsBack) {
  LineImage image(9, 8);
  image.left = 100;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 9; ++x) image.Row(y)[x] = x < 2 ? 0 : x == 2 && y % 2 ? 0 : 255;
  }
  const std::optional<LineImage> small = AtMostHigh(image, 4);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 4);
  EXPECT_FALSE(small->bilevel);
  EXPECT_EQ(small->Row(0)[0], 0);
  EXPECT_EQ(small->Row(3)[1], 191);  // a quarter black
  EXPECT_EQ(small->Row(2)[3], 255);
  EXPECT_EQ(small->PageColumn(1), 102);
  EXPECT_EQ(small->PageColumn(3), 106);
  EXPECT_FALSE(AtMostHigh(image, 8));
}

// Grown ink against the rectangles that its runs grow to, for growths from none to wide, sparse and dense ink, and
// runs above, below and beside the picture whose growth reaches into it; what is not ink keeps its gray.
TEST(LineImage, GrownInkCoversTheGrownRunsAndNothingElse) {
  std::mt19937 random(51);
  constexpr RECT kPicture{100, 40, 190, 72};  // on the page
  for (const auto& [before, after, runs] : std::vector<std::tuple<int, int, int>>{
           {0, 0, 40}, {0, 1, 40}, {2, 2, 10}, {2, 2, 300}, {6, 6, 30}, {6, 6, 400}, {1, 9, 200}, {9, 0, 200}}) {
    std::uniform_int_distribution<int> column(kPicture.left - 15, kPicture.right + 5),
        row(kPicture.top - 12, kPicture.bottom + 11), length(1, 12);
    std::vector<Blob> blobs(4);
    for (int i = 0; i < runs; ++i) {
      const int left = column(random);
      blobs[i % blobs.size()].Add({row(random), left, left + length(random)});
    }
    std::vector<const Blob*> shown;
    for (const Blob& blob : blobs) shown.push_back(&blob);
    LineImage image(Width(kPicture), Height(kPicture));
    image.left = kPicture.left;
    for (uint8_t& pixel : image.pixels) pixel = static_cast<uint8_t>(100 + random() % 150);
    const LineImage before_drawing = image;
    DrawInk(shown, kPicture.top, before, after, image);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int page_x = x + kPicture.left, page_y = y + kPicture.top;
        bool ink = false;
        for (const Blob& blob : blobs) {
          for (const InkRun& run : blob.runs) {
            ink |= page_y >= run.y - before && page_y <= run.y + after && page_x >= run.left - before &&
                   page_x < run.right + after;
          }
        }
        ASSERT_EQ(image.Row(y)[x], ink ? 0 : before_drawing.Row(y)[x])
            << "growth " << before << ", " << after << ", " << runs << " runs, at " << x << ", " << y;
      }
    }
  }
}

// A bar of ink keeps its ink and its middle, and its edges turn to a ramp as wide as the blur.
TEST(LineImage, SmoothingSoftensTheEdgesAndKeepsTheInk) {
  LineImage image(24, 9);
  for (int y = 0; y < 9; ++y) std::fill_n(image.Row(y) + 10, 4, 0);
  const LineImage smooth = Smoothed(image, 1.2);
  EXPECT_FALSE(smooth.bilevel);
  const auto ink = [](const LineImage& picture) {
    int64_t sum = 0;
    for (const uint8_t value : picture.pixels) sum += 255 - value;
    return sum;
  };
  EXPECT_NEAR(ink(smooth), ink(image), ink(image) / 100);
  const uint8_t* row = smooth.Row(4);
  EXPECT_LT(row[11], 64);
  EXPECT_EQ(row[11], row[12]);
  EXPECT_GT(row[9], 64);
  EXPECT_LT(row[9], 192);
  EXPECT_EQ(row[9], row[14]);
  EXPECT_EQ(row[4], 255);
  EXPECT_EQ(row[20], 255);
}

// One pixel in `ink_one_in` is ink, black or for a gray picture any gray, and the others paper.
LineImage RandomPicture(int width, int height, bool bilevel, unsigned seed, int ink_one_in) {
  std::mt19937 random(seed);
  LineImage image(width, height);
  for (uint8_t& gray : image.pixels) {
    const bool ink = random() % ink_one_in == 0;
    gray = !ink ? 255 : bilevel ? 0 : static_cast<uint8_t>(random());
  }
  image.bilevel = bilevel;
  return image;
}

// The mean of each rectangle that a pixel of the smaller picture covers, summed over the area in one go.
uint8_t PlainAreaMean(const LineImage& image, double scale, int x, int y) {
  double sum = 0, area = 0;
  for (int row = static_cast<int>(y / scale); row < image.height && row < (y + 1) / scale; ++row) {
    const double high = std::min<double>(row + 1, (y + 1) / scale) - std::max<double>(row, y / scale);
    for (int column = static_cast<int>(x / scale); column < image.width && column < (x + 1) / scale; ++column) {
      const double wide = std::min<double>(column + 1, (x + 1) / scale) - std::max<double>(column, x / scale);
      sum += high * wide * image.Row(row)[column];
      area += high * wide;
    }
  }
  return static_cast<uint8_t>(area > 0 ? sum / area + 0.5 : 255);
}

// A Gaussian blur worked out pixel by pixel with the same whole-number weights, and divided as it goes.
LineImage PlainSmoothed(const LineImage& image, double sigma) {
  const int reach = std::max(static_cast<int>(std::ceil(3 * sigma)), 1);
  std::vector<double> shares;
  for (int i = -reach; i <= reach; ++i) shares.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
  double share_sum = 0;
  for (const double share : shares) share_sum += share;
  std::vector<int> weights;
  int sum = 0;
  for (const double share : shares)
    sum += weights.emplace_back(static_cast<int>(std::lround(1024 * share / share_sum)));
  const auto pass = [&](const LineImage& source, int dx, int dy) {
    LineImage target = source;
    for (int y = 0; y < source.height; ++y) {
      for (int x = 0; x < source.width; ++x) {
        int total = sum / 2;
        for (int k = -reach; k <= reach; ++k) {
          const int column = std::clamp(x + k * dx, 0, source.width - 1),
                    row = std::clamp(y + k * dy, 0, source.height - 1);
          total += weights[k + reach] * source.Row(row)[column];
        }
        target.Row(y)[x] = static_cast<uint8_t>(total / sum);
      }
    }
    return target;
  };
  return pass(pass(image, 1, 0), 0, 1);
}

// The fast forms work on whole rows at once, and skip the paper above and below the ink and, where ink is sparse,
// between it; they must give what the plain forms give, on pictures of every kind.
TEST(LineImage, ShrinkingAndSmoothingGiveWhatThePlainFormsGive) {
  struct Case {
    int width, height, target_height;
    bool bilevel;
    int paper_rows = 0;  // blank at the top and at the bottom, and one alone in the middle
    int ink_one_in = 0;  // 0: a third of a bilevel picture is ink, and every pixel of a gray one
  };
  for (const Case& c :
       {Case{9, 8, 4, false}, Case{613, 139, 36, true}, Case{250, 70, 36, false}, Case{41, 37, 36, true},
        Case{300, 66, 36, true, 11}, Case{120, 40, 36, false, 3}, Case{517, 70, 36, true, 5, 40},
        Case{333, 50, 36, false, 2, 25}, Case{97, 61, 48, true, 0, 9}}) {
    const int ink_one_in = c.ink_one_in ? c.ink_one_in : c.bilevel ? 3 : 1;
    LineImage image = RandomPicture(c.width, c.height, c.bilevel, c.width, ink_one_in);
    for (int y = 0; y < c.paper_rows; ++y) {
      std::fill_n(image.Row(y), c.width, 255);
      std::fill_n(image.Row(c.height - 1 - y), c.width, 255);
    }
    if (c.paper_rows) std::fill_n(image.Row(c.height / 2), c.width, 255);
    const std::optional<LineImage> small = AtMostHigh(image, c.target_height);
    ASSERT_TRUE(small);
    const double scale = 1.0 * c.target_height / c.height;
    int largest_difference = 0;
    for (int y = 0; y < small->height; ++y) {
      for (int x = 0; x < small->width; ++x)
        largest_difference =
            std::max(largest_difference, std::abs(small->Row(y)[x] - PlainAreaMean(image, scale, x, y)));
    }
    EXPECT_LE(largest_difference, 1) << c.width;  // the order of the sums may round a half either way
    for (const double sigma : {0.6, 1.2, 2.4, 4.0}) {
      const LineImage smooth = Smoothed(image, sigma), plain = PlainSmoothed(image, sigma);
      EXPECT_EQ(smooth.pixels, plain.pixels) << c.width << " " << sigma;
    }
  }
}

// The share of the picture's height that lies above the first row with ink.
double WhiteAbove(const LineImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    if (std::any_of(row, row + image.width, [](uint8_t gray) { return gray < 128; })) return 1.0 * y / image.height;
  }
  return 1;
}

// Ten letters drawn as frames with strokes 3 pixels wide, 40 high on the baseline y = 140 and 45 pixels apart from
// x = 100 on, with the dots given; the lines found in them.
constexpr int kFrameStroke = 3, kFrameTop = 100, kFrameBaseline = 140, kFramePitch = 45;
std::vector<TextLine> LinesOfFramesWith(std::initializer_list<RECT> dots) {
  test::PagePainter painter(800, 300);
  for (int letter = 0; letter < 10; ++letter) {
    const RECT box = {100 + kFramePitch * letter, kFrameTop, 130 + kFramePitch * letter, kFrameBaseline};
    painter.Fill(box);
    painter.Fill(Inflate(box, -kFrameStroke, -kFrameStroke), 255);
  }
  for (const RECT& dot : dots) painter.Fill(dot);
  const ImagePtr image = test::ToImage(painter.Pixels());
  const ImageReadLock reading(*image);
  const RECT all = {0, 0, 800, 300};
  return FindLines(FindBlobs(*image, {&all, 1}));
}

// Letters drawn as frames on a baseline that rises toward the line's start by `curl` pixels, as a line of a book
// curls toward its gutter; the lines found in them.
constexpr int kCurledLetters = 24, kCurledPitch = 28, kCurledHeight = 30, kCurledBaseline = 200;
constexpr int kCurledLeft = 100, kCurledReach = 320;  // the columns over which the line curls
int CurlAt(int x, int curl) {
  const double share = std::max(0.0, 1.0 * (kCurledLeft + kCurledReach - x) / kCurledReach);
  return static_cast<int>(std::lround(curl * share * share));
}
std::vector<TextLine> CurledLines(int curl, ImagePtr* gray = nullptr) {
  test::PagePainter painter(1000, 400);
  for (int letter = 0; letter < kCurledLetters; ++letter) {
    const int left = kCurledLeft + kCurledPitch * letter, bottom = kCurledBaseline - CurlAt(left + 10, curl);
    const RECT box = {left, bottom - kCurledHeight, left + 20, bottom};
    painter.Fill(box);
    painter.Fill(Inflate(box, -kFrameStroke, -kFrameStroke), 255);
  }
  const ImagePtr image = test::ToImage(painter.Pixels());
  if (gray) *gray = test::ToImage(painter.Pixels(), 8);
  const ImageReadLock reading(*image);
  const RECT all = {0, 0, 1000, 400};
  return FindLines(FindBlobs(*image, {&all, 1}));
}

// The lowest row of ink of each letter of a curled line's picture.
std::vector<int> FeetInPicture(const LineImage& picture) {
  std::vector<int> feet;
  for (int letter = 0; letter < kCurledLetters; ++letter) {
    const int from = kCurledLeft + kCurledPitch * letter - picture.left;
    int foot = -1;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = std::max(from, 0); x < std::min(from + 20, picture.width); ++x)
        if (picture.Row(y)[x] < 128) foot = y;
    }
    if (foot >= 0) feet.push_back(foot);
  }
  return feet;
}

// A line of a gray or colour page that rises toward the gutter, by a third of the height of its letters or more at its
// start, is shown level, as high as a level line's picture: shown as it lay, its first letters stood above the others,
// and the recogniser read "not" as "Not". A line that rises by a pixel or two is shown as it lies, and so is a line of
// a bilevel page, as a fax's, whose small print steps by a row of the fax from letter to letter.
TEST(LineImage, ALineCurledTowardTheGutterIsShownLevel) {
  const auto picture_of = [](int curl, bool in_gray) {
    ImagePtr gray;
    const std::vector<TextLine> lines = CurledLines(curl, &gray);
    EXPECT_EQ(lines.size(), 1u) << curl;
    if (lines.empty()) return LineImage(0, 0);
    const std::vector<Stretch> stretches = StretchesOf(lines.front());
    EXPECT_EQ(stretches.size(), 1u);
    const ImageReadLock reading(*gray);
    const GraySource source = {.image = in_gray ? gray.get() : nullptr, .bilevel_scan = !in_gray};
    return RenderLine(lines.front(), stretches.front(), Rendering::kPlain, source);
  };
  const int level_height = picture_of(0, true).height;
  for (const int curl : {12, 18, 24}) {
    const LineImage picture = picture_of(curl, true);
    const std::vector<int> feet = FeetInPicture(picture);
    ASSERT_EQ(feet.size(), static_cast<size_t>(kCurledLetters)) << curl;
    const auto [lowest, highest] = std::ranges::minmax(feet);
    EXPECT_LE(highest - lowest, 2) << curl;
    EXPECT_NEAR(picture.height, level_height, 2) << curl;
  }
  for (const auto& [curl, in_gray] : {std::pair{1, true}, std::pair{24, false}}) {
    const std::vector<int> feet = FeetInPicture(picture_of(curl, in_gray));
    ASSERT_FALSE(feet.empty());
    EXPECT_EQ(feet.front(), feet.back() - CurlAt(kCurledLeft + 10, curl)) << curl;
  }
}

// A light face draws its full stop no larger than a speck of dirt: a solid dot on the baseline, as thick as the strokes
// of the letters, stays with the line; dirt halfway up the letters, or thinner than their strokes, does not.
TEST(Lines, AFullStopOfALightFaceIsPrintAndASpeckIsNot) {
  constexpr int kBaseline = kFrameBaseline;
  const RECT full_stop = {555, kBaseline - 4, 559, kBaseline};
  const RECT dirt_halfway = {235, 118, 239, 122}, thin_dirt = {325, kBaseline - 2, 327, kBaseline};
  const std::vector<TextLine> lines = LinesOfFramesWith({full_stop, dirt_halfway, thin_dirt});
  ASSERT_EQ(lines.size(), 1u);
  const auto holds = [&](const RECT& dot) {
    return std::ranges::any_of(lines.front().blobs, [&](const Blob& blob) { return blob.box == dot; });
  };
  EXPECT_TRUE(holds(full_stop));
  EXPECT_FALSE(holds(dirt_halfway));
  EXPECT_FALSE(holds(thin_dirt));
}

// In a light face at a small size binarizing leaves the full stop and the dots of "ё" a pixel thinner than the
// strokes. Such a dot on the baseline or just over a letter stays with the line; a speck thinner still, one halfway up
// between two letters, and one high over the gap between them do not.
TEST(Lines, TheDotsOfASmallLightFaceArePrintAndSpecksAreNot) {
  constexpr int kTop = kFrameTop, kBaseline = kFrameBaseline;
  // Letter 2 spans 190 to 220, and the gap after it 220 to 235.
  const struct {
    const char* name;
    RECT dot;
    bool print;
  } cases[] = {
      {"full stop", {224, kBaseline - 2, 226, kBaseline}, true},
      {"dot over a letter", {200, kTop - 5, 202, kTop - 3}, true},
      {"second dot over the letter", {208, kTop - 5, 210, kTop - 3}, true},
      {"speck on the baseline", {367, kBaseline - 1, 368, kBaseline}, false},
      {"dot halfway up", {400, 118, 402, 120}, false},
      {"dot over a gap", {491, kTop - 5, 493, kTop - 3}, false},
  };
  const std::vector<TextLine> lines =
      LinesOfFramesWith({cases[0].dot, cases[1].dot, cases[2].dot, cases[3].dot, cases[4].dot, cases[5].dot});
  ASSERT_EQ(lines.size(), 1u);
  for (const auto& c : cases) {
    const bool held = std::ranges::any_of(lines.front().blobs, [&](const Blob& blob) { return blob.box == c.dot; });
    EXPECT_EQ(held, c.print) << c.name;
  }
}

// The colon of a light face at a small size: two dots no larger than specks, the upper one halfway up the letters. Over
// the dot on the baseline it is print; as high over it as the letters' top, or beside its column, it is a speck.
TEST(Lines, TheUpperDotOfAColonIsPrint) {
  constexpr int kBaseline = kFrameBaseline;
  const struct {
    const char* name;
    RECT upper;
    bool print;
  } cases[] = {
      {"the colon's upper dot", {181, 120, 184, 123}, true},
      {"a speck as high as the letters' top", {181, 96, 184, 99}, false},
      {"a speck beside the column", {186, 120, 189, 123}, false},
  };
  const RECT lower = {181, kBaseline - 3, 184, kBaseline};
  for (const auto& c : cases) {
    const std::vector<TextLine> lines = LinesOfFramesWith({c.upper, lower});
    ASSERT_EQ(lines.size(), 1u) << c.name;
    const auto holds = [&](const RECT& dot) {
      return std::ranges::any_of(lines.front().blobs, [&](const Blob& blob) { return blob.box == dot; });
    };
    EXPECT_TRUE(holds(lower)) << c.name;
    EXPECT_EQ(holds(c.upper), c.print) << c.name;
  }
}

// Four lines of letters; beside their ends a rule that the scan broke into a stroke a line high for each, one of them
// broken again, and before the first line alone a lone stroke far from its text, as a number of one stroke may stand.
TEST(Lines, TheStrokesOfABrokenRuleBesideTheTextAreLeftOutAndALoneOneIsKept) {
  constexpr int kLines = 4, kLetters = 8, kLineStep = 60, kStroke = 4;
  test::PagePainter painter(900, 400);
  std::vector<RECT> rule;
  RECT lone{};
  for (int line = 0; line < kLines; ++line) {
    const int top = 50 + kLineStep * line, baseline = top + 40;
    for (int letter = 0; letter < kLetters; ++letter) {
      const RECT box = {200 + kFramePitch * letter, top, 230 + kFramePitch * letter, baseline};
      painter.Fill(box);
      painter.Fill(Inflate(box, -kFrameStroke, -kFrameStroke), 255);
    }
    const int text_end = 230 + kFramePitch * (kLetters - 1);
    rule.push_back({text_end + 130, top - 4, text_end + 130 + kStroke, baseline + 4});
    painter.Fill(rule.back());
    if (line == 1) painter.Fill({rule.back().left, top + 20, rule.back().right, top + 23}, 255);
    if (line == 0) painter.Fill(lone = {60, top, 60 + kStroke, baseline});
  }
  const ImagePtr image = test::ToImage(painter.Pixels());
  const ImageReadLock reading(*image);
  const RECT all = {0, 0, 900, 400};
  const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
  const auto holds = [&](const TextLine& line, const RECT& box) {
    return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return OverlapWidth(blob.box, box) > 0; });
  };
  for (int line = 0; line < kLines; ++line) {
    EXPECT_FALSE(holds(lines[line], rule[line])) << line;
    EXPECT_LE(lines[line].box.right, 230 + kFramePitch * (kLetters - 1)) << line;
  }
  EXPECT_TRUE(holds(lines.front(), lone));
}

// A list item of letters without ascenders, 21 rows high from column 450 on, with something standing 64 columns before
// them: wider than the gap at which a line is cut, for a line that shows no ascenders measures its height on its small
// letters. A bullet there is the item's and is read with its text: alone, the recogniser made a stop of it, and a
// stretch of marks alone at the start of a line is left out as a speck. A word there stands apart as before.
TEST(Lines, AListItemsBulletIsReadWithItsText) {
  constexpr int kTop = 500, kBottom = 521, kFirstLetter = 450, kGap = 64;
  const struct {
    const char* what;
    RECT before;
    size_t stretches;
  } cases[] = {
      {"a bullet", {kFirstLetter - kGap - 10, kTop + 6, kFirstLetter - kGap, kTop + 16}, 1},
      {"a letter", {kFirstLetter - kGap - 17, kTop, kFirstLetter - kGap, kBottom}, 2},
  };
  for (const auto& c : cases) {
    test::PagePainter painter(1000, 700);
    for (int x = kFirstLetter; x < 900; x += 22) painter.Fill({x, kTop, x + 17, kBottom});
    painter.Fill(c.before);
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = {0, 0, 1000, 700};
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    ASSERT_EQ(lines.size(), 1u) << c.what;
    const std::vector<Stretch> stretches = StretchesOf(lines.front());
    EXPECT_EQ(stretches.size(), c.stretches) << c.what;
    EXPECT_EQ(stretches.front().box.left, c.before.left) << c.what;
  }
}

// A page number so light that its figures broke across their middles chained into a row of upper halves and a row of
// lower ones, each read as small letters ("34" came out as "ot" over "oo"); the halves make one line of whole figures.
// Two short lines set one under the other stay two.
TEST(Lines, FiguresBrokenAcrossTheirMiddlesMakeOneLine) {
  constexpr int kLeft = 100, kBaseline = 120, kCut = 3;
  const test::TextStyle style = {.points = 12};
  for (const bool broken : {true, false}) {
    test::PagePainter painter(400, 260);
    const RECT number = painter.Line(kLeft, kBaseline, "34", style);
    const int middle = (number.top + number.bottom) / 2;
    if (broken) {
      painter.Fill({number.left, middle - kCut / 2, number.right, middle - kCut / 2 + kCut}, 255);
    } else {
      painter.Line(kLeft, kBaseline + Height(number) * 3 / 2, "35", style);
    }
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = {0, 0, 400, 260};
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    if (!broken) {
      EXPECT_EQ(lines.size(), 2u);
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    const TextLine& line = lines.front();
    ASSERT_EQ(line.spine.size(), 2u);
    for (const RECT& figure : line.spine) EXPECT_GE(Height(figure), Height(number) - 2);
    EXPECT_GE(line.Ascent(), Height(number) - 2);
  }
}

// The recogniser scales every line to the same height, so the white around the ink must grow with the print: with a
// margin of so many pixels, small print came out smaller than large, and lost its full stops.
TEST(LineImage, TheWhiteAboveAndBelowFollowsTheSizeOfThePrint) {
  std::vector<double> shares;
  for (const double points : {6.0, 9.0, 14.0}) {
    test::PagePainter painter(1800, 300);
    painter.Line(60, 200, "Horton stood up, and said: \"Jacob, the 1817 edition.\"", {.points = points});
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = {0, 0, 1800, 300};
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    ASSERT_EQ(lines.size(), 1u) << points;
    const std::vector<Stretch> stretches = StretchesOf(lines.front());
    ASSERT_EQ(stretches.size(), 1u) << points;
    shares.push_back(WhiteAbove(RenderLine(lines.front(), stretches.front(), Rendering::kPlain, {})));
  }
  for (const double share : shares) {
    EXPECT_GT(share, 0.1);
    EXPECT_NEAR(share, shares.front(), 0.02);
  }
}

// A blot of foxing that touches a word is one blob with it and reaches far below the line, or above it, and a line of
// a foxed page may be touched by two: the picture keeps the line's own rows, or the recogniser would be shown the line
// shrunk to a strip at the edge of the blots. Strokes of the line's own that stand far above its letters, as the tall
// letters of a script whose marks the line finder took for its letters, are many, and stay in the picture whole.
TEST(LineImage, ABlotTouchingAWordDoesNotStretchTheLinesPicture) {
  struct Picture {
    int height = 0;
    int top = 0;  // the first row with ink
  };
  const auto picture_of = [](const std::vector<RECT>& marks, const char* text) {
    test::PagePainter painter(1800, 700);
    painter.Line(60, 350, text, {.points = 10});
    for (const RECT& mark : marks) painter.Fill(mark);
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = {0, 0, 1800, 700};
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    EXPECT_EQ(lines.size(), 1u) << marks.size();
    if (lines.empty()) return Picture{};
    // The tallest picture of the line's stretches, where a blot parts them.
    Picture shown;
    for (const Stretch& stretch : StretchesOf(lines.front())) {
      const LineImage picture = RenderLine(lines.front(), stretch, Rendering::kPlain, {});
      if (picture.height <= shown.height) continue;
      shown = {picture.height, picture.height};
      for (int y = 0; y < picture.height && shown.top == picture.height; ++y)
        if (std::ranges::any_of(std::span(picture.Row(y), picture.width), [](uint8_t gray) { return gray < 128; }))
          shown.top = y;
    }
    return shown;
  };
  constexpr char kText[] = "found the fourth pier stood seven inches out of line";
  const int clean = picture_of({}, kText).height;
  EXPECT_GT(clean, 0);
  const std::vector<RECT> blots[] = {
      {{600, 330, 660, 630}},
      {{600, 330, 660, 630}, {1100, 80, 1150, 345}},
      {{300, 330, 350, 600}, {900, 330, 940, 640}},
  };
  for (const std::vector<RECT>& blotted : blots) EXPECT_LT(picture_of(blotted, kText).height, 5 * clean / 2);
}

// Where the line finder took the dots and marks of a script for its letters, the ascent is theirs, and the many tall
// letters of the line reach several ascents above it: each is shown whole, from its top, and not cut off as a blot.
TEST(LineImage, TheTallLettersOfALineMeasuredByItsDotsStayWhole) {
  const auto solid = [](const RECT& box) {
    Blob blob;
    for (int y = box.top; y < box.bottom; ++y) blob.Add({y, box.left, box.right});
    return blob;
  };
  constexpr int kBaseline = 200, kDot = 8, kTallTop = kBaseline - 4 * kDot;
  TextLine line;
  for (int x = 100; x < 700; x += 12) {
    const RECT dot = {x, kBaseline - kDot, x + kDot, kBaseline};
    line.spine.push_back(dot);
    line.Add(solid(dot));
    if (x % 60 == 40) line.Add(solid({x + kDot, kTallTop, x + kDot + 3, kBaseline}));
  }
  line.size = kDot;
  ASSERT_EQ(line.Ascent(), kDot);
  const std::vector<Stretch> stretches = StretchesOf(line);
  ASSERT_EQ(stretches.size(), 1u);
  const LineImage picture = RenderLine(line, stretches.front(), Rendering::kPlain, {});
  // The tall letters' own height, without the white around them: as many rows as they have hold ink.
  int inked_rows = 0;
  for (int y = 0; y < picture.height; ++y)
    inked_rows +=
        std::ranges::any_of(std::span(picture.Row(y), picture.width), [](uint8_t gray) { return gray < 128; });
  EXPECT_GE(inked_rows, kBaseline - kTallTop - 1) << picture.height;
}

// Without a gray page the rescaled picture is the plain one drawn 0.87 as high by linear interpolation, each pixel
// worked out here on its own from the four around its centre.
TEST(LineImage, TheRescaledPictureIsThePlainOneInterpolatedPixelByPixel) {
  test::PagePainter painter(900, 200);
  painter.Line(40, 120, "Quaint wyverns, 1923: jig-saw?", {.points = 9});
  const ImagePtr image = test::ToImage(painter.Pixels());
  const ImageReadLock reading(*image);
  const RECT all = {0, 0, 900, 200};
  const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
  ASSERT_EQ(lines.size(), 1u);
  const Stretch stretch = StretchesOf(lines.front()).front();
  const LineImage plain = RenderLine(lines.front(), stretch, Rendering::kPlain, {});
  const LineImage rescaled = RenderLine(lines.front(), stretch, Rendering::kRescaled, {});
  constexpr double kHeightScale = 0.87;
  ASSERT_EQ(rescaled.width, plain.width);
  ASSERT_EQ(rescaled.height, static_cast<int>(plain.height * kHeightScale));
  const auto at = [&](double u, double v) {
    const int column = static_cast<int>(u), row = static_cast<int>(v);
    const auto across = [&](int y) {
      return plain.Row(y)[column] + (plain.Row(y)[column + 1] - plain.Row(y)[column]) * (u - column);
    };
    return static_cast<uint8_t>(across(row) + (across(row + 1) - across(row)) * (v - row) + 0.5);
  };
  int differing = 0;
  for (int y = 0; y < rescaled.height; ++y) {
    const double v = std::clamp((y + 0.5) / kHeightScale - 0.5, 0.0, plain.height - 1.001);
    for (int x = 0; x < rescaled.width; ++x)
      differing += rescaled.Row(y)[x] != at(std::clamp(x + 0.0, 0.0, plain.width - 1.001), v);
  }
  EXPECT_EQ(differing, 0);
}

// A speck in small print gets a frame of a row or two above and below its ink, less than the reach of the soft edge
// that a gray page gives it. Its picture must be drawn within that frame: the edge once ran over the rows above it.
TEST(LineImage, TheGrayEdgeOfASpeckInATightFrameStaysInItsPicture) {
  constexpr int kLeft = 40, kTop = 30, kSide = 2;
  test::Picture page(120, 80);
  Blob speck;
  for (int y = kTop; y < kTop + kSide; ++y) {
    speck.Add({y, kLeft, kLeft + kSide});
    for (int x = kLeft - 1; x <= kLeft + kSide; ++x) page.At(x, y) = 20;
  }
  TextLine line;
  line.spine = {speck.box};
  line.size = kSide;
  line.x_height = 1;
  line.Add(speck);
  const ImagePtr gray = test::ToImage(page, 8);
  const ImageReadLock reading(*gray);
  const GraySource source = {.image = gray.get()};
  const std::vector<Stretch> stretches = StretchesOf(line);
  ASSERT_EQ(stretches.size(), 1u);
  const LineImage shown = RenderLine(line, stretches.front(), Rendering::kRescaled, source);
  ASSERT_GT(shown.height, 0);
  EXPECT_LT(*std::ranges::min_element(shown.pixels), 128);
}

// A line of blobs in the pixels of an OCR image binarized at twice the size of the gray scan it stands on, the first
// blob setting its baseline; built in place, as its stretches point into its blobs.
struct LineOnEnlargedScan {
  static constexpr int kScale = 2;
  LineOnEnlargedScan(const test::Picture& scan, std::span<const Blob> blobs, int x_height)
      : gray(test::ToImage(scan, 8, 150)), reading(*gray) {
    line.spine = {blobs.front().box};
    line.size = x_height;
    line.x_height = x_height;
    for (const Blob& blob : blobs) line.Add(blob);
    top = FramesOf(line).front().top;
  }
  LineImage Shown(Rendering rendering) const {
    const std::vector<Stretch> stretches = StretchesOf(line);
    EXPECT_EQ(stretches.size(), 1u);
    return RenderLine(line, stretches.front(), rendering, {.image = gray.get(), .scale = 1.0 / kScale});
  }
  ImagePtr gray;
  ImageReadLock reading;
  TextLine line;
  int top = 0;
};

// A gray page binarized at twice its resolution loses the faint tail of a comma below its head. The engines that keep
// their own ink add from the gray page what lies beyond its edge and is darker than the paper's grain: the tail, three
// scanned pixels long, and a stroke beside the head, but not a light speck of the paper.
TEST(LineImage, AStrokeLostInBinarizingAGrayScanAtTwiceItsSizeIsDrawnFromTheGray) {
  // In pixels of the OCR image: the comma's head is smaller than the x-height of its line, which sets how far from the
  // ink a lost stroke is looked for.
  constexpr int kScale = LineOnEnlargedScan::kScale, kHead = 40, kSide = 12, kXHeight = 30, kTailRows = 3, kEdge = 2;
  constexpr uint8_t kPaper = 230, kInk = 30, kFaint = 110, kGrain = 200;
  test::Picture scan(100, 50, kPaper);
  for (int y = kHead / kScale; y < (kHead + kSide) / kScale; ++y) {
    for (int x = kHead / kScale; x < (kHead + kSide) / kScale; ++x) scan.At(x, y) = kInk;
  }
  const int tail_top = (kHead + kSide) / kScale, tail_column = (kHead + kSide) / kScale - 1;
  for (int y = tail_top; y < tail_top + kTailRows; ++y) scan.At(tail_column, y) = kFaint;
  constexpr int kBeside = kHead / kScale - 3;  // three scanned pixels left of the head
  scan.At(kBeside, kHead / kScale + 2) = kGrain;
  scan.At(kBeside, kHead / kScale + 4) = kFaint;
  Blob head;
  for (int y = kHead; y < kHead + kSide; ++y) head.Add({y, kHead, kHead + kSide});
  const LineOnEnlargedScan comma(scan, {&head, 1}, kXHeight);
  for (const Rendering rendering : {Rendering::kPlain, Rendering::kHeavier}) {
    const LineImage shown = comma.Shown(rendering);
    const auto at = [&](int page_x, int page_y) { return shown.Row(page_y - comma.top)[page_x - shown.left]; };
    const int column = kScale * tail_column, tail_end = kHead + kSide + kScale * kTailRows;
    for (int y = kHead + kSide + kEdge; y < tail_end; ++y) EXPECT_LT(at(column, y), 128) << y;
    EXPECT_EQ(at(column, tail_end + 1), 255);
    EXPECT_EQ(at(kScale * kBeside, kHead + 2 * kScale), 255);  // the grain
    EXPECT_LT(at(kScale * kBeside, kHead + 4 * kScale), 128);
    EXPECT_EQ(at(kHead, kHead), 0);  // the ink as drawn
  }
}

// A colour page is drawn from as the gray of its pixels, green weighing twice red and blue: its pictures are those of
// a gray page of those grays, for the engine that draws the gray edges and for those that draw lost strokes alone.
TEST(LineImage, AColourScanIsDrawnFromAsItsGrays) {
  constexpr int kScale = LineOnEnlargedScan::kScale, kXHeight = 30;
  constexpr unsigned kTint = 40;
  test::Picture scan(60, 30, 230);
  std::mt19937 random(7);
  for (int y = 8; y < 20; ++y) {
    for (int x = 10; x < 40; ++x)
      scan.At(x, y) = static_cast<uint8_t>(x % 7 < 3 ? 30 + random() % 40 : 150 + random() % 80);
  }
  std::vector<Blob> blobs(4);
  for (int y = 8; y < 20; ++y) {
    for (int x = 10; x < 40; ++x) {
      if (x % 7 < 3) blobs[(x - 10) / 7].Add({kScale * y, kScale * x, kScale * x + kScale});
      if (x % 7 < 3) blobs[(x - 10) / 7].Add({kScale * y + 1, kScale * x, kScale * x + kScale});
    }
  }
  const LineOnEnlargedScan gray_line(scan, blobs, kXHeight);
  const ImagePtr colour = test::ToImage(scan, 24, 150);
  for (int y = 0; y < scan.height; ++y) {
    for (int x = 0; x < scan.width; ++x) {
      const int level = scan.At(x, y), tint = std::min({static_cast<int>(random() % kTint), level, 255 - level});
      test::PutRgb(
          *colour, x, y,
          {static_cast<uint8_t>(level + tint), static_cast<uint8_t>(level), static_cast<uint8_t>(level - tint)});
    }
  }
  const ImageReadLock reading(*colour);
  const std::vector<Stretch> stretches = StretchesOf(gray_line.line);
  ASSERT_EQ(stretches.size(), 1u);
  for (const Rendering rendering : {Rendering::kPlain, Rendering::kRescaled}) {
    const LineImage from_gray = gray_line.Shown(rendering);
    const LineImage from_colour =
        RenderLine(gray_line.line, stretches.front(), rendering, {.image = colour.get(), .scale = 1.0 / kScale});
    EXPECT_EQ(from_colour.pixels, from_gray.pixels);
    EXPECT_NE(from_gray.pixels, RenderLine(gray_line.line, stretches.front(), rendering, {}).pixels);
  }
}

// On a gray page binarized at twice its resolution, the engines that keep their own ink draw from the gray the commas
// whose tail binarizing cut short, as the tail keeps its shape only there; a letter, a full stop on the baseline or
// sunk below it with paper under it, and the broken foot of a letter under its stem keep their ink.
TEST(LineImage, TheCommasOfAGrayScanEnlargedForBinarizingAreDrawnFromTheGray) {
  constexpr int kScale = LineOnEnlargedScan::kScale, kXHeight = 30;
  constexpr uint8_t kPaper = 230, kInk = 30, kSoft = 200;
  // In scanned pixels: the stem of a letter, setting the baseline under row 25, then a comma whose last row binarizing
  // lost, a full stop on the baseline, one sunk a row below it, and a letter whose foot broke off under its stem. Each
  // has a soft pixel to its right.
  struct Square {
    int left, top, side_x, side_y;
    int inked_rows;  // from the top, that binarizing kept
  };
  constexpr Square kStem = {10, 10, 6, 15, 15}, kComma = {22, 21, 4, 6, 5}, kStop = {30, 21, 4, 4, 4},
                   kSunkStop = {38, 22, 4, 4, 4}, kBrokenStem = {46, 10, 4, 15, 15}, kFoot = {46, 25, 4, 3, 2};
  test::Picture scan(70, 40, kPaper);
  std::vector<Blob> blobs;
  for (const Square& square : {kStem, kComma, kStop, kSunkStop, kBrokenStem, kFoot}) {
    Blob blob;
    for (int y = square.top; y < square.top + square.side_y; ++y) {
      for (int x = square.left; x < square.left + square.side_x; ++x) scan.At(x, y) = kInk;
      if (y >= square.top + square.inked_rows) continue;
      blob.Add({kScale * y, kScale * square.left, kScale * (square.left + square.side_x)});
      blob.Add({kScale * y + 1, kScale * square.left, kScale * (square.left + square.side_x)});
    }
    scan.At(square.left + square.side_x, square.top + square.side_y / 2) = kSoft;
    blobs.push_back(blob);
  }
  const LineOnEnlargedScan line(scan, blobs, kXHeight);
  for (const Rendering rendering : {Rendering::kPlain, Rendering::kHeavier}) {
    const LineImage shown = line.Shown(rendering);
    const auto at = [&](int x, int y) { return shown.Row(y - line.top)[x - shown.left]; };
    // The soft pixel beside each square, as the picture shows it: first of its two columns of the OCR image.
    const auto beside = [&](const Square& square) {
      const int x = kScale * (square.left + square.side_x) + (rendering == Rendering::kHeavier ? 1 : 0);
      return at(x, kScale * (square.top + square.side_y / 2));
    };
    for (const Square& kept : {kStem, kStop, kSunkStop, kFoot}) EXPECT_EQ(beside(kept), 255) << kept.left;
    EXPECT_LT(beside(kComma), 255);
    EXPECT_GT(beside(kComma), 128);
    EXPECT_LT(at(kScale * kComma.left, kScale * (kComma.top + kComma.inked_rows)), 128);  // the lost tail
  }
}

// A piece of a line, read again apart from it, is shown as the very pixels that the whole line's picture shows there:
// framed to the piece's own ink, its picture was scaled to the network's height otherwise, and the letters of an
// enlarged scan moved by a fraction of a pixel and read otherwise.
TEST(LineImage, APieceOfALineShowsThePixelsOfTheWholeLine) {
  constexpr int kLeft = 60, kNetworkHeight = 36;
  const test::TextStyle style = {.points = 10};
  const std::string before = "Jolly quip: ", piece_text = "some verse near", after = " xyz, gap.";
  test::PagePainter painter(1800, 300);
  painter.Line(kLeft, 200, before + piece_text + after, style);
  const ImagePtr image = test::ToImage(painter.Pixels());
  const ImageReadLock reading(*image);
  const RECT all = {0, 0, 1800, 300};
  const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
  ASSERT_EQ(lines.size(), 1u);
  const TextLine& line = lines.front();
  const int from = kLeft + painter.TextWidth(before, style) - 3;
  const int to = kLeft + painter.TextWidth(before + piece_text, style) + 3;
  TextLine piece;
  piece.spine = line.spine, piece.size = line.size, piece.frames = FramesOf(line);
  for (const Blob& blob : line.blobs) {
    const int middle = (blob.box.left + blob.box.right) / 2;
    if (middle >= from && middle < to) piece.Add(blob);
  }
  ASSERT_EQ(StretchesOf(line).size(), 1u);
  ASSERT_EQ(StretchesOf(piece).size(), 1u);

  const GraySource enlarged = {.enlargement = 2};
  const auto shown = [&](const TextLine& shown_line) {
    const LineImage rendered = RenderLine(shown_line, StretchesOf(shown_line).front(), Rendering::kRescaled, enlarged);
    return AtMostHigh(rendered, kNetworkHeight).value_or(rendered);
  };
  const LineImage whole = shown(line), part = shown(piece);
  ASSERT_EQ(part.height, whole.height);
  const double shift = (part.left + part.lead - whole.left) * whole.x_scale;
  const int columns = static_cast<int>(std::lround(shift));
  ASSERT_NEAR(shift, columns, 1e-6);
  ASSERT_GT(columns, 0);
  ASSERT_LE(columns + part.width, whole.width);
  int differing = 0;
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) differing += part.Row(y)[x] != whole.Row(y)[x + columns];
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace velmora::reader
