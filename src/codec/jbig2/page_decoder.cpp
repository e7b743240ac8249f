#include "codec/jbig2/page_decoder.h"

#include <unordered_map>

namespace velmora::jbig2 {
namespace {

constexpr std::string_view kWhere = "CCJBIG2::decompress_init";

bool OnRequestedPage(const Segment& segment, const PageRequest& request) {
  return segment.page == 0 || segment.page == request.page;
}

// Whether a later segment may take this one as its input.
bool MayBeReferredTo(uint8_t type) {
  return type == kSymbolDictionary || type == kPatternDictionary || type == kTables || IsIntermediateRegion(type);
}

// A sequential stream does not say which segments come later. Encoders clear the retention bits of dictionaries that
// later regions still use, so every segment that may be referred to stays to the end of the page.
bool KeepInSequence(const Segment& segment) { return segment.retain || MayBeReferredTo(segment.type); }

// For each segment that a decoded segment of the page refers to, the position of the last one that does: with every
// header at hand, a segment is kept as long as it is needed and no longer, whatever its retention bits say.
std::unordered_map<uint32_t, size_t> LastReferrers(const std::vector<std::unique_ptr<Segment>>& headers,
                                                   const PageRequest& request) {
  std::unordered_map<uint32_t, size_t> last;
  for (size_t position = 0; position < headers.size(); ++position) {
    if (!OnRequestedPage(*headers[position], request)) continue;
    for (const uint32_t number : headers[position]->referred) last[number] = position;
  }
  return last;
}

}  // namespace

int PageDecoder::Decode(DataSource& source, const PageRequest& request) {
  if (request.max_width != 0 && request.max_height != 0) {
    file_.most_region_pixels = uint64_t{request.max_width} * request.max_height;
  }
  // Segments of no page, which come before the first, are held to the largest page.
  file_.LimitPixelsToPage();
  if (request.sequential) {
    // A stream may stop cleanly between segments; a header that it cuts short is damage.
    while (!page_done_ && !source.AtEnd()) {
      auto segment = std::make_unique<Segment>();
      JB2_TRY(file_.reporter, kWhere, jb2DecodeSegmentHeader(file_, source, segment.get()));
      if (segment->type == kEndOfFile) break;
      if (!OnRequestedPage(*segment, request)) {
        if (segment->data_length == kUnknownLength)
          return file_.Fail(kBadStream, kWhere, "open length on another page");
        JB2_TRY(file_.reporter, kWhere, source.Skip(segment->data_length));
        continue;
      }
      JB2_TRY(file_.reporter, kWhere, DecodeOne(source, *segment, request));
      const bool keep = KeepInSequence(*segment);
      Retire(std::move(segment), keep);
    }
  } else {
    std::vector<std::unique_ptr<Segment>> headers;
    for (;;) {
      auto segment = std::make_unique<Segment>();
      JB2_TRY(file_.reporter, kWhere, jb2DecodeSegmentHeader(file_, source, segment.get()));
      const bool last = segment->type == kEndOfFile;
      if (segment->data_length == kUnknownLength) return file_.Fail(kBadStream, kWhere, "open length in random access");
      headers.push_back(std::move(segment));
      if (last) break;
    }
    const std::unordered_map<uint32_t, size_t> last_referrer = LastReferrers(headers, request);
    for (size_t position = 0; position < headers.size() && !page_done_; ++position) {
      std::unique_ptr<Segment>& segment = headers[position];
      if (!OnRequestedPage(*segment, request)) {
        JB2_TRY(file_.reporter, kWhere, source.Skip(segment->data_length));
        continue;
      }
      JB2_TRY(file_.reporter, kWhere, DecodeOne(source, *segment, request));
      // What this segment was the last to refer to is no longer needed.
      for (const uint32_t number : segment->referred) {
        if (last_referrer.at(number) == position) retained_.erase(number);
      }
      const auto later = last_referrer.find(segment->number);
      const bool keep = later != last_referrer.end() && later->second > position;
      Retire(std::move(segment), keep);
    }
  }
  // Dictionaries and intermediate regions serve only the page's assembly, and may be far larger than the page.
  retained_.clear();
  if (!have_page_) return file_.Fail(kBadStream, kWhere, "no page information for the page");
  if (unknown_height_ && !page_done_) JB2_TRY(file_.reporter, kWhere, FinishPage());
  return kOk;
}

int PageDecoder::DecodeOne(DataSource& source, Segment& segment, const PageRequest& request) {
  const bool known_length = segment.data_length != kUnknownLength;
  if (known_length) source.SetLimit(segment.data_length);
  const uint64_t start = source.Consumed();
  file_.allow_arith = request.allow_arith;
  std::vector<Segment*> referred;
  if (jb2MarshalSegments(segment, retained_, &referred) != kOk) {
    source.ClearLimit();
    return file_.Fail(kMissing, kWhere, "couldn't locate segment on active list");
  }
  int result = jb2DecodeSegment(file_, source, segment, referred);
  if (result == kOk && known_length) {
    // Bytes that a decoder left, such as the end marker of arithmetic data, are passed over.
    const uint64_t used = source.Consumed() - start;
    if (used < segment.data_length) result = source.Skip(segment.data_length - used);
  }
  source.ClearLimit();
  if (result != kOk) return result;
  if (segment.type == kPageInformation) return HandlePageInfo(segment, request);
  if (segment.type == kEndOfStripe) return HandleEndOfStripe(segment);
  if (segment.type == kEndOfPage && have_page_) {
    page_done_ = true;
    return unknown_height_ ? FinishPage() : kOk;
  }
  if (IsRegion(segment.type)) return HandleRegion(segment);
  return kOk;
}

int PageDecoder::HandlePageInfo(const Segment& segment, const PageRequest& request) {
  if (have_page_) return file_.Fail(kBadStream, kWhere, "second page information");
  info_ = std::get<PageInfo>(segment.data);
  const auto beyond = [](uint32_t length, uint32_t most) { return most != 0 && length > most; };
  if (beyond(info_.width, request.max_width) ||
      (info_.height != kUnknownHeight && beyond(info_.height, request.max_height))) {
    return file_.Fail(kBadStream, kWhere, "page beyond the size limits");
  }
  have_page_ = true;
  unknown_height_ = info_.height == kUnknownHeight;
  if (unknown_height_) {
    if (!info_.striped) return file_.Fail(kBadStream, kWhere, "page of unknown height is not striped");
    file_.most_region_pixels = uint64_t{info_.width} * (request.max_height ? request.max_height : UINT32_MAX);
    file_.LimitPixelsToPage();
    return Bitmap::Fits(info_.width, 1) ? kOk : file_.Fail(kBadStream, kWhere, "page too large");
  }
  if (!Bitmap::Fits(info_.width, info_.height)) return file_.Fail(kBadStream, kWhere, "page too large");
  file_.most_region_pixels = uint64_t{info_.width} * info_.height;
  file_.LimitPixelsToPage();
  JB2_TRY(file_.reporter, kWhere, Bitmap::Create(info_.width, info_.height, &page_));
  if (info_.default_pixel) page_.FillOnes();
  return kOk;
}

int PageDecoder::HandleEndOfStripe(const Segment& segment) {
  if (!have_page_ || !info_.striped) return file_.Fail(kBadStream, kWhere, "non-striped page has EOStripe segment");
  const uint32_t end_row = std::get<uint32_t>(segment.data);
  if (end_row < stripe_end_) return file_.Fail(kBadStream, kWhere, "stripe goes backwards");
  if (end_row > uint64_t{stripe_end_} + info_.max_stripe)
    return file_.Fail(kBadStream, kWhere, "stripe size is too large");
  if (uint64_t{end_row} + 1 < lowest_row_) {
    return file_.Fail(kBadStream, kWhere, "stripe doesn't include all regions within stripe");
  }
  stripe_end_ = end_row;
  stripe_started_ = true;
  return kOk;
}

int PageDecoder::HandleRegion(Segment& segment) {
  if (!have_page_) return file_.Fail(kBadStream, kWhere, "region before page information");
  if (IsIntermediateRegion(segment.type)) {
    if (!info_.auxiliary_buffers) {
      return file_.Fail(kBadStream, kWhere, "intermediate region on a page that can't have aux buffers");
    }
    // Rendered now, while what it refers to is still at hand.
    return jb2RenderRegion(file_, segment);
  }
  if (!info_.op_overridden && segment.region.op != info_.default_op) {
    return file_.Fail(kBadStream, kWhere, "region combination operator doesn't match page combination operator");
  }
  if (info_.striped) {
    if (IsRefinementRegion(segment.type)) {
      return file_.Fail(kInvalidParameter, kWhere, "unimplemented combo of refinement and striping");
    }
    // A region may start on the last row of the stripe before and reach the maximum stripe size below it.
    const uint64_t bottom = uint64_t{segment.region.y} + segment.region.height;
    if (segment.region.y < stripe_end_) return file_.Fail(kBadStream, kWhere, "region goes into previous stripe");
    if (bottom > uint64_t{stripe_end_} + info_.max_stripe + 1) {
      return file_.Fail(kBadStream, kWhere, "region makes stripe too high");
    }
    lowest_row_ = std::max(lowest_row_, bottom);
  }
  if (unknown_height_) {
    JB2_TRY(file_.reporter, kWhere, jb2RenderRegion(file_, segment));
    if (uint64_t{segment.region.x} + segment.region.width > info_.width) {
      return file_.Fail(kBadStream, kWhere, "region extends off page");
    }
    stripes_.push_back({std::move(segment.bitmap), segment.region});
    segment.rendered = false;
    return kOk;
  }
  return jb2RenderRegionIntoPage(file_, segment, page_);
}

int PageDecoder::FinishPage() {
  unknown_height_ = false;
  const uint64_t height = stripe_started_ ? uint64_t{stripe_end_} + 1 : 0;
  if (!Bitmap::Fits(info_.width, height)) return file_.Fail(kBadStream, kWhere, "page too large");
  JB2_TRY(file_.reporter, kWhere, Bitmap::Create(info_.width, height, &page_));
  info_.height = static_cast<uint32_t>(height);
  if (info_.default_pixel) page_.FillOnes();
  for (const Stripe& stripe : stripes_) {
    DgpBlat_blitPackedOp(page_, stripe.bitmap, stripe.region.x, stripe.region.y, RasterOpOf(stripe.region.op));
  }
  stripes_.clear();
  return kOk;
}

void PageDecoder::Retire(std::unique_ptr<Segment> segment, bool keep) {
  if (keep) {
    const uint32_t number = segment->number;
    retained_.insert_or_assign(number, std::move(segment));
  }
}

}  // namespace velmora::jbig2
