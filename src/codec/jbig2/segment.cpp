/*
 * Reads and writes segment headers and region information, and sends each segment to the decoder
 * or renderer of its type. On reading, jb2DecodeSegmentHeader fills the record, jb2MarshalSegments
 * turns the numbers it refers to into pointers, and jb2DecodeSegment reads the data part. A
 * decoded region can then be rendered into its own bitmap or into a page, where its bounds are
 * checked first. On writing, the header goes out with its data length still open, and
 * jb2EncodeSegmentHeaderDataLength fills that in through the returned mark.
 */
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

constexpr uint8_t kTypeBits = 0x3F;
constexpr uint8_t kLongPageAssociation = 0x40;
constexpr uint8_t kDeferredNonRetain = 0x80;
constexpr int kLongReferredCount = 7;
constexpr int kShortReferredLimit = 4;  // the writer's longest short form
constexpr uint32_t kLongCountFlag = 0xE0000000;
constexpr uint8_t kRegionFlagsReserved = 0xF8;
constexpr uint8_t kOperatorBits = 0x07;

// The width follows from the segment's own number, because it may refer only to smaller ones:
// segment 256 reaches at most 255, which fits one byte, and segment 65536 at most 65535, which
// fits two. Reader and writer must share this rule or the rest of the header shifts.
int ReferredNumberBytes(uint32_t number) { return number <= 256 ? 1 : number <= 65536 ? 2 : 4; }

// Most significant byte first: 01 02 03 gives 0x010203. After a failure `value` holds just the
// bytes that did arrive.
int ReadNumber(DataSource& source, int bytes, uint32_t* value) {
  *value = 0;
  for (int i = 0; i < bytes; ++i) {
    uint8_t byte = 0;
    if (const int failure = source.GetByte(&byte); failure != kOk) return failure;
    *value = *value << 8 | byte;
  }
  return kOk;
}

void PutNumber(DataSink& sink, int bytes, uint32_t value) {
  for (int i = bytes - 1; i >= 0; --i) sink.Put(static_cast<uint8_t>(value >> (8 * i)));
}

constexpr std::string_view kHeader = "jb2DecodeSegmentHeader()";

// On failure the record stays partly filled, and jb2DecodeSegmentHeader cleans up its lists. Read
// failures return unreported, for that caller to pass on.
int ReadHeader(JB2File& file, DataSource& source, Segment* segment) {
  if (const int failure = source.ReadU32(&segment->number); failure != kOk) return failure;
  uint8_t flags = 0;
  if (const int failure = source.GetByte(&flags); failure != kOk) return failure;
  segment->type = flags & kTypeBits;
  segment->deferred_non_retain = (flags & kDeferredNonRetain) != 0;
  uint8_t count_byte = 0;
  if (const int failure = source.GetByte(&count_byte); failure != kOk) return failure;
  uint32_t count = count_byte >> 5;
  // The short form packs everything into one byte: 0x65 means three references, the segment itself
  // retained, and of the three only the second retained.
  if (count < kLongReferredCount) {
    segment->retain = (count_byte & 1) != 0;
    for (uint32_t i = 0; i < count; ++i) segment->referred_retain.push_back(count_byte >> (i + 1) & 1);
  } else {
    uint32_t rest = 0;
    if (const int failure = ReadNumber(source, 3, &rest); failure != kOk) return failure;
    // The low five bits of the first byte and the next three bytes form a 29-bit count: E0 00 01
    // 00 means 256 references.
    count = (uint32_t{count_byte} & 0x1F) << 24 | rest;
    // The flags arrive as the stream holds them, so a short stream ends before much is kept.
    for (uint64_t bit = 0; bit < uint64_t{count} + 1; bit += 8) {
      uint8_t byte = 0;
      if (const int failure = source.GetByte(&byte); failure != kOk) return failure;
      // There are count + 1 flags, as bit 0 of the first byte belongs to the segment itself. Nine
      // references need ten flags and so two bytes; the six bits left over in the second are
      // ignored.
      for (uint64_t i = bit; i < bit + 8 && i <= count; ++i) {
        const uint8_t flag = byte >> (i - bit) & 1;
        if (i == 0) {
          segment->retain = flag != 0;
        } else {
          segment->referred_retain.push_back(flag);
        }
      }
    }
  }
  const int width = ReferredNumberBytes(segment->number);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t number = 0;
    if (const int failure = ReadNumber(source, width, &number); failure != kOk) return failure;
    // References may only point backwards, so segment 0 can have none. This also keeps chains of
    // refinements finite, which their recursive rendering depends on.
    if (number >= segment->number) return file.Fail(kBadStream, kHeader, "bad referenced segment number");
    segment->referred.push_back(number);
  }
  if (const int failure = ReadNumber(source, flags & kLongPageAssociation ? 4 : 1, &segment->page); failure != kOk) {
    return failure;
  }
  return source.ReadU32(&segment->data_length);
}

}  // namespace

bool IsRegion(uint8_t type) {
  return IsTextRegion(type) || IsHalftoneRegion(type) || IsGenericRegion(type) || IsRefinementRegion(type);
}
// These are the types that a refinement may refer to; jb2DecodeGenRefReg turns down any other.
bool IsIntermediateRegion(uint8_t type) {
  return type == kIntermediateText || type == kIntermediateHalftone || type == kIntermediateGeneric ||
         type == kIntermediateRefinement;
}
bool IsTextRegion(uint8_t type) {
  return type == kIntermediateText || type == kImmediateText || type == kImmediateLosslessText;
}
bool IsHalftoneRegion(uint8_t type) {
  return type == kIntermediateHalftone || type == kImmediateHalftone || type == kImmediateLosslessHalftone;
}
bool IsGenericRegion(uint8_t type) {
  return type == kIntermediateGeneric || type == kImmediateGeneric || type == kImmediateLosslessGeneric;
}
bool IsRefinementRegion(uint8_t type) {
  return type == kIntermediateRefinement || type == kImmediateRefinement || type == kImmediateLosslessRefinement;
}

// The pointers are borrowed from `retained` and hold only while its entries stay. A number listed
// twice gives the same pointer twice, and after kMissing the list holds those found before the
// gap.
int jb2MarshalSegments(const Segment& segment, const RetainedSegments& retained, std::vector<Segment*>* referred) {
  referred->clear();
  for (const uint32_t number : segment.referred) {
    const auto found = retained.find(number);
    if (found == retained.end()) return kMissing;
    referred->push_back(found->second.get());
  }
  return kOk;
}

int jb2DecodeSegmentHeader(JB2File& file, DataSource& source, Segment* segment) {
  *segment = Segment();
  const int result = ReadHeader(file, source, segment);
  // The number, type and flags read so far stay in the record, but the lists are emptied so that
  // no half-read set of references is left to follow.
  if (result != kOk) {
    segment->referred.clear();
    segment->referred_retain.clear();
    return file.reporter.Pass(result, kHeader);
  }
  return kOk;
}

// Field order and widths must mirror ReadHeader. The header sink must be set, as it is used
// without a check.
size_t jb2EncodeSegmentHeader(JB2File& file, const Segment& segment) {
  DataSink& sink = *file.header_sink;
  sink.PutU32(segment.number);
  // A page above 255 sets the flag for a four-byte page number; the same test picks the width
  // further down, and the two must agree.
  sink.Put(static_cast<uint8_t>((segment.type & kTypeBits) | (segment.page > 255 ? kLongPageAssociation : 0) |
                                (segment.deferred_non_retain ? kDeferredNonRetain : 0)));
  const size_t count = segment.referred.size();
  const auto retained = [&](size_t i) -> uint8_t {
    // A reference without a matching flag is written as not retained.
    return i < segment.referred_retain.size() ? segment.referred_retain[i] & 1 : 0;
  };
  // With four references the five flags fill bits 0 to 4, right below the count in bits 5 to 7.
  // Two references, both retained, in a segment that is not itself retained give 0x46.
  if (count <= kShortReferredLimit) {
    uint8_t byte = static_cast<uint8_t>(count << 5 | (segment.retain ? 1 : 0));
    for (size_t i = 0; i < count; ++i) byte |= static_cast<uint8_t>(retained(i) << (i + 1));
    sink.Put(byte);
  } else {
    // The three top bits make the first byte read back as a count of 7, the sign of the long form:
    // five references are written as E0 00 00 05, then one byte with six flags.
    sink.PutU32(kLongCountFlag | static_cast<uint32_t>(count));
    for (size_t bit = 0; bit < count + 1; bit += 8) {
      uint8_t byte = 0;
      for (size_t i = bit; i < bit + 8 && i <= count; ++i) {
        const uint8_t flag = i == 0 ? (segment.retain ? 1 : 0) : retained(i - 1);
        byte |= static_cast<uint8_t>(flag << (i - bit));
      }
      sink.Put(byte);
    }
  }
  const int width = ReferredNumberBytes(segment.number);
  for (const uint32_t number : segment.referred) PutNumber(sink, width, number);
  PutNumber(sink, segment.page > 255 ? 4 : 1, segment.page);
  return sink.Mark(4);
}

// The length is often known only once the data part is written. The mark must be the one that
// jb2EncodeSegmentHeader returned for this same sink.
void jb2EncodeSegmentHeaderDataLength(JB2File& file, const Segment& segment, size_t mark) {
  file.header_sink->FillMarkU32(mark, segment.data_length);
}

// Reads the 17 bytes that kRegionInfoBytes counts. The size check at the end also takes the
// region's pixels from the budget in `file`, so calling this twice for one region would charge it
// twice.
int jb2DecodeRegSegment(JB2File& file, DataSource& source, RegionInfo* info) {
  constexpr std::string_view kWhere = "jb2DecodeRegSegment()";
  uint8_t flags = 0;
  for (uint32_t* field : {&info->width, &info->height, &info->x, &info->y}) {
    if (const int failure = source.ReadU32(field); failure != kOk) return file.reporter.Pass(failure, kWhere);
  }
  if (const int failure = source.GetByte(&flags); failure != kOk) return file.reporter.Pass(failure, kWhere);
  // Three bits can hold more values than there are operators, so the range is checked before the
  // cast to the enum.
  if ((flags & kOperatorBits) > kLastCombinationOperator) {
    return file.Fail(kBadStream, kWhere, "bad combination operator");
  }
  if (flags & kRegionFlagsReserved) return file.Fail(kBadStream, kWhere, "bad region flags");
  info->op = static_cast<CombinationOperator>(flags & kOperatorBits);
  return file.CheckRegionSize(*info, kWhere);
}

void jb2EncodeRegSegment(DataSink& sink, const RegionInfo& info) {
  for (const uint32_t field : {info.width, info.height, info.x, info.y}) sink.PutU32(field);
  sink.Put(static_cast<uint8_t>(info.op));
}

bool RegionFitsPage(const RegionInfo& region, const Bitmap& page) {
  // Widening one operand makes the sum 64-bit: x = 0xFFFFFFFF with width 2 gives 0x100000001 and
  // not 1. A region may touch the edge, as x = 90 with width 10 does on a page 100 wide.
  return uint64_t{region.x} + region.width <= page.Width() && uint64_t{region.y} + region.height <= page.Height();
}

// Too many tables fail just as too few do. The pointers lead into the segments' own data, so those
// segments must outlive their use.
int findUserTables(Referred referred, size_t wanted, std::vector<const HuffTable*>* tables) {
  tables->clear();
  for (const Segment* segment : referred) {
    if (segment->type == kTables) tables->push_back(&std::get<HuffTable>(segment->data));
  }
  return tables->size() == wanted ? kOk : kInvalidParameter;
}

// Expects the source at the start of the segment's data part and the header already in `segment`.
// A decoder's failure is reported again under this function's name on the way out.
int jb2DecodeSegment(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodeSegment()";
  int result = kOk;
  const uint8_t type = segment.type;
  if (type == kSymbolDictionary) {
    result = jb2DecodeSymDict(file, source, segment, referred);
  } else if (IsTextRegion(type)) {
    result = jb2DecodeSymReg(file, source, segment, referred);
  } else if (type == kPatternDictionary) {
    result = jb2DecodeHTDict(file, source, segment);
  } else if (IsHalftoneRegion(type)) {
    result = jb2DecodeHTReg(file, source, segment, referred);
  } else if (IsGenericRegion(type)) {
    result = jb2DecodeGenReg(file, source, segment, referred);
  } else if (IsRefinementRegion(type)) {
    result = jb2DecodeGenRefReg(file, source, segment, referred);
  } else if (type == kPageInformation) {
    result = jb2DecodePageInfo(file, source, segment, referred);
  } else if (type == kEndOfPage) {
    result = jb2DecodeEOPage(file, segment, referred);
  } else if (type == kEndOfStripe) {
    result = jb2DecodeEOStripe(file, source, segment, referred);
  } else if (type == kEndOfFile) {
    result = jb2DecodeEOFile(file, segment, referred);
  } else if (type == kProfiles) {
    // The profile bytes stay in the source, so moving past them falls to the caller.
    result = kOk;  // nothing of it is read
  } else if (type == kTables) {
    result = jb2DecodeHuffTable(file, source, segment, referred);
  } else if (type == kExtension) {
    result = jb2DecodeExtension(file, source, segment);
  } else {
    // Returns directly, since Fail has already reported under this name and Pass would report it a
    // second time.
    return file.Fail(kBadStream, kWhere, "bad segment type");
  }
  return file.reporter.Pass(result, kWhere);
}

int jb2RenderRegion(JB2File& file, Segment& segment) {
  constexpr std::string_view kWhere = "jb2RenderRegion()";
  // This value stands when no branch matches, so a segment that is not a region fails here.
  int result = kBadStream;
  if (IsTextRegion(segment.type)) {
    result = jb2RenderSymReg(file, segment);
  } else if (IsHalftoneRegion(segment.type)) {
    result = jb2RenderHTReg(file, segment);
  } else if (IsGenericRegion(segment.type)) {
    result = jb2RenderGenReg(file, segment);
  } else if (IsRefinementRegion(segment.type)) {
    result = jb2RenderGenRefReg(file, segment);
  }
  return file.reporter.Pass(result, kWhere);
}

int jb2RenderRegionIntoPage(JB2File& file, Segment& segment, Bitmap& page) {
  constexpr std::string_view kWhere = "jb2RenderRegion()";
  // Must precede every branch, so that nothing is drawn for a region that sticks out of the page.
  if (!RegionFitsPage(segment.region, page)) return file.Fail(kBadStream, kWhere, "region extends off page");
  int result = kOk;
  if (IsTextRegion(segment.type)) {
    result = jb2RenderSymRegIntoPage(file, segment, page);
  } else if (IsGenericRegion(segment.type)) {
    result = jb2RenderGenRegIntoPage(file, segment, page);
  } else if (IsRefinementRegion(segment.type)) {
    result = jb2RenderGenRefRegIntoPage(file, segment, page);
  } else {
    // Halftone regions have no renderer that draws straight into the page, so they get a bitmap of
    // their own that is then combined with it. Types that are not regions also come this way and
    // fail in jb2RenderRegion.
    result = jb2RenderRegion(file, segment);
    if (result == kOk) {
      DgpBlat_blitPackedOp(page, segment.bitmap, segment.region.x, segment.region.y, RasterOpOf(segment.region.op));
    }
  }
  return file.reporter.Pass(result, kWhere);
}

}  // namespace velmora::jbig2
