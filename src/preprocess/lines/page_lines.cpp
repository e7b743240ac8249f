/*
 * Searches a page for horizontal and vertical rule lines and stores them in it. On the common path
 * LineSourceOf picks the image, a search fills arrays of RECLINE, and LinesToPageLines appends
 * these to the page. DecompSearchLinesEx does this on a temporary work page, and for a gray or
 * colour image it searches two binarizations side by side and lets NewVote and CheckMergedLines
 * settle the result. DecompSearchLinesForce searches a separately made image on a second page and
 * then fits the lines to the scale of the first.
 */
#include "preprocess/lines/page_lines.h"

#include "image/combine/bitmap_logic.h"
#include "image/convert/transform.h"
#include "image/worker_pool.h"
#include "imaging/binarize/bradley.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/lines/search_context.h"
#include "page/page.h"
#include "preprocess/conversion.h"
#include "preprocess/lines/line_vote.h"
#include "preprocess/lines/rule_line.h"
#include "preprocess/lines/vote_check.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

CIntSetting max_slope("Kernel.Decomp.LineDetection.MaxSlope", STS_HIDDEN, kUsualLineSlope);
CDoubleSetting min_inches("Kernel.Decomp.LineDetection.MinSize", STS_HIDDEN, 0.2);

constexpr int kNoBridging = 0;  // as a gap limit
// Scales that differ by no more than this share count as equal, and the lines are then left as
// they are.
constexpr double kScaleTolerance = 0.05;
constexpr int kFinestVotedResolution = 375;
constexpr int kBradleyWindow = 7;
constexpr int kBradleyPercent = 96;

// Keeps an error that the image code has already set, and sets IMG_NOIMAGE_ERR only when there is
// none.
RECERR ImageFailure() { return Failed(GetImgErrorCode()) ? GetImgErrorCode() : SetImgErrorCode(IMG_NOIMAGE_ERR); }

RECERR LineSourceOf(CPage& page, LineSource& source) {
  const CImage* current = page.GetImage(II_CURRENT);
  // The current image is searched itself only when it is 1-bit, at a rate of 1 and not despeckled.
  // In every other case the page's black-and-white image is taken, and the current one is only
  // passed along as the colour image.
  const bool current_serves = current && current->GetBitsPerPixel() == 1 && page.GetEnhRatePre2Ocr() == 1.0f &&
                              !page.Has(PageFlag::kDespeckled);
  const CImage* searched = current_serves ? current : page.CreateImage(II_BW);
  if (!searched) return ImageFailure();
  source = {.image = searched,
            .colour_image = current,
            .scale = current ? page.GetEnhRatePre2Ocr() : 1.0f,
            .text_layer = page.isTextualPdf(),
            .inverted = page.GetInversion() != 0};
  return REC_OK;
}

RECERR LinesToPageLines(CPage& page, std::span<const RECLINE> lines, bool vertical) {
  for (const RECLINE& line : lines) {
    // A refused line ends the loop, and those inserted before it stay on the page.
    if (!page.InsertLine(-1, ToPageLine(line, vertical))) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  return REC_OK;
}

LineRequest PageRequest(SIZE dpi, bool vertical, bool solid_check, int gap_limit) {
  // After the swap cx is the resolution along the line and cy the one across it, whichever the
  // direction. At 300 dpi and the default of 0.2 inches a line must be 60 pixels long and may be
  // 25 thick.
  if (vertical) std::swap(dpi.cx, dpi.cy);
  return {.vertical = vertical,
          .min_length = static_cast<int>(std::clamp<double>(min_inches * dpi.cx, -kNoLineLimit, kNoLineLimit)),
          .max_thickness = dpi.cy / 12,
          .max_slope = max_slope,
          .solid_check = solid_check,
          .gap_limit = gap_limit};
}

void ScaleLines(CPage& page, double ratio) {
  // Adding a half before truncating rounds values from zero up to the nearest: 10 at a ratio of
  // 1.25 gives 12.5 and becomes 13.
  const auto scaled = [ratio](int value) { return static_cast<int>(value * ratio + 0.5); };
  for (int i = 0; i < page.LineCount(); ++i) {
    RLINE line = *page.Line(i);
    line.x1 = scaled(line.x1);
    line.y1 = scaled(line.y1);
    line.x2 = scaled(line.x2);
    line.y2 = scaled(line.y2);
    // A thin line would otherwise vanish when scaled down: a width of 1 at 0.4 gives 0.
    line.width = static_cast<uint16_t>(std::max(1, scaled(line.width)));
    page.SetLine(i, line);
  }
}

// The mask is stretched to the image.
RECERR ApplyMask(CImage& image, const CImage* mask) {
  // A missing or empty mask counts as success and leaves the image whole.
  if (!mask || !mask->HasBitmap()) return REC_OK;
  const SIZE size = image.GetSize();
  if (mask->GetSize() == size) return ImgResult(AndImgs(&image, mask));
  CImage stretched;
  return ImgResult(stretched.GetImageArea(mask, nullptr, &size) && AndImgs(&image, &stretched));
}

// Gives a work page its own current image, and `black_and_white` within the mask.
RECERR FillWorkPage(CPage& work, const CImage& current, ImagePtr black_and_white, const CImage* mask) {
  ImagePtr copy = current.Copy();
  // Callers pass the result of a copy without checking it, so a null `black_and_white` is caught
  // here.
  if (!copy || !black_and_white) return ImageFailure();
  // Only a 1-bit copy is masked. A deeper one stays whole, and the mask then acts through the
  // black-and-white image alone.
  if (copy->GetBitsPerPixel() == 1) RETURN_IF_FAILED(ApplyMask(*copy, mask));
  RETURN_IF_FAILED(ApplyMask(*black_and_white, mask));
  const bool attached = work.Attach(II_CURRENT, std::move(copy)) && work.Attach(II_BW, std::move(black_and_white));
  return attached ? REC_OK : LastError();
}

// The gray image that the second search thresholds: the current image itself where it is gray (it is only read), else
// one made from it in `made`, halved above the finest voted resolution.
RECERR GrayOf(const CImage& current, ImagePtr& made, const CImage*& gray) {
  if (IsPlainGray(current)) {
    gray = &current;
    return REC_OK;
  }
  // An image at 600 dpi is halved, one at 375 or less keeps its size. The lower bound of 1 keeps a
  // one-pixel side from becoming 0.
  const int divisor = current.GetResolution().cx > kFinestVotedResolution ? 2 : 1;
  const SIZE size = {std::max(1, current.Width() / divisor), std::max(1, current.Height() / divisor)};
  RETURN_IF_FAILED(ImgTransform(&current, nullptr, &size, 8, &made));
  gray = made.get();
  return gray ? REC_OK : ImageFailure();
}

// Leaves in `work` those of its lines, and of the lines under a local threshold, that the gray image bears out.
RECERR SearchTwiceAndVote(CPage& work, const CImage& current, const CImage* mask, bool need_both_sources) {
  // Read before the background search starts, because that search works on `work` until WaitPara
  // returns. In between, this thread uses only `second` and the gray image.
  const SIZE size = work.GetImage(II_BW)->GetSize();
  BackgroundTask first_search = StartPara([&] { return DecompSearchLinesCore(work, false, nullptr, kNoBridging); });

  ImagePtr made;
  const CImage* gray = nullptr;
  RETURN_IF_FAILED(GrayOf(current, made, gray));
  auto thresholded = std::make_unique<CImage>();
  RETURN_IF_FAILED(BinBradleyRot(gray, nullptr, kBradleyWindow, kBradleyPercent, thresholded.get()));
  CPage second;
  RETURN_IF_FAILED(FillWorkPage(second, current, std::move(thresholded), mask));
  RETURN_IF_FAILED(DecompSearchLinesCore(second, false, nullptr, kNoBridging));
  // The lines of `work` may be read only after this wait.
  RETURN_IF_FAILED(WaitPara(first_search));

  // The second search ran on an image made from `gray`, the first on the black-and-white one. The
  // ratios bring B's lines to A's coordinates: with widths of 2480 and 1240 the ratio is 2, and an
  // x of 500 becomes 1000.
  const float ratio_x = static_cast<float>(size.cx) / gray->Width();
  const float ratio_y = static_cast<float>(size.cy) / gray->Height();
  NewVote vote;
  vote.AddAnyLines(work.Lines(), VoteSource::kA);
  for (int i = 0; i < second.LineCount(); ++i) {
    // Added one by one because each line must be scaled first; `i` remains its index in `second`.
    vote.AddVoteLine(ScaledLine(*second.Line(i), ratio_x, ratio_y), VoteSource::kB, i);
  }
  vote.Vote();
  return CheckMergedLines(vote, *gray, work, ratio_x, ratio_y, need_both_sources);
}

}  // namespace

RECERR ImgSearchLine(const CImage& image, const RECT* rect, const LineRequest& request, std::vector<RECLINE>* lines) {
  CPage* page = image.GetParentPage();
  const bool black_and_white = image.GetBitsPerPixel() == 1;
  // Without a page only a 1-bit image can be searched, and only with `lines` given, as there would
  // be nowhere to append the result.
  if (!page && !(black_and_white && lines)) return SetImgErrorCode(API_PARAMETER_ERR);
  std::vector<RECLINE> for_page;
  std::vector<RECLINE>& found = lines ? *lines : for_page;
  RETURN_IF_FAILED(black_and_white ? ImgSearchLine2(image, rect, request, found)
                                   : SearchPageLinesToArray(*page, rect, request, found));
  return lines ? REC_OK : LinesToPageLines(*page, found, request.vertical);
}

RECERR ImgSearchLine(CPage& page, const RECT* rect, const LineRequest& request) {
  std::vector<RECLINE> lines;
  RETURN_IF_FAILED(SearchPageLinesToArray(page, rect, request, lines));
  return LinesToPageLines(page, lines, request.vertical);
}

RECERR SearchPageLinesToArray(CPage& page, const RECT* rect, const LineRequest& request, std::vector<RECLINE>& lines) {
  // Cleared before anything can fail, so that no lines of an earlier call are left in it.
  lines.clear();
  LineSource source;
  RETURN_IF_FAILED(LineSourceOf(page, source));
  return SearchLinesInImage(source, rect, request, lines);
}

RECERR DecompSearchLines(CPage& page, bool solid_check, const RECT* rect) {
  return DecompSearchLinesCore(page, solid_check, rect, kNoLineLimit);
}

RECERR DecompSearchLinesCore(CPage& page, bool solid_check, const RECT* rect, int gap_limit) {
  // Fetched for its resolution, from which the limits of both directions are derived, even if the
  // search itself then uses the current image.
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  const SIZE dpi = black_and_white->GetResolution();
  LineSource source;
  RETURN_IF_FAILED(LineSourceOf(page, source));
  std::vector<RECLINE> horizontal, vertical;
  RETURN_IF_FAILED(SearchLinePair(source, rect, PageRequest(dpi, false, solid_check, gap_limit),
                                  PageRequest(dpi, true, solid_check, gap_limit), horizontal, vertical));
  // The vertical lines go in first, so they precede the horizontal ones in the page's order.
  RETURN_IF_FAILED(LinesToPageLines(page, vertical, true));
  return LinesToPageLines(page, horizontal, false);
}

RECERR DecompSearchLinesForce(CPage& page, CPage& target) {
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (current->GetBitsPerPixel() == 1) return REC_OK;
  auto image = std::make_unique<CImage>();
  RETURN_IF_FAILED(CreateBwForLineDet(&page, image.get()));
  // Taken before the image is moved into `target`, because both the search and the scaling below
  // need it.
  const RECT bounds = image->Bounds();
  if (!target.Attach(II_CURRENT, std::move(image))) return LastError();
  constexpr uint32_t kInherited = Preproc::kLineSearchMask | Preproc::kOcrResMask;
  target.SetPreprocFlags(kInherited, page.GetPreprocFlags(kInherited));
  RETURN_IF_FAILED(DecompSearchLines(target, true, &bounds));

  if (const CImage* black_and_white = page.GetImage(II_BW)) {
    // Lines found on 1650 rows are doubled for a page image of 3300. With 1700 rows the ratio is
    // about 1.03, which is within the tolerance, and nothing is scaled.
    const double ratio = static_cast<double>(black_and_white->Height()) / Height(bounds);
    if (std::abs(ratio - 1) > kScaleTolerance) ScaleLines(target, ratio);
  }
  return REC_OK;
}

RECERR DecompSearchLinesEx(CPage& page, const CImage* mask, bool need_both_sources) {
  // The old lines go first, so the page is left without lines if a later step fails.
  page.DeleteLine(-1);
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return LastError();
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);

  // The masking and the search act on copies, so the page's own images stay unmasked.
  CPage work;
  RETURN_IF_FAILED(FillWorkPage(work, *current, black_and_white->Copy(), mask));
  // LineSourceOf looks at this flag on the work page. Without it, the current image of a
  // despeckled 1-bit page would be searched instead of the black-and-white one.
  work.SetPageFlag(PageFlag::kDespeckled, page.Has(PageFlag::kDespeckled));
  RETURN_IF_FAILED(current->GetBitsPerPixel() == 1 ? DecompSearchLines(work, false, nullptr)
                                                   : SearchTwiceAndVote(work, *current, mask, need_both_sources));
  page.AttachLines(&work);
  return REC_OK;
}

}  // namespace velmora
