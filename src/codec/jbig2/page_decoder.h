// Reads a JBIG2 stream up to the end of one page and assembles that page from its regions.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {

struct PageRequest {
  uint32_t page = 1;        // the page association of the wanted page
  bool sequential = true;   // else all headers come first
  bool allow_arith = true;  // arithmetic-coded segments are refused unless allowed
  uint32_t max_width = 0;   // larger pages are refused before anything is made for them; 0: no limit
  uint32_t max_height = 0;
};

// The outcome of reading a stream, beyond its code.
enum class PageFailure { kNone, kNotAllowed, kOther };

class PageDecoder {
 public:
  explicit PageDecoder(Reporter reporter = {}) { file_.reporter = std::move(reporter); }

  // kOk when the page was found and assembled. kNotSupported when the stream needs arithmetic coding that is not
  // allowed.
  [[nodiscard]] int Decode(DataSource& source, const PageRequest& request);

  const Bitmap& Page() const { return page_; }
  // False when the stream stopped between segments before the page's end-of-page segment.
  bool PageEnded() const { return page_done_; }
  const PageInfo& Info() const { return info_; }

 private:
  int DecodeOne(DataSource& source, Segment& segment, const PageRequest& request);
  int HandleRegion(Segment& segment);
  int HandlePageInfo(const Segment& segment, const PageRequest& request);
  int HandleEndOfStripe(const Segment& segment);
  int FinishPage();
  void Retire(std::unique_ptr<Segment> segment, bool keep);

  JB2File file_;
  RetainedSegments retained_;
  Bitmap page_;
  PageInfo info_;
  bool have_page_ = false;
  bool page_done_ = false;
  bool unknown_height_ = false;
  uint32_t stripe_end_ = 0;  // the last row of the stripe so far, above which regions may not start
  bool stripe_started_ = false;
  uint64_t lowest_row_ = 0;  // reached by a region of the stripe
  struct Stripe {
    Bitmap bitmap;
    RegionInfo region;
  };
  std::vector<Stripe> stripes_;
};

}  // namespace velmora::jbig2
