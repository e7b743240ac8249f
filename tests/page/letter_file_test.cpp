/*
 * Checks what a letter store reads back from its own files, older forms, damaged data and
 * ground-truth XML. The fixture starts the library and gives each test a temporary folder and one
 * store; Load writes bytes to a file of fixed name and reads it with OcrReadLcs, so the format has
 * to be told from the content. The store is reused between loads, and each read must replace what
 * the last one left. The damage test mostly calls Deserialize on bytes in memory instead.
 */
#include "page/letters/letter_file.h"

#include <gtest/gtest.h>

#include <random>

#include "geometry/rect.h"
#include "tests/page/letter_samples.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using test::DecoratedWord;
using test::TextOf;

class LetterFile : public testing::Test {
 protected:
  RECERR Load(ByteSpan bytes) {
    return OcrReadLcs(store_, folder_.Write("in", {reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }

  // Members are destroyed in reverse order, so the library stays started until the store and the
  // folder are gone.
  test::StartedLibrary library_;
  test::TempFolder folder_;
  CLetterCont store_;
};

TEST_F(LetterFile, RoundTripsChoicesFontsColoursAndLinks) {
  CLetterCont written = DecoratedWord(u"först");
  written.AddFrom(DecoratedWord(u"second", 1));
  ASSERT_EQ(OcrWriteLcs(&written, folder_.Path("page.lcs")), REC_OK);
  ASSERT_EQ(OcrReadLcs(store_, folder_.Path("page.lcs")), REC_OK);
  EXPECT_TRUE(store_ == written);

  EXPECT_EQ(CLetterCont().Serialize().size(), 47u);
  // An empty store is a well-formed file, but reading it gives a warning instead of REC_OK, and
  // the words loaded before must be gone.
  EXPECT_EQ(Load(CLetterCont().Serialize()), NO_TXT_WARN);
  EXPECT_TRUE(store_ == CLetterCont());
}

TEST_F(LetterFile, ReadsExtensionRecordsOfOtherVersions) {
  CLetterCont written = test::StoreOf(u"a");
  written[0].ext = 1;
  Bytes start = written.Serialize();
  // Drops the end of the saved data so that each case can append its own block: a length byte, the
  // descriptor, a byte count and the records.
  start.resize(start.size() - 10);
  // With 4 bytes for i and 2 for h, iiih takes 3 * 4 + 2 = 14. The last case says 15 where iiihh
  // needs 16. The cases that expect 0 still load, but their records are not used.
  const std::tuple<std::string_view, size_t, uint32_t> cases[] = {
      {"iiih", 14, 0x07070707}, {"iiihhf", 20, 0x07070707}, {"hhi", 8, 0}, {"xyz", 16, 0}, {"iiihh", 15, 0}};
  for (const auto& [descriptor, record_size, run_index] : cases) {
    ByteWriter writer;
    writer.WriteBytes(start);
    writer.Write<uint8_t>(descriptor.size());
    writer.WriteBytes(BytesOf(descriptor));
    writer.Write<uint32_t>(2 * record_size);
    // Record 0 is all zeros and record 1 all sevens. The letter's ext of 1 picks the second, whose
    // first four bytes read 0x07070707.
    writer.WriteZeros(record_size);
    writer.WriteBytes(Bytes(record_size, 7));
    ASSERT_EQ(Load(writer.Data()), REC_OK) << descriptor;
    EXPECT_EQ(store_.GetExt(store_[0]).runIndex, run_index) << descriptor;
    // When the records are not used, ext must fall back to 0 so that the letter does not refer to
    // one of them.
    EXPECT_EQ(store_[0].ext, run_index ? 1u : 0u) << descriptor;
    EXPECT_EQ(store_.GetLink_ndx(store_[0]), 0) << descriptor;
  }
}

TEST_F(LetterFile, DamagedFilesGiveAnErrorOrASoundStore) {
  const CLetterCont written = DecoratedWord(u"word");
  const Bytes whole = written.Serialize();
  const size_t after_letters = 8 + written.Letters().size_bytes();
  const size_t after_colours = whole.size() - written.Exts().size_bytes() - 10;
  for (size_t length = 0; length < whole.size(); ++length) {
    // Two kinds of cut pass for a complete older file: an end within the four bytes after the
    // letters, and one exactly ten bytes plus the extension records before the full length. The
    // store must be valid after the failing cuts too.
    const bool older_form = (length >= after_letters && length < after_letters + 4) || length == after_colours;
    EXPECT_EQ(store_.Deserialize(ByteSpan(whole).first(length)), older_form ? REC_OK : FILE_EOF_ERR) << length;
    EXPECT_EQ(store_.Validate(), CLetterCont::kValid);
  }

  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    Bytes mutated = whole;
    for (int i = 0; i < 3; ++i) mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
    // The return code is ignored because three changed bytes may or may not leave readable data.
    // What counts is that the store is valid and can be copied and merged.
    store_.Deserialize(mutated);
    ASSERT_EQ(store_.Validate(), CLetterCont::kValid);
    CLetterCont merged = written;
    merged.CopyItem(store_, 0, store_.Count());
    merged.MoveFromAndMerge(store_);
    test::Meaning(merged);
  }

  EXPECT_EQ(Load(BytesOf(std::string_view("LCS3\xFF\xFF\xFF\xFF"))), API_FILEFORMAT_ERR);
  // The huge count that fails under LCS3 is accepted here, where the bytes present decide: none
  // gives an empty store, and a single one is no whole record.
  EXPECT_EQ(Load(BytesOf(std::string_view("LCS2\xFF\xFF\xFF\xFF"))), REC_OK);
  EXPECT_TRUE(store_.Empty());
  EXPECT_EQ(Load(BytesOf(std::string_view("LCS2\xFF\xFF\xFF\xFF\x01"))), IMF_FILETYPE_ERR);
  EXPECT_EQ(Load(BytesOf(std::string_view("something else"))), API_FILEFORMAT_ERR);
}

TEST_F(LetterFile, ConvertsTheOlderRecords) {
  ByteWriter file;
  file.WriteBytes(BytesOf(std::string_view("LCS2")));
  file.Write<uint32_t>(3);
  // Sets the named bytes of a 36-byte record and leaves the rest zero. Values of two bytes have
  // the low one first, so 0x4E at offset 13 gives the code 0x4E00.
  const auto add_record = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    std::array<uint8_t, 36> record = {};
    for (const auto& [offset, value] : bytes) record[offset] = value;
    file.Write(record);
  };
  // Codes beyond the internal character table are Unicode.
  add_record({{0, 10},
              {2, 20},
              {4, 8},
              {6, 15},
              {8, 12},
              {13, 0x4E},
              {15, 0x4F},
              {17, 0x50},
              {18, 2},
              {22, 0x80},
              {23, 14 << 2},
              {24, 0x80},
              {25, 0x02},
              {27, 0x14},
              {28, 9},
              {29, 0x62},
              {30, 5},
              {32, 3}});
  add_record({{0, 40}, {10, 3}, {11, 7}, {12, '\t'}, {31, 0x80}});
  add_record({{0, 90}, {13, 0x51}, {31, 0x03}});
  // A file cut after whole records gives the records that it holds.
  ASSERT_EQ(Load(ByteSpan(file.Data()).first(8 + 2 * 36)), REC_OK);
  EXPECT_EQ(TextOf(store_), u"\u4E00  ");
  ASSERT_EQ(Load(file.Data()), REC_OK);
  ASSERT_EQ(TextOf(store_), u"\u4E00  \u5100 ");

  const LETTER& first = store_[0];
  // Offsets 4 and 6 hold width and height: 10 + 8 = 18 and 20 + 15 = 35. The base line is a
  // distance from the top, 20 + 12 = 32.
  EXPECT_EQ(Box(first), (RECT{10, 20, 18, 35}));
  EXPECT_EQ(std::tuple(first.baseLine, first.textSize, first.zone, first.uncertainty, first.language),
            std::tuple(32, 15, 2, 9, 3));
  EXPECT_EQ(store_.Choices(first), (std::vector<std::u16string_view>{u"\u4F00", u"\u5000"}));
  EXPECT_EQ(first.style, STY_ITALIC | STY_NORMAL | STY_SERIF | STY_PROPORTIONAL | STY_DROPCAP);
  EXPECT_EQ(first.charInfo, CHARINFO_BULLET | CHARINFO_SPELL_MARK | 18 << 5 | 16 << 10);
  EXPECT_EQ(first.layout, POS_WORD_END);
  // This blank is described by the second record: 3 and 7 are its bytes 10 and 11, and the right
  // edge is that record's left, 40.
  EXPECT_EQ(std::tuple(store_[1].spaceCount, store_[1].uncertainty, Right(store_[1])), std::tuple(3, 7, 40));
  EXPECT_EQ(store_[2].leaderKind, LEADER_HYPHENS);
  EXPECT_EQ(store_[4].layout, POS_LINE_END | POS_PARA_END);
  EXPECT_EQ(OcrReadLcs2R(store_, Bytes(35)), IMF_FILETYPE_ERR);
}

TEST_F(LetterFile, ReadsGroundTruth) {
  // Puts the given lines behind three words, numbered from 0, the last of which has a note but no
  // text.
  const auto load =
      [&](const std::string& lines) {
        return Load(BytesOf("\xEF\xBB\xBF" + std::string(R"(<?xml version="1.0"?>
      <xdoc><representations><representation name="truth"><words>
        <word left="10" top="20" width="30" height="12"><text>Grüß</text></word>
        <word left="50" top="20" width="30" height="12"><text>a&amp;b</text></word>
        <word left="90" top="20" width="9" height="12"><note/></word>
      </words>)") + lines + "</representation></representations></xdoc>"));
      };
  ASSERT_EQ(load(R"(<textlines><tline pindex="1"><words>2</words></tline>
                    <tline pindex="0"><words>0; 1</words></tline></textlines>)"),
            REC_OK);
  EXPECT_EQ(TextOf(store_), u"Grüß a&b ");
  // The blank fills the gap between the words, from 10 + 30 = 40 to the next left edge at 50.
  EXPECT_EQ(Box(store_[4]), (RECT{40, 20, 50, 32}));

  ASSERT_EQ(load(R"(<textlines/><pages><page ind-doc="0"><words>2</words></page></pages>)"), REC_OK);
  // The only word listed has no text, and the store gets a tilde instead of staying empty.
  EXPECT_EQ(TextOf(store_), u"~ ");
  // Word 3 is one past the last.
  EXPECT_EQ(load(R"(<textlines><tline pindex="0"><words>3</words></tline></textlines>)"), API_FILEFORMAT_ERR);
}

}  // namespace
}  // namespace velmora
