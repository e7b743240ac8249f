/*
 * Reads the code printed inside a frame on a cover page. FindCoverPattern scans the rows for a
 * fixed bar pattern, which also tells whether the page is upside down. RecognizeCoverPage then
 * turns the page if needed, has the inside of the topmost frame recognized and copies the text out
 * before it frees the letters and zones. Without a pattern or a frame it returns REC_OK and leaves
 * the code buffer untouched.
 */
#include "recognition/cover/cover_page.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/settings/keys/image.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"
#include "engine/spell_settings.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "imaging/lines/frames.h"
#include "imaging/lines/line_search.h"
#include "layout/decomp/decomp.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "preprocess/deskew/page_deskew.h"
#include "recognition/recognize.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

CUStringSetting filter_plus("Kernel.Chr.FilterPlus", 0);

// Bars and gaps in turn; 1 is a wide one.
constexpr std::string_view kPattern = "000000001011010011000011001010010101111000001100011000100";
constexpr size_t kFewestRuns = 28;
constexpr size_t kMostRuns = 53;
constexpr int kMostRefinements = 10;
constexpr int kFrameSlope = 100;
constexpr int kFrameClearance = 2;

// Mean divides by count, so an empty class must be ruled out first, as Classify does. With a mean
// of 10, uniform widths lie between 6 and 12.
struct WidthClass {
  void Add(int width) { sum += width, ++count, least = std::min(least, width), most = std::max(most, width); }
  int Mean() const { return sum / count; }
  bool IsUniform() const { return most < Mean() * 1.3 && least > Mean() * 0.5; }

  int sum = 0, count = 0, least = INT32_MAX, most = 0;
};

// The elements as narrow and wide ones; empty unless they fall into two clean classes of a bar code's proportions.
std::string Classify(std::span<const int> widths, int dpi) {
  const auto [least, most] = std::ranges::minmax(widths);
  WidthClass narrow, wide;
  int threshold = (least + most) / 2;
  // Moves the threshold to the middle between the two means until it settles. The final round
  // leaves it unchanged, so the checks and the string below rest on the same split. Equal widths
  // all count as wide and give an empty result.
  for (int round = 1;; ++round) {
    narrow = wide = {};
    for (const int width : widths) (width < threshold ? narrow : wide).Add(width);
    if (narrow.count == 0 || wide.count == 0) return {};
    const int refined = (narrow.Mean() + wide.Mean()) / 2;
    if (refined == threshold || round == kMostRefinements) break;
    threshold = refined;
  }
  // At 300 dpi with a narrow mean of 10, the ratio allows wide means from 27 to 31, within the 11
  // to 36 that the size allows.
  const bool fits_size = wide.Mean() > dpi / 30 && wide.Mean() < dpi / 8;
  const bool fits_ratio = wide.Mean() > narrow.Mean() * 2.6 && wide.Mean() < narrow.Mean() * 3.2;
  if (!fits_size || !fits_ratio || !narrow.IsUniform() || !wide.IsUniform()) return {};
  std::string elements;
  for (const int width : widths) elements += width < threshold ? '0' : '1';
  return elements;
}

IMG_ROTATE MatchRow(std::span<const PixelRun> runs, int dpi) {
  std::vector<int> widths;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) widths.push_back(runs[i].start - runs[i - 1].end);
    widths.push_back(runs[i].Length());
  }
  // Each element is tried as the start, so marks before the pattern do no harm. The stretch must
  // be exactly as long as the pattern, ending at the row's end or before a width above dpi / 6,
  // which is 50 at 300 dpi.
  for (auto first = widths.begin(); first != widths.end(); ++first) {
    const auto end = std::find_if(first, widths.end(), [dpi](int width) { return width > dpi / 6; });
    if (end - first != std::ssize(kPattern)) continue;
    const std::string elements = Classify({first, end}, dpi);
    if (elements == kPattern) return ROT_NO;
    if (std::equal(elements.rbegin(), elements.rend(), kPattern.begin(), kPattern.end())) return ROT_DOWN;
  }
  return ROT_AUTO;
}

// A slanted side counts from its inner end: a left side between x 100 and 103 with width 4 gives
// 103 + 2 + 2 = 107.
RECT InsideOf(const tagRECRECT& frame) {
  const auto clearance = [](const RECLINE& side) { return side.width / 2 + kFrameClearance; };
  return {std::max(frame.left.x1, frame.left.x2) + clearance(frame.left),
          std::max(frame.top.y1, frame.top.y2) + clearance(frame.top),
          std::min(frame.right.x1, frame.right.x2) - clearance(frame.right),
          std::min(frame.bottom.y1, frame.bottom.y2) - clearance(frame.bottom)};
}

RECERR FindCodeBox(const CImage& image, std::optional<RECT>& box) {
  const int across = image.GetResolution().cx / 5, down = image.GetResolution().cy / 5;
  std::vector<RECLINE> vertical, horizontal;
  std::vector<tagRECRECT> frames;
  RETURN_IF_FAILED(ImgSearchLine2(image, nullptr, {true, down, across, kFrameSlope}, vertical));
  RETURN_IF_FAILED(ImgSearchLine2(image, nullptr, {false, across, down, kFrameSlope}, horizontal));
  RETURN_IF_FAILED(ImgSearchRect(image, horizontal, vertical, frames, across, down));
  // Finding no frame is not an error: box stays empty, and the caller has to check it.
  if (!frames.empty())
    box = InsideOf(std::ranges::min(frames, {}, [](const tagRECRECT& frame) { return frame.rect.top; }));
  return REC_OK;
}

RECERR ReadBox(CPage& page, const RECT& box) {
  const ZONE zone = {.rect = box, .type = ZT_FLOW, .fm = FM_PLIXFONT, .rm = RM_PLIXFONT_TND, .filter = FILTER_NUMBERS};
  if (!page.InsertUserZone(page.UserZoneCount(), zone)) return LastError();
  RETURN_IF_FAILED(DecompLocateNew(&page, kDefaultPageDescriptor, true, false));

  if (!page.Attach(II_OCR, page.GetImage(II_BW))) return LastError();
  page.SetMoreFlag(MoreFlag::kOcrImageGiven, true);
  // Runs on each way out from here, including a failed recognition, so the page does not keep the
  // attached image or its flag.
  const ScopeExit restore([&] {
    page.SetMoreFlag(MoreFlag::kOcrImageGiven, false);
    page.DropImage(II_OCR);
  });
  TemporaryCollection collection;
  collection.SilenceProgress();
  sts_ImgInvert = INV_NO;
  sts_SpellEnabled = false;
  sts_Timeout = -1;
  sts_OcrMgrDisableZltPostProc = true;
  // O is let through so that a zero read as that letter survives until CopyCode turns it into 0.
  filter_plus = u"ABCDEFO";
  STATISTIC statistics = {};
  return OcrRecognize(page, statistics);
}

void CopyCode(const CPage& page, std::span<WCHAR, kCoverCodeSize> code) {
  int count = 0;
  const LETTER* letters = page.GetText(&count);
  size_t length = 0;
  // One place is kept for the terminator, so longer text is cut. The letters 1, space, O, A become
  // 10A.
  for (int i = 0; i < count && length + 1 < code.size(); ++i) {
    const WCHAR letter = letters[i].code;
    if (letter != u' ' && letter != u'\uFFFD') code[length++] = letter == u'O' ? u'0' : letter;
  }
  code[length] = 0;
}

}  // namespace

IMG_ROTATE FindCoverPattern(const CImage& image) {
  const ImageReadLock reading(image);
  const int dpi = image.GetResolution().cx;
  // Ensures that dpi stays below Width() - dpi: 300 dpi and 2550 columns give the reader 300 and
  // 2250.
  if (!reading || dpi <= 0 || dpi >= image.Width() / 2) return ROT_AUTO;
  RunReader reader(dpi, image.Width() - dpi);
  for (int y = 0; y < image.Height(); ++y) {
    const std::span<const PixelRun> runs = reader.Black(image.Row(y));
    if (runs.size() < kFewestRuns || runs.size() > kMostRuns) continue;
    if (const IMG_ROTATE turn = MatchRow(runs, dpi); turn != ROT_AUTO) return turn;
  }
  return ROT_AUTO;
}

RECERR RecognizeCoverPage(CPage& page, std::span<WCHAR, kCoverCodeSize> code) {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  const IMG_ROTATE turn = FindCoverPattern(*image);
  if (turn == ROT_AUTO) return REC_OK;
  if (turn == ROT_DOWN) {
    RETURN_IF_FAILED(ImgRotate(page, ROT_DOWN));
    // Fetched again because the frame search has to work on the turned page.
    image = page.CreateImage(II_BW);
    if (!image) return GetImgErrorCode();
  }

  std::optional<RECT> box;
  RETURN_IF_FAILED(FindCodeBox(*image, box));
  if (!box) return REC_OK;
  RETURN_IF_FAILED(ReadBox(page, *box));
  CopyCode(page, code);
  page.GetLetters().Free();
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  return REC_OK;
}

}  // namespace velmora
