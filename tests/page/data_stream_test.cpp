// What a page offers of the compressed bytes that its original image came from.
#include "support/bytes.h"
#include "tests/page/page_fixture.h"

namespace velmora::test {
namespace {

using DataStream = PageFixture;

const Bytes kBytes = {1, 2, 3};  // no image: what decodes them fails
// The description used throughout: 100 by 200 pixels at 150 by 300 dpi, 8 bits deep. Both pairs
// are unequal, so that swapped axes show.
constexpr COMPRESSED_IMG_INFO kJpeg = {SC_JPEG, {100, 200}, {150, 300}, 8, 0};

struct Offered {
  STREAM_COMPRESSION compression;
  TrInfo kind;
  bool operator==(const Offered&) const = default;
};

// Asks with a kind set beforehand, so that a result still holding kProjective shows that the page
// wrote no kind at all.
Offered OfferedFor(const CPage& page, IMAGEINDEX ii, bool include_save_only) {
  TrInfo kind = TrInfo::kProjective;  // left as it is when nothing is said of it
  const STREAM_COMPRESSION compression = page.GetDataStreamCompression(ii, &kind, nullptr, nullptr, include_save_only);
  return {compression, kind};
}

TEST_F(DataStream, OffersEachImageOnlyWhileTheStreamDescribesIt) {
  enum class State { kNoStream, kDecoded, kKeptForSaving, kCurrentEdited };
  struct Case {
    State state;
    IMAGEINDEX ii;
    bool include_save_only;
    Offered offered;
    DataStreamInfo info;
  };
  // kNothing is an answer that the page wrote: no stream, and an unrelated image. It differs from
  // a case with kProjective, where the kind was left alone, as for a stream kept for saving that
  // was not asked for.
  constexpr Offered kNothing = {SC_NONE, TrInfo::kUnrelated}, kAsItIs = {SC_JPEG, TrInfo::kSame};
  const Case cases[] = {
      {State::kNoStream, II_CURRENT, false, kNothing, DataStreamInfo::kNone},
      {State::kNoStream, II_ORIGINAL, false, {SC_NONE, TrInfo::kSame}, DataStreamInfo::kNone},
      {State::kDecoded, II_CURRENT, false, kAsItIs, DataStreamInfo::kDecoded},
      {State::kDecoded, II_ORIGINAL, false, kAsItIs, DataStreamInfo::kDecoded},
      {State::kDecoded, II_BW, false, kNothing, DataStreamInfo::kDecoded},
      {State::kKeptForSaving, II_CURRENT, false, {SC_NONE, TrInfo::kProjective}, DataStreamInfo::kNone},
      {State::kKeptForSaving, II_ORIGINAL, false, {SC_NONE, TrInfo::kProjective}, DataStreamInfo::kNone},
      {State::kKeptForSaving, II_CURRENT, true, kAsItIs, DataStreamInfo::kDecoded},
      {State::kCurrentEdited, II_CURRENT, false, kNothing, DataStreamInfo::kEdited},
      {State::kCurrentEdited, II_ORIGINAL, false, kAsItIs, DataStreamInfo::kEdited},
  };
  for (const Case& c : cases) {
    CPage streamed;
    ASSERT_TRUE(streamed.Attach(II_ORIGINAL, Blank(kJpeg.Size, 8, kJpeg.DPI)));
    if (c.state != State::kNoStream) {
      ASSERT_TRUE(streamed.AttachDataStream(kBytes, kJpeg, ROT_NO, {}));
    }
    // Both flags are set in each case, most often to false, also where no stream was attached.
    streamed.SetDataStreamFlag(StreamFlag::kKeptForSaving, c.state == State::kKeptForSaving);
    streamed.SetDataStreamFlag(StreamFlag::kCurrentImageEdited, c.state == State::kCurrentEdited);
    // The pointer difference prints the index of the failing case in the table.
    EXPECT_EQ(OfferedFor(streamed, c.ii, c.include_save_only), c.offered) << &c - cases;
    EXPECT_EQ(streamed.GetDataStreamInfo(c.include_save_only), c.info) << &c - cases;
  }
}

TEST_F(DataStream, ADescriptionThatDisagreesWithThePixelsIsRefused) {
  Put(II_ORIGINAL, Blank(kJpeg.Size, 8, kJpeg.DPI));
  // Each description differs from the pixels in one property: the size turned, the resolution
  // turned, or 24 bits in place of 8. A refusal must leave no stream behind, not even one kept for
  // saving only, hence the true below.
  for (const COMPRESSED_IMG_INFO& other : {COMPRESSED_IMG_INFO{SC_JPEG, {200, 100}, {150, 300}, 8, 0},
                                           COMPRESSED_IMG_INFO{SC_JPEG, {100, 200}, {300, 150}, 8, 0},
                                           COMPRESSED_IMG_INFO{SC_JPEG, {100, 200}, {150, 300}, 24, 0}}) {
    EXPECT_FALSE(page.AttachDataStream(kBytes, other, ROT_NO, {}));
    EXPECT_EQ(page.GetDataStreamInfo(true), DataStreamInfo::kNone);
  }
  // Images that have their pixels already are not decoded again, so the bytes are not even looked at.
  ASSERT_TRUE(page.AttachDataStream(kBytes, kJpeg, ROT_NO, {}));
  EXPECT_EQ(page.DecompressDataStream(), REC_OK);

  // Without pixels to compare with, the description alone makes the original image: its size is
  // known at once, while the bytes, which are no image, fail only when they are decoded.
  CPage empty;
  ASSERT_TRUE(empty.AttachDataStream(kBytes, kJpeg, ROT_NO, {}));
  EXPECT_EQ(empty.GetImage(II_ORIGINAL)->GetSize(), kJpeg.Size);
  EXPECT_EQ(empty.GetDataStreamInfo(false), DataStreamInfo::kNotDecoded);
  EXPECT_TRUE(Failed(empty.DecompressDataStream()));
}

TEST_F(DataStream, PagesThatShareTheBytesGiveThemUpApart) {
  Put(II_ORIGINAL, Blank(kJpeg.Size, 8, kJpeg.DPI));
  ASSERT_TRUE(page.AttachDataStream(kBytes, kJpeg, ROT_NO, {}));
  CPage copy(&page, false);
  std::span<const uint8_t> bytes;
  ASSERT_TRUE(copy.GetDataStream(II_ORIGINAL, &bytes, nullptr, false));
  copy.DeleteDataStream2();
  EXPECT_FALSE(copy.GetDataStream(II_ORIGINAL, &bytes, nullptr, false));
  EXPECT_EQ(copy.GetDataStreamInfo(true), DataStreamInfo::kNone);
  // The span is filled again from the first page, because the copy that filled it before has given
  // its stream up.
  ASSERT_TRUE(page.GetDataStream(II_ORIGINAL, &bytes, nullptr, false));
  EXPECT_TRUE(std::ranges::equal(bytes, kBytes));
}

}  // namespace
}  // namespace velmora::test
