/*
 * Turns the user zones of a page that shows a blank form into those of a template.
 * CreateFormTemplate surveys the zones, has the page zoned if no form is known yet, and gathers
 * field zones from the form objects in a list of its own. Anchors are chosen while the form zones
 * still stand; then those zones are deleted, the field zones inserted and everything sorted. The
 * steps pass their results through the page's zone lists and the form builder, so their order
 * matters.
 */
#include "forms/create/template_creation.h"

#include <velmora/zoning.h>

#include <algorithm>
#include <memory>

#include "core/settings/keys/form_templates.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "forms/create/form_builder.h"
#include "forms/page_recognition.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "page/anchors/anchor.h"
#include "page/form/form_field.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/zoning/zone_locate.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Two zones whose tops lie within this of a row's first zone's bottom join its row.
constexpr int kRowOverlap = 8;
// A row of this many zones that holds two lines of them is read as two rows.
constexpr int kLongRow = 5;

// Answers about the page as the host gave it. They are taken before any zone changes, since
// locating and cleaning delete zones on which they depend.
struct PageForms {
  bool formOcrZone = false;
  bool formUserZone = false;
  bool wholePage = false;
};

PageForms Survey(const CPage& page, SIZE bw_size) {
  PageForms forms;
  for (int i = 0; i < page.OCRZoneCount(); ++i) forms.formOcrZone |= page.OCRZone(i)->type == ZT_FORM;
  int form_user_zones = 0;
  for (int i = 0; i < page.UserZoneCount(); ++i) form_user_zones += page.UserZone(i)->type == ZT_FORM;
  forms.formUserZone = form_user_zones > 0;
  // True without form zones from the host, or when the sole user zone is a form that covers the
  // image exactly. A form zone one pixel short, or one beside a second user zone, counts as part
  // of a page.
  forms.wholePage = form_user_zones == 0 || (page.UserZoneCount() == 1 && form_user_zones == 1 &&
                                             page.UserZone(0)->rect == RECT{0, 0, bw_size.cx, bw_size.cy});
  return forms;
}

bool OverlapsFormZone(const CPage& page, const CZone& zone) {
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& form = *page.UserZone(i);
    if (form.type != ZT_FORM) continue;
    for (const RECT& part : form.Rects())
      if (zone.IntersectRects(std::span(&part, 1))) return true;
  }
  return false;
}

// The form-recognition module zones the page: the whole page as one form unless the host gave form zones.
RECERR LocateForms(int sid, CPage& page, bool has_form_user_zone) {
  const TemporaryCollection locating(sid);
  // With form zones from the host the decomposition setting stays as it is.
  if (!has_form_user_zone) sts_DecompPageDesc = static_cast<int>(LZ_FORM);
  // Runs from the last zone down, as the other deleting loops do, so that a deletion shifts only
  // indexes already visited.
  for (int i = page.UserZoneCount() - 1; i >= 0; --i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_FORM && zone.type != ZT_IGNORE && OverlapsFormZone(page, zone)) page.DeleteUserZone(i);
  }
  sts_RetainColor = RETAINCOLOR_NO;
  return ZoneLocate(page);
}

void DropOtherOcrZones(CPage& page) {
  for (int i = page.OCRZoneCount() - 1; i >= 0; --i)
    if (page.OCRZone(i)->type != ZT_FORM) page.DeleteOCRZone(i);
}

bool HasFormOcrZone(const CPage& page) {
  for (int i = 0; i < page.OCRZoneCount(); ++i)
    if (page.OCRZone(i)->type == ZT_FORM) return true;
  return false;
}

// A fill-in field whose writing starts after an indent leaves out the printed label that stands in that indent.
void LeaveOutPrintedText(const CXFFormPage& form, const CXFFormObject& fill, CZone& zone) {
  for (const auto& object : form.Objects()) {
    if (!object || object->type != OT_REGTEXT) continue;
    const POINT centre = {(object->rect.left + object->rect.right) / 2, (object->rect.top + object->rect.bottom) / 2};
    // The centre decides, so a label may stick out: in a field from 100 to 400, a label from 90 to
    // 150 has its centre at 120 and counts if its height fits too. The first match ends the
    // search, so at most one label is taken out.
    if (!Contains(fill.rect, centre)) continue;
    zone.SubRect(object->rect, false, true);
    return;
  }
}

// The zones of the fields of a form page: check boxes that stand alone, combs, groups of check boxes, and fill-in
// fields.
void FieldZonesOf(const CXFFormPage& form, std::vector<std::unique_ptr<CZone>>& zones) {
  const auto objects = form.Objects();
  for (size_t i = 1; i < objects.size(); ++i) {
    const CXFFormObject& object = *objects[i];
    if (const auto* box = object.As<CXFCheckboxObject>()) {
      // A box with an owner gets no zone of its own.
      if (!box->owner) zones.push_back(std::make_unique<CZone>(*box));
    } else if (const auto* comb = object.As<CXFCombObject>()) {
      zones.push_back(std::make_unique<CZone>(*comb));
    } else if (const auto* group = object.As<CXFGroupObject>()) {
      // A group led by an OT_CIRTEXT member makes no zone, and its boxes that name an owner were
      // passed over above.
      if (!group->first_member || !group->first_member.Is(OT_CIRTEXT)) zones.push_back(std::make_unique<CZone>(*group));
    } else if (const auto* fill = object.As<CXFSingleFillObject>()) {
      if (!fill->first_child || !fill->first_child.Is(OT_FILLTEXT)) continue;
      auto zone = std::make_unique<CZone>(*fill);
      const auto* text = fill->first_child->As<CXFFillTextObject>();
      // The label is cut out before the zone joins the list; without an indent the zone keeps its
      // full area.
      if (text && text->text.first_line_indent != 0) LeaveOutPrintedText(form, *fill, *zone);
      zones.push_back(std::move(zone));
    }
  }
}

// The name moves from the field to the zone, so it is held in one place; an empty field name
// leaves the zone's name alone. A lone input line is restated from the zone's own corner, {0, 0,
// 300, 40} in a zone 300 by 40, unless its top is already 0.
void KeepFieldName(CZone& zone) {
  if (!zone.formField) return;
  if (!zone.formField->name.empty()) {
    zone.name = zone.formField->name;
    zone.formField->name.clear();
  }
  // A single input line fills its whole zone.
  if (auto* fill = dynamic_cast<CFormFillTextField*>(zone.formField.get());
      fill && fill->inputLines.size() == 1 && fill->inputLines.front().rect.top != 0)
    fill->inputLines.front().rect = {0, 0, Width(zone.rect), Height(zone.rect)};
}

void CleanUserZones(CPage& page, bool text_anchors) {
  for (int i = page.UserZoneCount() - 1; i >= 0; --i) {
    CZone& zone = *page.UserZone(i);
    if (zone.type == ZT_FORM) {
      page.DeleteUserZone(i);
      continue;
    }
    // Null when the zone has no anchor or one of another kind. The pointer refers to the anchor
    // the zone holds now, so the text anchor is built from it before AttachAnchorInfo puts the new
    // one in its place.
    const auto* letters = dynamic_cast<const CLetterAnchor*>(zone.GetAnchorInfo());
    if (text_anchors && zone.type == ZT_IGNORE && letters)
      zone.AttachAnchorInfo(std::make_unique<CTextAnchor>(*letters));
  }
}

// True when a user zone of type ignore with an anchor is left: the host's anchors stay, and none is chosen.
bool DropBareIgnoreZones(CPage& page) {
  // The whole list is walked even after an anchor is found, so bare ignore zones go in either
  // case.
  bool anchored = false;
  for (int i = page.UserZoneCount() - 1; i >= 0; --i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_IGNORE) continue;
    if (zone.GetAnchorInfo())
      anchored = true;
    else
      page.DeleteUserZone(i);
  }
  return anchored;
}

bool IsAnchorZone(const CZone& zone) { return zone.type == ZT_IGNORE && zone.GetAnchorInfo(); }

// Orders the zones of one row, which start at `from`, by their left edges.
void SortRowByLeft(CPage& page, int from, int count) {
  // Selection sort by swaps within the row; zones outside it keep their places. Among equal left
  // edges the first one found is taken.
  for (int i = from; i < from + count; ++i) {
    int leftmost = i;
    for (int j = i + 1; j < from + count; ++j)
      if (page.UserZone(j)->rect.left < page.UserZone(leftmost)->rect.left) leftmost = j;
    if (leftmost != i) page.SwapUserZones(i, leftmost);
  }
}

// A long row that holds two lines of zones is read as two: those ending above the middle, then those below it.
void SplitLongRow(CPage& page, int from, int count) {
  if (count < kLongRow) return;
  std::vector<int> bottoms, tops;
  for (int i = from; i < from + count; ++i) {
    bottoms.push_back(page.UserZone(i)->rect.bottom);
    tops.push_back(page.UserZone(i)->rect.top);
  }
  std::ranges::sort(bottoms);
  std::ranges::sort(tops);
  // The second values are used so that one odd zone at either end cannot decide. With bottoms 30,
  // 32, 34, 70, 72 and tops 10, 10, 12, 50, 52 they are 32 and 50, the middle is 41, and three
  // zones form the upper row. The minimum row length keeps both indexes valid.
  const int second_bottom = bottoms[1], second_top = tops[tops.size() - 2];
  if (second_bottom >= second_top) return;
  const int middle = (second_bottom + second_top) / 2;
  // Zones before `upper` end at or above the middle. The swaps disturb the left-to-right order, so
  // both parts are sorted again; a tall zone that reaches past the middle falls into the lower
  // row.
  int upper = from;
  for (int i = from; i < from + count; ++i)
    if (page.UserZone(i)->rect.bottom <= middle) page.SwapUserZones(i, upper++);
  SortRowByLeft(page, from, upper - from);
  SortRowByLeft(page, upper, from + count - upper);
}

}  // namespace

void SortZonesInReadingOrder(CPage& page) {
  // Everything before `next` is in its final place, here and in the row loop below.
  int next = 0;
  while (next < page.UserZoneCount() && IsAnchorZone(*page.UserZone(next))) ++next;
  // Anchor zones found later go to the front too, in their order.
  for (int i = next; i < page.UserZoneCount(); ++i) {
    if (!IsAnchorZone(*page.UserZone(i))) continue;
    // Moved forward one step at a time, since a single swap would disorder the zones passed over:
    // field, field, anchor becomes anchor, field, field with the two fields still in order.
    for (int j = i; j > next; --j) page.SwapUserZones(j, j - 1);
    ++next;
  }
  while (next < page.UserZoneCount()) {
    int top = -1;
    for (int i = next; i < page.UserZoneCount(); ++i) {
      const CZone& zone = *page.UserZone(i);
      if (zone.type == ZT_IGNORE) continue;
      if (top < 0 || zone.rect.top < page.UserZone(top)->rect.top) top = i;
    }
    // What remains are ignore zones without an anchor; they stay at the end.
    if (top < 0) break;
    // A copy, because the swaps move zones about. The row is measured by this zone alone and does
    // not grow with those that join: for one from 100 to 140 the limit is 132, so a zone starting
    // at 120 joins and one starting at 135 waits.
    const RECT first = page.UserZone(top)->rect;
    page.SwapUserZones(next, top);
    int count = 1;
    for (int i = next + 1; i < page.UserZoneCount(); ++i) {
      const CZone& zone = *page.UserZone(i);
      if (zone.type == ZT_IGNORE || zone.rect.top >= first.bottom - kRowOverlap || zone.rect.bottom <= first.top)
        continue;
      // The zone sent back to `i` was already turned down for this row, so the scan misses none.
      page.SwapUserZones(next + count, i);
      ++count;
    }
    SortRowByLeft(page, next, count);
    SplitLongRow(page, next, count);
    next += count;
  }
}

RECERR CreateFormTemplate(int sid, CPage& page) {
  SIZE bw_size = {0, 0};
  // A missing image is tolerated here and leaves the size at 0 by 0; once the forms are located it
  // is an error.
  if (const CImage* bw = page.CreateImage(II_BW)) bw_size = bw->GetSize();
  CFormBuilder builder(page);
  const PageForms forms = Survey(page, bw_size);
  if (!forms.formOcrZone) {
    RETURN_IF_FAILED(LocateForms(sid, page, forms.formUserZone));
    DropOtherOcrZones(page);
    if (!HasFormOcrZone(page)) {
      if (page.isTextualPdf()) return NotAvailable("templates from the form fields of a PDF");
      return SetError(ZONE_NOTFOUND_ERR);
    }
  }
  if (!page.CreateImage(II_BW)) return GetImgErrorCode();
  builder.Reset(page);
  // Held apart from the page until the old form zones are gone. The list must be filled before
  // FreeOCRZoneBuffer, because the form objects are reached through the OCR zones.
  std::vector<std::unique_ptr<CZone>> field_zones;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->type != ZT_FORM) continue;
    if (const CXFFormPage* form = page.GetFormInfoFromOCRZone(i)) FieldZonesOf(*form, field_zones);
  }

  const bool text_anchors = sts_FormAnchorSelCreateTextAnchors;
  bool choose_corners = false;
  // Where the host's form zones cover just part of a page, anchors are made only if the setting
  // demands them, and bare ignore zones then stay.
  if (forms.wholePage || sts_FormAnchorSelAlwaysCreateAnchors) {
    const bool hosts_anchors = DropBareIgnoreZones(page);
    if (!hosts_anchors && text_anchors) {
      // Text anchors need letters: a textual PDF brings its own, and another page is recognized
      // only if it has none yet.
      if (!page.isTextualPdf() && page.GetLetters().Empty()) {
        const RECERR read = RecognizeInCollection(sid, page);
        if (Failed(read)) return read;
      }
      if (!builder.SelectTextAnchors(page.isTextualPdf())) return SetError(IMG_ANCHORNOTFOUND_ERR);
    } else if (!hosts_anchors) {
      // The lines must be read before the corners are chosen, and both before CleanUserZones
      // deletes the form zones. The anchor zones themselves are added after the field zones.
      builder.ReadFormPageLines();
      builder.ChooseCorners();
      choose_corners = true;
    }
  }
  CleanUserZones(page, text_anchors);
  // Only OCR zones located by this call are freed; those the page came with stay.
  if (!forms.formOcrZone) page.FreeOCRZoneBuffer();
  for (const auto& zone : field_zones) {
    KeepFieldName(*zone);
    // A failure returns at once, and the user zones already deleted or inserted are not restored.
    if (!page.InsertUserZone(page.UserZoneCount(), *zone)) return LastError();
  }
  if (choose_corners && !builder.MakeCornerAnchors()) return LastError();
  // Has to come last: corner anchors were appended behind the fields, and this brings them to the
  // front.
  SortZonesInReadingOrder(page);
  return REC_OK;
}

}  // namespace velmora
