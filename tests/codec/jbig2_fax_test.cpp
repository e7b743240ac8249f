// The MMR coder of JBIG2, judged by libtiff through its programs.
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "codec/jbig2/fax/fax_page.h"
#include "codec/jbig2/fax/g4.h"
#include "tests/codec/jbig2_streams.h"

namespace velmora::test {
namespace {

constexpr uint16_t kNoCompression = 1, kGroup4 = 4;

constexpr uint16_t kGroup3 = 3;

// A one-strip TIFF file; a set bit is black.
std::string TiffOf(uint32_t width, uint32_t height, uint16_t compression, const Bytes& strip,
                   uint32_t group3_options = 0) {
  std::string file = "II*";
  file.push_back(0);
  const auto put = [&](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>(value >> (8 * i)));
  };
  const uint16_t kEntries = compression == kGroup3 ? 10 : 9;
  const uint32_t data_offset = 8 + 2 + kEntries * 12 + 4;
  put(8, 4);
  put(kEntries, 2);
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    put(tag, 2);
    put(type, 2);
    put(1, 4);
    put(value, 4);
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  entry(256, kLong, width);
  entry(257, kLong, height);
  entry(258, kShort, 1);
  entry(259, kShort, compression);
  entry(262, kShort, 0);  // white is zero
  entry(273, kLong, data_offset);
  entry(277, kShort, 1);
  entry(278, kLong, height);
  entry(279, kLong, static_cast<uint32_t>(strip.size()));
  if (compression == kGroup3) entry(292, kLong, group3_options);
  put(0, 4);
  file.append(strip.begin(), strip.end());
  return file;
}

// The only strip of a TIFF file.
Bytes StripOf(const std::string& file) {
  const auto number = [&](size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(file.at(at + i));
    return value;
  };
  const size_t directory = number(4, 4);
  uint64_t offset = 0, size = 0;
  for (size_t i = 0; i < number(directory, 2); ++i) {
    const size_t at = directory + 2 + 12 * i;
    const uint64_t value = number(at + 2, 2) == 3 ? number(at + 8, 2) : number(at + 8, 4);
    if (number(at, 2) == 273) offset = value;
    if (number(at, 2) == 279) size = value;
  }
  return Bytes(file.begin() + static_cast<ptrdiff_t>(offset), file.begin() + static_cast<ptrdiff_t>(offset + size));
}

// Pages with runs longer than the longest make-up code, and with widths that end inside a word.
std::vector<Bitmap> FaxPages() {
  std::vector<Bitmap> pages = {DrawnPage(1728, 300, 1), DrawnPage(37, 50, 2), DrawnPage(6000, 20, 3)};
  Bitmap& wide = pages.back();
  for (uint32_t x = 100; x < 5900; ++x) wide.SetPixel(x, 7);
  return pages;
}

TEST(Jbig2Fax, LibtiffDecodesWhatItEncodes) {
  for (const Bitmap& page : FaxPages()) {
    SCOPED_TRACE(page.Width());
    Bytes coded;
    ASSERT_EQ(g4Encode(page.Words(), page.Width(), static_cast<int32_t>(page.Height()),
                       static_cast<int32_t>(page.WordsPerRow()), &coded, true),
              kOk);
    TempFolder folder;
    folder.Write("g4.tif", TiffOf(page.Width(), page.Height(), kGroup4, coded));
    const ProgramResult decoded = RunProgram("tifftopnm g4.tif 2>/dev/null", folder.Path());
    Bitmap seen;
    ASSERT_TRUE(decoded.Succeeded() && ReadPbm(decoded.output, &seen));
    EXPECT_TRUE(seen == page);
  }
}

// The page coded by tiffcp in one strip.
Bytes LibtiffStrip(const Bitmap& page, const std::string& compression) {
  Bytes plain;
  for (uint32_t y = 0; y < page.Height(); ++y) {
    for (size_t i = 0; i < (page.Width() + 7) / 8; ++i)
      plain.push_back(static_cast<uint8_t>(page.Row(y)[i / 4] >> (24 - 8 * (i % 4))));
  }
  TempFolder folder;
  folder.Write("plain.tif", TiffOf(page.Width(), page.Height(), kNoCompression, plain));
  EXPECT_TRUE(RunProgram("tiffcp -c " + compression + " -r 1000000 plain.tif coded.tif", folder.Path()).Succeeded());
  return StripOf(folder.Read("coded.tif"));
}

// Bytes of a string of binary digits, the last byte completed with zeros.
Bytes BytesOf(const std::string& bits) {
  Bytes coded;
  for (size_t i = 0; i < bits.size(); i += 8) {
    std::string byte = bits.substr(i, 8);
    byte.resize(8, '0');
    coded.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 2)));
  }
  return coded;
}

// Also through one context of the caller's for every page, with bytes after the code that stay unread.
TEST(Jbig2Fax, ReadsWhatLibtiffEncodes) {
  ExpandData context;
  for (const Bitmap& page : FaxPages()) {
    SCOPED_TRACE(page.Width());
    const Bytes strip = LibtiffStrip(page, "g4");
    Bitmap decoded = MakeBitmap(page.Width(), page.Height());
    size_t consumed = 0;
    const G4Target target{decoded.Words(), static_cast<int32_t>(decoded.WordsPerRow()), 0, page.Width() - 1,
                          page.Height() - 1};
    ASSERT_EQ(g4Decode(strip, page.Width(), static_cast<int32_t>(page.Height()), target, true, &consumed), kOk);
    EXPECT_TRUE(decoded == page);
    EXPECT_EQ(consumed, strip.size());
    Bytes followed = strip;
    followed.insert(followed.end(), {0xAB, 0xCD});
    Bitmap again = MakeBitmap(page.Width(), page.Height());
    const G4Target rows{again.Words(), static_cast<int32_t>(again.WordsPerRow()), 0, page.Width() - 1,
                        page.Height() - 1};
    size_t remaining = 0;
    ASSERT_EQ(g4DecodeC(context, followed, page.Width(), static_cast<int32_t>(page.Height()), rows, true, &remaining),
              kOk);
    EXPECT_TRUE(again == page);
    EXPECT_EQ(remaining, 2u);
  }
}

TEST(Jbig2Fax, DecodesIntoPartOfARow) {
  const Bitmap page = DrawnPage(10, 8, 4);
  Bytes coded;
  ASSERT_EQ(g4Encode(page.Words(), 10, 8, 1, &coded, false), kOk);
  Bitmap target = MakeBitmap(40, 8);
  target.SetPixel(39, 0);
  size_t consumed = 0;
  ASSERT_EQ(g4Decode(coded, 10, 8, {target.Words(), 2, 5, 11, 7}, false, &consumed), kOk);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 40; ++x) {
      const int expected = x >= 5 && x <= 11 ? page.Pixel(x - 5, y) : (x == 39 && y == 0);
      EXPECT_EQ(target.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

// Each line of T.4 or T.6 data through the line decoder, then the EOLs that close the data.
struct DecodedLines {
  Bitmap page;
  int closing_eols = 0;
  size_t consumed = 0;
  bool at_end = false;
};
DecodedLines DecodeLines(const Bytes& coded, uint32_t width, uint32_t height, int32_t k) {
  DecodedLines result{MakeBitmap(width, height)};
  ExpandData decoder;
  EXPECT_EQ(decoder.DecodeInit(coded, width, k), kOk);
  for (uint32_t y = 0; y < height; ++y) {
    EXPECT_EQ(decoder.NextLine(), kOk) << y;
    decoder.TransToLine(result.page.Words() + y * result.page.WordsPerRow(), 0, 0, width);
  }
  result.closing_eols = decoder.CountEols();
  result.consumed = decoder.BytesConsumed();
  result.at_end = decoder.DecodeAtEnd();
  return result;
}

// One-dimensional lines, and lines whose EOL's tag bit says how they are coded, with and without fill bits before
// the EOLs.
TEST(Jbig2Fax, ReadsGroup3StripsOfLibtiff) {
  const struct {
    const char* compression;
    int32_t k;
  } kCases[] = {{"g3:1d", 0}, {"g3:2d", 2}, {"g3:1d:fill", 0}, {"g3:2d:fill", 2}};
  for (const Bitmap& page : FaxPages()) {
    for (const auto& example : kCases) {
      SCOPED_TRACE(std::string(example.compression) + " " + std::to_string(page.Width()));
      const Bytes strip = LibtiffStrip(page, example.compression);
      const DecodedLines decoded = DecodeLines(strip, page.Width(), page.Height(), example.k);
      EXPECT_TRUE(decoded.page == page);
      EXPECT_EQ(decoded.consumed, strip.size());
      EXPECT_TRUE(decoded.at_end);
    }
  }
}

// An EOL in the middle of a line ends it in the colour at which it stopped; the next line begins by reading the EOL.
// Then both colours of part of a line go into a row whose other bits stay.
TEST(Jbig2Fax, EndsALineAtAnEolAndReplacesPartOfARow) {
  const std::string bits =
      "001"
      "0111"
      "10"            // horizontal: two white, three black
      "000000000001"  // end of line 0
      "1"
      "1"
      "1"  // line 1: three times V0, as line 0
      "000000000001"
      "000000000001";  // end of block
  const Bytes coded = BytesOf(bits);
  ExpandData decoder;
  ASSERT_EQ(decoder.DecodeInit(coded, 8, -1), kOk);
  for (int line = 0; line < 2; ++line) {
    ASSERT_EQ(decoder.NextLine(), kOk);
    EXPECT_EQ(std::vector<int>(decoder.Changes().begin(), decoder.Changes().end()), (std::vector<int>{2, 5})) << line;
  }
  EXPECT_FALSE(decoder.DecodeAtEnd());
  EXPECT_EQ(decoder.CountEols(), 2);
  EXPECT_TRUE(decoder.DecodeAtEnd());
  EXPECT_EQ(decoder.BytesConsumed(), coded.size());
  // Pixels 1 to 6 of 00111000 to bits 4 to 9.
  uint32_t row = ~0u;
  decoder.TransToLineReplace(&row, 4, 1, 7, false);
  EXPECT_EQ(row, 0b1111'011100'1111111111111111111111u);
  row = 0;
  decoder.TransToLineReplace(&row, 4, 1, 7, true);
  EXPECT_EQ(row, 0b0000'100011'0000000000000000000000u);
  row = 0;
  decoder.TransToLine(&row, 4, 1, 7);
  EXPECT_EQ(row, 0b0000'011100'0000000000000000000000u);
}

// Data cut short gives white lines; a code that fits nowhere, with no end of line after it, is refused.
TEST(Jbig2Fax, EndsOnBrokenData) {
  const Bitmap page = DrawnPage(200, 60, 5);
  Bytes coded;
  ASSERT_EQ(g4Encode(page.Words(), 200, 60, static_cast<int32_t>(page.WordsPerRow()), &coded, false), kOk);
  Bitmap target = MakeBitmap(200, 60);
  size_t consumed = 0;
  const G4Target rows{target.Words(), static_cast<int32_t>(target.WordsPerRow()), 0, 199, 59};
  EXPECT_EQ(g4Decode(ByteSpan(coded).first(coded.size() / 2), 200, 60, rows, true, &consumed), kOk);
  EXPECT_EQ(consumed, coded.size() / 2);
  const Bytes unusable = {0x02, 0xFF, 0xFF, 0xFF};  // six zeros, then a code that is none
  std::vector<std::string> heard;
  const Reporter reporter([&](int code, std::string_view function, std::string_view message) {
    heard.push_back(std::to_string(code) + " " + std::string(function) + ": " + std::string(message));
  });
  EXPECT_EQ(g4Decode(unusable, 200, 60, rows, true, &consumed, &reporter), kBadStream);
  // The failure is heard where it is found, then from the caller that gives up, with the line it stopped at.
  EXPECT_EQ(heard, (std::vector<std::string>{"107 NextLine: error in line transitions",
                                             "107 g4Encode: failed expanding line 0 of image"}));
  heard.clear();
  ExpandData context(&reporter);
  EXPECT_EQ(g4DecodeC(context, unusable, UINT32_MAX, 60, rows, true, nullptr), kInvalidParameter);
  EXPECT_EQ(heard.back(), "2 g4EncodeC: failed intializing expand data struct");
}

// The page coded in two strips of one context.
Bytes FaxCode(const Bitmap& page, int32_t k, FaxOptions options) {
  FaxPageEncoder encoder(page.Width());
  Bytes coded;
  const uint32_t half = page.Height() / 2;
  for (const auto& [first, count] : {std::pair{0u, half}, std::pair{half, page.Height() - half}}) {
    FaxOptions strip = options;
    strip.end_of_page = options.end_of_page && first > 0;
    uint32_t size = 1 << 22;
    Bytes out(size);
    EXPECT_EQ(encoder.DoPage(page.Row(first), page.WordsPerRow(), count, k, strip, out.data(), &size), kOk);
    coded.insert(coded.end(), out.begin(), out.begin() + size);
  }
  return coded;
}

TEST(Jbig2Fax, LibtiffDecodesPagesInEveryCoding) {
  constexpr uint32_t kTwoDimensional = 1, kFillBits = 4;
  const struct {
    const char* name;
    int32_t k;
    bool align;
  } kCases[] = {{"group 4", -1, false},
                {"group 3", 0, false},
                {"group 3, aligned", 0, true},
                {"group 3, two-dimensional", 3, false},
                {"group 3, two-dimensional, aligned", 2, true}};
  for (const Bitmap& page : FaxPages()) {
    for (const auto& example : kCases) {
      SCOPED_TRACE(std::string(example.name) + " " + std::to_string(page.Width()));
      FaxOptions options;
      options.end_of_line = example.k >= 0;
      options.end_of_page = true;
      options.align = example.align;
      const Bytes coded = FaxCode(page, example.k, options);
      TempFolder folder;
      const uint32_t group3 = (example.k > 0 ? kTwoDimensional : 0) | (example.align ? kFillBits : 0);
      folder.Write("fax.tif", TiffOf(page.Width(), page.Height(), example.k < 0 ? kGroup4 : kGroup3, coded, group3));
      const ProgramResult decoded = RunProgram("tifftopnm fax.tif 2>/dev/null", folder.Path());
      Bitmap seen;
      ASSERT_TRUE(decoded.Succeeded() && ReadPbm(decoded.output, &seen));
      EXPECT_TRUE(seen == page);
    }
  }
}

// Its T.4 data ends with six EOLs.
TEST(Jbig2Fax, ReadsGroup3PagesOfItsOwnEncoder) {
  const Bitmap page = FaxPages().front();
  for (const int32_t k : {0, 3}) {
    for (const bool align : {false, true}) {
      SCOPED_TRACE(std::to_string(k) + (align ? " aligned" : ""));
      FaxOptions options;
      options.end_of_line = true;
      options.end_of_page = true;
      options.align = align;
      const Bytes coded = FaxCode(page, k, options);
      const DecodedLines decoded = DecodeLines(coded, page.Width(), page.Height(), k);
      EXPECT_TRUE(decoded.page == page);
      EXPECT_EQ(decoded.closing_eols, 6);  // RTC
      EXPECT_EQ(decoded.consumed, coded.size());
    }
  }
}

// Lines of single pixels over white ones take more than 5 bits a pixel and go uncompressed; the codec layer's CCITT
// decoder reads them.
TEST(Jbig2Fax, CodesCostlyLinesUncompressed) {
  Bitmap page = MakeBitmap(64, 12);
  for (uint32_t y = 0; y < 12; y += 2) {
    for (uint32_t x = y % 4; x < 64; x += 2) page.SetPixel(x, y);
  }
  FaxOptions options;
  options.end_of_page = true;
  options.uncompressed = true;
  const Bytes coded = FaxCode(page, -1, options);
  FaxOptions plain = options;
  plain.uncompressed = false;
  EXPECT_LT(coded.size(), FaxCode(page, -1, plain).size());
  Bytes rows(8 * 12);
  const COMP_IMAGEINFO image = {rows.data(), 64, 12, 8, 1};
  ASSERT_EQ(DecompressImage(coded, image, Group4Codec(64)), REC_OK);
  for (uint32_t y = 0; y < 12; ++y) {
    for (uint32_t x = 0; x < 64; ++x)
      EXPECT_EQ(rows[8 * y + x / 8] >> (7 - x % 8) & 1, page.Pixel(x, y)) << x << "," << y;
  }
}

TEST(Jbig2Fax, ReadsUncompressedLines) {
  Bitmap page = DrawnPage(64, 16, 7);
  for (uint32_t y = 0; y < 16; y += 2) {
    for (uint32_t x = y % 4; x < 64; x += 2) page.SetPixel(x, y);
  }
  FaxOptions options;
  options.end_of_page = true;
  options.uncompressed = true;
  FaxPageEncoder encoder(64);
  uint32_t size = 1 << 16;
  Bytes coded(size);
  ASSERT_EQ(encoder.DoPage(page.Words(), page.WordsPerRow(), 16, -1, options, coded.data(), &size), kOk);
  coded.resize(size);
  Bitmap decoded = MakeBitmap(64, 16);
  size_t consumed = 0;
  const G4Target rows{decoded.Words(), static_cast<int32_t>(decoded.WordsPerRow()), 0, 63, 15};
  ASSERT_EQ(g4Decode(coded, 64, 16, rows, true, &consumed), kOk);
  EXPECT_EQ(consumed, coded.size());
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 64; ++x) EXPECT_EQ(decoded.Pixel(x, y), page.Pixel(x, y)) << x << "," << y;
  }
}

// Uncompressed codes written by hand: pixels that run past the line's end begin the next line, and the way out sets
// the colour of the run after it.
TEST(Jbig2Fax, CarriesUncompressedPixelsIntoTheNextLine) {
  // Width 4. Line 0: black, white, black, then five white pixels, of which one fits. Line 1: the four that did not.
  // Line 2: the way out with white next, then a vertical code that ends the line white.
  const std::string bits =
      "0000001111"  // into uncompressed mode
      "1"
      "01"
      "000001"  // B W B, then five white: W | W W W W
      "0000001"
      "0"  // way out at the start of line 2, next run white
      "1"  // line 2: V0 against an all-white line
      "000000000001"
      "000000000001";  // end of block
  const Bytes coded = BytesOf(bits);
  Bitmap decoded = MakeBitmap(4, 3);
  size_t consumed = 0;
  const G4Target rows{decoded.Words(), static_cast<int32_t>(decoded.WordsPerRow()), 0, 3, 2};
  ASSERT_EQ(g4Decode(coded, 4, 3, rows, true, &consumed), kOk);
  EXPECT_EQ(consumed, coded.size());
  const std::array<std::string, 3> expected = {"1010", "0000", "0000"};
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(decoded.Pixel(x, y), expected[y][x] == '1') << x << "," << y;
  }
}

}  // namespace
}  // namespace velmora::test
