/*
 * Clears whatever lies outside the zones of one filling method, one image row at a time.
 * ImgClearInit collects the zones' rectangles into a RowMasker, which the caller owns until
 * ImgClearQuit deletes it. The masker counts the rows itself, so ImgClearLine must be called once
 * for each row, from the top down.
 */
#include "preprocess/lines/zone_masking.h"

#include "core/library_state.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "page/page_ref.h"
#include "page/zones/zone.h"

namespace velmora {

class RowMasker {
 public:
  RowMasker(std::vector<RECT> rects, const CImage& image)
      : rects_(std::move(rects)),
        bits_per_pixel_(image.GetBitsPerPixel()),
        row_bits_(8 * static_cast<int>(image.RowBytes())) {
    // FindGaps relies on this order to find the gaps in a single pass from left to right.
    std::ranges::sort(rects_, {}, &RECT::left);
    // There is at most one gap before each rectangle and one after the last, so FindGaps never has
    // to allocate.
    gaps_.reserve(rects_.size() + 1);
  }

  void ClearNext(uint8_t* row) {
    // The gaps stay the same until a rectangle starts or ends, so they are worked out only in
    // those rows and in the first.
    if (y_ == next_change_) FindGaps();
    for (const ClearSpan& gap : gaps_) ClearLineBits(gap, row);
    ++y_;
  }

 private:
  void FindGaps() {
    gaps_.clear();
    // Stays at this value once all rectangles have ended, and the remaining rows are cleared
    // whole.
    next_change_ = INT32_MAX;
    int covered = 0;
    for (const RECT& rect : rects_) {
      if (rect.bottom <= y_) continue;
      next_change_ = std::min(next_change_, rect.top > y_ ? rect.top : rect.bottom);
      if (rect.top > y_) continue;
      // With 1-bit pixels and rectangles from 10 to 20 and 15 to 40, the gaps are 0 to 10 and 40
      // to the row's end. The second rectangle starts before 20, so AddGap drops its empty gap.
      AddGap(covered, rect.left * bits_per_pixel_);
      covered = std::max(covered, rect.right * bits_per_pixel_);
    }
    // Runs to the end of the row's bytes, which includes any padding after the last pixel.
    AddGap(covered, row_bits_);
  }

  void AddGap(int start, int end) {
    if (start < end) InitClearLineMasks(gaps_.emplace_back(ClearSpan{.start = start, .end = end}));
  }

  std::vector<RECT> rects_;  // inside the image, by their left edges
  int bits_per_pixel_;
  int row_bits_;
  int y_ = 0;
  int next_change_ = 0;  // the next row in which a rectangle starts or ends
  std::vector<ClearSpan> gaps_;
};

RECERR ImgClearInit(HPAGE handle, IMAGEINDEX ii, FILLINGMETHOD method, RowMasker** masker) {
  constexpr size_t kMaxZones = 4096;
  *masker = nullptr;
  if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
  const CPageRef page(handle);
  if (!page) return PAGE_HANDLE_ERR;
  const CImage* image = page->GetImage(ii);
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  const ZoneVector& zones = page->TZones();
  if (zones.empty() || zones.size() > kMaxZones) return SetError(API_PARAMETER_ERR);
  try {
    std::vector<RECT> rects;
    for (const auto& zone : zones) {
      // If no zone has this method the list stays empty, and every row is cleared completely.
      if (zone->fm != method) continue;
      for (const RECT& rect : zone->Rects()) {
        if (IsOverlapRects(rect, image->Bounds())) rects.push_back(Intersection(rect, image->Bounds()));
      }
    }
    *masker = new RowMasker(std::move(rects), *image);
    return REC_OK;
  } catch (const std::bad_alloc&) {
    return SetError(MEM_NOMEMORY_ERR);
  }
}

RECERR ImgClearLine(RowMasker* masker, uint8_t* row) {
  masker->ClearNext(row);
  return REC_OK;
}

RECERR ImgClearQuit(RowMasker* masker) {
  delete masker;
  return REC_OK;
}

}  // namespace velmora
