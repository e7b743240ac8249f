// BMP, GIF, PNG and netpbm, judged by netpbm's programs.
#include <velmora/imf.h>

#include <random>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "imagefile/image_file.h"
#include "imagefile/loading.h"
#include "imagefile/opening.h"
#include "imagefile/saving.h"
#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using SimpleFormats = LoadedPage;

struct Sample {
  std::string pixels, encoder;
};

const std::string kFewColours = "pamdepth 1 colour | pamdepth 255", kManyColours = "pamdepth 5 colour | pamdepth 255";

const Sample kSamples[] = {
    {"cat bw", "cat"},
    {"cat gray", "cat"},
    {"cat colour", "cat"},
    {"cat bw", "ppmtobmp"},
    {"cat gray", "ppmtobmp -os2"},
    {kFewColours, "ppmtobmp -bpp 4"},
    {kManyColours, "ppmtobmp -bpp 8"},
    {"cat colour", "ppmtobmp -bpp 24"},
    {"cat bw", "pamtogif"},
    {"pnminvert bw", "pamtogif -sort"},
    {kFewColours, "pamtogif -comment hello"},
    {kManyColours, "pamtogif -interlace"},
    {"cat bw", "pnmtopng"},
    {"pamdepth 3 gray", "pnmtopng -force"},
    {"pamdepth 15 gray", "pnmtopng -force"},
    {"pamdepth 65535 gray", "pnmtopng -force"},
    {"cat gray", "pnmtopng -force -alpha opaque"},
    {"pamdepth 1 gray | pgmtoppm red-blue", "pnmtopng"},
    {"pamdepth 3 gray | pamdepth 255 | pgmtoppm red-blue", "pnmtopng"},
    {kManyColours, "pnmtopng -interlace"},
    {"cat colour", "pnmtopng"},
    {"cat colour", "pnmtopng -force -alpha opaque"},
    {"pamdepth 65535 colour", "pnmtopng -force -interlace"},
};

TEST_F(SimpleFormats, LoadsPagesAndRectanglesExactly) {
  Shell("pgmmake 1 37 29 > opaque");
  for (const auto& [pixels, encoder] : kSamples) {
    SCOPED_TRACE(pixels + " | " + encoder);
    Shell(pixels + " | " + encoder + " > file");
    EXPECT_TRUE(Colours(Load("file")) == Colours(pixels)) << std::hex << result_;

    ImageFilePtr file;
    ImagePtr part;
    ASSERT_EQ(ImfOpenForRead(Path("file"), &file), REC_OK);
    ASSERT_EQ(ImfLoadPageRect(*file, 0, {3, 5, 99, 20}, &part), REC_OK);
    EXPECT_TRUE(Colours(*part) == Colours(pixels + " | pamcut -left 3 -top 5 -height 15"));
  }
}

// A PNG whose pixels are partly or wholly see-through loads as it looks over a white page: as netpbm mixes it.
TEST_F(SimpleFormats, SeeThroughPngPixelsLoadOverWhite) {
  Shell("pamdepth 255 bw > opaque-or-clear");
  const std::string kCases[] = {
      "cat colour | pnmtopng -force -alpha=gray",
      "cat gray | pnmtopng -force -alpha=gray",
      "cat colour | pnmtopng -force -interlace -alpha=gray",
      "pamdepth 65535 gray > wide-gray; pamdepth 65535 colour | pnmtopng -force -alpha=wide-gray",
      // An 8-bit opacity of a 16-bit page stands as it is, far less opaque than in 8 bits: only 16-bit mixing shows it.
      "pamdepth 65535 colour | pnmtopng -force -alpha=gray",
      kFewColours + " | pnmtopng -alpha=opaque-or-clear",
      kManyColours + " | pnmtopng -alpha=gray",
      kFewColours + " | pnmtopng -force -transparent==black",
      "pamdepth 3 gray | pnmtopng -force -transparent==black",
  };
  for (const std::string& encoder : kCases) {
    SCOPED_TRACE(encoder);
    Shell(encoder + " > file");
    EXPECT_TRUE(Colours(Load("file")) == Colours("pngtopam -mix -background=#ffffff file")) << std::hex << result_;
  }
}

// The colour that a GIF's graphic control makes see-through loads as the white of the page behind it, as netpbm
// mixes it: writers often leave that entry black, and a page drawn on a clear ground then loaded as a black page.
TEST_F(SimpleFormats, SeeThroughGifColourLoadsOverWhite) {
  Shell("ppmmake white 37 29 > white");
  const std::string kCases[] = {
      kManyColours + " | pamtogif -transparent==black",
      kFewColours + " | pamtogif -interlace -transparent==red",
      // Two colours of which one is clear: black ink on a clear ground, or a clear ink that leaves a white page.
      "cat bw | pamtogif -transparent==white",
      "cat bw | pamtogif -transparent==black",
      "pnminvert bw | pamtogif -sort -transparent==black",
  };
  for (const std::string& encoder : kCases) {
    SCOPED_TRACE(encoder);
    Shell(encoder + " > file");
    EXPECT_TRUE(Colours(Load("file")) ==
                Colours("giftopnm -alphaout=alpha file > seen; pamcomp -alpha=alpha seen white"))
        << std::hex << result_;
  }
}

TEST_F(SimpleFormats, WritesExactly) {
  const struct {
    IMF_FORMAT format;
    std::string decoder;
    std::vector<int> depths;  // negative: with a palette
  } kCases[] = {{FF_BMP_NO, "bmptopnm", {1, 4, -4, 8, -8, 24}},
                {FF_BMP_RLE8, "bmptopnm", {8, -8}},
                {FF_GIF, "giftopnm", {1, 4, -4, 8, -8}},
                {FF_PNG, "pngtopnm", {1, 4, -4, 8, -8, 24}},
                {FF_SIM, "cat", {1, 8, -8, 24}}};
  uint8_t palette[IMG_PALETTE_BYTES];
  std::ranges::generate(palette, std::mt19937());
  for (const auto& [format, decoder, depths] : kCases) {
    for (const int depth : depths) {
      SCOPED_TRACE(decoder + " " + std::to_string(depth));
      const ImagePtr image = RandomImage({301, 20}, std::abs(depth));
      const RECT run = {0, 2, 300, 4};
      image->ClearRect(&run);
      image->SetResolution({204, 98});
      if (depth < 0) image->SetPalette(palette);
      ASSERT_EQ(SaveImageFile(Path("file"), format, image.get()), REC_OK);
      EXPECT_TRUE(Colours(decoder + " file") == Colours(*image));
      const auto page = Load("file");
      ASSERT_TRUE(Colours(page) == Colours(*image));
      EXPECT_EQ(page->GetOriginalDPI().cy, format == FF_GIF ? 300 : 98);
    }
  }
}

TEST_F(SimpleFormats, OnlyForcedSavesChangeTheDepth) {
  Shell(kFewColours + " > few");
  const auto page = Load("few");
  const std::string path = Path("file");
  EXPECT_EQ(kRecSaveImgFU8(0, path.c_str(), FF_GIF, page.get(), II_CURRENT, false), IMF_FILETYPE_ERR);
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(kRecSaveImgFU8(0, path.c_str(), FF_PNG, page.get(), II_CURRENT, true), IMF_APPEND_ERR);
  ASSERT_EQ(kRecSaveImgForceFU8(0, path.c_str(), FF_GIF, page.get(), II_CURRENT, false), REC_OK);
  EXPECT_TRUE(Colours("giftopnm file | pamdepth 1") == Colours("cat few"));
}

TEST_F(SimpleFormats, FollowsBmpDeltaRecords) {
  Shell("pgmramp -lr 256 16 | ppmtobmp -bpp 8 > file");
  std::string file = folder_.Read("file").substr(0, 14 + 40 + 1024);
  file[30] = 1;  // RLE8
  folder_.Write("file", file + "\x02\x07\0\x02\x03\x02\x01\x09\0\0\x01\x05\0\x01"s);
  ImageFilePtr opened;
  Bytes body;
  ASSERT_EQ(ImfOpenForRead(Path("file"), &opened), REC_OK);
  ASSERT_EQ(ImfLoadHeader(*opened, 0, nullptr), REC_OK);
  ASSERT_EQ(ImfLoadBody(*opened, &body), REC_OK);
  Bytes expected(256 * 16);
  expected[0] = expected[1] = 7;
  expected[2 * 256 + 5] = 9;
  expected[3 * 256] = 5;
  EXPECT_EQ(body, expected);
}

TEST_F(SimpleFormats, ReadsNetpbmAndRawHeaders) {
  const auto raw = [](uint16_t line_bytes, uint16_t lines) {
    const char header[] = {char(line_bytes), char(line_bytes >> 8), char(lines), char(lines >> 8)};
    return std::string(header, 4) + std::string(size_t{line_bytes} * lines, '\x0F');
  };
  struct Case {
    std::string name, content;
    SIZE size;
    int depth;
    SIZE resolution;  // 0: the default
  };
  const Case cases[] = {
      {"gray", "P5 640 480 255\n"s + std::string(640 * 480, '\x0F'), {640, 480}, 8, {}},
      {"bilevel at 300 by 200 dpi", "P4\n#DPI: 300 200\n10 2\n\xFF\xC0\x0F\x00"s, {10, 2}, 1, {300, 200}},
      {"comment inside the size", "P6 2#two\n#DPI: 96 72\n 1\t255\r" + std::string(6, '\x0F'), {2, 1}, 24, {96, 72}},
      {"the last resolution holds", "P5\n#DPI: 100 100\n#DPI: 150 120\n1 1 255\n\x0F", {1, 1}, 8, {150, 120}},
      {"bilevel without resolution", "P4\n8 1\n\x0F", {8, 1}, 1, {}},
      {"raw", raw(216, 1100), {1728, 1100}, 1, {}},
      {"raw of long lines", raw(8192, 1), {65536, 1}, 1, {}},
      {"sixteen-bit gray", "P5 1 1 65535\n\x0F\x0F", {}, 0, {}},
      {"no space after the magic", "P51 1 255\n\x0F", {}, 0, {}},
      {"a comment as the space after it", "P5#c\n1 1 255\n\x0F", {1, 1}, 8, {}},
      {"zero width", "P5 0 1 255\n", {}, 0, {}},
  };
  const int default_dpi = CIMF::GetDefaultDPI();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ImageFilePtr file;
    IMG_INFO info = {};
    IMF_FORMAT format = FF_TIFNO;
    const RECERR result = ImfOpenForRead(folder_.Write("file", test.content), &file);
    EXPECT_EQ(result == REC_OK && ImfGetPageInfo(*file, 0, &info, &format) == REC_OK, test.depth != 0);
    if (test.depth == 0) continue;
    EXPECT_EQ(format, FF_SIM);
    EXPECT_EQ(info.Size, test.size);
    EXPECT_EQ(info.BitsPerPixel, test.depth);
    const SIZE dpi = test.resolution.cx ? test.resolution : SIZE{default_dpi, default_dpi};
    EXPECT_EQ(info.DPI, dpi);
  }
}

TEST_F(SimpleFormats, SurvivesDamage) {
  Shell("pgmmake 1 37 29 > opaque");
  std::vector<std::string> files;
  for (const auto& [pixels, encoder] : kSamples) files.push_back(Shell(pixels + " | " + encoder));
  ASSERT_EQ(SaveImageFile(Path("file"), FF_BMP_RLE8, RandomImage(kSize, 8).get()), REC_OK);
  files.push_back(folder_.Read("file"));
  sts_ImgMaxPixX = 300;
  sts_ImgMaxPixY = 300;
  std::mt19937 random(1);
  for (const std::string& file : files) {
    for (int round = 0; round < 100; ++round) {
      std::string damaged = round % 4 ? file : file.substr(0, 1 + random() % file.size());
      for (int i = 0; i < round % 4; ++i) damaged[random() % (i ? damaged.size() : 60)] = static_cast<char>(random());
      ImagePtr image;
      const RECERR result = ImfLoadEx(File::OverBytes(BytesOf(damaged)), 0, &image);
      EXPECT_EQ(Failed(result), !image);
    }
  }
}

TEST_F(SimpleFormats, CutPngGivesItsFirstLines) {
  WritePnm(*RandomImage({200, 200}, 24), Path("large"));
  Shell("pnmtopng large > whole; head -c 60000 whole > file");
  const auto page = Load("file");
  EXPECT_EQ(result_, IMF_PARTIAL_WARN);
  EXPECT_TRUE(page);
}

// An interlaced PNG is held whole until its last pass. A blank page, which deflate packs nearly as tightly as it can
// pack anything, loads as pnmtopng wrote it; a picture of gigabytes stated over a few bytes of data is refused before
// it is held.
TEST_F(SimpleFormats, HoldsAnInterlacedPngWholeOnlyWhenItsDataCanFillIt) {
  Shell("pgmmake 1 3000 2000 | pnmtopng -interlace -compression 9 > blank");
  ASSERT_LT(folder_.Read("blank").size(), 3000u * 2000 / 500);
  const auto blank = Load("blank");
  ASSERT_TRUE(blank);
  EXPECT_EQ(result_, REC_OK);
  EXPECT_EQ(blank->GetImage(II_ORIGINAL)->GetSize(), (SIZE{3000, 2000}));

  Shell(
      "python3 -c \"import struct, sys, zlib\n"
      "def chunk(kind, data):\n"
      "    body = kind + data\n"
      "    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))\n"
      "header = struct.pack('>IIBBBBB', 8000, 8000, 16, 6, 0, 0, 1)\n"
      "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', header) + "
      "chunk(b'IDAT', zlib.compress(bytes(100))) + chunk(b'IEND', b''))\" > stated");
  EXPECT_FALSE(Load("stated"));
  EXPECT_TRUE(Failed(result_));
}

// libpng reads a compressed stream to its end before it gives the last row, and a stream may go on for gigabytes past
// its image in a file of a megabyte. Reading stops soon after the last row, and the picture, which is whole, stands.
TEST_F(SimpleFormats, APngStreamGoingOnFarPastItsImageGivesItsPicture) {
  folder_.Write("flood.py", R"(import struct, sys, zlib
interlace, megabytes_past = int(sys.argv[1]), int(sys.argv[2])
def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
# The rows of each pass of a 100 by 100 gray picture, each after its filter byte.
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
rows = [b'\0' + bytes(range(-(-(100 - x) // dx))) for x, y, dx, dy in (passes if interlace else [(0, 0, 1, 1)])
        for _ in range(-(-(100 - y) // dy))]
packer = zlib.compressobj(9)
data = packer.compress(b''.join(rows))
data += b''.join(packer.compress(bytes(1 << 20)) for _ in range(megabytes_past)) + packer.flush()
header = struct.pack('>IIBBBBB', 100, 100, 8, 0, 0, 0, interlace)
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', data) + chunk(b'IEND', b''))
)");
  for (const std::string interlace : {"0", "1"}) {
    Shell("python3 flood.py " + interlace + " 0 > whole && python3 flood.py " + interlace + " 64 > flood");
    const std::string whole = Colours(Load("whole"));
    EXPECT_EQ(result_, REC_OK) << interlace;
    EXPECT_EQ(Colours(Load("flood")), whole) << interlace;
    EXPECT_EQ(result_, REC_OK) << interlace;
  }
}

// Netpbm and GIF files cut short keep their first lines and say that the page is partial; whole, they load cleanly.
TEST_F(SimpleFormats, CutNetpbmAndGifFilesArePartialPages) {
  WritePnm(*RandomImage({200, 200}, 24), Path("colour"));
  for (const std::string writer : {"cat", "ppmtopgm", "ppmtopgm | pamditherbw | pamtopnm", "pnmquant 64 | ppmtogif"}) {
    Shell("cat colour | " + writer + " > whole");
    const size_t size = folder_.Read("whole").size();
    EXPECT_TRUE(Load("whole")) << writer;
    EXPECT_EQ(result_, REC_OK) << writer;
    Shell("head -c " + std::to_string(size * 3 / 4) + " whole > file");
    EXPECT_TRUE(Load("file")) << writer;
    EXPECT_EQ(result_, IMF_PARTIAL_WARN) << writer;
  }
}

}  // namespace
}  // namespace velmora::test
