// Small GIF, BMP, PCX, NIST and netpbm files edited by hand where their headers or records are unusual or wrong, judged
// by netpbm.
#include <velmora/imf.h>

#include <random>

#include "core/settings/keys/image.h"
#include "imagefile/loading.h"
#include "imagefile/opening.h"
#include "imagefile/saving.h"
#include "support/scope_exit.h"
#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
class FormatDamage : public LoadedPage {
 protected:
  // An 8-bit BMP of 256 by 16 pixels with the given RLE8 records.
  std::string Rle8Bmp(const std::string& records) {
    Shell("pgmramp -lr 256 16 | ppmtobmp -bpp 8 > file");
    std::string file = folder_.Read("file").substr(0, 14 + 40 + 1024);
    file[30] = 1;  // RLE8
    return file + records;
  }
};

const std::string kFewColours = "pamdepth 1 colour | pamdepth 255";

uint8_t Byte(const std::string& file, size_t at) { return static_cast<uint8_t>(file.at(at)); }

// The bytes of a GIF colour table that a flags byte announces.
size_t GifTableSize(uint8_t flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; }

// Where the first image descriptor of a GIF file starts, past the screen's table and any extensions.
size_t GifImageDescriptor(const std::string& gif) {
  size_t at = 13 + GifTableSize(Byte(gif, 10));
  while (Byte(gif, at) == 0x21) {
    at += 2;
    while (Byte(gif, at) != 0) at += 1 + Byte(gif, at);
    ++at;
  }
  return at;
}

// An LZW code size outside 1 to 8 would overrun the decoder's table of 4096 codes.
TEST_F(FormatDamage, AGifCodeSizeOutsideOneToEightIsRefused) {
  Shell("pamtogif bw > file");
  std::string gif = folder_.Read("file");
  const size_t image = GifImageDescriptor(gif);
  ASSERT_EQ(gif[image], ',');
  const size_t code_size = image + 10 + GifTableSize(Byte(gif, image + 9));
  ASSERT_TRUE(Load("file"));
  for (const int size : {0, 9, 12}) {
    gif[code_size] = static_cast<char>(size);
    folder_.Write("bad", gif);
    EXPECT_FALSE(Load("bad")) << size;
    EXPECT_EQ(result_, IMF_FILETYPE_ERR) << size;
  }
}

// The screen has two colours, the image a table of eight of its own: the image is read at the depth of its table.
TEST_F(FormatDamage, AGifImageWithALocalColourTableTakesItsDepth) {
  Shell(kFewColours + " | pamtogif > file");
  const std::string gif = folder_.Read("file");
  const uint8_t flags = Byte(gif, 10);
  ASSERT_TRUE(flags & 0x80);
  const std::string table = gif.substr(13, GifTableSize(flags));
  std::string moved =
      gif.substr(0, 10) + "\x80"s + gif.substr(11, 2) + "\0\0\0\xFF\xFF\xFF"s + gif.substr(13 + table.size());
  const size_t image = GifImageDescriptor(moved);
  ASSERT_EQ(moved[image], ',');
  moved[image + 9] = static_cast<char>(Byte(moved, image + 9) | 0x80 | (flags & 7));
  moved.insert(image + 10, table);
  folder_.Write("local", moved);
  ASSERT_EQ(Colours("giftopnm local"), Colours(kFewColours)) << "the edited file is sound";
  EXPECT_TRUE(Colours(Load("local")) == Colours(kFewColours)) << std::hex << result_;
}

// Extensions of any label end with their sub-blocks, also those of a label that nothing here knows.
TEST_F(FormatDamage, AGifExtensionOfAnUnknownLabelIsSkipped) {
  Shell(kFewColours + " | pamtogif > file");
  std::string gif = folder_.Read("file");
  gif.insert(GifImageDescriptor(gif),
             "!\x99\x03"
             "abc\x02"
             "de\0"s);
  folder_.Write("unknown", gif);
  ASSERT_TRUE(Colours("giftopnm unknown") == Colours(kFewColours)) << "the edited file is sound";
  EXPECT_TRUE(Colours(Load("unknown")) == Colours(kFewColours)) << std::hex << result_;
}

Bytes BodyOf(const std::string& path) {
  ImageFilePtr opened;
  Bytes body;
  EXPECT_EQ(ImfOpenForRead(path, &opened), REC_OK);
  if (!opened) return body;
  EXPECT_EQ(ImfLoadHeader(*opened, 0, nullptr), REC_OK);
  EXPECT_EQ(ImfLoadBody(*opened, &body), REC_OK);
  return body;
}

// Every row is filled to its end and then closed by an end-of-line record, which must not count as a row of its own.
TEST_F(FormatDamage, AnEndOfLineAfterAFullBmpRowEndsThatRow) {
  std::string records;
  for (int row = 0; row < 16; ++row)
    records += "\xFF"s + static_cast<char>(row) + "\x01"s + static_cast<char>(row) + "\0\0"s;
  records += "\0\x01"s;
  folder_.Write("file", Rle8Bmp(records));
  Bytes expected(256 * 16);
  for (int row = 0; row < 16; ++row) std::fill_n(expected.begin() + row * 256, 256, static_cast<uint8_t>(row));
  EXPECT_EQ(BodyOf(Path("file")), expected);
  EXPECT_EQ(Colours("bmptopnm file"), Colours(Load("file")));
}

// A delta record of RLE4 moves the position right and down, as in RLE8.
TEST_F(FormatDamage, Rle4DeltaRecordsMoveThePosition) {
  Shell("pgmramp -lr 64 16 | pamdepth 15 | pamdepth 255 | ppmtobmp -bpp 4 > file");
  std::string file = folder_.Read("file").substr(0, 14 + 40 + 64);
  file[30] = 2;  // RLE4
  folder_.Write("file", file + "\x04\x12\0\x02\x03\x01\x02\x33\0\x01"s);
  constexpr int kRow = 32;  // bytes of a row of 64 pixels
  Bytes expected(kRow * 16);
  expected[0] = expected[1] = 0x12;  // 1, 2, 1, 2
  expected[kRow + 3] = 0x03;         // 3 at x 7 of the next row
  expected[kRow + 4] = 0x30;         // and at x 8
  EXPECT_EQ(BodyOf(Path("file")), expected);
}

// A BMP whose pixel data stops early gives the rows it holds with the partial-page warning, never plain success; a
// last RLE8 row that is full needs no closing record.
TEST_F(FormatDamage, ABmpCutShortIsAPartialPage) {
  Shell("pgmramp -lr 256 16 | ppmtobmp -bpp 8 > plain");
  const std::string plain = folder_.Read("plain");
  // Each row is two runs and an end-of-line record, six bytes.
  std::string rows;
  for (int row = 0; row < 16; ++row)
    rows += "\xFF"s + static_cast<char>(row) + "\x01"s + static_cast<char>(row) + "\0\0"s;
  constexpr size_t kRow = 6;
  const struct {
    std::string name, file;
    RECERR expected;
  } kCases[] = {
      {"uncompressed, half its rows", plain.substr(0, plain.size() - 8 * 256), IMF_PARTIAL_WARN},
      {"uncompressed, one byte short", plain.substr(0, plain.size() - 1), IMF_PARTIAL_WARN},
      {"RLE8, cut inside a row", Rle8Bmp(rows.substr(0, 8 * kRow + 2)), IMF_PARTIAL_WARN},
      {"RLE8, no end-of-bitmap record", Rle8Bmp(rows), REC_OK},
      {"RLE8, last row full without its end records", Rle8Bmp(rows.substr(0, rows.size() - 2)), REC_OK},
      {"RLE8, ended early by its end record", Rle8Bmp(rows.substr(0, 8 * kRow) + "\0\x01"s), REC_OK},
  };
  for (const auto& c : kCases) {
    folder_.Write("file", c.file);
    EXPECT_TRUE(Load("file")) << c.name;
    EXPECT_EQ(result_, c.expected) << c.name;
  }
}

// The RLE8 writer ends the bitmap with its end record, and the header counts it.
TEST_F(FormatDamage, AnRle8BmpEndsWithItsEndOfBitmapRecord) {
  ASSERT_EQ(SaveImageFile(Path("file"), FF_BMP_RLE8, RandomImage({37, 29}, 8).get()), REC_OK);
  const std::string file = folder_.Read("file");
  const auto word = [&](size_t at) {
    return Byte(file, at) | Byte(file, at + 1) << 8 | Byte(file, at + 2) << 16 | Byte(file, at + 3) << 24;
  };
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), "\0\x01"s);
  EXPECT_EQ(word(2), file.size());
  EXPECT_EQ(word(34), file.size() - word(10));
}

// A line of the header's bytes per line must hold the image's width, or the decoder writes past its line.
TEST_F(FormatDamage, APcxLineTooShortForTheWidthIsRefused) {
  Shell("ppmtopcx colour > file");
  std::string pcx = folder_.Read("file");
  ASSERT_TRUE(Load("file"));
  pcx[66] = 4, pcx[67] = 0;  // 37 pixels need 37 bytes a plane
  folder_.Write("bad", pcx);
  EXPECT_FALSE(Load("bad"));
  EXPECT_EQ(result_, IMF_FILETYPE_ERR);
}

// A 4-bit PCX keeps its sixteen colours through saving and loading.
TEST_F(FormatDamage, A4BitPcxKeepsItsColours) {
  uint8_t palette[IMG_PALETTE_BYTES];
  std::ranges::generate(palette, std::mt19937(3));
  const ImagePtr image = RandomImage({37, 29}, 4);
  image->SetPalette(palette);
  ASSERT_EQ(SaveImageFile(Path("file"), FF_PCX, image.get()), REC_OK);
  EXPECT_TRUE(Colours("pcxtoppm file") == Colours(*image));
  EXPECT_TRUE(Colours(Load("file")) == Colours(*image));
}

// Little-endian words of 16 and 32 bits, for headers written here.
std::string Le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

// A GIF of one image of the given size whose data holds a clear code and its end only.
std::string BlankGif(uint16_t side, bool two_colours) {
  const char flags = two_colours ? '\x80' : '\x87';
  const std::string table(two_colours ? 6 : 768, '\0'), code_size = two_colours ? "\x02" : "\x08";
  return "GIF89a" + Le16(side) + Le16(side) + flags + "\0\0"s + table + "," + Le16(0) + Le16(0) + Le16(side) +
         Le16(side) + "\0"s + code_size + "\x02\x00\x01\x00;"s;
}

// With the size limits lifted, a header of a few bytes that states a page of about 65535 by 65535 pixels is refused
// before gigabytes are made for it, when its file could not code such a page; a page within the default limits may
// still come from a little data, as a blank page does.
TEST_F(FormatDamage, AHugePageThatItsFileCouldNotCodeIsRefused) {
  const int across = sts_ImgMaxPixX, down = sts_ImgMaxPixY;
  const ScopeExit restore([&] {
    sts_ImgMaxPixX = across;
    sts_ImgMaxPixY = down;
  });
  sts_ImgMaxPixX = 0;
  sts_ImgMaxPixY = 0;
  const std::string palette(1024, '\0');
  const auto bmp_info = [](uint32_t compression) {
    return Le32(40) + Le32(65535) + Le32(65535) + Le16(1) + Le16(8) + Le32(compression) + Le32(0) + Le32(2835) +
           Le32(2835) + Le32(256) + Le32(0);
  };
  const std::string bmp_head = "BM"s + Le32(14 + 40 + 1024 + 4) + Le32(0) + Le32(14 + 40 + 1024);
  const std::string pcx_head = "\x0A\x05\x01\x08"s + Le16(0) + Le16(0) + Le16(65533) + Le16(65533) + Le16(300) +
                               Le16(300) + std::string(48, '\0') + "\0\x01"s + Le16(65534) + Le16(1) +
                               std::string(58, '\0');
  std::string pcx_runs;
  for (int run = 0; run < 2100; ++run) pcx_runs += "\xFF\x00"s;
  // A NIST header of 65535 by 65000 pixels of one bit at 300 dots per inch, its numbers ended by zero bytes.
  const auto nist = [](const char* coding) {
    std::string header = "00000288" + std::string(288, '\0');
    const auto put = [&](size_t at, const std::string& number) { header.replace(at, number.size(), number); };
    put(114, "65535"), put(122, "65000"), put(130, "1"), put(138, "300"), put(146, coding);
    return header;
  };
  const struct {
    std::string name, file;
    RECERR expected;
  } kCases[] = {
      {"GIF, 65535 square", BlankGif(65535, false), IMF_READ_ERR},
      {"BMP RLE8, 65535 square, an end of line and of the bitmap", bmp_head + bmp_info(1) + palette + "\0\0\0\x01"s,
       IMF_READ_ERR},
      {"PCX, 65534 square, two rows", pcx_head + pcx_runs + "\x0C"s + std::string(768, '\0'), IMF_READ_ERR},
      {"NIST, uncompressed, without data", nist("0"), IMF_READ_ERR},
      {"NIST, Group 4, without data", nist("2"), IMF_READ_ERR},
      {"PBM, 65535 square, a row of data", "P4\n65535 65535\n" + std::string(8192, '\0'), IMF_READ_ERR},
      {"GIF, 8400 square of two colours", BlankGif(8400, true), REC_OK},
  };
  for (const auto& c : kCases) {
    folder_.Write("file", c.file);
    Load("file");
    EXPECT_EQ(result_, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
