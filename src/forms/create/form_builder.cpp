/*
 * Picks up to four text lines, one near each corner of the page image, and turns them into anchors
 * for the form. Reset loads the size limits, ReadXmlLines or ReadFormPageLines fills the list of
 * lines, and ChooseCorners uses that list up while it fills a sorted candidate list per corner and
 * tests the candidates on the black-and-white image. MakeCornerAnchors then adds an ignore zone
 * with a bitmap anchor for each corner found. The steps share the builder's state, so they must
 * run in this order, with a Reset before another round.
 */
#include "forms/create/form_builder.h"

#include <algorithm>

#include "core/settings/keys/form_templates.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "imaging/anchors/anchor_area.h"
#include "page/anchors/anchor.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zonefile/zone_tokens.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr int kUnits = 0x10000;
// Each pass that leaves a corner without an anchor lowers the size a line must have by a twentieth.
constexpr int kShrinkNumerator = 19, kShrinkDenominator = 20;

bool IsAlphaNumeric(char16_t unit) { return isalpha_uni(unit) || isdigit_uni(unit); }

// 64-bit operands matter: 50000 squared is 2,500,000,000, more than a 32-bit int holds.
uint64_t SquaredDistance(int64_t dx, int64_t dy) { return static_cast<uint64_t>(dx * dx + dy * dy); }

// The text of an element: its runs of text, one after another.
std::string TextOf(const DOM_ELEMENT& element) {
  std::string text;
  // Takes the element's direct text children; text inside nested elements is not included.
  for (const DOM_ELEMENT* child = element.first_child; child; child = child->next_sibling)
    if (child->id == kTextToken) text += child->get_value_u8str();
  return text;
}

int IntAttribute(const DOM_ELEMENT& element, int id) {
  const XML_READER::TOKEN* token = element.has_attr(id);
  // A missing attribute reads as 0.
  return token ? token->get_value_int() : 0;
}

// Characters, not code units: a letter outside the basic plane is one character of the word.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  // Ends because each call takes a character off the front of the view.
  for (; !text.empty(); ++count) TakeCharacter(text);
  return count;
}

// Whether a line of a form document lies in a field that makes zones of its own, and holds a word long enough.
bool QualifyingLine(const DOM_ELEMENT& line, int min_characters) {
  DOM_ELEMENT::Path path;
  bool in_field = false, long_word = false;
  for (const DOM_ELEMENT* below = line.get_first_descendant(path); below;
       below = DOM_ELEMENT::get_next_descendant(below, path)) {
    // The long word and the field are looked for independently, so the word need not lie inside
    // the field. A word of exactly min_characters is enough.
    if (below->id == ZoneToken("wd") && CharacterCount(TextOf(*below)) >= static_cast<size_t>(min_characters))
      long_word = true;
    if (!in_field && (below->id == ZoneToken("formGroup") || below->id == ZoneToken("checkBox") ||
                      below->id == ZoneToken("circleText")))
      in_field = true;
  }
  return in_field && long_word;
}

}  // namespace

// ---- AlphaNumericTable ----

AlphaNumericTable::AlphaNumericTable() : ranks_(kUnits, 0) {
  // Numbers the alphanumeric units consecutively in code order; the others keep 0.
  for (int unit = 0; unit < kUnits; ++unit)
    if (IsAlphaNumeric(static_cast<char16_t>(unit))) ranks_[unit] = static_cast<uint16_t>(alphabet_size_++);
}

const AlphaNumericTable& AlphaNumericTable::Get() {
  static const AlphaNumericTable table;
  return table;
}

// ---- CFormBuilder ----

CFormBuilder::CFormBuilder(CPage& page) {
  (void)AlphaNumericTable::Get();
  Reset(page);
}

void CFormBuilder::Reset(CPage& page) {
  // Kept as a plain pointer, so the page must outlive the builder's use of it.
  page_ = &page;
  GetImgSize(page, II_BW, imageSize_);
  GetImgDPI(page, II_BW, dpi_);
  pairLenEnough_ = sts_FormAnchorSelPairLenEnough;
  minCharNum_ = sts_FormAnchorSelMinCharNum;
  // The settings scale with the resolution: 0.5 at 300 dots per inch gives 150 pixels.
  maxAnchorWidth_ = static_cast<int>(sts_FormAnchorSelMaxBBoxWidth * dpi_.cx);
  maxAnchorHeight_ = static_cast<int>(sts_FormAnchorSelMaxBBoxHeight * dpi_.cy);
  minAnchorWidth_ = static_cast<int>(sts_FormAnchorSelMinBBoxWidth * dpi_.cx);
  minAnchorHeight_ = static_cast<int>(sts_FormAnchorSelMinBBoxHeight * dpi_.cy);
  // ChooseCorners lowers these working copies, so they start again from the configured minimum
  // here.
  lineMinWidth_ = minAnchorWidth_;
  lineMinHeight_ = minAnchorHeight_;
  corners_ = {};
  for (auto& list : candidates_) list.clear();
  lines_.clear();
}

void CFormBuilder::ReadXmlLines(const DOM_ELEMENT& element) {
  lines_.clear();
  for (const DOM_ELEMENT* line = element.get_first_child_of(ZoneToken("ln")); line;
       line = DOM_ELEMENT::get_next_child_of(line)) {
    if (!QualifyingLine(*line, minCharNum_)) continue;
    const RECT twips = {IntAttribute(*line, ZoneToken("l")), IntAttribute(*line, ZoneToken("t")),
                        IntAttribute(*line, ZoneToken("r")), IntAttribute(*line, ZoneToken("b"))};
    RECT pixels = twips;
    // Sizes are later compared in pixels, so a line that cannot be converted is dropped.
    if (page_->TransTwips2Ocr(twips, pixels) == REC_OK) lines_.push_back(pixels);
  }
}

void CFormBuilder::ReadFormPageLines() {
  lines_.clear();
  for (int i = 0; i < page_->OCRZoneCount(); ++i) {
    if (page_->OCRZone(i)->type != ZT_FORM) continue;
    const CXFFormPage* form = page_->GetFormInfoFromOCRZone(i);
    if (!form) continue;
    // The first object is passed over. The test for an empty list is needed because a span without
    // elements must not be cut at 1.
    for (const auto& object : form->Objects().subspan(form->Objects().empty() ? 0 : 1)) {
      const auto* line = object->As<CXFTextLineObject>();
      // Here the whole line's character count decides, not the longest word as in ReadXmlLines.
      if (line && line->character_count >= minCharNum_) lines_.push_back(line->rect);
    }
  }
}

void CFormBuilder::Offer(RECT line) {
  const int mw = maxAnchorWidth_, mh = maxAnchorHeight_;
  const int w = imageSize_.cx, h = imageSize_.cy;
  for (int corner = 0; corner < kFormCorners; ++corner) {
    // Each corner keeps the part of the line next to it. With a maximum width of 300, a line from
    // 100 to 900 becomes 100 to 400 for the left corners and 600 to 900 for the right ones; a line
    // within the limits stays whole for all four.
    RECT cut = line;
    const bool left = corner == kTopLeftCorner || corner == kBottomLeftCorner;
    const bool top = corner == kTopLeftCorner || corner == kTopRightCorner;
    if (left)
      cut.right = std::min(cut.right, cut.left + mw);
    else
      cut.left = std::max(cut.left, cut.right - mw);
    if (top)
      cut.bottom = std::min(cut.bottom, cut.top + mh);
    else
      cut.top = std::max(cut.top, cut.bottom - mh);
    // Measured from the line's own matching corner to that corner of the image.
    const int64_t dx = left ? line.left : w - line.right;
    const int64_t dy = top ? line.top : h - line.bottom;
    const Candidate candidate = {cut, SquaredDistance(dx, dy)};
    // Nearest first, then the larger; an equal one goes before its equals at the top and after them at the bottom.
    std::vector<Candidate>& list = candidates_[corner];
    const auto before = [&](const Candidate& existing) {
      if (existing.distance != candidate.distance) return existing.distance > candidate.distance;
      if (Area(existing.rect) != Area(candidate.rect)) return Area(existing.rect) < Area(candidate.rect);
      return top;
    };
    // Goes in ahead of the first entry it should precede, or at the end if there is none, which
    // keeps the list sorted.
    list.insert(std::ranges::find_if(list, before), candidate);
  }
}

int CFormBuilder::PickCorners() {
  CImage* bw = page_->CreateImage(II_BW);
  if (!bw) return 0;
  int found = 0;
  for (int corner = 0; corner < kFormCorners; ++corner) {
    for (Candidate& candidate : candidates_[corner]) {
      // ChooseCorners calls this after each pass, so the outcome is remembered and each candidate
      // is tested on the image once.
      if (!candidate.tested) {
        int usable = 0;
        RECT shrunk = candidate.rect;
        candidate.tested = true;
        candidate.usable =
            TestBitmapAnchorArea(bw, candidate.rect, &usable, &shrunk, true, FindAnchorSurroundings()) == REC_OK &&
            usable != 0;
        if (candidate.usable) candidate.rect = shrunk;
      }
      if (!candidate.usable) continue;
      // Overwrites the choice of an earlier pass, as a later one may have offered a nearer line.
      corners_[corner].rect = candidate.rect;
      corners_[corner].distance = candidate.distance;
      corners_[corner].found = true;
      ++found;
      break;
    }
  }
  return found;
}

void CFormBuilder::SettleSharedRects() {
  std::array<bool, kFormCorners> settled = {};
  // Short lines are offered whole to all corners, so several may have chosen the same rectangle.
  // The nearest keeps it, the earlier corner on a tie, and the others go without instead of taking
  // their next candidate.
  for (int corner = 0; corner < kFormCorners - 1; ++corner) {
    if (!corners_[corner].found || settled[corner]) continue;
    int keeper = corner;
    std::vector<int> sharing = {corner};
    for (int later = corner + 1; later < kFormCorners; ++later) {
      const CornerChoice& other = corners_[later];
      if (!other.found || settled[later] || other.rect != corners_[corner].rect) continue;
      sharing.push_back(later);
      if (other.distance < corners_[keeper].distance) keeper = later;
    }
    for (const int loser : sharing)
      if (loser != keeper) corners_[loser].found = false;
    settled[keeper] = true;
  }
}

bool CFormBuilder::ChooseCorners() {
  // A line of negative size would never be offered, and the passes would never run out of lines.
  std::erase_if(lines_, [](const RECT& line) { return Width(line) < 0 || Height(line) < 0; });
  int found = 0;
  do {
    // A line large enough for this pass is offered and removed, so it is offered just once;
    // smaller ones wait for a lower limit.
    std::erase_if(lines_, [&](const RECT& line) {
      if (Width(line) < lineMinWidth_ || Height(line) < lineMinHeight_) return false;
      Offer(line);
      return true;
    });
    found = PickCorners();
    // Integer division makes 100 go to 95, 90, 85 and finally 0, so each remaining line is offered
    // in the end and the loop stops.
    lineMinWidth_ = lineMinWidth_ * kShrinkNumerator / kShrinkDenominator;
    lineMinHeight_ = lineMinHeight_ * kShrinkNumerator / kShrinkDenominator;
  } while (found < kFormCorners && !lines_.empty());
  // Runs after the count, so fewer than four corners may remain even if all four were found.
  SettleSharedRects();
  return true;
}

bool CFormBuilder::MakeCornerAnchors() {
  const CImage* bw = page_->CreateImage(II_BW);
  for (const CornerChoice& corner : corners_) {
    if (!corner.found) continue;
    CZone zone;
    zone.type = ZT_IGNORE;
    zone.rect = corner.rect;
    auto bitmap = std::make_unique<CImage>();
    // The image is checked inside the loop, so a page without any chosen corner succeeds even
    // without an image.
    if (!bw || !bitmap->GetImageArea(bw, &corner.rect)) return false;
    auto anchor = std::make_unique<CBitmapAnchor>(std::move(bitmap));
    anchor->SetResolution(dpi_);
    zone.AttachAnchorInfo(std::move(anchor));
    // Appended after the existing user zones, whose positions stay unchanged. A failure returns at
    // once and leaves the zones of earlier corners in place.
    if (!page_->InsertUserZone(page_->UserZoneCount(), zone)) return false;
  }
  return true;
}

RECERR LoadFormFieldsFromXML(CPage& page, const DOM_ELEMENT& root) {
  CFormBuilder builder(page);
  builder.ReadXmlLines(root);
  builder.ChooseCorners();
  // Finding no corner at all still yields REC_OK; an error comes from a failed cut-out or
  // insertion.
  return builder.MakeCornerAnchors() ? REC_OK : LastError();
}

}  // namespace velmora
