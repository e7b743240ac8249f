// Page information, end of page, end of stripe and end of file: the segments that frame a page.
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

// kOperatorShift is a bit position, while the others are masks. Flags of 0x14 set the default
// pixel and give operator (0x14 & 0x18) >> 3 = 2.
enum PageFlag : uint8_t {
  kEventuallyLossless = 0x01,
  kMightRefine = 0x02,
  kDefaultPixel = 0x04,
  kOperatorShift = 3,
  kOperatorMask = 0x18,
  kAuxiliaryBuffers = 0x20,
  kOperatorOverridden = 0x40,
  kReservedPageFlag = 0x80,
};
// One 16-bit field holds both the striped flag and the largest stripe size: 0x8064 is a striped
// page with stripes of up to 100 rows.
constexpr uint16_t kStriped = 0x8000;
constexpr uint16_t kStripeSizeMask = 0x7FFF;

// The decoders below call this first, so a segment with references fails before any of its data is
// read.
int RefuseReferences(JB2File& file, Referred referred, std::string_view where, std::string_view message) {
  return referred.empty() ? kOk : file.Fail(kBadStream, where, message);
}

}  // namespace

// Leaves a PageInfo in segment.data, where PageDecoder::HandlePageInfo expects it. Size limits,
// and the rule that a page of unknown height must be striped, are checked there and not here.
int jb2DecodePageInfo(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodePageInfo()";
  JB2_TRY(file.reporter, kWhere,
          RefuseReferences(file, referred, kWhere, "page info segment referencing another segment"));
  PageInfo info;
  // The list follows the order of the fields in the stream, and jb2EncodePageInfo must write them
  // in the same order.
  for (uint32_t* field : {&info.width, &info.height, &info.x_resolution, &info.y_resolution}) {
    JB2_TRY(file.reporter, kWhere, source.ReadU32(field));
  }
  uint8_t flags = 0;
  JB2_TRY(file.reporter, kWhere, source.GetByte(&flags));
  info.eventually_lossless = flags & kEventuallyLossless;
  info.might_refine = flags & kMightRefine;
  info.default_pixel = flags & kDefaultPixel ? 1 : 0;
  info.default_op = static_cast<CombinationOperator>((flags & kOperatorMask) >> kOperatorShift);
  info.auxiliary_buffers = flags & kAuxiliaryBuffers;
  info.op_overridden = flags & kOperatorOverridden;
  if (flags & kReservedPageFlag) {
    // The fields read so far stay with the segment although decoding fails; the striping field has
    // not been read at this point.
    segment.data = info;
    return file.Fail(kBadStream, kWhere, "reserved flag is 1 in page info segment");
  }
  uint16_t striping = 0;
  JB2_TRY(file.reporter, kWhere, source.ReadU16(&striping));
  info.striped = striping & kStriped;
  // Without the striped flag the size bits are ignored, so max_stripe is 0 on such a page.
  info.max_stripe = info.striped ? striping & kStripeSizeMask : 0;
  segment.data = info;
  return kOk;
}

// Needs no source: the references and the length from the header decide the result.
int jb2DecodeEOPage(JB2File& file, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodeEOPage()";
  JB2_TRY(file.reporter, kWhere,
          RefuseReferences(file, referred, kWhere, "end of page segment referencing another segment"));
  return segment.data_length == 0 ? kOk : file.Fail(kBadStream, kWhere, "end of page segment has data!");
}

int jb2DecodeEOStripe(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodeEOStripe()";
  JB2_TRY(file.reporter, kWhere,
          RefuseReferences(file, referred, kWhere, "end of stripe segment referencing another segment"));
  uint32_t end_row = 0;
  JB2_TRY(file.reporter, kWhere, source.ReadU32(&end_row));
  // This is the index of the stripe's last row, not a count: on a page of unknown height, a last
  // stripe with end row 99 makes FinishPage create 100 rows. It must stay a uint32_t, the type
  // HandleEndOfStripe asks of segment.data.
  segment.data = end_row;
  return kOk;
}

int jb2DecodeEOFile(JB2File& file, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodeEOFile()";
  JB2_TRY(file.reporter, kWhere,
          RefuseReferences(file, referred, kWhere, "end of file segment referencing another segment"));
  return segment.data_length == 0 ? kOk : file.Fail(kBadStream, kWhere, "end of file segment has data!");
}

int jb2EncodePageInfo(JB2File& file, Segment& segment, const PageInfo& info) {
  segment.number = file.TakeSegmentNumber();
  segment.referred.clear();
  segment.referred_retain.clear();
  segment.type = kPageInformation;
  segment.deferred_non_retain = false;
  // The header is encoded before the data length is known; mark is kept so that the length can be
  // set once the data has been counted.
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  // Counting starts after the header so that data_length covers the data alone: four 4-byte
  // fields, one flags byte and two striping bytes, 19 in all.
  sink.ResetCount();
  for (const uint32_t field : {info.width, info.height, info.x_resolution, info.y_resolution}) sink.PutU32(field);
  // The mask keeps a large operator value out of the neighbouring flags: 4 << 3 is 0x20, the
  // auxiliary buffer bit, and is masked to 0.
  uint8_t flags = static_cast<uint8_t>(static_cast<uint8_t>(info.default_op) << kOperatorShift) & kOperatorMask;
  if (info.eventually_lossless) flags |= kEventuallyLossless;
  if (info.might_refine) flags |= kMightRefine;
  if (info.default_pixel) flags |= kDefaultPixel;
  if (info.auxiliary_buffers) flags |= kAuxiliaryBuffers;
  if (info.op_overridden) flags |= kOperatorOverridden;
  sink.Put(flags);
  // An unstriped page writes 0 whatever max_stripe holds, which matches what the decoder makes of
  // it.
  sink.PutU16(info.striped ? static_cast<uint16_t>(kStriped | (info.max_stripe & kStripeSizeMask)) : 0);
  segment.data_length = static_cast<uint32_t>(sink.Count());
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

namespace {

// A segment of no data and no references that frames a page or the file.
int EncodeEmptySegment(JB2File& file, Segment& segment, uint8_t type) {
  segment.number = file.TakeSegmentNumber();
  // The caller's segment may still hold references from earlier use, so they are cleared before
  // the header is encoded from it; the decoders above refuse framing segments that have them.
  segment.referred.clear();
  segment.referred_retain.clear();
  segment.type = type;
  segment.deferred_non_retain = false;
  segment.data_length = 0;
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

}  // namespace

int jb2EncodeEOPage(JB2File& file, Segment& segment) { return EncodeEmptySegment(file, segment, kEndOfPage); }

int jb2EncodeEOFile(JB2File& file, Segment& segment) { return EncodeEmptySegment(file, segment, kEndOfFile); }

}  // namespace velmora::jbig2
