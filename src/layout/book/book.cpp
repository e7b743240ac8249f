// A book spread shows two pages side by side. Its gutter is a tall stretch of columns that the zones leave free: dark
// where the binding casts a shadow, white where it does not. The cut goes through its middle.
#include "layout/book/book.h"

#include <algorithm>
#include <optional>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/segment/segmentation.h"
#include "page/coordinates/twips.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// The sweep goes through all rectangles at each edge, so its work grows with the square of their
// number.
constexpr int kMostZones = 4096;
constexpr int kBesideContent = 200;     // pixels searched beside content that leaves one half empty
constexpr int kFallbackCandidate = 15;  // pixels right of the last zone
constexpr int kPageMargin = 20;         // pixels added to the learned page width beyond the content
// Differs from 0, which lets ImgCutInTwo learn the size from a spread.
constexpr int kNoSize = -1;             // a book-size setting that fixes no size
constexpr unsigned kWholePageFast = kFastWithoutOrder | kFastWithoutColumns;

// Rounds to the nearest pixel: 12240 twips at 300 dpi are 2550. Zero and negative settings,
// kNoSize among them, give 0, which the analysis reads as an unknown size.
int ToPixels(int twips, int resolution) { return twips <= 0 ? 0 : (twips * resolution + 720) / kTwipsPerInch; }

struct ZoneRect {
  RECT rect;
  ZONETYPE type;
  FILLINGMETHOD fm;
};

// The left or right edge of a rectangle; `rect` is its index in the list of rectangles.
struct Event {
  int x;
  int rect;
  bool starts;
};

// A stretch of columns where the gutter may lie, with how much of the height the zones cover there.
struct Candidate {
  // Both ends belong to the stretch.
  int from, to;
  double coverage;
  // An end before the start means that no band was found, and ChooseCut passes over it.
  int start = 0, end = -1;  // the band that profiling found
  int klass = 0;
};

// A class is the kind of band plus 0, 2 or 4 for the coverage, and lower is better. A white band
// at coverage 0.09 is 1 + 2 = 3, a dark one at 0.15 is 0 + 4 = 4.
enum BandClass { kDarkBand = 0, kWhiteBand = 1, kNoBand = 6, kWeakest = 5 };

// A failed segmentation counts as no lines and leaves `clutter` as the caller set it.
int LinesIn(const CImage& image, const RECT& rect, bool measure_clutter, int* clutter = nullptr) {
  Segmentation found;
  if (Failed(DecompSegment(image, &rect, {.exclude_border_objects = true, .measure_clutter = measure_clutter}, found)))
    return 0;
  if (clutter) *clutter = found.clutter;
  return static_cast<int>(found.segments.size());
}

// One analysis of one set of zones. Pass 0 works on the fast decomposition and checks text zones
// against the image; pass 1 takes the rebuilt zones as they are. The caller must hold a read lock
// on the image, since Profile reads its rows directly.
class SpreadAnalysis {
 public:
  SpreadAnalysis(const CImage& image, std::vector<ZoneRect> rects, int pass)
      : image_(image), rects_(std::move(rects)), pass_(pass), w_(image.Width()), h_(image.Height()) {
    for (int i = 0; i < std::ssize(rects_); ++i) {
      const RECT& r = rects_[i].rect;
      // Only the text of the default filling method parts the leaves: a zone of some other print is no page's text.
      if (rects_[i].type == ZT_GRAPHIC || rects_[i].fm != FM_DEFAULT || (r.top < 0 && r.bottom < 0)) continue;
      events_.push_back({r.left, i, true});
      events_.push_back({r.right, i, false});
    }
    std::ranges::stable_sort(events_, {}, &Event::x);
  }

  CUT_INFO Run() {
    // A negative x means that there is no cut.
    CUT_INFO cut = {-1, -1, -1, -1, -1};
    if (events_.empty()) return cut;
    // The order matters: the search range needs the content and the book's size, the candidates
    // need the content, and the choice needs profiled candidates and the range.
    FindContent();
    width_setting_ = sts_ImgBookSizeX;
    book_width_ = ToPixels(width_setting_, image_.GetResolution().cx);
    book_height_ = ToPixels(sts_ImgBookSizeY, image_.GetResolution().cy);
    SetSearchRange();
    FindCandidates();
    for (Candidate& candidate : candidates_) Profile(candidate);
    cut.x = ChooseCut();
    cut.info = CUT_BOTH_PAGES;
    if (cut.x >= 0) JudgeHalves(cut);
    const bool upright = w_ < h_;
    // An upright image with content taller than two thirds of its width is taken for a single
    // page, unless a width is set. With content 1500 wide, a height above 1000 discards the cut.
    if (width_setting_ == 0 && upright && 3 * Height(content_) > 2 * Width(content_)) cut.x = -1;
    // ImgCutInTwo learns the page width from these edges, and uses the resolution to scale them to
    // another image.
    cut.first_x = content_.left;
    cut.last_x = content_.right;
    cut.resolution = image_.GetResolution().cx;
    return cut;
  }

 private:
  // Pictures always count. In pass 0 a text zone in which no line is found does not, so that it
  // cannot stretch the content.
  void FindContent() {
    content_ = kInvertedRect;
    for (const ZoneRect& zone : rects_) {
      const bool counts = pass_ == 1 || zone.type == ZT_GRAPHIC || LinesIn(image_, Clipped(zone.rect), false) > 0;
      if (counts) content_ = BoundingBox(content_, zone.rect);
    }
    if (content_.left > content_.right) content_ = {0, 0, 0, 0};
  }

  RECT Clipped(const RECT& rect) const { return Intersection(rect, image_.Bounds()); }

  void SetSearchRange() {
    // With no size known the cut should fall in the middle third.
    range_ = {w_ / 3, 2 * w_ / 3};
    if (book_width_ == 0 && book_height_ == 0) return;
    // Both pages together must cover the content. With content from 100 to 2900 and pages 1500
    // wide, the cut may lie from 1400 to 1600. Pages too narrow to cover it fall back to the
    // middle third.
    if (content_.right - book_width_ < content_.left + book_width_) {
      range_ = {content_.right - book_width_, content_.left + book_width_};
    } else {
      range_ = {w_ / 3, 2 * (w_ / 3)};
    }
  }

  void FindCandidates() {
    if (content_.left > 0.4 * w_) {
      int from = content_.left - kBesideContent;
      if (book_width_ == 0 && book_height_ == 0) {
        // m is where the cut would give the right page equal margins, but no less than the middle
        // of the image. If that lies left of the default window's centre, the window grows until m
        // is its centre: with a width of 3000 and content from 1800 to 2800, m is 1600 and the
        // window runs from 1400 to 1800.
        const int m = std::max(content_.right - w_ + content_.left, w_ / 2);
        if (m < (2 * content_.left - kBesideContent) / 2) from = 2 * m - content_.left;
      }
      Add({from, content_.left, 0});
    } else if (content_.right < 0.6 * w_) {
      Add({content_.right, content_.right + kBesideContent, 0});
    } else {
      SweepCoverage();
    }
  }

  // A candidate never leaves the image.
  void Add(Candidate candidate) {
    candidate.from = std::clamp(candidate.from, 0, w_ - 1);
    candidate.to = std::clamp(candidate.to, 0, w_ - 1);
    if (candidate.from <= candidate.to) candidates_.push_back(candidate);
  }

  // Between two neighbouring edges the same rectangles are active, so one sum of heights describes
  // the whole stretch. Overlapping rectangles count twice. Pictures have no events and never cover
  // anything here.
  void SweepCoverage() {
    std::vector<bool> active(rects_.size(), false);
    std::vector<Candidate> found;
    for (size_t e = 0; e + 1 < events_.size(); ++e) {
      active[events_[e].rect] = events_[e].starts;
      int covered = 0;
      for (size_t r = 0; r < rects_.size(); ++r) {
        if (active[r]) covered += Height(rects_[r].rect);
      }
      // With a height of 2000, a heading less than 180 tall gives 0.09 and one less than 300 gives
      // 0.15; anything taller rules the stretch out.
      const std::optional<double> weight = covered == 0          ? 0.0
                                           : covered < 0.09 * h_ ? std::optional(0.09)
                                           : covered < 0.15 * h_ ? std::optional(0.15)
                                                                 : std::nullopt;
      if (!weight) continue;
      const int from = events_[e].x, to = events_[e + 1].x;
      // Joins neighbours of equal weight, which would otherwise split one gutter at each zone
      // edge.
      if (!found.empty() && found.back().to == from && found.back().coverage == *weight) {
        found.back().to = to;
      } else {
        found.push_back({from, to, *weight});
      }
    }
    for (Candidate& candidate : found) {
      // Only the middle half of the image is of interest: at a width of 3000, stretches are
      // clipped to 750 and 2250.
      if (candidate.to < w_ / 4 || candidate.from > 3 * w_ / 4) continue;
      candidate.from = std::max(candidate.from, w_ / 4);
      candidate.to = std::min(candidate.to, 3 * w_ / 4);
      Add(candidate);
    }
    // Nothing was free between the zones, but they end early enough for a cut just right of them.
    if (candidates_.empty() && events_.back().x < 3 * w_ / 4) {
      Add({events_.back().x, events_.back().x + kFallbackCandidate, 0});
    }
  }

  // The longest band of columns that are nearly all dark, or else nearly all white, between the content's top and
  // bottom.
  void Profile(Candidate& candidate) const {
    // The rows are cut to multiples of 8 while the span keeps the content's full height, so rows
    // dropped at the bottom count as white.
    const int top = std::max(8 * (content_.top / 8), 0), bottom = std::min(8 * (content_.bottom / 8), h_);
    const int span = content_.bottom - content_.top;
    const int threshold = static_cast<int>(0.9 * span);
    std::vector<int> black, white;
    for (int x = candidate.from; x <= candidate.to; ++x) {
      int ink = 0;
      // The leftmost pixel of a byte is its highest bit.
      for (int y = top; y < bottom; ++y) ink += (image_.Row(y)[x / 8] & 0x80 >> x % 8) != 0;
      black.push_back(ink);
      white.push_back(span - ink);
    }
    // Coverage 0, 0.09 and 0.15 become 0, 2 and 4, which leaves room for the dark and white kinds
    // in between.
    const int weight_class = candidate.coverage == 0 ? 0 : candidate.coverage < 0.1 ? 2 : 4;
    // A dark band wins even if a white one would be longer.
    if (const auto band = LongestBand(black, threshold)) {
      candidate.start = candidate.from + band->first, candidate.end = candidate.from + band->second;
      candidate.klass = kDarkBand + weight_class;
    } else if (const auto white_band = LongestBand(white, threshold)) {
      candidate.start = candidate.from + white_band->first, candidate.end = candidate.from + white_band->second;
      candidate.klass = kWhiteBand + weight_class;
    } else {
      candidate.klass = kNoBand;
    }
  }

  // The longest stretch that starts above the threshold and stays at or above it, the later one on a tie.
  static std::optional<std::pair<int, int>> LongestBand(const std::vector<int>& profile, int threshold) {
    std::optional<std::pair<int, int>> best;
    const int last = static_cast<int>(profile.size()) - 1;
    for (int x = 0; x < last; ++x) {
      if (profile[x] <= threshold) continue;
      int end = x;
      while (end + 1 < last && profile[end + 1] >= threshold) ++end;
      if (!best || end - x >= best->second - best->first) best = {x, end};
      // Goes on after this stretch, as a later start inside it could only give a shorter one.
      x = end;
    }
    return best;
  }

  int ChooseCut() const {
    int best = kNoBand;
    for (const Candidate& candidate : candidates_) best = std::min(best, candidate.klass);
    // Without any band the best class would be kNoBand, and candidates that have none would match
    // it. Lowered to kWeakest, it matches none of them and the result is -1.
    best = std::min<int>(best, kWeakest);
    // Bands that overlap the search range come first, and the cut is the middle of the overlap.
    // Only if none gives a cut may it lie elsewhere.
    for (const bool within_range : {true, false}) {
      int cut = -1, widest = -1;
      for (const Candidate& candidate : candidates_) {
        if (candidate.klass != best || candidate.end < candidate.start) continue;
        const int width = candidate.end - candidate.start;
        if (width <= widest) continue;
        const bool weak = best == 4 || best == kWeakest;
        // In the weakest classes zones still cover a good part of the height, so a band that holds
        // a text line over the image's full height is refused.
        if (weak && LinesIn(image_, Clipped({candidate.start, 0, candidate.end + 1, h_}), false) > 0) continue;
        int lower = candidate.start, upper = candidate.end;
        if (within_range) {
          lower = std::max(lower, range_.first);
          upper = std::min(upper, range_.second);
          if (lower > upper) continue;
        }
        cut = (lower + upper) / 2;
        // The full width of the band is compared, not the part within the range.
        widest = width;
      }
      if (cut >= 0) return cut;
    }
    return -1;
  }

  // A half with hardly any zone area is empty, and the cut moves to the middle when the book's size is unknown.
  void JudgeHalves(CUT_INFO& cut) const {
    int64_t left_area = 0, left_text = 0, right_area = 0, right_text = 0;
    for (const ZoneRect& zone : rects_) {
      if (!Contains(content_, zone.rect)) continue;
      RECT rect = zone.rect;
      rect.top = std::max(rect.top, 0);
      rect.bottom = std::min(rect.bottom, h_);
      // A zone that straddles the cut is shared out between the halves.
      const RECT left = {std::max(rect.left, 0), rect.top, std::min(rect.right, cut.x), rect.bottom};
      const RECT right = {std::max(rect.left, cut.x), rect.top, std::min(rect.right, w_), rect.bottom};
      if (zone.type == ZT_GRAPHIC) {
        const bool at_edge = rect.bottom >= h_ || rect.left == 0 || rect.top == 0 || rect.right == cut.x;
        // A picture that touches the image's edge, or ends at the cut, counts only if it fills
        // more than a quarter of the image.
        if (at_edge && 4 * Area(rect) <= int64_t{w_} * h_) continue;
        left_area += Area(left), right_area += Area(right);
        continue;
      }
      if (zone.type == ZT_FLOW && pass_ == 0) {
        // Starts at 1 so that a failed segmentation cannot pass for a clean zone.
        int clutter = 1;
        const int lines = LinesIn(image_, Clipped(rect), true, &clutter);
        constexpr int kManyLines = 5;
        // A text zone of the fast pass needs five lines, or at least one and no clutter at all.
        if (lines < kManyLines && !(lines >= 1 && clutter == 0)) continue;
      }
      left_area += Area(left), left_text += Area(left);
      right_area += Area(right), right_text += Area(right);
    }
    // The area left of the cut. For a cut at 1500 and a height of 2000 it is 3000000, and the left
    // half is empty with less than 450000 of zones and less than 15000 of text.
    const double a = double{1} * h_ * cut.x;
    if (0.15 * a > left_area && 0.005 * a > left_text) {
      cut.info = CUT_SECOND_PAGE;
      // The cut moves only towards the empty half, so the page that is kept can grow but not
      // shrink.
      if (width_setting_ == 0 && cut.x > w_ / 2) cut.x = w_ / 2;
    } else if (0.1 * a > right_area && 0.005 * a > right_text) {
      cut.info = CUT_FIRST_PAGE;
      if (width_setting_ == 0 && cut.x < w_ / 2) cut.x = w_ / 2;
    }
  }

  const CImage& image_;
  std::vector<ZoneRect> rects_;
  const int pass_, w_, h_;
  std::vector<Event> events_;
  std::vector<Candidate> candidates_;
  RECT content_{};
  int width_setting_ = 0, book_width_ = 0, book_height_ = 0;
  // The first and last column at which the cut is preferred.
  std::pair<int, int> range_{};
};

// A zone made of several rectangles gives one entry for each, so that its gaps stay free in the
// sweep.
std::vector<ZoneRect> RectsOfZones(const CPage& page) {
  std::vector<ZoneRect> rects;
  for (const auto& zone : page.OCRZones()) {
    for (const RECT& rect : zone->Rects()) rects.push_back({rect, zone->type, zone->fm});
  }
  return rects;
}

// Deletes from the end, so that no remaining zone changes its index.
void DropOCRZones(CPage& page) {
  while (page.OCRZoneCount() > 0) page.DeleteOCRZone(page.OCRZoneCount() - 1);
}

void DropUserZones(CPage& page) {
  while (page.UserZoneCount() > 0) page.DeleteUserZone(page.UserZoneCount() - 1);
}

RECERR AnalysePass(CPage& page, int pass, CUT_INFO& cut) {
  const bool has_flow = std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return zone->type == ZT_FLOW; });
  // The cut stays as the caller set it. If this happens in pass 0, RebuildZones has no fast text
  // to compare with, so pass 1 ends without a cut too.
  if (!has_flow) {
    DropOCRZones(page);
    return REC_OK;
  }
  const CImage* image = page.GetImage(II_BW);
  if (!image || page.OCRZoneCount() > kMostZones) {
    DropOCRZones(page);
    return SetError(API_PARAMETER_ERR);
  }
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  cut = SpreadAnalysis(*image, RectsOfZones(page), pass).Run();
  // After pass 0 the zones stay, because RebuildZones starts from them.
  if (pass == 1) DropOCRZones(page);
  return REC_OK;
}

CZone ZoneOf(const RECT& rect, ZONETYPE type) {
  CZone zone;
  zone.rect = rect;
  zone.type = type;
  return zone;
}

// The text blocks of the full decomposition that lie in the fast one's text, with the boxes of the fast one's pictures.
RECERR RebuildZones(CPage& page) {
  DropUserZones(page);
  // The fast zones are copied before they are dropped, as the full decomposition puts its own in
  // their place.
  const std::vector<ZoneRect> fast = RectsOfZones(page);
  std::vector<RECT> pictures;
  for (const auto& zone : page.OCRZones()) {
    if (zone->type == ZT_GRAPHIC) pictures.push_back(zone->rect);
  }
  DropOCRZones(page);
  DecompLayout layout;
  RETURN_IF_FAILED(DecompLegacy(&page, 0, layout, 0));
  std::vector<RECT> blocks;
  for (const auto& zone : page.OCRZones()) {
    if (zone->type != ZT_GRAPHIC) blocks.push_back(zone->rect);
  }
  DropOCRZones(page);
  std::vector<CZone> kept;
  // When the full decomposition finds no text, the fast zones return, with each rectangle as a
  // zone of its own.
  if (blocks.empty()) {
    for (const ZoneRect& rect : fast) kept.push_back(ZoneOf(rect.rect, rect.type));
  } else {
    for (const RECT& block : blocks) {
      // Touching any text rectangle of the fast pass is enough to keep a block.
      const bool in_text = std::ranges::any_of(fast, [&](const ZoneRect& rect) {
        return rect.type != ZT_GRAPHIC && !IsEmpty(Intersection(block, rect.rect));
      });
      if (in_text) kept.push_back(ZoneOf(block, ZT_FLOW));
    }
    for (const RECT& picture : pictures) kept.push_back(ZoneOf(picture, ZT_GRAPHIC));
  }
  for (const CZone& zone : kept) {
    if (!page.InsertOCRZone(page.OCRZoneCount(), zone)) return LastError();
  }
  return REC_OK;
}

// The settings of the book's size and the page size that they give at a resolution.
struct BookSize {
  int width_setting, height_setting;
  // Only with both settings at kNoSize do the pages keep the sizes that the cut gives them.
  bool IsFree() const { return width_setting == kNoSize && height_setting == kNoSize; }
};

RECERR CopyArea(const CImage& source, const RECT& area, ImagePtr& page) {
  page = std::make_unique<CImage>();
  if (!page->GetImageArea(&source, &area)) return page.reset(), GetImgErrorCode();
  // Palette pages leave in full colour.
  if (source.IsPalette()) {
    auto colour = std::make_unique<CImage>();
    if (!colour->ConvertImageArea(page.get(), 24)) return page.reset(), GetImgErrorCode();
    page = std::move(colour);
  }
  return REC_OK;
}

// A page of the book's size, white where the spread gives it nothing.
RECERR SizedPage(const CImage& source, SIZE size, const RECT& from, POINT to, ImagePtr& page) {
  page = std::make_unique<CImage>();
  // A cleared 1-bit image is already white; other depths must be filled.
  const bool made = source.GetBitsPerPixel() == 1
                        ? page->CreateCleared(size, source.GetResolution(), 1)
                        : page->CreateWhite(size, source.GetResolution(), source.GetBitsPerPixel());
  if (!made) return page.reset(), GetImgErrorCode();
  // The pixels are copied as indexes, so the page needs the spread's own palette.
  if (source.IsPalette()) page->SetPalette(source.GetPaletteAddress());
  // The spread has nothing for this page, which stays blank.
  if (IsEmpty(from)) return REC_OK;
  const RECT target = RectOfSize(SizeOf(from), to);
  if (!page->nsW32_CopyRect(&target, &source, &from)) return page.reset(), GetImgErrorCode();
  return REC_OK;
}

}  // namespace

RECERR DetectBook(CPage& page, CUT_INFO& cut) {
  cut = {-1, -1, -1, -1, -1};
  // Returns with no cut and leaves the page's zones alone.
  if (sts_imgDeskew.As<IMG_DESKEW>() == DSK_3D && page.Has(PageFlag::k3DAnalysed)) return REC_OK;
  if (page.isTextualPdf() && !page.GetPreprocFlags(Preproc::kBackgroundHidden)) {
    // An existing black-and-white image was made before the flag was set; dropping it makes
    // CreateImage below build a new one.
    if (page.GetImage(II_BGLAYER)) page.DropImage(II_BW);
    page.SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kBackgroundHidden);
  }
  if (!page.CreateImage(II_BW)) return LastError();
  DropUserZones(page);
  DropOCRZones(page);
  RETURN_IF_FAILED(DecompLocateFast(&page, false, nullptr, kWholePageFast));
  RETURN_IF_FAILED(AnalysePass(page, 0, cut));
  if (cut.x >= 0) return REC_OK;
  // The fast zones gave no cut, so the slower, full decomposition gets a second try.
  RETURN_IF_FAILED(RebuildZones(page));
  return AnalysePass(page, 1, cut);
}

RECERR ImgCutInTwo(CUT_INFO cut, const CImage& image, std::unique_ptr<CImage>& left, std::unique_ptr<CImage>& right) {
  left.reset();
  right.reset();
  if (cut.x < 0) return REC_OK;
  if (cut.resolution <= 0) return SetError(API_PARAMETER_ERR, "resolution");
  const int resolution = image.GetResolution().cx;
  // The cut was measured at its own resolution: 1500 at 300 dpi becomes 1000 on an image of 200
  // dpi. The product is taken in 64 bits, as it may exceed an int.
  const auto scaled = [&](int value) { return static_cast<int>(int64_t{value} * resolution / cut.resolution); };
  const int x = std::clamp(scaled(cut.x), 0, image.Width());
  const int first = scaled(cut.first_x), last = scaled(cut.last_x);
  const int w = image.Width(), h = image.Height();
  const bool wants_left = cut.info != CUT_SECOND_PAGE, wants_right = cut.info != CUT_FIRST_PAGE;

  const BookSize size = {sts_ImgBookSizeX, sts_ImgBookSizeY};
  if (size.IsFree()) {
    if (wants_left) RETURN_IF_FAILED(CopyArea(image, {0, 0, x, h}, left));
    if (wants_right && Failed(CopyArea(image, {x, 0, w, h}, right))) {
      // The caller gets both of the wanted pages or neither.
      left.reset();
      return GetImgErrorCode();
    }
    return REC_OK;
  }
  if (size.width_setting == 0) {
    // The page must reach the content farthest from the cut. With a width of 3000, a cut at 1400
    // and content from 100 to 2900, that is 1500 + 20 = 1520, more than the narrower half of 1400.
    // The setting keeps it, so later spreads get pages of the same width.
    const int farthest = std::max({x - first, last - x, 0}) + kPageMargin;
    sts_ImgBookSizeX = ToTwips(std::max(std::min(w - x, x), farthest), resolution);
  }
  sts_ImgBookSizeY = ToTwips(h, image.GetResolution().cy);
  const SIZE page = {ToPixels(sts_ImgBookSizeX, resolution), ToPixels(sts_ImgBookSizeY, image.GetResolution().cy)};
  if (page.cx <= 0 || page.cy <= 0) return SetError(API_PARAMETER_ERR, "Kernel.Img.BookSize");
  const int rows = std::min<int>(page.cy, h);
  RECERR result = REC_OK;
  if (wants_left) {
    // The left page is aligned to the gutter: with a cut at 1400 and a page 1520 wide, columns 0
    // to 1400 land at 120 and the white strip is on the outer side.
    result = SizedPage(image, page, {std::max(x - page.cx, 0), 0, x, rows}, {std::max(page.cx - x, 0), 0}, left);
  }
  if (!Failed(result) && wants_right) {
    // The right page starts at the gutter, so its missing columns are white on the right.
    result = SizedPage(image, page, {x, 0, std::min(w, x + page.cx), rows}, {0, 0}, right);
  }
  if (Failed(result)) left.reset(), right.reset();
  return result;
}

// With both at 0 the next spread that is cut sets the size anew.
void ImgResetBookSize() {
  sts_ImgBookSizeX = 0;
  sts_ImgBookSizeY = 0;
}

}  // namespace velmora
