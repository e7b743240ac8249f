// The run writer against code words read off the recommendation's tables, packed least significant bit first.
#include "codec/ccitt/mh_run_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// The bits a writer produced, in the order they were written.
std::string BitsOf(const MhRunWriter& writer) {
  std::string bits;
  for (size_t i = 0; i < writer.bytes; ++i) {
    // A nonzero bitAt counts the bits used in the last byte; zero means that byte is full. With
    // bytes 2 and bitAt 3 this gives 8 + 3 = 11 digits.
    const uint32_t count = i + 1 == writer.bytes && writer.bitAt ? writer.bitAt : 8;
    for (uint32_t bit = 0; bit < count; ++bit) bits += (writer.buffer[i] >> bit) & 1 ? '1' : '0';
  }
  return bits;
}

TEST(MhRunWriter, WritesTheRecommendationsCodeWords) {
  struct Case {
    bool black;
    int32_t length;
    std::string codes;
  };
  // Every run ends in a code for 0 to 63, even when nothing remains: 64 is the make-up code 11011,
  // then the code for white 0.
  const Case cases[] = {
      {false, 0, "00110101"},
      {false, 63, "00110100"},
      {false, 64,
       "11011"
       "00110101"},
      {false, 1728,
       "010011011"
       "00110101"},
      {true, 1, "010"},
      {true, 130,
       "000011001000"
       "11"},  // 128 then 2
      {true, 1792,
       "00000001000"
       "0000110111"},
      {false, 2600,
       "000000011111"
       "00101001"},  // 2560 then 40
      {true, 5200,
       "000000011111"
       "000000011111"
       "0000001111"
       "0000010111"},  // 2560, 2560, 64, 16
  };
  for (const Case& c : cases) {
    // Starting from all ones shows whether the writer also stores the zeros of a code.
    std::vector<uint8_t> buffer(16, 0xFF);
    MhRunWriter writer{buffer.data(), buffer.size()};
    ASSERT_EQ(WriteMhRun(writer, c.black, c.length), 0) << c.length;
    EXPECT_EQ(BitsOf(writer), c.codes) << c.length;
  }
}

TEST(MhRunWriter, RunsFollowEachOtherAcrossBytesAndAFullBufferRefuses) {
  // Room for 16 bits: the first three runs take 4 + 2 + 5 = 11.
  std::vector<uint8_t> buffer(2);
  MhRunWriter writer{buffer.data(), buffer.size()};
  ASSERT_EQ(WriteMhRun(writer, false, 2), 0);  // 0111
  ASSERT_EQ(WriteMhRun(writer, true, 3), 0);   // 10
  ASSERT_EQ(WriteMhRun(writer, false, 8), 0);  // 10011
  EXPECT_EQ(BitsOf(writer),
            "0111"
            "10"
            "10011");
  // The first eight digits, 01111010, set bits 1, 2, 3, 4 and 6: 2 + 4 + 8 + 16 + 64 = 0x5E.
  EXPECT_EQ(buffer[0], 0x5E);
  EXPECT_EQ(WriteMhRun(writer, false, 0), 7);  // 8 bits, 5 left
  // A refused run leaves the position alone, so the 3-bit code below still fits.
  EXPECT_EQ(writer.bytes, 2u);
  EXPECT_EQ(writer.bitAt, 3u);
  EXPECT_EQ(WriteMhRun(writer, true, 1), 0);
  EXPECT_EQ(BitsOf(writer),
            "0111"
            "10"
            "10011"
            "010");
  EXPECT_EQ(WriteMhRun(writer, true, -1), 2);
}

}  // namespace
}  // namespace velmora::test
