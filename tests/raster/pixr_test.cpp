// Rasters: their layout, accessors, shared buffers and colormaps, constructors, fills, copies, lines and rectangles.
#include "raster/wrap/pixr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "raster/wrap/pixr_tools.h"
#include "raster/wrap/raster_op.h"
#include "raster/wrap/rect_ops.h"
#include "tests/raster/raster_fixture.h"

namespace velmora::test {
namespace {

// Exercises the C-style raster calls through one state and checks their integer results, 0 for
// success, against pixels read straight from the buffers. Rows are packed in native 32-bit words
// with the first pixel in the most significant bits, and a frame of 32 pixels usually surrounds
// the image, so image pixel (0, 0) sits 32 rows down and 32 columns in. Tests build rasters with
// Make, run an operation, read the result through small pixel readers and hand the rasters back
// before TearDown destroys the state. Lines are compared with a separate stepping model, and many
// loops scan the frame too, so that a write outside the image is noticed.
class Rasters : public RasterTest {
 protected:
  // Uses EXPECT because ASSERT returns from the function without a value and cannot stand in one
  // that returns a pointer. After a failed creation the test therefore goes on with whatever the
  // call left in the pointer, null at first. The caller owns the raster.
  PIXR* Make(int width, int height, int depth = 1, int frame = 32) {
    PIXR* raster = nullptr;
    EXPECT_EQ(IPWrap_PixrCreate(state_, width, height, depth, 300, 300, frame, &raster), 0);
    return raster;
  }
  static uint8_t Byte8(PIXR* raster, int x, int y) {  // a pixel of an 8-bit framed raster
    const int at = static_cast<int>(raster->frame) + x;
    // Pixels run from the top byte of each word down, so on a little-endian host the byte index is
    // mirrored within its group of four: x = 0 with a frame of 32 gives 32 ^ 3 = 35, and x = 1
    // gives 34.
    return raster->origin[(raster->frame + y) * raster->bytesPerLine + (at ^ 3)];
  }
};

TEST_F(Rasters, LayoutOfRowsAndBuffers) {
  struct Case {
    int width, height, depth, frame, bytesPerLine, bufferSize;
  };
  // Rows are rounded up to whole words after the frame is added on both sides: 1 + 64 bits take
  // three words, 12 bytes, while 5 pixels of 8 bits without a frame take two words, 8 bytes. The
  // buffer is larger than rows times bytes, as 65 * 12 is 780 and 1156 is expected.
  for (const Case& c : {Case{1, 1, 1, 32, 12, 1156}, Case{1, 1, 1, 0, 4, 132}, Case{5, 3, 8, 0, 8, 36}}) {
    int32_t bytesPerLine = 0, size = 0;
    ASSERT_EQ(IPWrap_ComputeLayout(c.width, c.height, c.depth, c.frame, &bytesPerLine, &size), 0);
    EXPECT_EQ(std::tie(bytesPerLine, size), std::tie(c.bytesPerLine, c.bufferSize));
  }
  PIXR* raster = Make(1, 1);
  uint8_t* data = nullptr;
  ASSERT_EQ(IPWrap_PixrGetDataPointer(state_, raster, &data), 0);
  // The data pointer skips the 32 frame rows of 12 bytes and then the 32 frame bits on the left,
  // one word: 32 * 12 + 4 = 388.
  EXPECT_EQ(data - raster->origin, 388);
  IPWrap_PixrDestroy(state_, &raster);
  // Sizes whose buffer does not fit 32 bits, or that are negative, are refused before anything is allocated.
  int32_t bytesPerLine = 0, size = 0;
  for (const auto& [width, height, depth] :
       {std::tuple{-1, 5, 1}, {5, -1, 1}, {100000, 100000, 8}, {2000000000, 1, 32}}) {
    EXPECT_EQ(IPWrap_ComputeLayout(width, height, depth, 32, &bytesPerLine, &size), 2) << width << "x" << height;
    PIXR* refused = nullptr;
    EXPECT_EQ(IPWrap_PixrCreate(state_, width, height, depth, 300, 300, 32, &refused), 2);
    EXPECT_EQ(refused, nullptr);
  }
}

TEST_F(Rasters, AccessorsValidateTheirRaster) {
  PIXR* deep = Make(4, 4, 32);
  int32_t value = 0;
  // Drops earlier lines so that the count below belongs to the one accessor call.
  reports_.lines.clear();
  EXPECT_EQ(IPWrap_PixrGetWidth(state_, deep, &value), 1001);
  // The validator that refused it reports, and the accessor that asked again.
  EXPECT_EQ(reports_.lines.size(), 2u);
  // A depth of 32 can be created and destroyed although the width accessor refuses it. Destruction
  // also sets the caller's pointer to null.
  EXPECT_EQ(IPWrap_PixrDestroy(state_, &deep), 0);
  EXPECT_EQ(deep, nullptr);
  PIXR* refused = nullptr;
  // Both refusals answer 2: first for a frame of 16, then for a depth of 3.
  EXPECT_EQ(IPWrap_PixrCreate(state_, 4, 4, 1, 300, 300, 16, &refused), 2);
  EXPECT_EQ(IPWrap_PixrCreate(state_, 4, 4, 3, 300, 300, 32, &refused), 2);
  PIXR* raster = Make(4, 4);
  PIXR* channel = nullptr;
  EXPECT_EQ(IPWrap_PixrGetChannel(state_, raster, 0, &channel), 0);
  // Channel 0 of a raster with a single channel is the raster itself and no new object, so only
  // one of the two pointers may be destroyed.
  EXPECT_EQ(channel, raster);
  EXPECT_EQ(IPWrap_PixrGetChannel(state_, raster, 1, &channel), 2);
  // A header holds ten channels: a count beyond them, or below one, is refused and the raster keeps its count.
  for (const int count : {0, -1, 11, 65536}) EXPECT_EQ(IPWrap_PixrSetChannelCount(state_, raster, count), 2) << count;
  EXPECT_EQ(raster->channelCount, 1);
  EXPECT_EQ(IPWrap_PixrSetByteOrder(state_, raster, 2), 2);
  EXPECT_EQ(IPWrap_PixrGetWidth(state_, raster, nullptr), 118);
  EXPECT_EQ(IPWrap_PixrDestroy(state_, nullptr), 118);
  PIXR* none = nullptr;
  // A null address is an error, but the address of a null pointer is accepted, so destroying
  // through the same variable twice does no harm.
  EXPECT_EQ(IPWrap_PixrDestroy(state_, &none), 0);
  IPWrap_PixrDestroy(state_, &raster);
}

TEST_F(Rasters, SharedBuffersAndColormapsGoWithTheirLastHolder) {
  // The colormap comes from the state's own allocator, and the test never frees it: once attached,
  // it belongs to the rasters that hold it. That is why only the first pass attaches it.
  auto* colormap = static_cast<PixrColormap*>(state_->Calloc(kIPWObjects, 1, sizeof(PixrColormap)));
  colormap->entries = static_cast<uint32_t*>(state_->Calloc(kIPWObjects, 4, sizeof(uint32_t)));
  for (int order = 0; order < 2; ++order) {
    PIXR* source = Make(40, 20, 8);
    if (order == 0) {
      ASSERT_EQ(IPWrap_PixrSetColormap(state_, source, colormap), 0);
      // A raster that already has a colormap refuses another, even the same one.
      EXPECT_EQ(IPWrap_PixrSetColormap(state_, source, colormap), 1006);
    }
    PIXR* view = nullptr;
    PIXR* alias = nullptr;
    PIXR* like = nullptr;
    ASSERT_EQ(IPWrap_PixrCreateRowView(state_, source, 5, 10, &view), 0);
    ASSERT_EQ(IPWrap_PixrCreateAlias(state_, source, &alias), 0);
    ASSERT_EQ(IPWrap_PixrCreateLike(state_, source, &like), 0);
    EXPECT_EQ(view->height, 10u);
    // The view copies no pixels. Its origin is moved down by 5 source rows and the frame offset
    // stays the same, so row 0 of the view is row 5 of the source, and the source rows around the
    // band serve as its frame.
    EXPECT_EQ(view->origin, source->origin + 5 * source->bytesPerLine);
    // Bands that reach past the source's rows would address memory outside its buffer.
    for (const auto& [y, rows] : {std::pair{15, 10}, {-1, 5}, {0, 21}, {3, -1}}) {
      PIXR* past = nullptr;
      EXPECT_EQ(IPWrap_PixrCreateRowView(state_, source, y, rows, &past), 2) << y << " " << rows;
      EXPECT_EQ(past, nullptr);
    }
    // A raster that shares its buffer cannot move it.
    EXPECT_EQ(IPWrap_PixrReallocBuffers(state_, source), 2);
    // The raster made like the source has a buffer of its own and is not in the ring, so it may be
    // reallocated while the source may not.
    EXPECT_EQ(IPWrap_PixrReallocBuffers(state_, like), 0);
    // Whichever goes first, the buffer goes with the last of the ring, from the address it was allocated at.
    if (order == 0) {
      IPWrap_PixrDestroy(state_, &source);
      IPWrap_PixrDestroy(state_, &alias);
      IPWrap_PixrDestroy(state_, &view);
    } else {
      IPWrap_PixrDestroy(state_, &view);
      IPWrap_PixrDestroy(state_, &source);
      IPWrap_PixrDestroy(state_, &alias);
    }
    IPWrap_PixrDestroy(state_, &like);
  }
}

TEST_F(Rasters, OutputPreparation) {
  PIXR* given = Make(9, 10, 1, 32);
  // The flag starts at 1 so that the 0 expected below must have been written by the call.
  int32_t widthShortfall = 0, heightShortfall = 0, created = 1;
  EXPECT_EQ(
      IPWrap_PixrPrepareOutput(state_, 10, 10, 1, 300, 300, 32, &given, &widthShortfall, &heightShortfall, &created),
      0);
  // The given raster is one column too narrow and is still accepted, with the lack reported: 9 +
  // 64 and 10 + 64 bits both fit in three words. The 42 columns asked for next would need 106
  // bits, a fourth word.
  EXPECT_EQ(std::tie(widthShortfall, created), std::tuple(1, 0));
  EXPECT_EQ(
      IPWrap_PixrPrepareOutput(state_, 42, 10, 1, 300, 300, 32, &given, &widthShortfall, &heightShortfall, &created),
      112);
  // A different depth is refused with the same code as a row that is too long, while the changed
  // pair of 400s below is not.
  EXPECT_EQ(
      IPWrap_PixrPrepareOutput(state_, 9, 10, 8, 300, 300, 32, &given, &widthShortfall, &heightShortfall, &created),
      112);
  EXPECT_EQ(
      IPWrap_PixrPrepareOutput(state_, 9, 10, 1, 400, 400, 32, &given, &widthShortfall, &heightShortfall, &created), 0);
  // 40 columns are more than the 32 the frame has, so the margin is refused. A null raster, by
  // contrast, counts as nothing to clear.
  EXPECT_EQ(IPWrap_PixrClearMargins(state_, given, 40, 0), 2);
  EXPECT_EQ(IPWrap_PixrClearMargins(state_, nullptr, 0, 0), 0);
  IPWrap_PixrDestroy(state_, &given);
  // What a write one column and one row larger than the image put into the frame goes again, also where the image
  // ends a word.
  for (const int width : {30, 32}) {
    // At width 30 the extra column shares the last image word and has to be masked out of it; at
    // width 32 it is the first bit of the next word.
    PIXR* narrow = Make(width, 4);
    for (int y = 0; y <= 4; ++y) {
      for (int x = 0; x <= width; ++x) SetBit(narrow, x, y);
    }
    ASSERT_EQ(IPWrap_PixrClearMargins(state_, narrow, 1, 1), 0);
    for (int y = 0; y <= 4; ++y) {
      for (int x = 0; x <= width; ++x)
        EXPECT_EQ(Bit(narrow, x, y), x < width && y < 4) << width << ": " << x << ", " << y;
    }
    IPWrap_PixrDestroy(state_, &narrow);
  }
  PIXR* uncleared = nullptr;
  ASSERT_EQ(IPWrap_PixrCreateUncleared(state_, 50, 3, 1, 300, 300, 32, &uncleared), 0);
  // Covers the full framed width, 32 + 50 + 32 columns, of the frame rows that touch the image.
  // The image pixels themselves are not checked, since this way of creating a raster makes no
  // promise about them here.
  for (int x = -32; x < 82; ++x) EXPECT_FALSE(Bit(uncleared, x, -1) || Bit(uncleared, x, 3)) << x;
  IPWrap_PixrDestroy(state_, &uncleared);
}

TEST_F(Rasters, FillsOfImagesWithoutPixelsWriteNothing) {
  // The rectangle begins 5 columns left of the image and reaches over column 0. A fill that
  // clipped it wrongly against an image without columns or rows would write into the frame, which
  // the byte comparison includes.
  const IPWRect rectangle{nullptr, nullptr, -5, 0, 10, 2, 0};
  const uint8_t value[1] = {200};
  for (const auto& [width, height, depth] : {std::tuple{0, 3, 8}, {4, 0, 8}, {0, 0, 2}, {0, 5, 4}}) {
    PIXR* empty = Make(width, height, depth);
    const std::vector<uint8_t> before = Bytes(empty);
    EXPECT_EQ(IPWrap_PixrFillChannels(state_, empty, &rectangle, value), 0) << width << "x" << height;
    EXPECT_EQ(Bytes(empty), before) << width << "x" << height << " at depth " << depth;
    IPWrap_PixrDestroy(state_, &empty);
  }
}

TEST_F(Rasters, FillsInversionCopiesAndCrops) {
  PIXR* raster = Make(33, 2);
  ASSERT_EQ(IPWrap_PixrInvertInPlace(state_, raster), 0);
  // The row has 32 + 33 + 32 = 97 bits and takes four words, so the loop over 128 positions also
  // covers the padding after the right frame.
  for (int x = -32; x < 96; ++x) EXPECT_EQ(Bit(raster, x, 0), x >= 0 && x < 33) << x;
  // Without a frame too: the row's 33 image bits change and the rest of its second word stays.
  PIXR* unframed = nullptr;
  ASSERT_EQ(IPWrap_PixrCreate(state_, 33, 1, 1, 300, 300, 0, &unframed), 0);
  ASSERT_EQ(IPWrap_PixrInvertInPlace(state_, unframed), 0);
  uint32_t words[2];
  std::memcpy(words, unframed->origin, sizeof words);
  EXPECT_EQ(words[0], 0xFFFFFFFFu);
  EXPECT_EQ(words[1], 0x80000000u);
  IPWrap_PixrDestroy(state_, &unframed);
  // Passing the source as its own output must work in place. This second inversion brings the
  // image pixels back to 0, which the frame fill below relies on.
  PIXR* same = raster;
  ASSERT_EQ(IPWrap_PixrInvert(state_, raster, &same), 0);
  EXPECT_FALSE(Bit(raster, 0, 0));
  ASSERT_EQ(IPWrap_PixrFillFrame(state_, raster, 1), 0);
  // Probes both sides and the outermost frame positions: row -32 is the first, and column 64 = 33
  // + 31 and row 33 = 2 + 31 are the last.
  EXPECT_TRUE(Bit(raster, -1, 0) && Bit(raster, 33, 1) && Bit(raster, 0, -32) && Bit(raster, 64, 33));
  EXPECT_FALSE(Bit(raster, 0, 0));
  IPWrap_PixrDestroy(state_, &raster);

  // A 10 x 10 raster copied centred into a 14 x 6 one: its rows 2 to 7 land in columns 2 to 11.
  PIXR* source = Make(10, 10);
  for (int y = 0; y < 10; ++y) SetBit(source, y, y);
  PIXR* target = Make(14, 6);
  ASSERT_EQ(IPWrap_PixrCopyCentered(state_, source, target), 0);
  for (int y = 0; y < 6; ++y) {
    // Target row y comes from source row y + 2, whose set pixel is in column y + 2 and moves right
    // by 2, hence x == y + 4.
    for (int x = 0; x < 14; ++x) EXPECT_EQ(Bit(target, x, y), x == y + 4) << x << "," << y;
  }
  // The rectangle reaches to 16 in a 10 x 10 raster and is cut to 4 x 4, so diagonal pixels (6, 6)
  // and (9, 9) become (0, 0) and (3, 3).
  IPWRect crop{nullptr, nullptr, 6, 6, 10, 10, 0};
  PIXR* cropped = nullptr;
  ASSERT_EQ(IPWrap_PixrCrop(state_, source, &crop, &cropped), 0);
  EXPECT_EQ(std::tie(cropped->width, cropped->height), std::tuple(4u, 4u));
  EXPECT_TRUE(Bit(cropped, 0, 0) && Bit(cropped, 3, 3) && !Bit(cropped, 1, 0));
  PIXR* copy = nullptr;
  // Without a rectangle the whole raster is copied, and the comparison runs over the frame as
  // well.
  ASSERT_EQ(IPWrap_PixrCrop(state_, source, nullptr, &copy), 0);
  for (int y = -32; y < 42; ++y) {
    for (int x = -32; x < 42; ++x) EXPECT_EQ(Bit(copy, x, y), Bit(source, x, y)) << x << "," << y;
  }
  for (PIXR* doomed : {source, target, cropped, copy}) IPWrap_PixrDestroy(state_, &doomed);
}

TEST_F(Rasters, LinesAndOutlines) {
  PIXR* gray = Make(8, 6, 8);
  // This lower-level call takes the framed size, 8 + 64 by 6 + 64, and the frame offsets, while
  // the end points stay in image coordinates. They are given from right to left, and both ends are
  // drawn.
  ASSERT_EQ(IPWrap_DrawLine(state_, gray->origin, 72, 70, 8, static_cast<int32_t>(gray->bytesPerLine), 32, 32, 5, 3, 1,
                            3, 200),
            0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Byte8(gray, x, 3), x >= 1 && x <= 5 ? 200 : 0) << x;
  IPWrap_PixrDestroy(state_, &gray);
  // A diagonal from corner to corner, and one clipped to the image from far outside it.
  PIXR* raster = Make(20, 20);
  ASSERT_EQ(IPWrap_PixrDrawLine(state_, raster, 0, 0, 19, 19, 1), 0);
  ASSERT_EQ(IPWrap_PixrDrawLine(state_, raster, -100, 10, 100, 10, 1), 0);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Bit(raster, i, i) && Bit(raster, i, 10)) << i;
  IPWrap_PixrDestroy(state_, &raster);
  PIXR* rising = Make(20, 6);
  ASSERT_EQ(IPWrap_PixrDrawLine(state_, rising, 0, 5, 19, 0, 1), 0);
  for (int x = 0; x < 20; ++x) {
    int count = 0;
    for (int y = 0; y < 6; ++y) count += Bit(rising, x, y);
    // The line is wider than it is high, so the stepping advances x every time and must leave
    // exactly one pixel in each column, without gaps or doubles.
    EXPECT_EQ(count, 1) << x;
  }
  EXPECT_TRUE(Bit(rising, 0, 5) && Bit(rising, 19, 0));
  IPWrap_PixrDestroy(state_, &rising);

  // The outline grows inwards from the 10 x 10 box. Thickness 2 leaves a 6 x 6 hole, 100 - 36 =
  // 64, while 5 closes the box and 6 must not reach past it.
  for (const auto& [thickness, filled] : {std::pair{6, 100}, {5, 100}, {2, 64}}) {
    PIXR* outlined = Make(30, 30);
    IPWRect box{nullptr, nullptr, 3, 4, 10, 10, 0};
    ASSERT_EQ(IPWrap_PixrDrawRectOutline(state_, outlined, &box, thickness, 1), 0);
    int count = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) count += Bit(outlined, x, y);
    }
    EXPECT_EQ(count, filled) << thickness;
    IPWrap_PixrDestroy(state_, &outlined);
  }
  uint32_t word = 0;
  // Both ends of the span are included, so 4 to 4 sets a single pixel: 0x80000000 >> 4 is
  // 0x08000000.
  IPWrap_FillSpan1(state_, reinterpret_cast<uint8_t*>(&word), 4, 4, true);
  EXPECT_EQ(word, 0x08000000u);
}

// The pixels of a segment by the stepping rule: along the major axis, the minor coordinate moving once the error
// term reaches 0 (1 when y falls from left to right).
std::set<std::pair<int, int>> SteppedLine(int x0, int y0, int x1, int y1) {
  std::set<std::pair<int, int>> pixels;
  // Ordering the ends from left to right makes the result independent of the direction in which a
  // segment is given. A vertical segment is not swapped and may step upwards.
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dx = x1 - x0, dy = std::abs(y1 - y0), stepY = y1 >= y0 ? 1 : -1;
  const bool flat = dy <= dx;
  const int major = flat ? dx : dy, minor = flat ? dy : dx;
  int error = 2 * minor - major, x = x0, y = y0;
  for (int step = 0; step <= major; ++step) {
    pixels.insert({x, y});
    // The two thresholds settle ties the same way for flat lines, towards the larger y. From (0,
    // 0) to (2, 1) the error starts at 0 and y moves at once, giving (1, 1); from (0, 1) to (2, 0)
    // it also starts at 0 but waits one step, again giving (1, 1).
    const bool move = error >= (stepY > 0 ? 0 : 1);
    error += move ? 2 * minor - 2 * major : 2 * minor;
    if (flat) {
      y += move ? stepY : 0;
      ++x;
    } else {
      x += move ? 1 : 0;
      y += stepY;
    }
  }
  return pixels;
}

// Pixel (x, y) of a framed raster of any depth; x and y may reach into the frame.
uint32_t PixelAt(const PIXR* raster, int x, int y) {
  const uint8_t* row = raster->origin + (static_cast<int64_t>(raster->frame) + y) * raster->bytesPerLine;
  // The 64-bit sums keep negative x and y signed until the frame is added. At depth 2 with a frame
  // of 32, x = 1 is bit 66, which is word 2 with a shift of 32 - 2 - 2 = 28. Depth 32 is outside
  // this reader's range, because the mask would shift by the full word width.
  const int64_t bit = (static_cast<int64_t>(raster->frame) + x) * raster->depth;
  uint32_t word = 0;
  std::memcpy(&word, row + bit / 32 * 4, sizeof word);
  return word >> (32 - raster->depth - bit % 32) & ((1u << raster->depth) - 1);
}

TEST_F(Rasters, LinesFollowTheSteppingRuleAndThoseThatPassTheImageByDrawNothing) {
  constexpr int kWidth = 70, kHeight = 40;
  // The fixed seed gives the same segments on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (const int depth : {1, 2, 8}) {
    for (int trial = 0; trial < 200; ++trial) {
      // Separate declarators are evaluated in order, which fixes which random number goes to which
      // coordinate. All ends lie inside the image, so no clipping takes part here.
      const int x0 = random() % kWidth, y0 = random() % kHeight, x1 = random() % kWidth, y1 = random() % kHeight;
      PIXR* raster = Make(kWidth, kHeight, depth);
      ASSERT_EQ(IPWrap_PixrDrawLine(state_, raster, x0, y0, x1, y1, 1), 0);
      const auto wanted = SteppedLine(x0, y0, x1, y1);
      for (int y = -32; y < kHeight + 32; ++y) {
        for (int x = -32; x < kWidth + 32; ++x) {
          ASSERT_EQ(PixelAt(raster, x, y), wanted.count({x, y}) ? 1u : 0u)
              << "depth " << depth << " (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ") at " << x << ", "
              << y;
        }
      }
      IPWrap_PixrDestroy(state_, &raster);
    }
  }
  // Segments that pass a corner of the image by several pixels: moving their ends onto the edges brought them to
  // the corner pixel.
  for (const auto& [x0, y0, x1, y1] : {std::array{46, 90, -55, 1}, std::array{-108, -141, 221, 42},
                                       std::array{145, 106, -97, -2}, std::array{-34, -131, 219, 53}}) {
    // The first segment, for example, crosses column 0 between rows 49 and 50, well below the last
    // row, 39. It has no pixel in the image although its bounding box overlaps it.
    PIXR* raster = Make(kWidth, kHeight, 8);
    ASSERT_EQ(IPWrap_PixrDrawLine(state_, raster, x0, y0, x1, y1, 1), 0);
    int drawn = 0;
    for (int y = -32; y < kHeight + 32; ++y) {
      for (int x = -32; x < kWidth + 32; ++x) drawn += PixelAt(raster, x, y) != 0;
    }
    EXPECT_EQ(drawn, 0) << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    IPWrap_PixrDestroy(state_, &raster);
  }
}

// Pixel x of a row of packed native words, the first pixel in the most significant bits.
uint32_t RowPixel(const uint8_t* row, int x, int depth) {
  // Works as PixelAt does but counts x from the start of the row, so the caller adds any frame and
  // x must not be negative.
  const int bit = x * depth;
  uint32_t word = 0;
  std::memcpy(&word, row + bit / 32 * 4, sizeof word);
  return word >> (32 - depth - bit % 32) & ((1u << depth) - 1);
}

TEST_F(Rasters, RowsMoveBetweenTheFramedAndTheUnframedLayout) {
  constexpr int kWidth = 37, kHeight = 5, kFrame = 32;
  std::mt19937 random(5);
  for (const int depth : {1, 8}) {
    const int plainBytes = 4 * ((kWidth * depth + 31) / 32);
    // The two 32-pixel sides add 64 * depth bits, which is 8 * depth bytes and a whole number of
    // words. The image therefore keeps its position within words: 8 bytes become 16 at depth 1,
    // and 40 become 104 at depth 8.
    const int framedBytes = plainBytes + 8 * depth;
    const int framedWidth = kWidth + 2 * kFrame, framedHeight = kHeight + 2 * kFrame;
    std::vector<uint8_t> plain(static_cast<size_t>(plainBytes) * kHeight);
    // The random bytes also fill the padding behind pixel 36. At depth 1 those bits line up with
    // the right frame, so the expansion has to clear them to give the zeros expected there.
    for (uint8_t& byte : plain) byte = static_cast<uint8_t>(random());
    // The non-zero prefill makes sure that the frame is really written with zeros and not just
    // left alone.
    std::vector<uint8_t> framed(static_cast<size_t>(framedBytes) * framedHeight, 0xA5);
    ASSERT_EQ(
        IPWrap_ExpandToFrame(state_, plain.data(), kWidth, kHeight, depth, plainBytes, framed.data(), framedBytes), 0);
    for (int y = 0; y < framedHeight; ++y) {
      for (int x = 0; x < framedWidth; ++x) {
        const bool image = y >= kFrame && y < kFrame + kHeight && x >= kFrame && x < kFrame + kWidth;
        const uint32_t wanted = image ? RowPixel(plain.data() + (y - kFrame) * plainBytes, x - kFrame, depth) : 0;
        ASSERT_EQ(RowPixel(framed.data() + y * framedBytes, x, depth), wanted) << depth << ": " << x << ", " << y;
      }
    }
    std::vector<uint8_t> out(plain.size(), 0);
    // Has to run before the shrink, which packs the rows inside the framed buffer itself and so
    // destroys the framed layout.
    ASSERT_EQ(IPWrap_CopyInteriorOut(state_, framed.data(), framedWidth, framedHeight, depth, framedBytes, out.data(),
                                     plainBytes),
              0);
    ASSERT_EQ(IPWrap_ShrinkFromFrame(state_, framed.data(), framedWidth, framedHeight, depth, framedBytes, plainBytes),
              0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t wanted = RowPixel(plain.data() + y * plainBytes, x, depth);
        EXPECT_EQ(RowPixel(out.data() + y * plainBytes, x, depth), wanted) << depth << ": " << x << ", " << y;
        // After the shrink the image starts at the beginning of the same buffer, with the shorter
        // row length.
        EXPECT_EQ(RowPixel(framed.data() + y * plainBytes, x, depth), wanted) << depth << ": " << x << ", " << y;
      }
    }
  }
  // Depths the workers do not handle are refused, and a framed width within the frames moves nothing.
  std::vector<uint8_t> buffer(4096, 0x5A);
  const std::vector<uint8_t> untouched = buffer;
  for (const int depth : {3, 0, -8, 32}) {
    EXPECT_EQ(IPWrap_ExpandToFrame(state_, buffer.data(), 4, 4, depth, 4, buffer.data(), 12), 2) << depth;
    EXPECT_EQ(IPWrap_CopyInteriorOut(state_, buffer.data(), 68, 68, depth, 12, buffer.data(), 4), 2) << depth;
    EXPECT_EQ(IPWrap_ShrinkFromFrame(state_, buffer.data(), 68, 68, depth, 12, 4), 2) << depth;
  }
  // A framed width of 10 is less than the two frames' 64 columns, so no image is left. This counts
  // as success, and the comparison below covers the refused calls above as well.
  EXPECT_EQ(IPWrap_ShrinkFromFrame(state_, buffer.data(), 10, 66, 1, 8, 4), 0);
  EXPECT_EQ(buffer, untouched);
}

TEST_F(Rasters, RectangleOperations) {
  IPWRect* rect = nullptr;
  EXPECT_EQ(IPWrap_RectCreate(state_, 0, 0, -1, 5, &rect), 2);
  ASSERT_EQ(IPWrap_RectCreate(state_, 0, 0, 10, 10, &rect), 0);
  // Here rect still points at the rectangle made above. The refusal leaves it alone, as the centre
  // found by the next step shows.
  EXPECT_EQ(IPWrap_RectCreate(state_, 0, 0, 0, 0, &rect), 120);
  IPWRect* grown = nullptr;
  // Shrinking by more than the size does not turn the rectangle inside out: it ends as one pixel
  // at the centre of the 10 x 10 square, (5, 5).
  ASSERT_EQ(IPWrap_RectGrow(state_, rect, -20, -20, &grown), 0);
  EXPECT_EQ(std::tie(grown->x, grown->y, grown->width, grown->height), std::tuple(5, 5, 1, 1));
  IPWRect small{nullptr, nullptr, 3, 3, 1, 1, 0};
  // Halves are rounded up: 3 * 0.5 = 1.5 becomes 2, and the size 0.5 becomes 1, so the small
  // rectangle does not vanish.
  ASSERT_EQ(IPWrap_RectTransform(state_, 0, 0, &small, 0.5f, 0.5f), 0);
  EXPECT_EQ(std::tie(small.x, small.y, small.width, small.height), std::tuple(2, 2, 1, 1));
  // The first rectangle loses the 5 columns and rows before 0. The second lies wholly beyond the 8
  // x 8 area, so its corner is held at the last pixel, 7, and its extent becomes 0.
  for (const auto& [in, out] : {std::pair{std::array{-5, -5, 10, 10}, std::array{0, 0, 5, 5}},
                                {std::array{10, 10, 5, 5}, std::array{7, 7, 0, 0}}}) {
    IPWRect clip{nullptr, nullptr, in[0], in[1], in[2], in[3], 0};
    IPWRect* same = &clip;
    ASSERT_EQ(IPWrap_RectClipToSize(state_, &clip, 8, 8, &same), 0);
    EXPECT_EQ((std::array{clip.x, clip.y, clip.width, clip.height}), out);
  }
  IPWRect apart{nullptr, nullptr, 20, 20, 3, 3, 0};
  IPWRect result;
  IPWrap_RectIntersect(state_, rect, &apart, &result);
  EXPECT_EQ(result.width, 0);
  IPWrap_RectUnion(state_, rect, &apart, &result);
  // The union spans the gap between the two: 20 + 3 = 23 in each direction.
  EXPECT_EQ(std::tie(result.x, result.width, result.height), std::tuple(0, 23, 23));
  PIXR* raster = Make(10, 10);
  uint8_t inside = 0;
  IPWrap_PixrRectInside(state_, raster, rect, &inside);
  EXPECT_EQ(inside, 1);
  // One column more than the raster has is enough to be no longer inside.
  rect->width = 11;
  IPWrap_PixrRectInside(state_, raster, rect, &inside);
  EXPECT_EQ(inside, 0);
  IPWrap_PixrDestroy(state_, &raster);
  // The rectangle is the only one in its list, so removing it must leave the head null.
  IPWRect* list = rect;
  EXPECT_EQ(IPWrap_RectListRemove(state_, rect, &list), 0);
  EXPECT_EQ(list, nullptr);
  IPWrap_RectDestroy(state_, &grown);
}

// Rescaling maps a rectangle from a 10 x 10 space onto a 20 x 20 raster, widens it by the margin and clips it to the
// image as the clip to a size does: a rectangle that misses the image keeps no extent in either direction.
TEST_F(Rasters, RescaledRectanglesAreClippedToTheImage) {
  PIXR* raster = Make(20, 20);
  // The scale is 2 and the margin is added after it: {8, 8, 4, 4} becomes {16, 16, 8, 8}, then
  // {15, 15, 10, 10}, and is cut at 20 to {15, 15, 5, 5}. {15, 2, 3, 3} starts at 30, so x is held
  // at 19 and both extents become 0, while y stays 4.
  const struct {
    std::array<int32_t, 4> in;
    int32_t margin;
    std::array<int32_t, 4> out;
  } cases[] = {
      {{2, 3, 4, 5}, 0, {4, 6, 8, 10}},  {{0, 0, 10, 10}, 2, {0, 0, 20, 20}}, {{8, 8, 4, 4}, 1, {15, 15, 5, 5}},
      {{15, 2, 3, 3}, 0, {19, 4, 0, 0}}, {{2, -9, 3, 3}, 0, {4, 0, 0, 0}},
  };
  for (const auto& [in, margin, out] : cases) {
    IPWRect rect{nullptr, nullptr, in[0], in[1], in[2], in[3], 0};
    IPWRect target{};
    ASSERT_EQ(IPWrap_PixrRescaleRect(state_, &rect, 10, 10, &target, raster, margin), 0);
    EXPECT_EQ((std::array{target.x, target.y, target.width, target.height}), out) << in[0] << "," << in[1];
  }
  IPWRect rect{nullptr, nullptr, 0, 0, 1, 1, 0};
  IPWRect target{};
  // A source space of width 0 gives no scale and is refused as a bad value, with a different code
  // from the null rectangle below.
  EXPECT_EQ(IPWrap_PixrRescaleRect(state_, &rect, 0, 10, &target, raster, 0), 2);
  EXPECT_EQ(IPWrap_PixrRescaleRect(state_, nullptr, 10, 10, &target, raster, 0), 118);
  IPWrap_PixrDestroy(state_, &raster);
}

}  // namespace
}  // namespace velmora::test
