// Generic region segments: a bitmap coded as a whole, arithmetically or with MMR.
#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

// The flag byte holds MMR in bit 0, the template in bits 1 and 2, and typical prediction in bit 3.
// A byte of 0x0C thus means arithmetic coding, template 2 (0x0C >> 1 = 6, 6 & 3 = 2), with typical
// prediction.
constexpr uint8_t kMmr = 0x01;
constexpr int kTemplateShift = 1;
constexpr uint8_t kTemplateMask = 0x03;
constexpr uint8_t kTypicalPrediction = 0x08;
constexpr uint32_t kHeaderBytes = kRegionInfoBytes + 1;
constexpr uint8_t kEndMarker[] = {0xFF, 0xAC};
constexpr uint8_t kMmrEnd[] = {0x00, 0x00};
constexpr size_t kRowCountBytes = 4;

constexpr std::string_view kDecode = "jb2DecodeGenReg()";
constexpr std::string_view kRender = "jb2RenderGenReg()";

}  // namespace

// Needs params.template_id set beforehand, since it decides how many x, y pairs are read. Each
// pair adds 2 to *header_bytes, so template 0 adds 8 and the others 2; jb2DecodeGenReg subtracts
// that total to find the size of the coded data.
int jb2DecodeABParams(JB2File& file, DataSource& source, GenericParams& params, uint32_t* header_bytes) {
  for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
    int8_t x = 0, y = 0;
    JB2_TRY(file.reporter, "jb2DecodeABParams()", source.ReadI8(&x));
    JB2_TRY(file.reporter, "jb2DecodeABParams()", source.ReadI8(&y));
    params.at_x[i] = x;
    params.at_y[i] = y;
    *header_bytes += 2;
  }
  // A context may only use pixels that are already decoded, so a position at or after the coded
  // pixel is refused here, before any decoding.
  if (!AdaptivePixelsValid(params)) return file.Fail(kInvalidParameter, "jb2DecodeABParams()", "bad AT params");
  return kOk;
}

namespace {

// Data of open length runs up to its end sequence, which a row count follows.
int ReadOpenLengthData(JB2File& file, DataSource& source, Segment& segment, GenericRegion& region,
                       uint32_t header_bytes) {
  const ByteSpan end = region.mmr ? ByteSpan(kMmrEnd) : ByteSpan(kEndMarker);
  Bytes& coded = region.coded;
  // The last two bytes are compared after each one read. The size test comes first because
  // coded.end() - end.size() would otherwise point before the start of the buffer.
  while (coded.size() < end.size() || !std::equal(end.begin(), end.end(), coded.end() - end.size())) {
    uint8_t byte = 0;
    JB2_TRY(file.reporter, kDecode, source.GetByte(&byte));
    coded.push_back(byte);
  }
  uint32_t rows = 0;
  JB2_TRY(file.reporter, kDecode, source.ReadU32(&rows));
  // The row count is that of the region itself, and may only shorten it.
  if (rows > segment.region.height) return file.Fail(kBadStream, kDecode, "row count beyond the region's height");
  segment.region.height = rows;
  // Counts the whole segment data, end sequence and row count included, so it must be taken before
  // the end sequence is cut off below. With 26 header bytes and 100 bytes read up to and including
  // the end sequence, the length is 26 + 100 + 4 = 130.
  const uint64_t length = uint64_t{header_bytes} + coded.size() + kRowCountBytes;
  if (length >= kUnknownLength) return file.Fail(kBadStream, kDecode, "generic region too long");
  segment.data_length = static_cast<uint32_t>(length);
  // Only coded data is kept. For MMR, jb2RenderGenReg requires the decoder to consume exactly this
  // many bytes.
  coded.resize(coded.size() - end.size());
  return kOk;
}

int DecodeArithBitmap(const GenericRegion& region, Bitmap& bitmap) {
  // Contexts start at zero for each region; nothing is carried over from another segment.
  std::vector<uint8_t> contexts(jb2GenRegNumContexts(region.params.template_id));
  MqDecoder decoder(region.coded.data(), region.coded.size());
  jb2ArithDecodeImagePacked(bitmap, region.params, contexts, decoder);
  return kOk;
}

}  // namespace

int jb2MMRDecodeImageMemory(JB2File& file, ByteSpan coded, Bitmap& target, size_t* consumed) {
  // The last two values are the last column and row, inclusive, hence the minus one; an empty
  // dimension gives 0 instead of going below zero.
  const G4Target rows{target.Words(), static_cast<int32_t>(target.WordsPerRow()), 0,
                      target.Width() == 0 ? 0 : target.Width() - 1, target.Height() == 0 ? 0 : target.Height() - 1};
  const int result = target.Empty() ? kOk
                                    : g4Decode(coded, target.Width(), static_cast<int32_t>(target.Height()), rows, true,
                                               consumed, &file.reporter);
  if (target.Empty()) *consumed = 0;
  return file.reporter.Pass(result, "jb2MMRDecodeImageMemory()");
}

// Only parses the segment and stores its coded bytes; the pixels are decoded later, in
// jb2RenderGenReg.
int jb2DecodeGenReg(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  if (!referred.empty()) return file.Fail(kBadStream, kDecode, "generic region segment can't refer to anything");
  JB2_TRY(file.reporter, kDecode, jb2DecodeRegSegment(file, source, &segment.region));
  uint8_t flags = 0;
  JB2_TRY(file.reporter, kDecode, source.GetByte(&flags));
  GenericRegion region;
  region.mmr = flags & kMmr;
  region.params.template_id = (flags >> kTemplateShift) & kTemplateMask;
  region.params.typical_prediction = flags & kTypicalPrediction;
  JB2_TRY(file.reporter, kDecode, file.RefuseArith(!region.mmr, kDecode));
  uint32_t header_bytes = kHeaderBytes;
  if (!region.mmr) JB2_TRY(file.reporter, kDecode, jb2DecodeABParams(file, source, region.params, &header_bytes));
  if (!Bitmap::Fits(segment.region.width, segment.region.height)) {
    return file.Fail(kBadStream, kDecode, "generic region too large");
  }
  if (segment.data_length == kUnknownLength) {
    if (segment.type == kIntermediateGeneric)
      return file.Fail(kBadStream, kDecode, "non-immediate streaming generic region");
    // On success this replaces the unknown data_length with the real one and sets the region's
    // height to the row count.
    JB2_TRY(file.reporter, kDecode, ReadOpenLengthData(file, source, segment, region, header_bytes));
  } else {
    // Keeps the unsigned subtraction below from wrapping round to a huge size.
    if (segment.data_length < header_bytes) return file.Fail(kShortData, kDecode, "data length below the header's");
    const uint32_t size = segment.data_length - header_bytes;
    JB2_TRY(file.reporter, kDecode, source.ReadBytes(size, &region.coded));
  }
  segment.data = std::move(region);
  return kOk;
}

int jb2RenderGenReg(JB2File& file, Segment& segment) {
  // The bitmap is kept in the segment, so repeated calls decode once. The flag is set only at the
  // end, after success.
  if (segment.rendered) return kOk;
  const GenericRegion& region = std::get<GenericRegion>(segment.data);
  Bitmap bitmap;
  JB2_TRY(file.reporter, kRender, Bitmap::Create(segment.region.width, segment.region.height, &bitmap));
  if (region.mmr) {
    size_t consumed = 0;
    if (const int failure = jb2MMRDecodeImageMemory(file, region.coded, bitmap, &consumed); failure != kOk) {
      return file.Fail(failure, kRender, "can't render MMR-encoded generic region segment");
    }
    if (consumed != region.coded.size()) return file.Fail(kBadStream, kRender, "not all MMR-encoded data consumed");
  } else {
    JB2_TRY(file.reporter, kRender, DecodeArithBitmap(region, bitmap));
  }
  segment.bitmap = std::move(bitmap);
  segment.rendered = true;
  return kOk;
}

int jb2RenderGenRegIntoPage(JB2File& file, Segment& segment, Bitmap& page) {
  JB2_TRY(file.reporter, "jb2RenderGenRegIntoPage()", jb2RenderGenReg(file, segment));
  DgpBlat_blitPackedOp(page, segment.bitmap, segment.region.x, segment.region.y, RasterOpOf(segment.region.op));
  return kOk;
}

// The caller fills in segment.region. The data length is unknown when the header is written, so
// `mark` is kept to fill it in at the end.
int jb2EncodeGenRegion(JB2File& file, Segment& segment, const Bitmap& bitmap, bool mmr, const GenericParams& params) {
  constexpr std::string_view kWhere = "jb2EncodeGenRegion()";
  segment.number = file.TakeSegmentNumber();
  segment.referred.clear();
  segment.referred_retain.clear();
  segment.retain = false;
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  // Reset after the header, so that Count() covers the segment's data alone.
  sink.ResetCount();
  jb2EncodeRegSegment(sink, segment.region);
  sink.Put(mmr ? kMmr
               : static_cast<uint8_t>(params.template_id << kTemplateShift |
                                      (params.typical_prediction ? kTypicalPrediction : 0)));
  if (mmr) {
    Bytes coded;
    JB2_TRY(file.reporter, kWhere,
            g4Encode(bitmap.Words(), bitmap.Width(), static_cast<int32_t>(bitmap.Height()),
                     static_cast<int32_t>(bitmap.WordsPerRow()), &coded, false));
    sink.Write(coded);
  } else {
    for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
      // Stored as a two's complement byte, as jb2DecodeABParams reads it: -3 becomes 0xFD. Only
      // offsets from -128 to 127 survive.
      sink.Put(static_cast<uint8_t>(params.at_x[i]));
      sink.Put(static_cast<uint8_t>(params.at_y[i]));
    }
    Bytes coded;
    MqEncoder encoder(&coded);
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
    jb2ArithEncodeImagePacked(bitmap, params, contexts, encoder);
    // The encoder must be flushed before `coded` is written, or the last pixels' code would be
    // missing.
    encoder.Flush();
    sink.Write(coded);
  }
  if (sink.Count() >= kUnknownLength) return file.Fail(kWriteFailed, kWhere, "segment too long");
  segment.data_length = static_cast<uint32_t>(sink.Count());
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

}  // namespace velmora::jbig2
