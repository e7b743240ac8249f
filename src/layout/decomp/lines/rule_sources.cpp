// Where the rules of a decomposition come from (the image, the page or the caller), and their way back to the page.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "image/image.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/binarize/methods.h"
#include "imaging/despeckle/dotted_rules.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"
#include "imaging/lines/frames.h"
#include "imaging/lines/line_search.h"
#include "imaging/lines/streaks.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/lines/rules.h"
#include "page/images/binarize_options.h"
#include "page/page.h"
#include "preprocess/conversion.h"
#include "support/error.h"

namespace velmora {
namespace {

void StartLines(DECOMPSTATE& state, const CImage& image) {
  state.hLines.clear();
  state.vLines.clear();
  state.streaks.clear();
  state.frames.clear();
  SetInch(state, image.GetResolution());
}

RECERR FindFramesAndRules(DECOMPSTATE& state, const CImage& image, const RawLines& lines, int min_frame_height) {
  std::vector<tagRECRECT> frames;
  RETURN_IF_FAILED(ImgSearchRect(image, lines.horizontal, lines.vertical, frames, state.inchX, min_frame_height));
  for (const tagRECRECT& frame : frames) {
    state.frames.push_back({frame.rect, frame.left.width, frame.top.width, frame.right.width, frame.bottom.width});
  }
  DecompInitLines(state, lines);
  return REC_OK;
}

void AddPageLine(RawLines& lines, const RLINE& line, RLSTYLE style, COLORREF colour) {
  const bool horizontal = (line.flags & (RL_HORIZONTAL | RL_VERTICAL)) == RL_HORIZONTAL;
  (horizontal ? lines.horizontal : lines.vertical)
      .push_back({.x1 = line.x1,
                  .y1 = line.y1,
                  .x2 = line.x2,
                  .y2 = line.y2,
                  .colour = colour,
                  .width = line.width,
                  .style = style});
}

// The lines that reach a fifth of an inch into the area, cut at its edges.
std::vector<RECLINE> LinesCrossing(std::span<const RECLINE> lines, const RuleAxis& axis, const RECT& area, SIZE inch) {
  const int reach = axis.Along(inch) / 5;
  std::vector<RECLINE> kept;
  for (const RECLINE& line : lines) {
    RECT ends{line.x1, line.y1, line.x2, line.y2};
    if (ends.*axis.low < area.*axis.low || ends.*axis.low > area.*axis.high) continue;
    if (ends.*axis.start > area.*axis.end - reach || ends.*axis.end < area.*axis.start + reach) continue;
    ends.*axis.start = std::max(ends.*axis.start, area.*axis.start);
    ends.*axis.end = std::min(ends.*axis.end, area.*axis.end);
    kept.push_back({.x1 = ends.left, .y1 = ends.top, .x2 = ends.right, .y2 = ends.bottom, .width = line.width});
  }
  return kept;
}

// A streak parts nothing: the page would be split into columns through the words it crosses.
void SetStreaksApart(DECOMPSTATE& state, const CImage& image, std::vector<RECLINE>& vertical) {
  const auto streak = [&](const RECLINE& line) { return IsStreakThroughPrint(image, line); };
  std::ranges::copy_if(vertical, std::back_inserter(state.streaks), streak);
  std::erase_if(vertical, streak);
}

CELL_INFO FrameRecord(const RECT& rect) {
  CELL_INFO frame{};
  frame.rect = rect;
  std::ranges::fill(frame.borderColor, REC_NO_COLOR);
  std::ranges::fill(frame.borderStyle, LS_SOLID);
  std::ranges::fill(frame.borderWidth, 1);
  return frame;
}

// The rules of a gray page may be light gray beside black text: the cell thresholds of its black-and-white image are
// set by the letters, and a rule of half their darkness that runs through a cell with letters falls on the paper's
// side of them, so that the rows or columns of a table run together. The binarizer of renderings keeps whatever is a
// little darker than its surroundings; the grain of a scan that it keeps too is no rule, since rules are long runs.
RECERR RulesOfGray(const CPage& page, const CImage& gray, ImagePtr* rules) {
  auto bilevel = std::make_unique<CImage>();
  const ConversionRequest request = ConversionRequestOf(page);
  RETURN_IF_FAILED(BinarizeByMethod(&gray, kGbrAutoMethod, request.brightness, request.threshold, RE_NO,
                                    BinarizeOptionsOf(page), bilevel.get()));
  // Light rules that the page was printed with as a dither come through the binarizer as the dots that they are made
  // of, rows of dots or columns that step a pixel sideways from dot to dot, which the line search follows as no line:
  // they are drawn whole, as the lines that they were printed as.
  if (const ImagePtr dots = bilevel->Copy()) DrawDitheredRules(*dots, *bilevel);
  *rules = std::move(bilevel);
  return REC_OK;
}

// A gray page without a background layer whose black-and-white image has the gray image's size, so that rules found
// in one lie where they are in the other.
bool IsGrayBesideItsBlackAndWhite(const CPage& page, const CImage& current) {
  const CImage* bilevel = page.GetImage(II_BW);
  return current.GetBitsPerPixel() == 8 && !current.IsPalette() && bilevel && bilevel->GetSize() == current.GetSize();
}

// The step from the paper to a tint, an even gray or a screen smoothed to gray, comes through the binarizer of
// renderings as a band along the tint's edge, darker than the paper beside it, which the line search takes for a
// rule: a tinted sidebar would part from the prose beside it, or a tinted head from its table. A rule, however light,
// has paper on both sides, or at least a side no darker than the tint it borders, while the band of an edge has the
// tint itself on one side. Each side is measured in a strip a little off the line, as the middle of the strip's
// means across the line, so that letters beside a rule, which cover less than half of its length, do not count.
struct LineProfile {
  int line = 0, near_side = 0;  // brightness of the line and of its darker side
};

constexpr int kProfileStep = 2;  // pixels along the line between two samples

int Middle(std::vector<int>& values) {
  auto middle = values.begin() + std::ssize(values) / 2;
  std::ranges::nth_element(values, middle);
  return *middle;
}

std::optional<LineProfile> ProfileOfLine(const CImage& gray, const RECLINE& line, bool vertical, POINT origin) {
  const int half = line.width / 2, gap = 1 + line.width / 4;
  const int band = std::max(2, gray.GetResolution().cx / 75);
  const int length = vertical ? line.y2 - line.y1 : line.x2 - line.x1;
  const int drift = vertical ? line.x2 - line.x1 : line.y2 - line.y1;
  if (length <= 0) return std::nullopt;
  const SIZE size = gray.GetSize();
  std::vector<int> middle, before, after;
  const auto mean_across = [&](int along, int from, int to) -> std::optional<int> {
    int sum = 0, count = 0;
    for (int across = from; across <= to; ++across) {
      const int x = vertical ? across : along, y = vertical ? along : across;
      if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) return std::nullopt;
      sum += gray.Row(y)[x], ++count;
    }
    return count ? std::optional<int>(sum / count) : std::nullopt;
  };
  for (int t = 0; t <= length; t += kProfileStep) {
    const int along = (vertical ? line.y1 + origin.y : line.x1 + origin.x) + t;
    const int centre = (vertical ? line.x1 + origin.x : line.y1 + origin.y) + drift * t / length;
    const int top = centre - half, bottom = centre - half + std::max(0, line.width - 1);
    const auto on = mean_across(along, top, bottom);
    const auto low = mean_across(along, top - gap - band, top - gap - 1);
    const auto high = mean_across(along, bottom + gap + 1, bottom + gap + band);
    if (!on || !low || !high) continue;
    middle.push_back(*on), before.push_back(*low), after.push_back(*high);
  }
  if (middle.empty()) return std::nullopt;
  const int side1 = Middle(before), side2 = Middle(after);
  return LineProfile{Middle(middle), std::min(side1, side2)};
}

// The brightness of the page's paper: most of a page is paper, so it is the level that a quarter of the page is
// brighter than, sampled on a coarse grid.
int PaperOf(const CImage& gray) {
  constexpr int kSampleStep = 4;
  std::array<int, 256> histogram{};
  int count = 0;
  for (int y = 0; y < gray.Height(); y += kSampleStep) {
    const uint8_t* row = gray.Row(y);
    for (int x = 0; x < gray.Width(); x += kSampleStep) ++histogram[row[x]], ++count;
  }
  int level = 255;
  for (int brighter = 0; level > 0 && (brighter += histogram[level]) < count / 4;) --level;
  return level;
}

// Whether the line is no rule: its darker side is as dark as it is, or nearly, as on the tint's side of the edge of a
// tint, or on either side of the rows and columns in which a screen beats with the scan. A rule stands out from what
// lies beside it by most of its darkness against the paper, though the tint of a box may lie on one side of it.
bool IsNoRule(const LineProfile& profile, int paper) {
  constexpr int kLeastContrast = 8;  // gray levels by which a rule is darker than either side
  constexpr int kDarknessShare = 3, kOfDarkness = 5;
  const int near_contrast = profile.near_side - profile.line;
  return near_contrast < kLeastContrast || near_contrast * kOfDarkness < (paper - profile.line) * kDarknessShare;
}

void DropEdgesOfTints(const CImage& gray, POINT origin, RawLines& lines) {
  const ImageReadLock reading(gray);
  if (!reading || !IsPlainGray(gray)) return;
  const int paper = PaperOf(gray);
  for (const bool vertical : {false, true}) {
    std::erase_if(vertical ? lines.vertical : lines.horizontal, [&](const RECLINE& line) {
      const auto profile = ProfileOfLine(gray, line, vertical, origin);
      return profile && IsNoRule(*profile, paper);
    });
  }
}

}  // namespace

RECERR DecompFindLines(DECOMPSTATE& state, const CImage& image, const RECT& area, RawLines* kept, const CImage* gray) {
  StartLines(state, image);
  RawLines lines;
  if (const CPage* page = image.GetParentPage(); page && state.usePageLines) {
    for (RLINE line : page->Lines()) {
      line.x1 -= state.originX, line.x2 -= state.originX;
      line.y1 -= state.originY, line.y2 -= state.originY;
      AddPageLine(lines, line, LS_SOLID, REC_NO_COLOR);
    }
  } else {
    RETURN_IF_FAILED(DecompSearchLinesHV(image, false, &area, lines.horizontal, lines.vertical));
    if (gray) DropEdgesOfTints(*gray, {state.originX, state.originY}, lines);
  }
  // The page's own lines hold the streaks that an earlier zoning set apart.
  SetStreaksApart(state, image, lines.vertical);
  DecompReportProgress(state);
  RETURN_IF_FAILED(FindFramesAndRules(state, image, lines, state.inchY / 3));
  if (kept) *kept = std::move(lines);
  return REC_OK;
}

namespace {

// The blocks of an image of rules that lie in a flat gray area. The binarizer of renderings sets each pixel against its
// surroundings, so that inside a gray area wider than its reach, as a light screened plate, the grain of the paper or
// the beat of the screen with the scan decides each pixel: the area comes out as a grain of about half its pixels,
// in patches whose edges run in rows and columns that the line search takes for the rules of a table. Rules, and the
// letters beside them, leave paper between them, and solid black is no grain: a block is grained with a quarter to
// three quarters of its pixels black, and an area is gray where its grained blocks reach a few blocks every way.
ImagePtr GrayAreaBlocks(const CImage& rules) {
  constexpr int kBlockPixels = kBlockSide * kBlockSide;
  constexpr int kLeastGrain = kBlockPixels / 4, kMostGrain = 3 * kBlockPixels / 4;
  constexpr int kAreaDepth = 2;   // blocks from the edge of a gray area to its inside, every way
  constexpr int kEdgeBlocks = 1;  // the edge of a gray area and the rule that it makes
  const ImagePtr density = BlockDensities(rules);
  ImagePtr gray = MaskWhere(density->GetSize(), [&](int x, int y) {
    const int black = Cell(*density, x, y);
    return black >= kLeastGrain && black <= kMostGrain;
  });
  ImgErosion8N(gray.get(), kAreaDepth);
  ImgDilatation8N(gray.get(), kAreaDepth + kEdgeBlocks);
  return gray;
}

// Whether every block that the rectangle meets is gray.
bool LiesInGray(const CImage& gray, const RECT& rect) {
  const RECT blocks = Intersection(
      {rect.left / kBlockSide, rect.top / kBlockSide, rect.right / kBlockSide + 1, rect.bottom / kBlockSide + 1},
      gray.Bounds());
  if (IsEmpty(blocks)) return false;
  bool inside = true;
  ForEachCell(blocks, [&](int x, int y) { inside = inside && IsBlackPixel(gray, x, y); });
  return inside;
}

}  // namespace

void DecompDropRulesOfGrayAreas(DECOMPSTATE& state, const CImage& rules) {
  const ImagePtr gray = GrayAreaBlocks(rules);
  const auto in_gray = [&](const RECT& rect) { return LiesInGray(*gray, rect); };
  std::erase_if(state.hLines, in_gray);
  std::erase_if(state.vLines, in_gray);
  std::erase_if(state.frames, [&](const DECOMPFRAME& frame) { return in_gray(frame.rect); });
}

RECERR DecompRulesImage(const CPage& page, ImagePtr* rules) {
  rules->reset();
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return REC_OK;
  if (!page.GetImage(II_BGLAYER))
    return IsGrayBesideItsBlackAndWhite(page, *current) ? RulesOfGray(page, *current, rules) : REC_OK;
  if (page.isPdfInfo() && current->GetBitsPerPixel() > 1) return RulesOfGray(page, *current, rules);
  CPage whole;
  if (!whole.Attach(II_CURRENT, current->Copy())) return LastError();
  whole.SetResEnh(IMG_RESENH{});
  const CImage* bilevel = whole.CreateImage(II_BW);
  if (!bilevel) return LastError();
  *rules = bilevel->Copy();
  return *rules ? REC_OK : GetImgErrorCode();
}

RECERR DecompPrepareTableLines(DECOMPSTATE& state, const CImage& image, const RECT& area,
                               std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical) {
  StartLines(state, image);
  const RawLines lines{LinesCrossing(horizontal, kHorizontalRules, area, InchOf(state)),
                       LinesCrossing(vertical, kVerticalRules, area, InchOf(state))};
  RETURN_IF_FAILED(FindFramesAndRules(state, image, lines, state.inchY / 7));
  std::ranges::stable_sort(state.frames, std::greater(), [](const DECOMPFRAME& frame) { return Area(frame.rect); });
  return REC_OK;
}

RawLines DecompSplitPageLines(std::span<const RLINE> page_lines) {
  RawLines lines;
  for (const RLINE& line : page_lines) {
    const RLSTYLE style = line.style;
    if ((line.flags & RL_UNUSED) || line.tag == 0 || (style >= LS_DASHED && style <= LS_OTHER)) continue;
    AddPageLine(lines, line, style, 0);
  }
  return lines;
}

void DecompLinesToPage(DECOMPSTATE& state, CPage& page) {
  constexpr int kAll = -1, kAppend = -1;
  page.DeleteLine(kAll);
  page.DeleteFrame(kAll);
  for (const RuleAxis& axis : kRuleAxes) {
    const uint16_t direction = axis.vertical ? RL_VERTICAL : RL_HORIZONTAL;
    for (const DECOMPRULE& rule : axis.Rules(state)) {
      const RECT ends = Offset(rule, state.originX, state.originY);
      page.InsertLine(
          kAppend, {ends.left, ends.top, ends.right, ends.bottom, rule.width, LS_SOLID, REC_NO_COLOR, 0, direction, 0});
    }
  }
  // Kept out of the rules that zones and tables are built on, a streak is still taken out of the engines' image.
  for (const RECLINE& streak : state.streaks) {
    const RECT ends = Offset(RECT{streak.x1, streak.y1, streak.x2, streak.y2}, state.originX, state.originY);
    page.InsertLine(kAppend, {ends.left, ends.top, ends.right, ends.bottom, streak.width, LS_SOLID, REC_NO_COLOR, 0,
                              RL_VERTICAL | RL_UNUSED, 0});
  }
  for (const DECOMPFRAME& frame : state.frames) {
    page.InsertFrame(kAppend, FrameRecord(Offset(frame.rect, state.originX, state.originY)));
  }
  state.linesBorrowed = false;
  DecompFreeLines(state);
}

}  // namespace velmora
