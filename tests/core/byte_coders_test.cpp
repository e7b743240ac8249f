/*
 * Checks the Base64 and PackBits coders against fixed bytes, then by coding random runs and
 * decoding them again. The streaming case feeds the encoder pieces of random size and lets the
 * decoder pull its text through a callback. What the decoder says of faulty text is read back from
 * a log file in a temporary folder.
 */
#include <gmock/gmock.h>

#include <random>

#include "core/base64.h"
#include "core/pack_bits.h"
#include "support/log.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// About 39 runs in 40 are one or two bytes long and the rest up to 299, so short literals and long
// repeats both occur. The result may be empty.
Bytes RunsOfBytes(std::mt19937& random) {
  Bytes bytes;
  for (int runs = random() % 200; runs > 0; --runs) {
    bytes.insert(bytes.end(), random() % 40 ? 1 + random() % 2 : random() % 300, static_cast<uint8_t>(random()));
  }
  return bytes;
}

TEST(Base64, MatchesThePublishedExamples) {
  const std::string_view plain = "foobar";
  const char* encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (size_t size = 0; size <= plain.size(); ++size) {
    // Six bytes give eight characters, and the ninth place is for the terminator.
    char text[9];
    Base64Encoder(BytesOf(plain).first(size)).Read(text, sizeof text);
    EXPECT_STREQ(text, encoded[size]);
    EXPECT_THAT(Base64Decode(text), testing::ElementsAreArray(plain.substr(0, size)));
  }
  EXPECT_TRUE(Base64Decode("Z").empty());
}

TEST(Base64, ALoneLastCharacterIsLoggedWithWhatFollowsIt) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_THAT(Base64Decode("Zm9vY== \r\n"), testing::ElementsAreArray(std::string_view("foo")));
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), testing::HasSubstr("Base64 length error: ...Y== \r\n"));
}

// The sink hears of every call, except one whose bytes wait with those kept from before for a whole group.
TEST(Base64, TellsTheSinkOfEachCallThatCouldMakeAGroup) {
  std::vector<std::string> pieces;
  Base64Encoder encoder([&](std::string_view piece) { pieces.emplace_back(piece); }, false);
  // The f gives an empty piece since no byte was kept before it, o and the empty call after it
  // give none, and obar completes two groups at once.
  for (const std::string_view bytes : {"f", "o", "", "obar", ""}) encoder.Encode(BytesOf(bytes));
  encoder.Flush();
  EXPECT_THAT(pieces, testing::ElementsAre("", "Zm9vYmFy", ""));
}

TEST(Base64, StreamsInAnyPieces) {
  std::mt19937 random(1);
  for (int round = 0; round < 50; ++round) {
    const Bytes bytes = RunsOfBytes(random);
    std::string text;
    Base64Encoder encoder([&](std::string_view piece) { text += piece; }, true);
    // A piece may be empty. The loop then stays where it is and draws again.
    for (size_t at = 0, size; at < bytes.size(); at += size) {
      size = std::min<size_t>(random() % 100, bytes.size() - at);
      encoder.Encode(ByteSpan(bytes).subspan(at, size));
    }
    encoder.Flush();
    EXPECT_THAT(text, testing::Not(testing::ContainsRegex("[^\r\n]{65}")));

    size_t read = 0;
    // The copy uses the old offset before read moves on, and yields 0 once the text is used up.
    Base64Decoder decoder([&](char* buffer, size_t size) { return read += size = text.copy(buffer, size, read), size; },
                          7);
    Bytes decoded;
    // Five is not a multiple of three, so decoded groups are split between calls.
    for (uint8_t piece[5]; const size_t size = decoder.Decode(piece);)
      decoded.insert(decoded.end(), piece, piece + size);
    EXPECT_EQ(decoded, bytes);
  }
}

// The log shows where a text with a lone character went wrong.
TEST(Base64, LogsTheTextFromALoneCharacterOn) {
  const test::TempFolder folder;
  folder.Write("log", "");
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  uint8_t out[6];
  EXPECT_EQ(Base64Decoder(std::string_view("QUJD Q !")).Decode(out), 3u);
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), testing::HasSubstr("Base64 length error: ...Q !"));
}

TEST(PackBits, RoundTripsAChannel) {
  // As a signed byte 0xFC is -4, which stands for 1 + 4 copies of the 9.
  EXPECT_EQ(PackBitsEncode(Bytes(5, 9)), (Bytes{0xFC, 9, 0x80}));
  // A step of 3 picks the bytes 1 and 2, stored as two literals behind the count byte 1.
  EXPECT_EQ(PackBitsEncode(Bytes{1, 0, 0, 2, 0, 0}, 3), (Bytes{1, 1, 2, 0x80}));
  // The count byte 5 promises six literals. The two that are there are still returned.
  EXPECT_EQ(PackBitsDecode(Bytes{5, 1, 2}), (Bytes{1, 2}));
  std::mt19937 random(1);
  for (int round = 0; round < 100; ++round) {
    const Bytes bytes = RunsOfBytes(random);
    Bytes packed = PackBitsEncode(bytes);
    // This byte lies behind the end mark, so it must be neither decoded nor counted as consumed.
    packed.push_back(0);
    size_t consumed = 0;
    EXPECT_EQ(PackBitsDecode(packed, &consumed), bytes);
    EXPECT_EQ(consumed, packed.size() - 1);
  }
}

}  // namespace
}  // namespace velmora
