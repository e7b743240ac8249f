// Finding and removing rule lines and frames.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/entries.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/frames.h"
#include "imaging/lines/line_search.h"
#include "imaging/lines/rule_erasure.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kSlack = 2;  // pixels by which a rule may stray from its line, or be thicker than measured

RLINE AsPageLine(const RECLINE& line, bool vertical) {
  return {line.x1,     line.y1,    line.x2,
          line.y2,     line.width, line.style,
          line.colour, 0,          static_cast<uint16_t>(vertical ? RL_VERTICAL : RL_HORIZONTAL)};
}

bool StandsOn(const RECLINE& tooth, const RECLINE& rule) {
  const int reach = rule.width + tooth.width + kSlack;
  return tooth.x2 >= rule.x1 - reach && tooth.x2 <= rule.x2 + reach &&
         std::abs(tooth.y2 - YOnLine(rule, tooth.x2)) <= reach;
}

// Whether one end of a line lies on `other`, a line of the other direction. Both come in the frame in which `other` is
// horizontal.
bool EndsOn(const RECLINE& line, const RECLINE& other) {
  const int reach = line.width + other.width + kSlack;
  const auto lies_on_other = [&](int along, int across) {
    return along >= other.x1 - reach && along <= other.x2 + reach && std::abs(across - YOnLine(other, along)) <= reach;
  };
  return lies_on_other(line.x1, line.y1) || lies_on_other(line.x2, line.y2);
}

// A stout bar is a rule only where it meets a true rule of the other direction at an end, as the sides of a heavy frame
// do; elsewhere it is a stroke of print and stays on the page.
void DropStrokes(std::vector<RECLINE>& level, std::vector<RECLINE>& upright) {
  const auto rules_of = [](const std::vector<RECLINE>& lines, bool vertical) {
    std::vector<RECLINE> rules;
    std::ranges::copy_if(lines, std::back_inserter(rules),
                         [&](const RECLINE& line) { return !IsStroke(line, vertical); });
    return rules;
  };
  const std::vector<RECLINE> level_rules = rules_of(level, false), upright_rules = rules_of(upright, true);
  std::erase_if(level, [&](const RECLINE& line) {
    return IsStroke(line, false) && std::ranges::none_of(upright_rules, [&](const RECLINE& rule) {
             return EndsOn(Transposed(line), Transposed(rule));
           });
  });
  std::erase_if(upright, [&](const RECLINE& line) {
    return IsStroke(line, true) &&
           std::ranges::none_of(level_rules, [&](const RECLINE& rule) { return EndsOn(line, rule); });
  });
}

RECERR FindRules(const CImage& image, const RECT* area, unsigned flags, int min_length, std::vector<RLINE>& lines) {
  const int dpi = std::max(image.GetResolution().cy, 1);
  if (min_length <= 0) min_length = dpi / 5;
  // The boxes of a comb may be narrower than a rule, and its teeth shorter.
  constexpr int kCombBoxesPerInch = 12, kCombTeethPerInch = 25;
  const bool comb = (flags & kCombTeeth) != 0;
  const int shortest_level = comb ? std::min(min_length, dpi / kCombBoxesPerInch) : min_length;
  const int shortest_upright = comb ? std::min(min_length, dpi / kCombTeethPerInch) : min_length;
  std::vector<RECLINE> level, upright;
  // The bases of boxes that stand close together stay apart, each with its own teeth.
  const LineRequest level_request = {
      .vertical = false, .min_length = shortest_level, .max_thickness = dpi / 15, .gap_limit = comb ? 0 : kNoLineLimit};
  RETURN_IF_FAILED(ImgSearchLine2(image, area, level_request, level));
  RETURN_IF_FAILED(ImgSearchLine2(
      image, area, {.vertical = true, .min_length = shortest_upright, .max_thickness = dpi / 15}, upright));
  std::erase_if(upright, [&](const RECLINE& line) {
    const bool is_tooth = std::ranges::any_of(level, [&](const RECLINE& rule) { return StandsOn(line, rule); });
    return line.y2 - line.y1 + 1 < min_length && !is_tooth;
  });
  DropStrokes(level, upright);
  for (const RECLINE& line : level) lines.push_back(AsPageLine(line, false));
  for (const RECLINE& line : upright) lines.push_back(AsPageLine(line, true));
  return REC_OK;
}

int BytesPerPixel(const CImage& image) { return image.GetBitsPerPixel() / 8; }

// The dark pixels of a locked 8- or 24-bit image.
bool MakeInkMask(const CImage& image, CImage& mask) {
  constexpr int kDarkest = 160;  // of paper
  if (!mask.CreateCleared(image.GetSize(), image.GetResolution(), 1)) return false;
  const ImageWriteLock writing(mask);
  const int step = BytesPerPixel(image);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t* pixel = image.Row(y) + x * step;
      if (*std::min_element(pixel, pixel + step) < kDarkest) mask.Row(y)[x / 8] |= 0x80 >> x % 8;
    }
  }
  return true;
}

void WhitenWhereErased(const CImage& before, const CImage& after, CImage& image) {
  const int step = BytesPerPixel(image);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if ((before.Row(y)[x / 8] ^ after.Row(y)[x / 8]) & 0x80 >> x % 8) std::fill_n(image.Row(y) + x * step, step, 255);
    }
  }
}

}  // namespace

RECERR ZeltoLineRemoval(CImage* image, const RECT* area, std::vector<RLINE>* lines, unsigned flags, int min_length,
                        std::span<const RLINE> predicted) {
  const int depth = image->GetBitsPerPixel();
  if (depth != 1 && depth != 8 && depth != 24) return SetError(IMG_BITSPERPIXEL_ERR);
  const ImageWriteLock writing(*image);
  CImage ink;
  if (!writing || (depth != 1 && !MakeInkMask(*image, ink))) return GetImgErrorCode();

  std::vector<RLINE> found(predicted.begin(), predicted.end());
  RETURN_IF_FAILED(FindRules(depth == 1 ? *image : ink, area, flags, min_length, found));
  if (lines) *lines = found;
  if (depth == 1) return EraseRules(*image, found), REC_OK;

  const ImagePtr erased = ink.Copy();
  const ImageReadLock reading(ink);
  const ImageWriteLock erasing(*erased);
  EraseRules(*erased, found);
  WhitenWhereErased(ink, *erased, *image);
  return REC_OK;
}

// The boxes that the page's rule lines close, other than the cells of its tables.
RECERR GetFrames(CPage* page, FrameCallback* callback, void* context) {
  std::vector<RECLINE> level, upright;
  for (const RLINE& line : page->Lines()) (IsVerticalRule(line) ? upright : level).push_back(AsFound(line));
  if (level.empty() || upright.empty()) return REC_OK;
  const CImage* image = page->CreateImage(II_BW);
  if (!image) return LastError();
  std::vector<tagRECRECT> frames;
  RETURN_IF_FAILED(
      ImgSearchRect(*image, level, upright, frames, image->GetResolution().cx / 2, image->GetResolution().cy / 4));

  std::vector<RECT> reported;
  for (const tagRECRECT& frame : frames) {
    const auto holds_frame = [&](const auto& zone) {
      return zone->type == ZT_TABLE && Contains(zone->rect, Center(frame.rect));
    };
    if (std::ranges::count(reported, frame.rect) || std::ranges::any_of(page->OCRZones(), holds_frame)) continue;
    CTableCell record;
    record.rect = reported.emplace_back(frame.rect);
    for (int side = 0; const RECLINE& line : {frame.left, frame.top, frame.right, frame.bottom}) {
      record.SetBorder(side++, {static_cast<uint8_t>(std::min<int>(line.width, UINT8_MAX)), line.style, line.colour});
    }
    callback(&record, context);
  }
  return REC_OK;
}

}  // namespace velmora
