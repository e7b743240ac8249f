// Images of the raster library: netpbm files judged by the netpbm programs, conversions, sizes and the library
// state's small-block pools.
#include "raster/base/dgp_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// Gives each test a library state, a temporary folder and a list of images to free. Tests make or
// load an image, pass it to Keep, and compare it as a flat list of samples, which is also the form
// PlainSamples gives for netpbm's own output.
class DgpImages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Dgp_InitDgpState(&state_, nullptr, nullptr, nullptr, nullptr, false, false), 0); }
  void TearDown() override {
    // The images go before the state they were made with.
    for (DgpImage* image : images_) DgpImage_free(image);
    Dgp_FreeDgpState(&state_);
  }

  // Takes over an image until TearDown and returns the same pointer. Each image must be passed
  // once, or it would be freed twice.
  DgpImage* Keep(DgpImage* image) { return images_.emplace_back(image); }

  // Makes an image of one byte per sample, three samples for RGB; the wider types are filled in
  // their own test. Binary samples are 0 or 1, about a third of them set, and the same seed gives
  // the same picture.
  DgpImage* Random(uint16_t tag, int width, int height, unsigned seed) {
    DgpImage* image = nullptr;
    EXPECT_EQ(DgpImage_new(state_, tag, width, height, &image), 0);
    std::mt19937 random(seed);
    const int bytes = tag == kDgpRGB ? 3 : 1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width * bytes; ++x) {
        image->Row(y)[x] = tag == kDgpBinary ? random() % 3 == 0 : static_cast<uint8_t>(random());
      }
    }
    return Keep(image);
  }

  // Returns null when nothing was loaded, with the failure already recorded by the expectation.
  // The image belongs to the fixture, so callers don't free it.
  DgpImage* Load(uint16_t tag, const std::string& path) {
    DgpImage* image = nullptr;
    EXPECT_EQ(DgpImage_pLoad(state_, tag, path.c_str(), &image), 0) << path;
    return image ? Keep(image) : nullptr;
  }

  // Walks width times bytes rather than the stored row, so padding stays out of the comparison.
  static std::vector<int> Samples(const DgpImage& image) {
    const int bytes = image.tag == kDgpRGB ? 3 : 1;
    std::vector<int> samples;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width * bytes; ++x) samples.push_back(image.Row(y)[x]);
    }
    return samples;
  }

  static std::vector<int> PackedSamples(const DgpImage& image) {
    std::vector<int> samples;
    for (int y = 0; y < image.height; ++y) {
      // The first pixel is the top bit of a native word: x = 33 is read from word 1 with a shift
      // of 30.
      for (int x = 0; x < image.width; ++x) samples.push_back(image.PackedRow(y)[x / 32] >> (31 - x % 32) & 1);
    }
    return samples;
  }

  DgpState* state_ = nullptr;
  std::vector<DgpImage*> images_;
  TempFolder folder_;
};

// The samples of a plain netpbm file as netpbm wrote it: magic, width, height, [maxval], then the values.
std::vector<int> PlainSamples(const std::string& text, int* maxval) {
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  *maxval = 1;
  // Plain bitmaps have no maxval in their header; reading one would swallow the first pixels.
  if (magic != "P1") in >> *maxval;
  std::vector<int> samples;
  if (magic == "P1") {
    // The digits of a plain bitmap may stand without spaces, so they are read as characters:
    // "0110" is four samples, where reading numbers would give one.
    for (char c; in >> c;) samples.push_back(c - '0');
  } else {
    for (int value; in >> value;) samples.push_back(value);
  }
  return samples;
}

TEST_F(DgpImages, NetpbmFilesAgreeWithTheNetpbmPrograms) {
  struct Case {
    uint16_t tag;
    const char* name;
  };
  for (const Case& form : {Case{kDgpBinary, "page.pbm"}, Case{kDgpGray, "page.pgm"}, Case{kDgpRGB, "page.ppm"}}) {
    SCOPED_TRACE(form.name);
    // A width of 37 fills neither whole bytes nor whole words, so the padding at the end of bitmap
    // rows is tested too.
    const DgpImage* original = Random(form.tag, 37, 11, form.tag);
    const std::string ours = folder_.Path(form.name);
    ASSERT_EQ(DgpImage_pSave_(original, ours.c_str()), 0);
    // Our raw file as netpbm reads it.
    const ProgramResult plain = RunProgram("pnmtoplainpnm " + ours);
    ASSERT_TRUE(plain.Succeeded());
    int maxval = 0;
    EXPECT_EQ(PlainSamples(plain.output, &maxval), Samples(*original));
    // netpbm's plain and raw files as we read them.
    const std::string plainPath = folder_.Write(std::string("plain.") + form.name, plain.output);
    EXPECT_EQ(Samples(*Load(form.tag, plainPath)), Samples(*original));
    const std::string rawPath = folder_.Path(std::string("raw.") + form.name);
    ASSERT_TRUE(RunProgram("pnmtopnm " + plainPath + " > " + rawPath).Succeeded());
    EXPECT_EQ(Samples(*Load(form.tag, rawPath)), Samples(*original));
    if (form.tag == kDgpBinary) {
      // The same two files must also load straight into the packed form, without a binary image in
      // between.
      EXPECT_EQ(PackedSamples(*Load(kDgpPacked, rawPath)), Samples(*original));
      EXPECT_EQ(PackedSamples(*Load(kDgpPacked, plainPath)), Samples(*original));
    } else {
      // Another maxval: samples are scaled to 255.
      const std::string deep = folder_.Path(std::string("deep.") + form.name);
      ASSERT_TRUE(RunProgram("pamdepth 15 " + ours + " | pnmtopnm > " + deep).Succeeded());
      // The expected values come from the reduced file, as going down to 16 levels loses detail
      // that the original still has.
      const std::vector<int> samples = PlainSamples(RunProgram("pnmtoplainpnm " + deep).output, &maxval);
      ASSERT_EQ(maxval, 15);
      std::vector<int> scaled;
      // 255 / 15 is 17, so the scaling is exact and needs no rounding: 7 becomes 119 and 15
      // becomes 255.
      for (int sample : samples) scaled.push_back(sample * 255 / 15);
      EXPECT_EQ(Samples(*Load(form.tag, deep)), scaled);
    }
  }
}

TEST_F(DgpImages, TheWideTypesComeBackFromTheirOwnFiles) {
  for (const uint16_t tag : {kDgpFloat, kDgpDouble, kDgpInt, kDgpShort, kDgpFloatRGB}) {
    DgpImage* image = nullptr;
    ASSERT_EQ(DgpImage_new(state_, tag, 5, 3, &image), 0);
    Keep(image);
    std::mt19937 random(tag);
    const size_t rowBytes = static_cast<size_t>(5 * DgpImage_bytesPerPixel(tag));
    for (int y = 0; y < 3; ++y) {
      // Bytes below 64 keep the floating-point values finite, since a NaN or an infinity needs
      // 0x7F or 0xFF in its top byte. The contents can then be compared byte by byte.
      for (size_t i = 0; i < rowBytes; ++i) image->Row(y)[i] = static_cast<uint8_t>(random() % 64);
    }
    const std::string path = folder_.Path("wide.q");
    ASSERT_EQ(DgpImage_pSave_(image, path.c_str()), 0);
    const DgpImage* back = Load(tag, path);
    ASSERT_NE(back, nullptr);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(back->Row(y), image->Row(y), rowBytes), 0) << tag;
    // Most significant byte first in the file.
    const std::string text = folder_.Read("wide.q");
    // A float RGB pixel is three numbers of four bytes, so the byte order turns within four bytes,
    // not within the whole pixel.
    const size_t element = tag == kDgpFloatRGB ? 4 : static_cast<size_t>(DgpImage_bytesPerPixel(tag));
    // The samples are the last three rows' worth of bytes in the file. In memory the first byte of
    // a number is its lowest, so it must come last in the file: for floats, 60 bytes from the end
    // plus 3.
    EXPECT_EQ(static_cast<uint8_t>(text[text.size() - rowBytes * 3 + element - 1]), image->Row(0)[0]) << tag;
  }
}

TEST_F(DgpImages, PackedImagesSaveAsPbm) {
  DgpImage* binary = Random(kDgpBinary, 45, 7, 3);
  DgpImage* packed = nullptr;
  ASSERT_EQ(DgpImage_pConvert_(binary, kDgpPacked, &packed), 0);
  Keep(packed);
  // 45 pixels need two words, so 8 bytes in memory, while a raw PBM row takes 6. Saving has to
  // drop the spare bytes of each row.
  EXPECT_EQ(packed->bytesPerRow, 8);
  const std::string path = folder_.Path("packed.pbm");
  ASSERT_EQ(DgpImage_pSave_(packed, path.c_str()), 0);
  int maxval = 0;
  EXPECT_EQ(PlainSamples(RunProgram("pnmtoplainpnm " + path).output, &maxval), Samples(*binary));
}

TEST_F(DgpImages, MalformedFilesAreRefused) {
  using namespace std::string_literals;
  const std::string longComment = "#first\n#" + std::string(9000, 'c') + "\n";
  struct Case {
    // Contents with zero bytes in them carry the s suffix; a plain literal would end at the first
    // zero and test a shorter file.
    std::string content;
    uint16_t tag;
    int32_t expected;
  };
  // The short P4 file needs two bytes for each of its two rows of 9 pixels and has one in all. The
  // width 2147483647 would overflow a 32-bit int as soon as 31 were added to round it up to words.
  const Case cases[] = {
      {"P5\n2 2\n0\nabcd", kDgpGray, kDgpFileError},  // maxval 0 cannot scale
      {"P2 2 1 0 1 1", kDgpGray, kDgpFileError},
      {"P4\n9 2\n\x01", kDgpPacked, kDgpFileError},           // short
      {"P4\n2147483647 1\n\x01", kDgpPacked, kDgpFileError},  // rows of the widest size a header can claim
      {"P1\n2 1\n0 x", kDgpPacked, kDgpFileError},
      {"P9\n1 1\n", kDgpGray, kDgpFileError},
      // Raw samples of two bytes: read one byte at a time they would come back as other pixels.
      {"P5\n2 1\n65535\n\x80\x00\xff\xff"s, kDgpGray, kDgpFileError},
      {"P6\n1 1\n1000\n\x03\xe8\x00\x00\x01\xf4"s, kDgpRGB, kDgpFileError},
      {"P2\n1 1\n1000\n1000\n", kDgpGray, kDgpOk},                 // plain samples may count beyond 255
      {"P5\n1 1\n255\n\x07", kDgpFloat, kDgpOk},                   // a promotion
      {"Q1\n1 1\n\x3f\x80\x00\x00"s, kDgpGray, kDgpBadImageType},  // a demotion
      {"P2\n" + longComment + "#kept\n1 1 255 9\n", kDgpGray, kDgpOk},
  };
  for (const Case& item : cases) {
    const std::string path = folder_.Write("bad.pnm", item.content);
    DgpImage* image = nullptr;
    EXPECT_EQ(DgpImage_pLoad(state_, item.tag, path.c_str(), &image), item.expected) << item.content.substr(0, 20);
    // The check after the loop takes the last image kept, so the case with the long comment must
    // stay last and must load.
    if (image) Keep(image);
  }
  // The comment that the reader could not hold whole ends at its last complete line.
  const DgpImage* commented = images_.back();
  // The line of 9000 letters is dropped whole, and the short "#kept" after it is lost as well.
  EXPECT_STREQ(commented->comment, "first\n");
}

TEST_F(DgpImages, CommentsAreWrittenInShortLines) {
  DgpImage* image = Random(kDgpGray, 2, 1, 1);
  // The 75 letters are split into 69 and 6, as a comment line holds at most 69 characters after
  // its "#".
  DgpImage_unp_SetComment_(image, (std::string(75, 'x') + "\nabc").c_str());
  const std::string path = folder_.Path("comment.pgm");
  ASSERT_EQ(DgpImage_pSave_(image, path.c_str()), 0);
  const std::string text = folder_.Read("comment.pgm");
  // The lengths are those of the magic line (3), the full line with its "#" and line end (71), the
  // remaining six letters (8) and "abc" (5).
  EXPECT_EQ(text.substr(0, 3 + 71 + 8 + 5), "P5\n#" + std::string(69, 'x') + "\n#xxxxxx\n#abc\n");
  // The breaks made on saving stay after loading, and the last line gains a line end, so the
  // comment does not come back exactly as it was set.
  EXPECT_STREQ(Load(kDgpGray, path)->comment, (std::string(69, 'x') + "\nxxxxxx\nabc\n").c_str());
}

TEST_F(DgpImages, ConversionsFollowTheirRules) {
  // Converts a single pixel and returns the row of the result. The image sits at offset (-3, -4),
  // so its one row is numbered -4, and each use also checks that the offset survives. The returned
  // pointer holds until TearDown, because the result is kept.
  const auto converted = [&](uint16_t from, const std::vector<uint8_t>& pixel, uint16_t to) {
    DgpImage* image = nullptr;
    EXPECT_EQ(DgpImage_newOffset(state_, from, 1, 1, -3, -4, &image), 0);
    Keep(image);
    std::memcpy(image->Row(-4), pixel.data(), pixel.size());
    DgpImage* result = nullptr;
    EXPECT_EQ(DgpImage_pConvert_(image, to, &result), 0);
    Keep(result);
    EXPECT_EQ(result->xOffset, -3);
    return result->Row(-4);
  };
  const auto bytesOf = [](auto value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
  };
  // Copies the bytes out instead of casting the pointer, which would break the aliasing rules.
  const auto floatAt = [](const uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  // In binary images a nonzero sample is black, so 0 becomes white (255) and 7, like 1, becomes 0.
  EXPECT_EQ(converted(kDgpBinary, {0}, kDgpGray)[0], 255);
  EXPECT_EQ(converted(kDgpBinary, {7}, kDgpGray)[0], 0);
  // Only gray 0 turns black; a gray of 1 is already white. There is no threshold in the middle.
  EXPECT_EQ(converted(kDgpGray, {0}, kDgpBinary)[0], 1);
  EXPECT_EQ(converted(kDgpGray, {1}, kDgpBinary)[0], 0);
  // Floats go the other way from gray: what differs from zero is set. Negative zero equals zero
  // and gives 0, while NaN compares unequal to it and gives 1.
  EXPECT_EQ(converted(kDgpFloat, bytesOf(0.5f), kDgpBinary)[0], 1);
  EXPECT_EQ(converted(kDgpFloat, bytesOf(-0.0f), kDgpBinary)[0], 0);
  EXPECT_EQ(converted(kDgpFloat, bytesOf(NAN), kDgpBinary)[0], 1);
  // The usual luma weights give 0.299 * 10 + 0.587 * 20 + 0.114 * 30 = 18.15, cut to 18; a plain
  // mean would be 20.
  EXPECT_EQ(converted(kDgpRGB, {10, 20, 30}, kDgpGray)[0], 18);
  // On the way to float RGB the value is reduced to a byte: 300.7 loses its fraction, and 300 -
  // 256 leaves 44. A conversion to plain float, tested below, keeps 300.
  EXPECT_FLOAT_EQ(floatAt(converted(kDgpDouble, bytesOf(300.7), kDgpFloatRGB)), 44.0f);
  // An offset of 8 bytes reads the third of the pixel's floats.
  EXPECT_FLOAT_EQ(floatAt(converted(kDgpInt, bytesOf(int32_t{300}), kDgpFloatRGB) + 8), 44.0f);
  EXPECT_FLOAT_EQ(floatAt(converted(kDgpInt, bytesOf(int32_t{300}), kDgpFloat)), 300.0f);
  // The low byte is kept, not clamped: -1 is 0xFFFF, which gives 255 rather than 0.
  EXPECT_EQ(converted(kDgpShort, bytesOf(int16_t{-1}), kDgpGray)[0], 255);
  // On a little-endian machine these bytes are the word 0x80000000, whose top bit is the first
  // pixel, so it is set and turns black.
  const uint8_t* binaryFromPacked = converted(kDgpPacked, {0, 0, 0, 0x80}, kDgpGray);
  EXPECT_EQ(binaryFromPacked[0], 0);
  // Tag 7 has no conversions at all.
  DgpImage* opaque = nullptr;
  ASSERT_EQ(DgpImage_new(state_, kDgpOpaque8, 1, 1, &opaque), 0);
  Keep(opaque);
  DgpImage* none = nullptr;
  // A missing conversion is answered with the null pointer code, whereas saving the same image
  // names the bad type.
  EXPECT_EQ(DgpImage_pConvert_(opaque, kDgpGray, &none), kDgpNullPointer);
  EXPECT_EQ(DgpImage_pConvert_(opaque, kDgpPacked, &none), kDgpNullPointer);
  const std::string path = folder_.Path("opaque.pnm");
  EXPECT_EQ(DgpImage_pSave_(opaque, path.c_str()), kDgpBadImageType);
}

TEST_F(DgpImages, SizesThatDoNotFitAreRefusedBeforeAllocating) {
  DgpImage* image = nullptr;
  for (const auto& [tag, width, height] : {std::tuple{kDgpGray, -1, 5},
                                           {kDgpGray, 5, -1},
                                           {kDgpRGB, 50000, 50000},
                                           {kDgpDouble, 65536, 4096},
                                           {kDgpPacked, 2000000000, 20}}) {
    // 50000 x 50000 x 3 is 7.5 thousand million bytes. 65536 x 4096 x 8 is 2^31, one more than a
    // signed 32-bit size can hold. The packed rows take 250000000 bytes each, and twenty of them
    // again go past that limit.
    EXPECT_EQ(DgpImage_new(state_, tag, width, height, &image), kDgpImageMemory) << width << " x " << height;
    EXPECT_EQ(image, nullptr);
  }
  // kDgpNoClear travels in the tag argument as a flag and must not remain in the image's tag. One
  // pixel beyond 32 costs a second word, hence 8 bytes a row.
  ASSERT_EQ(DgpImage_new(state_, kDgpPacked | kDgpNoClear, 33, 2, &image), 0);
  Keep(image);
  EXPECT_EQ(image->tag, kDgpPacked);
  EXPECT_EQ(image->bytesPerRow, 8);
}

TEST_F(DgpImages, WrappedRowsStayTheCallers) {
  uint32_t rows[3][2] = {{0x80000000u, 1}, {0, 0}, {0xFFFFFFFFu, 0}};
  DgpImage* image = nullptr;
  ASSERT_EQ(DgpImage_wrap(state_, &rows[0][0], 40, 3, 2, &image), 0);
  ASSERT_EQ(DgpImage_pSetOffset_(image, -5, -7), 0);
  // The same address shows that the rows were not copied. With an offset of -7 the three rows are
  // numbered -7 to -5.
  EXPECT_EQ(image->PackedRow(-7), &rows[0][0]);
  DgpImage* copy = nullptr;
  ASSERT_EQ(DgpImage_dup_(image, false, &copy), 0);
  Keep(copy);
  EXPECT_EQ(copy->PackedRow(-5)[0], 0xFFFFFFFFu);
  uint32_t* buffer = nullptr;
  // The wrapper was not passed to Keep, so TearDown does not free it; unwrapping hands the
  // caller's own buffer back.
  EXPECT_EQ(DgpImage_unwrap(image, &buffer), 0);
  EXPECT_EQ(buffer, &rows[0][0]);

  // Rows whose bytes the header's row size cannot count, and a width too wide for its rows, are refused; the buffer
  // is never touched.
  for (const auto& [width, words] : {std::pair{40, 1}, {INT32_MAX, INT32_MAX / 32}, {40, INT32_MAX / 4 + 1}}) {
    // 40 pixels don't fit in one word. INT32_MAX / 32 words hold 2147483616 pixels, 31 fewer than
    // the width asks for. INT32_MAX / 4 + 1 words make 2^31 bytes, one more than a signed 32-bit
    // row size can hold.
    EXPECT_EQ(DgpImage_wrap(state_, &rows[0][0], width, 3, words, &image), kDgpBadParameter) << words;
    EXPECT_EQ(image, nullptr);
  }
}

// Counts what the library asks of the caller's allocator.
int chunkRequests = 0;
uint64_t largestRequest = 0;
void* CountingAlloc(uint64_t size) {
  ++chunkRequests;
  largestRequest = std::max(largestRequest, size);
  return std::malloc(size);
}
// These two pass straight through and are not counted, so the test's figures cover plain
// allocations.
void* CountingCalloc(uint64_t count, uint64_t size) { return std::calloc(count, size); }
void* CountingRealloc(void* block, uint64_t size) { return std::realloc(block, size); }

TEST(DgpState, SmallBlocksComeFromChunksOfTheirPool) {
  const DgpAllocFuncs counting{CountingAlloc, std::free, CountingCalloc, CountingRealloc};
  DgpState* state = nullptr;
  ASSERT_EQ(Dgp_InitDgpState(&state, &counting, nullptr, nullptr, nullptr, false, false), 0);
  // Setting up the state may allocate too, so counting starts here. The largest size is not reset
  // and covers the setup as well.
  chunkRequests = 0;
  std::vector<void*> blocks(1000);
  for (void*& block : blocks) ASSERT_EQ(state->smallAlloc(state->smallUser, kDgpListNodeClass, &block), 0);
  // The thousand blocks share one request of 32008 bytes, so a block of this class takes at most
  // 32 bytes.
  EXPECT_EQ(chunkRequests, 1);
  EXPECT_EQ(largestRequest, 32008u);
  for (void* block : blocks) state->smallFree(state->smallUser, kDgpListNodeClass, block);
  // Class 7 is the last one; the next number is answered with -1 instead of a size.
  EXPECT_EQ(dgp_smallBlockSize(7), 248);
  EXPECT_EQ(dgp_smallBlockSize(8), -1);
  Dgp_FreeDgpState(&state);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(Dgp_InitDgpState(nullptr, nullptr, nullptr, nullptr, nullptr, false, false), kDgpNullPointer);
}

// A report as one line: source, function, code and message.
std::string ReportLine(const char* source, const char* function, int32_t code, const char* format, va_list arguments) {
  char message[256];
  std::vsnprintf(message, sizeof message, format, arguments);
  return std::string(source) + " " + function + " " + std::to_string(code) + " " + message;
}

std::vector<std::string> reports;
// Gathers reports in a global list, which each test must clear before use.
void Hook(void*, const char* source, const char* function, int32_t, int32_t code, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  reports.push_back(ReportLine(source, function, code, format, arguments));
  va_end(arguments);
}

// For a report made in a process that then ends.
void StderrHook(void*, const char* source, const char* function, int32_t, int32_t code, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // A death test runs its statement in a child process, whose memory the parent can't see, so the
  // report has to leave through the standard error to be matched.
  std::fprintf(stderr, "%s\n", ReportLine(source, function, code, format, arguments).c_str());
  va_end(arguments);
}

TEST(DgpState, ReportsChainThroughTheHook) {
  reports.clear();
  DgpState* state = nullptr;
  ASSERT_EQ(Dgp_InitDgpState(&state, nullptr, nullptr, nullptr, Hook, true, true), 0);
  EXPECT_NE(state->ipwState, nullptr);
  DgpImage* image = nullptr;
  // Tag 42 is no image type. The inner function reports first and its caller then adds a report
  // with the same code, so one failure leaves a trace from the inside out.
  EXPECT_EQ(DgpImage_new(state, 42, 1, 1, &image), kDgpBadImageType);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "dgp_image DgpImage_newOffset 10004 Invalid command line");
  EXPECT_EQ(reports[1], "dgp_image DgpImage_new 10004 Invalid command line");
  Dgp_FreeDgpState(&state);
  // The pairs test the edges of the ranges: 3035 still has a text and 3036 has none. -1 has a text
  // of its own, unlike -2.
  for (const auto& [code, text] : {std::pair{-1, "Undefined error"},
                                   {-2, "Invalid error code"},
                                   {9000, "Invalid error code"},
                                   {10000, "File not found"},
                                   {3035, "Tessik: Illegal glyph block dimensions"},
                                   {3036, "Invalid error code"},
                                   {11003, "Invalid error code"},
                                   {13500, "Win32 error"},
                                   {121, "Pointer to pIPWState was NULL"}}) {
    EXPECT_STREQ(Dgp_GetErrorString(code), text) << code;
  }
}

}  // namespace
// A broken contract ends the process after one report, which names the condition in the library's own words.
TEST(DgpStateDeathTest, ABrokenContractEndsTheProcessWithOneLine) {
  // In this style the child runs the test again from its start, so it builds its own state before
  // it reaches the failing call.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DgpState* state = nullptr;
  ASSERT_EQ(Dgp_InitDgpState(&state, nullptr, nullptr, nullptr, nullptr, false, false), 0);
  // The anchors at both ends make the match cover the whole output, so a second line would fail
  // the test. The parent's state is untouched by the child's exit and is still freed below.
  EXPECT_EXIT(state->smallFree(state->smallUser, kDgpListNodeClass, nullptr), testing::ExitedWithCode(1),
              "^Assert Failure, \"dgp_state\", line [0-9]+, dgp_freeSmall\\(\\) -- \\(ptr != NULL\\)\n$");
  EXPECT_EXIT(binaryToPacked(nullptr), testing::ExitedWithCode(1), "-- \\(im != \\(DgpImage_Binary\\)NULL\\)");
  Dgp_FreeDgpState(&state);
  // With a hook, the report goes there instead.
  ASSERT_EQ(Dgp_InitDgpState(&state, nullptr, nullptr, nullptr, StderrHook, false, false), 0);
  EXPECT_EXIT(state->smallFree(state->smallUser, kDgpListNodeClass, nullptr), testing::ExitedWithCode(1),
              "^dgp_state dgp_freeSmall\\(\\) 10003 \\(ptr != NULL\\) assertion failed\n$");
  Dgp_FreeDgpState(&state);
}

}  // namespace velmora::test
