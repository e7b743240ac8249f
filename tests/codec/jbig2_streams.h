// JBIG2 streams for the tests: pages drawn with known pixels, the segments that code them, and the outside decoder
// that judges them.
#pragma once

#include <random>
#include <string>

#include "codec/jbig2/integer_coding.h"
#include "codec/jbig2/page_decoder.h"
#include "support/file.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

using namespace jbig2;

inline Bitmap MakeBitmap(uint32_t width, uint32_t height) {
  Bitmap bitmap;
  EXPECT_EQ(Bitmap::Create(width, height, &bitmap), kOk);
  return bitmap;
}

// Blocks, strokes and specks, so that every context and both typical and untypical rows occur.
inline Bitmap DrawnPage(uint32_t width, uint32_t height, uint32_t seed) {
  Bitmap page = MakeBitmap(width, height);
  std::mt19937 random(seed);
  for (int i = 0; i < 40; ++i) {
    const uint32_t x = random() % width, y = random() % height;
    const uint32_t w = 1 + random() % (width / 4 + 1), h = 1 + random() % (height / 6 + 1);
    for (uint32_t yy = y; yy < std::min(height, y + h); ++yy) {
      for (uint32_t xx = x; xx < std::min(width, x + w); ++xx) page.SetPixel(xx, yy);
    }
  }
  for (uint32_t i = 0; i < width * height / 50; ++i) page.SetPixel(random() % width, random() % height);
  return page;
}

inline Bitmap RandomSymbol(uint32_t width, uint32_t height, std::mt19937& random) {
  Bitmap symbol = MakeBitmap(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (random() % 3 == 0) symbol.SetPixel(x, y);
    }
  }
  return symbol;
}

// Collects segments into a stream: one sink, so each header is followed by its data.
class StreamWriter {
 public:
  StreamWriter() { file_.header_sink = file_.data_sink = &sink_; }

  void PageInfo(uint32_t width, uint32_t height, uint8_t default_pixel = 0, bool auxiliary = false) {
    Segment segment;
    segment.page = 1;
    jbig2::PageInfo info;
    info.width = width;
    info.height = height;
    info.eventually_lossless = true;
    info.default_pixel = default_pixel;
    info.auxiliary_buffers = auxiliary;
    info.op_overridden = true;
    ASSERT_EQ(EncodePageInfo(file_, segment, info), kOk);
  }

  void Generic(const Bitmap& bitmap, uint32_t x, uint32_t y, bool mmr, const GenericParams& params,
               uint8_t type = kImmediateLosslessGeneric, CombinationOperator op = CombinationOperator::kOr) {
    Segment segment;
    segment.type = type;
    segment.page = 1;
    segment.region = {bitmap.Width(), bitmap.Height(), x, y, op};
    ASSERT_EQ(EncodeGenericRegion(file_, segment, bitmap, mmr, params), kOk);
  }

  void EndOfPage() {
    Segment segment;
    segment.page = 1;
    ASSERT_EQ(EncodeEndOfPage(file_, segment), kOk);
  }

  // A segment of any type, with its data as given.
  uint32_t Raw(uint8_t type, const Bytes& data, std::vector<uint32_t> referred = {}, bool retain = false) {
    Segment segment;
    segment.number = file_.TakeSegmentNumber();
    segment.type = type;
    segment.page = 1;
    segment.retain = retain;
    segment.referred = std::move(referred);
    segment.data_length = static_cast<uint32_t>(data.size());
    const size_t mark = EncodeSegmentHeader(file_, segment);
    sink_.Write(data);
    EncodeSegmentDataLength(file_, segment, mark);
    return segment.number;
  }

  const Bytes& Stream() const { return sink_.Contents(); }
  // The stream as a file with its header: sequential, one page.
  Bytes File() const {
    Bytes file = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, 0x01, 0, 0, 0, 1};
    file.insert(file.end(), Stream().begin(), Stream().end());
    return file;
  }

 private:
  DataSink sink_;
  JB2File file_;
};

// The page as the library decodes it.
inline int DecodeStream(const Bytes& stream, Bitmap* page) {
  DataSource source(stream);
  PageDecoder decoder;
  const int result = decoder.Decode(source, {});
  if (result == kOk) *page = decoder.Page();
  return result;
}

// A bitmap read from a P4 file.
inline bool ReadPbm(const std::string& text, Bitmap* bitmap) {
  size_t at = 0;
  const auto number = [&] {
    while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == '#')) {
      if (text[at] == '#') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    uint32_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
      value = value * 10 + (text[at++] - '0');
    return value;
  };
  if (text.compare(0, 2, "P4") != 0) return false;
  at = 2;
  const uint32_t width = number(), height = number();
  ++at;
  *bitmap = MakeBitmap(width, height);
  const size_t row_bytes = (width + 7) / 8;
  if (text.size() < at + row_bytes * height) return false;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (static_cast<uint8_t>(text[at + y * row_bytes + x / 8]) & (0x80 >> (x % 8))) bitmap->SetPixel(x, y);
    }
  }
  return true;
}

inline std::string WritePbm(const Bitmap& bitmap) {
  std::string text = "P4\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n";
  const size_t row_bytes = (bitmap.Width() + 7) / 8;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    for (size_t i = 0; i < row_bytes; ++i)
      text.push_back(static_cast<char>(bitmap.Row(y)[i / 4] >> (24 - 8 * (i % 4))));
  }
  return text;
}

// The page as the outside decoder reads the file; false when it refuses the file.
inline bool OutsideDecode(const Bytes& file, Bitmap* page) {
  TempFolder folder;
  folder.Write("page.jb2", std::string(file.begin(), file.end()));
  const ProgramResult result = RunProgram("jbig2dec -q -t pbm -o page.pbm page.jb2 2>&1", folder.Path());
  return result.Succeeded() && ReadPbm(folder.Read("page.pbm"), page);
}

}  // namespace velmora::test
