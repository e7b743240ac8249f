/*
 * Exercises images from creation to export: pixel storage and its sharing between images, reading
 * and writing line by line, exchange of rectangles with a host, and pasting between PIXELS
 * objects. Tests that compare pixels turn images into a PixelTable, of raw values through TableOf
 * or of colours through ColorsOf, so depth, palette and line order do not disturb the comparison.
 * Images may share one block of pixels until one of them is written, and direct access to the
 * bytes goes through a lock. Several expected values are small enough to follow by hand.
 */
#include "image/bitmap/line_runs.h"
#include "image/bitmap/pixels.h"
#include "image/bitmap/vertical_runs.h"
#include "image/convert/host_areas.h"
#include "support/log.h"
#include "support/memory.h"
#include "tests/image/pixel_model.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

TEST(Bitmap, CreateRefusesWhatDoesNotFit) {
  const struct {
    SIZE size;
    int depth;
    RECERR result;
  } cases[] = {{{10, 0}, 8, REC_OK},
               {{0, 10}, 8, API_PARAMETER_ERR},
               {{10, -1}, 8, API_PARAMETER_ERR},
               {{10, 10}, 33, API_PARAMETER_ERR},
               {{1 << 30, 1}, 32, MEM_NOMEMORY_ERR},
               {{1 << 16, 1 << 16}, 8, MEM_NOMEMORY_ERR}};
  for (const auto& c : cases) {
    CImage image;
    EXPECT_EQ(ImgResult(image.Create(c.size, kDefaultResolution, c.depth)), c.result) << c.size.cx << "x" << c.size.cy;
    EXPECT_EQ(image.GetLockCounter(), 0);
  }
  for (const IMG_PADDING padding : {PAD_BYTEBOUNDARY, PAD_WORDBOUNDARY, PAD_DWORDBOUNDARY, PAD_128BITBOUNDARY}) {
    // One pixel of one bit fills exactly one padding unit, so each enumerator's value is its size
    // in bytes.
    EXPECT_EQ(CImage::CalcLineSize({1, 1}, 1, padding), uint32_t(padding));
  }
}

// The log tells an aligned block of 128-bit lines from a plain block when memory runs out.
TEST(Bitmap, AFailedAllocationIsLoggedByTheKindOfBlock) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers stop the process where memory runs out";
#endif
  constexpr size_t kBeyondAnyMemory = SIZE_MAX / 2;
  const struct {
    IMG_PADDING padding;
    const char* text;
  } cases[] = {{PAD_128BITBOUNDARY, "CImage::AllocBitmap16 RECERR exception!!!"},
               {PAD_DWORDBOUNDARY, "CImage::AllocBitmap RECERR exception!!!"}};
  for (const auto& c : cases) {
    // A fresh folder for each case keeps the message of one case out of the log of the next.
    const TempFolder folder;
    CImage image;
    image.SetPadding(c.padding);
    ASSERT_TRUE(SetLogFile(folder.Path("log")));
    EXPECT_EQ(image.AllocBitmap(kBeyondAnyMemory), nullptr);
    SetLogFile("");
    EXPECT_EQ(GetImgErrorCode(), MEM_NOMEMORY_ERR);
    EXPECT_FALSE(image.HasPixels());
    const std::string log = folder.Read("log");
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
  }
}

TEST(Bitmap, PixelsAreAddressedByDepthAndLineOrder) {
  CImage image;
  image.SetFormat(BOTTOM_UP, COLOR_RGB);
  ASSERT_TRUE(image.CreateCleared({3, 2}, kDefaultResolution, 32));
  image.SetPixel(2, 0, 0x04030201);
  // The address of the pixels is available only while a lock is held.
  EXPECT_EQ(image.GetBitmap(), nullptr);
  const ImageReadLock reading(image);
  // Lines are stored bottom up, so row 0 of this two-row image is the second line in memory. Pixel
  // 2 starts 8 bytes into it, with its lowest byte first.
  EXPECT_EQ(image.GetBitmap()[image.GetBytesPerLine() + 8], 1);
  EXPECT_EQ(image.GetPixel(2, 0), 0x04030201u);
  EXPECT_EQ(image.GetPixel(3, 0), CImage::kNoPixel);
  // The image was created cleared, so only the bytes of the one pixel count: 1 + 2 + 3 + 4.
  EXPECT_EQ(ImgPixelByteSum(&image), 10u);
}

TEST(Bitmap, ViewsShowTheRectangleAndOutliveTheirSource) {
  for (const int depth : {1, 24}) {
    for (const int left : {4, 8}) {
      auto source = std::make_unique<CImage>();
      source->SetFormat(BOTTOM_UP, COLOR_BGR);
      ASSERT_TRUE(source->GetImageArea(RandomImage({128, 9}, depth).get(), nullptr));
      const RECT rect = {left, 0, 125, 6};
      const PixelTable expected = Cropped(ColorsOf(*source), rect);
      CImage view;
      ASSERT_TRUE(view.MapImg(source.get(), &rect));
      // Pixels can be shared only if the rectangle starts on a whole byte. One-bit pixels from x =
      // 4 have to be copied; from x = 8, or with 24 bits, they need not be.
      EXPECT_EQ(view.BitmapIsSharedWith(source.get()), left * depth % 8 == 0);
      // The view must keep the pixels alive after their source has gone.
      source.reset();
      EXPECT_EQ(ColorsOf(view), expected);
      const ImageReadLock reading(view);
      EXPECT_EQ(ColorsOf(CImage(view, false, false)), expected);
    }
  }
}

// A view shows the source's lines as they lie, and keeps its own padding for what it makes next.
TEST(Bitmap, AViewKeepsItsOwnLinePadding) {
  const ImagePtr source = RandomImage({32, 4}, 1);
  CImage view;
  view.SetPadding(PAD_BYTEBOUNDARY);
  const RECT rect = {8, 1, 24, 3};
  ASSERT_TRUE(view.MapImg(source.get(), &rect));
  EXPECT_TRUE(view.BitmapIsSharedWith(source.get()));
  EXPECT_EQ(view.GetBytesPerLine(), source->GetBytesPerLine());
  EXPECT_EQ(view.GetPadding(), PAD_BYTEBOUNDARY);
  ASSERT_TRUE(view.Create({3, 1}, kDefaultResolution, 8));
  // Three bytes rather than four: the view's own byte padding applies again once it stops showing
  // the source's lines.
  EXPECT_EQ(view.GetBytesPerLine(), 3);
}

TEST(Bitmap, SharedPixelsAreCopiedBeforeAWrite) {
  const ImagePtr source = RandomImage({20, 5}, 8);
  const PixelTable before = TableOf(*source);
  const ImagePtr copy = source->Copy();
  EXPECT_TRUE(copy->BitmapIsSharedWith(source.get()));
  tagIMAGE detached;
  // While another image shares the pixels, they cannot be handed out.
  EXPECT_FALSE(source->Detach(detached));
  // Writing gives the copy its own pixels first, so the source keeps the old values.
  ASSERT_TRUE(copy->InvertRect(nullptr));
  EXPECT_FALSE(copy->BitmapIsSharedWith(source.get()));
  EXPECT_EQ(TableOf(*source), before);
  EXPECT_THROW(CImage(*source, false, true), RECERR);
}

// Memory that stays the caller's goes back untouched, even from an image that may not be written.
TEST(Bitmap, OutsideMemoryIsHandedBackAsItIs) {
  std::vector<uint8_t> memory(2 * 16, 7);
  CImage image;
  // The vector remains the owner of the memory. The stride of 16 is twice what 8 pixels need, and
  // it has to come back unchanged.
  ASSERT_TRUE(image.Attach(tagIMAGE{
      .pixels = memory.data(), .size = {8, 2}, .bytes_per_line = 16, .resolution = {200, 100}, .bits_per_pixel = 8}));
  image.SetFlag(CImageFlags::kWriteProtected, true);
  tagIMAGE detached;
  ASSERT_TRUE(image.Detach(detached));
  EXPECT_EQ(detached.pixels, memory.data());
  EXPECT_EQ(detached.bytes_per_line, 16u);
  EXPECT_EQ(detached.resolution.cy, 100);
}

TEST(Bitmap, RectanglesAreClearedSetAndInverted) {
  const RECT rect = {3, 1, 22, 4};
  for (const int depth : {1, 4, 8, 24}) {
    // Valid for depths below 32 only, since a shift by the full width of the type is undefined.
    const uint32_t ones = (1u << depth) - 1;
    const ImagePtr image = RandomImage({27, 5}, depth);
    const PixelTable before = TableOf(*image);
    // Describes an operation by two masks: inside the rectangle the pixel becomes (before & keep)
    // ^ flip, outside it stays. Setting and clearing keep nothing, so before remains a valid
    // reference although the image has already been changed.
    const auto expect = [&](uint32_t keep, uint32_t flip) {
      EXPECT_EQ(TableOf(*image), MakeTable(image->GetSize(), [&](int x, int y) {
                  return Contains(rect, POINT{x, y}) ? (before[y][x] & keep) ^ flip : before[y][x];
                }));
    };
    ASSERT_TRUE(image->InvertRect(&rect));
    expect(ones, ones);
    ASSERT_TRUE(image->nsW32_SetRect(&rect));
    expect(0, ones);
    ASSERT_TRUE(image->ClearRect(&rect));
    expect(0, 0);
  }
}

TEST(Bitmap, AWholePaletteImageIsInvertedThroughItsPalette) {
  const ImagePtr image = ImageOf({{0, 15}}, 4);
  ASSERT_TRUE(image->SetGrayPalette());
  ASSERT_TRUE(image->InvertRect(nullptr));
  // The indices stay as they were and only the colours swap: index 0 turns white and 15 black. The
  // padding value 0 is thus the index that now shows white.
  EXPECT_EQ(TableOf(*image), (PixelTable{{0, 15}}));
  EXPECT_EQ(ColorsOf(*image), (PixelTable{{0xFFFFFF, 0}}));
  EXPECT_EQ(image->GetPaddingValue(), 0u);
  // A 24-bit image stores colours directly and has no palette to set.
  EXPECT_FALSE(ImageOf({{0}}, 24)->SetGrayPalette());
}

TEST(Bitmap, VerticalRunsAreInRowsOfTheBitmap) {
  const uint8_t bitmap[] = {0x20, 0x00, 0x20, 0x20, 0x00, 0x20};
  VerticalRuns columns(bitmap, 1, 6);
  ASSERT_EQ(columns.VRunsOpenRect({1, 1, 4, 6}), REC_OK);
  PixelRun runs[3];
  // Each call delivers the runs of the next column, from the left edge of the rectangle. Column 1
  // is blank; column 2 holds the 0x20 bits.
  EXPECT_EQ(columns.VRuns(runs, 3), 0);
  ASSERT_EQ(columns.VRuns(runs, 3), 2);
  // Rows are numbered from the top of the bitmap, not of the rectangle. The black pixel in row 0
  // lies above the rectangle and is left out.
  EXPECT_EQ(runs[0], (PixelRun{2, 4}));
  EXPECT_EQ(runs[1], (PixelRun{5, 6}));
  // A line of one byte has 8 pixels, so a right edge of 9 is refused.
  EXPECT_EQ(columns.VRunsOpenRect({0, 0, 9, 6}), IMG_RECT_ERR);
}

TEST(LineRuns, WritingGrowsBeyondTheLinesExpected) {
  const ImagePtr source = RandomImage({5001, 120}, 8);
  for (const bool strips : {false, true}) {
    CImage image;
    if (strips) image.CreateStrips({1, 1}, kDefaultResolution, 8);
    // Only 2 lines are announced, but 120 follow. The size passed here also replaces the 1 by 1
    // given to CreateStrips.
    const auto writer = image.StartWrite({5001, 2}, kDefaultResolution, 8, {});
    const auto reader = source->StartReadLines(0);
    std::vector<uint8_t> line(source->GetBytesPerLine());
    while (reader->ReadLines(1, line.data())) ASSERT_TRUE(writer->WriteLines(line.data()));
    ASSERT_TRUE(writer->StopWriteLines());
    // Pixels kept in strips are not one contiguous block and cannot be locked as such; they are
    // copied into a contiguous image before the comparison.
    EXPECT_EQ(image.LockBitmapFor(false), !strips);
    // Filled with other random pixels first, so lines the copy failed to reach would show.
    const ImagePtr contiguous = RandomImage(image.GetSize(), 8, 2);
    ASSERT_TRUE(contiguous->nsW32_CopyRect(nullptr, &image, nullptr));
    EXPECT_TRUE(AsPnm(*contiguous) == AsPnm(*source));
  }
}

TEST(LineRuns, PlanesAreInterleavedOrWeighted) {
  using Planes = LineWriteOptions::Planes;
  const auto write = [](int depth, LineWriteOptions options) {
    CImage image;
    const auto writer = image.StartWrite({1, 2}, kDefaultResolution, depth, options);
    // Each call passes one line of one plane, here a single byte, so two rows of three planes take
    // six calls.
    for (const uint8_t value : {10, 20, 30, 40, 50, 60}) writer->WriteLines(&value);
    writer->StopWriteLines();
    return TableOf(image);
  };
  EXPECT_EQ(write(24, {Planes::kByLine, false, {}}), (PixelTable{{Rgb(10, 20, 30)}, {Rgb(40, 50, 60)}}));
  // All lines of one plane arrive before the next plane: 10 and 20 are the reds of the two rows,
  // 30 and 40 the greens, 50 and 60 the blues.
  EXPECT_EQ(write(24, {Planes::kByImage, false, {}}), (PixelTable{{Rgb(10, 30, 50)}, {Rgb(20, 40, 60)}}));
  // The weights are parts of 256: (10 * 128 + 20 * 128) / 256 = 15, and the third plane is
  // ignored.
  EXPECT_EQ(write(8, {Planes::kByLine, false, GrayWeights{128, 128, 0}}), (PixelTable{{15}, {45}}));
}

TEST(LineRuns, WriteOnlyTheDepthsOfPages) {
  for (const int depth : {2, 3, 7, 16, 31}) {
    CImage image;
    // Resets the code so that an error left by the previous depth cannot pass for this one.
    SetImgErrorCode(REC_OK);
    EXPECT_EQ(image.StartWrite({9, 2}, kDefaultResolution, depth, {}), nullptr) << depth;
    EXPECT_EQ(GetImgErrorCode(), IMG_BITSPERPIXEL_ERR) << depth;
  }
}

TEST(HostAreas, PixelsGoOutAndComeBack) {
  for (const int depth : {1, 4, 8, 24, 32}) {
    const ImagePtr image = RandomImage({30, 9}, depth);
    const RECT rect = {3, 2, 24, 7};
    IMG_INFO info;
    uint8_t* bits = nullptr;
    ASSERT_EQ(ImgGetArea(image.get(), &rect, nullptr, &info, &bits), REC_OK);
    // The caller owns the buffer that ImgGetArea returns and must release it through RmFree.
    const std::unique_ptr<uint8_t, RmFree> owner(bits);
    const PixelTable before = TableOf(*image);
    image->ClearRect(&rect);
    ASSERT_EQ(ImgPutArea(&info, bits, image.get(), rect.left, rect.top, nullptr), REC_OK);
    EXPECT_EQ(TableOf(*image), before);
    // Adding the area's width to this left edge would overflow an int, yet the call has to report
    // a bad rectangle.
    EXPECT_EQ(ImgPutArea(&info, bits, image.get(), INT32_MAX, 0, nullptr), IMG_RECT_ERR);
  }
}

TEST(HostAreas, AnExplicitLayoutIsFollowed) {
  const ImagePtr image = ImageOf({{Rgb(1, 2, 3)}, {Rgb(4, 5, 6)}}, 24);
  const auto get = [&](IMG_RGBORDER order) {
    IMG_INFO info;
    uint8_t* bits = nullptr;
    EXPECT_EQ(ImgGetAreaEx(image.get(), nullptr, nullptr, STRETCH_DELETE, {BOTTOM_UP, order, PAD_DWORDBOUNDARY}, true,
                           &info, &bits),
              REC_OK);
    const std::unique_ptr<uint8_t, RmFree> owner(bits);
    return std::vector<int>(bits, bits + 8);
  };
  // The bottom row comes first. Each BGR line has 3 bytes and one zero of padding; with an alpha
  // channel the fourth byte is 255 and no padding is needed.
  EXPECT_EQ(get(COLOR_BGR), (std::vector{6, 5, 4, 0, 3, 2, 1, 0}));
  EXPECT_EQ(get(COLOR_BGRA), (std::vector{6, 5, 4, 255, 3, 2, 1, 255}));
  EXPECT_EQ(get(COLOR_ARGB), (std::vector{255, 4, 5, 6, 255, 1, 2, 3}));
}

TEST(Pixels, PastingClipsConvertsAndScales) {
  const PIXELS source(ImageOf({{0, 100, 200, 255}, {1, 101, 201, 255}}, 8));
  const auto pasted = [](int depth, SIZE size, auto paste) {
    PIXELS target;
    target.allocate(size.cx, size.cy, depth, 300, 300, true);
    paste(target);
    return TableOf(CImage(&target));
  };
  // Target x takes source x + 1, so 100, 200 and 255 become 0, 1 and 1. The source ends there, and
  // the last pixel keeps its cleared value.
  EXPECT_EQ(pasted(1, {4, 1}, [&](PIXELS& p) { p.paste_in(-1, 0, &source, 0, 0, 9, 9); }), (PixelTable{{0, 1, 1, 0}}));
  // The factor is in eighths, so 16 halves the size. Each result averages four pixels and rounds:
  // (0 + 100 + 1 + 101) / 4 = 50.5 gives 51, and 911 / 4 gives 228.
  EXPECT_EQ(pasted(24, {2, 1}, [&](PIXELS& p) { p.reducing8_paste(16, 0, 0, &source, 0, 0, 4, 2); }),
            (PixelTable{{Rgb(51, 51, 51), Rgb(228, 228, 228)}}));
  // Here 16 doubles the size. Three columns and two rows would fill 6 by 4 pixels, so the target
  // cuts off the 255 and the whole second source row.
  EXPECT_EQ(pasted(8, {4, 2}, [&](PIXELS& p) { p.enlarging8_paste(16, 0, 0, &source, 1, 0, 3, 2); }),
            (PixelTable{{100, 100, 200, 200}, {100, 100, 200, 200}}));
  EXPECT_EQ(pasted(8, {2, 1},
                   [&](PIXELS& p) {
                     p.paste_in(0, 0, &source, 1, 0, 2, 1);
                     // One quarter turn anticlockwise: the right-hand pixel, 200, ends on top.
                     p.rotate(1);
                   }),
            (PixelTable{{200}, {100}}));
  EXPECT_THROW(PIXELS(ImageOf({{0}}, 4)), std::runtime_error);
}

}  // namespace
}  // namespace velmora::test
