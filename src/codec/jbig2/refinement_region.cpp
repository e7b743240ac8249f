// Generic refinement region segments: a region coded against one intermediate region, or against the page under it.
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

// Bit 0 picks the template and bit 1 typical prediction, so a flags byte of 0x03 gives template 1
// with typical prediction on.
constexpr uint8_t kRefinementTemplate = 0x01;
constexpr uint8_t kRefinementTypical = 0x02;
// The region information takes 17 bytes and the flags byte one more, 18 in all. Template 0 adds
// two x, y pairs, so its coded data begins after 22 bytes.
constexpr uint32_t kHeaderBytes = kRegionInfoBytes + 1;
constexpr uint32_t kAdaptiveBytes = 4;

constexpr std::string_view kDecode = "jb2DecodeGenRefReg()";
constexpr std::string_view kRender = "jb2RenderGenRefReg()";

// The reference is read at offset 0, 0, so the caller must pass one whose top-left pixel is that
// of the region. The contexts start at zero on each call: nothing learned in one segment carries
// over into the next.
int DecodeCodedBitmap(JB2File& file, Segment& segment, const Bitmap& reference, Bitmap* target) {
  const RefinementRegion& region = std::get<RefinementRegion>(segment.data);
  JB2_TRY(file.reporter, kRender, Bitmap::Create(segment.region.width, segment.region.height, target));
  std::vector<uint8_t> contexts(jb2GenRefRegNumContexts(region.params.template_id));
  MqDecoder decoder(region.coded.data(), region.coded.size());
  jb2ArithDecodeRefinementPacked(*target, reference, 0, 0, region.params, contexts, decoder);
  return kOk;
}

}  // namespace

int jb2DecodeRABParams(JB2File& file, DataSource& source, RefinementParams& params) {
  // Only template 0 has adaptive pixels in the stream. Reading nothing for template 1 has to agree
  // with the header size worked out in jb2DecodeGenRefReg.
  if (params.template_id != 0) {
    params.at_x = {};
    params.at_y = {};
    return kOk;
  }
  for (int i = 0; i < 2; ++i) {
    int8_t x = 0, y = 0;
    JB2_TRY(file.reporter, "jb2DecodeRABParams()", source.ReadI8(&x));
    JB2_TRY(file.reporter, "jb2DecodeRABParams()", source.ReadI8(&y));
    params.at_x[i] = x;
    params.at_y[i] = y;
  }
  return kOk;
}

// Parses without decoding pixels: the coded bytes are kept in the record until a render function
// asks for them. The region is moved into `segment.data` only at the end, so a failure leaves that
// field as it was.
int jb2DecodeGenRefReg(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  JB2_TRY(file.reporter, kDecode, file.RefuseArith(true, kDecode));
  // An intermediate refinement has no page to fall back on, so it needs exactly one reference; an
  // immediate one may have none and then refines the page.
  if (segment.type == kIntermediateRefinement && referred.size() != 1) {
    return file.Fail(kBadStream, kDecode, "intermediate refinement refers to != 1 segments");
  }
  if (referred.size() > 1) return file.Fail(kBadStream, kDecode, "immediate refinement refers to != (0,1) segments");
  RefinementRegion region;
  if (!referred.empty()) {
    if (!IsIntermediateRegion(referred[0]->type)) {
      return file.Fail(kBadStream, kDecode, "refinement refers to non-intermediate region segment");
    }
    region.reference = referred[0];
  }
  JB2_TRY(file.reporter, kDecode, jb2DecodeRegSegment(file, source, &segment.region));
  // The comparison covers the operator as well as size and position. Equal sizes are what let the
  // two bitmaps be lined up at offset 0, 0.
  if (region.reference != nullptr && !(region.reference->region == segment.region)) {
    return file.Fail(kBadStream, kDecode, "refinement segment doesn't match segment it's refining");
  }
  if (!Bitmap::Fits(segment.region.width, segment.region.height)) {
    return file.Fail(kBadStream, kDecode, "refinement region too large");
  }
  uint8_t flags = 0;
  JB2_TRY(file.reporter, kDecode, source.GetByte(&flags));
  region.params.template_id = flags & kRefinementTemplate;
  region.params.typical_prediction = flags & kRefinementTypical;
  JB2_TRY(file.reporter, kDecode, jb2DecodeRABParams(file, source, region.params));
  const uint32_t header_bytes = kHeaderBytes + (region.params.template_id == 0 ? kAdaptiveBytes : 0);
  // Must come before the subtraction, which is unsigned and would wrap for a length of 10. With
  // template 0, a length of 100 leaves 78 coded bytes.
  if (segment.data_length == kUnknownLength || segment.data_length < header_bytes) {
    return file.Fail(kShortData, kDecode, "bad data length");
  }
  const uint32_t size = segment.data_length - header_bytes;
  JB2_TRY(file.reporter, kDecode, source.ReadBytes(size, &region.coded));
  segment.data = std::move(region);
  return kOk;
}

// A reference may itself be a refinement, so this can recurse through jb2RenderRegion down a
// chain. The `rendered` flag makes each link decode once, and it is set only when the bitmap is in
// place.
int jb2RenderGenRefReg(JB2File& file, Segment& segment) {
  if (segment.rendered) return kOk;
  Segment* reference = std::get<RefinementRegion>(segment.data).reference;
  if (reference == nullptr) return file.Fail(kBadStream, kRender, "refinement of the page has no bitmap of its own");
  JB2_TRY(file.reporter, kRender, jb2RenderRegion(file, *reference));
  Bitmap target;
  JB2_TRY(file.reporter, kRender, DecodeCodedBitmap(file, segment, reference->bitmap, &target));
  segment.bitmap = std::move(target);
  segment.rendered = true;
  return kOk;
}

int jb2RenderGenRefRegIntoPage(JB2File& file, Segment& segment, Bitmap& page) {
  constexpr std::string_view kWhere = "jb2RenderGenRefRegIntoPage()";
  if (std::get<RefinementRegion>(segment.data).reference != nullptr) {
    JB2_TRY(file.reporter, kWhere, jb2RenderGenRefReg(file, segment));
    DgpBlat_blitPackedOp(page, segment.bitmap, segment.region.x, segment.region.y, RasterOpOf(segment.region.op));
    return kOk;
  }
  if (segment.region.op != CombinationOperator::kReplace) {
    return file.Fail(kBadStream, kWhere, "refinement segment applying to page needs REPLACE");
  }
  Bitmap reference;
  JB2_TRY(file.reporter, kWhere, Bitmap::Create(segment.region.width, segment.region.height, &reference));
  // The negative offset brings the region's corner to 0, 0: with x = 100, page column 100 lands in
  // column 0. The coordinates are widened first because negating an unsigned 32-bit value would
  // wrap.
  DgpBlat_blitPackedOp(reference, page, -int64_t{segment.region.x}, -int64_t{segment.region.y}, RasterOp::kOr);
  Bitmap target;
  JB2_TRY(file.reporter, kWhere, DecodeCodedBitmap(file, segment, reference, &target));
  // The page is written only after decoding has succeeded, and by copy, since the old pixels
  // already had their say as the reference.
  DgpBlat_blitPackedOp(page, target, segment.region.x, segment.region.y, RasterOp::kCopy);
  return kOk;
}

}  // namespace velmora::jbig2
