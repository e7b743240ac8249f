/*
 * Reduces the recognition image to the readable text lines of form zones, and later ties the
 * recognised letters to those lines. InterestArea handles one zone at a time: it clears the zone,
 * or copies it without its printed objects, then puts back each text line after deciding whether
 * it is inverse print. Given a mask, Keep and Clear mark areas there instead of copying or erasing
 * pixels. The other passes work on the page's letters, form objects and frames, and both letter
 * passes link through AssignLetters.
 */
#include "page/formpasses/form_ocr_image.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/settings/keys/form_templates.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "imaging/binarize/inverse_print.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr uint16_t kBackgroundKnown = APPPARM_BACKCLEAR;
constexpr uint8_t kExcludedTextLines = 0x30;  // bits of a text object's flags that keep its lines from being read
constexpr char kCombSeparator = '-';
// The module's word on a text object that tells whether its first-line indent says where the writing goes.
constexpr uint16_t kIndentMarked = 1;

// Types whose areas are wiped after the zone has been copied. An object of another type stays in
// the image unless it is an excluded text line.
bool IsPrintedObject(FormObjectType type) {
  switch (type) {
    case OT_BOX:
    case OT_CHECKBOX:
    case OT_FILLGRAPHIC:
    case OT_FILLTEXT:
    case OT_LINE:
    case OT_REGGRAPHIC: return true;
    default: return false;
  }
}

const CXFTextObject* TextParent(const CXFTextLineObject& line) {
  return line.parent ? line.parent->As<CXFTextObject>() : nullptr;
}

bool InComb(const CXFTextLineObject& line) {
  return line.parent && line.parent->parent && line.parent->parent.Is(OT_COMB);
}

// A line that holds nothing to read: empty, switched off by its text, or the printed dash between two comb cells.
bool IsExcluded(const CXFTextLineObject& line) {
  if (line.character_count == 0) return true;
  const CXFTextObject* parent = TextParent(line);
  if (parent && (parent->text.flags & kExcludedTextLines) != 0) return true;
  // The dash counts as print only as the sole character of a line inside a comb; elsewhere it is
  // read like other text.
  return line.character_count == 1 && InComb(line) && parent && parent->PlainText().starts_with(kCombSeparator);
}

RECT Widened(const RECT& rect, int dx, int dy, const CImage& bounds) {
  return ClippedTo(Inflate(rect, dx, dy), bounds.Bounds());
}

// A rectangle that is a line, as wide as one pixel.
RECT AtLeastOnePixel(RECT rect) {
  if (rect.left == rect.right) ++rect.right;
  if (rect.top == rect.bottom) ++rect.bottom;
  return rect;
}

// B's rectangle, each side that lies outside R moved half-way towards it.
RECT HalfWayTowards(const RECT& box, const RECT& line) {
  // With a box from 100 to 300 and a line from 140 to 220, the tested area runs from 120 to 260.
  // It takes in background on both sides of the text but stays clear of the box's own border. A
  // side of the box that lies within the line is left alone.
  RECT tested = box;
  if (box.left < line.left) tested.left = (box.left + line.left) / 2;
  if (box.top < line.top) tested.top = (box.top + line.top) / 2;
  if (line.right < box.right) tested.right = (box.right + line.right) / 2;
  if (line.bottom < box.bottom) tested.bottom = (box.bottom + line.bottom) / 2;
  return tested;
}

// With a comb whose left side is at 50 and an inset of 3, a left side at 48 moves to 53, while one
// at 51 stays. Only sides on or beyond the comb's frame are moved.
RECT PulledInsideComb(RECT rect, const RECT& comb, int inset) {
  if (rect.left <= comb.left) rect.left = comb.left + inset;
  if (rect.top <= comb.top) rect.top = comb.top + inset;
  if (rect.right >= comb.right) rect.right = comb.right - inset;
  if (rect.bottom >= comb.bottom) rect.bottom = comb.bottom - inset;
  return rect;
}

class InterestArea {
 public:
  InterestArea(CImage& target, const CImage& source, CImage* mask, bool invert)
      : target_(target), source_(mask ? target : source), mask_(mask), invert_(invert) {}

  // The order matters: text lines are put back after the clearing, since they may lie over cleared
  // objects, and the optional last step wipes OT_REGGRAPHIC areas even where a line was just put
  // back. The form must have at least one object, because subspan(1) skips the first and is
  // undefined on an empty list.
  void Filter(const CZone& zone, const CXFFormPage& form) {
    if (sts_FormTxtFiltTrivialMethodEnabled) {
      for (const RECT& part : zone.Rects()) Clear(part);
    } else {
      for (const RECT& part : zone.Rects()) Keep(part);
      ClearPrintedObjects(form);
    }
    for (const auto& object : form.Objects().subspan(1)) {
      if (const auto* line = object->As<CXFTextLineObject>(); line && !IsExcluded(*line)) KeepTextLine(*line);
    }
    if (sts_FormTxtFiltPostClear) {
      for (const auto& object : form.Objects().subspan(1))
        if (object->type == OT_REGGRAPHIC) Clear(AtLeastOnePixel(object->rect));
    }
  }

 private:
  void Keep(const RECT& rect) {
    if (mask_) {
      mask_->nsW32_SetRect(&rect);
    } else {
      // Both rectangles are the same, so the source's pixels return to their own place without
      // scaling.
      target_.nsW32_CopyRect(&rect, &source_, &rect, STRETCH_DELETE);
    }
  }
  void Clear(const RECT& rect) { (mask_ ? *mask_ : target_).ClearRect(&rect); }

  void ClearPrintedObjects(const CXFFormPage& form) {
    for (const auto& object : form.Objects().subspan(1)) {
      const auto* line = object->As<CXFTextLineObject>();
      if (IsPrintedObject(object->type) || (line && IsExcluded(*line))) Clear(AtLeastOnePixel(object->rect));
    }
  }

  bool IsInverse(const RECT& rect) const {
    bool inverse = false;
    // A test that fails counts as normal print.
    return ImageIsInverse(&source_, &rect, &inverse) && inverse;
  }

  // Settles two areas: `keep`, which is retained if the print is inverse, and `sample`, which is
  // tested for it. A line with a related box takes the box's answer and is not tested itself;
  // other lines are tested unless their text says otherwise.
  void KeepTextLine(const CXFTextLineObject& line) {
    RECT keep = line.text_box;
    const CXFFormObject* box = line.related ? line.related.object : nullptr;
    bool tested = true, grows = true, enclosed = false, inverse = false;
    if (!box) {
      // A text whose module marks it as indented is tested over its whole rectangle, without growing; one marked
      // but not indented is taken as normal print.
      const CXFTextObject* parent = TextParent(line);
      if (parent && parent->module_word == kIndentMarked) {
        if (parent->text.first_line_indent == 0) {
          tested = false;
        } else {
          keep = parent->rect;
          grows = false;
        }
      }
    } else {
      const auto known = box_inverse_.find(box);
      if (known == box_inverse_.end()) {
        // The first line met in a box decides for the whole box. If it is inverse, the full box is
        // kept at once, and later lines in it only look up the answer.
        const bool box_inverse = IsInverse(HalfWayTowards(box->rect, keep));
        box_inverse_[box] = box_inverse;
        if (box_inverse) {
          keep = box->rect;
          enclosed = true;
          grows = false;
        }
        inverse = box_inverse;
      } else {
        inverse = known->second;
      }
      tested = false;
    }
    // The sample is widened on its own only if `keep` was not widened already. That second growth
    // affects the test alone, not the area retained.
    bool second_growth = grows;
    if (sts_FormTxtFiltPParseInvTxtTempFixEnabled && grows) {
      keep = Widened(keep, sts_FormTxtFiltOcrBoxXInc, sts_FormTxtFiltOcrBoxYInc, target_);
      second_growth = false;
    }
    if (InComb(line)) {
      // The comb's frame must stay out of the sample, so the area is drawn inside it and not
      // widened again.
      keep = PulledInsideComb(keep, line.parent->parent->rect, sts_FormTxtFiltCombChildRectDec);
      second_growth = false;
    }
    RECT sample = keep;
    if (tested && second_growth) {
      const int by = sts_FormTxtFiltInvTxtEnvInc;
      sample = Widened(sample, by, by, target_);
    }
    if (box && !enclosed) {
      // One pixel is taken off each side so that the box's border is not retained with the text.
      // The full box kept for its first line is exempt.
      const RECT inner = {std::max(box->rect.left + 1, 0), std::max(box->rect.top + 1, 0),
                          std::min(box->rect.right - 1, target_.Width()),
                          std::min(box->rect.bottom - 1, target_.Height())};
      keep = Intersection(keep, inner);
      sample = Intersection(sample, inner);
    }
    if (tested) inverse = IsInverse(sample);
    // Normal print needs just the line's own rectangle; the widened area is for inverse print.
    if (!inverse) return Keep(line.text_box);
    // Without a mask this restores the source's pixels before they are inverted. A later line in
    // an inverse box therefore starts from the original print, although the whole box was already
    // inverted for the first line.
    Keep(keep);
    if (invert_) {
      target_.InvertRect(&keep);
    } else if (!enclosed) {
      for (const RECT& edge : {RECT{keep.left, keep.top, keep.right, keep.top + 1},
                               RECT{keep.left, keep.bottom - 1, keep.right, keep.bottom},
                               RECT{keep.left, keep.top, keep.left + 1, keep.bottom},
                               RECT{keep.right - 1, keep.top, keep.right, keep.bottom}})
        target_.nsW32_SetRect(&edge);
    }
  }

  CImage& target_;
  const CImage& source_;
  CImage* mask_;
  bool invert_;
  std::map<const CXFFormObject*, bool> box_inverse_;  // the answer of each box, tested once
};

// Visits the zones that are of type ZT_FORM and also have a form page, and tells whether there
// were any, so that callers can skip the regrouping of letters.
template <class Visit>
bool ForEachFormZone(const CPage& page, Visit visit) {
  bool any = false;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    CXFFormPage* form = page.GetFormInfoFromOCRZone(i);
    if (zone.type != ZT_FORM || !form) continue;
    any = true;
    visit(i, zone, *form);
  }
  return any;
}

// The form page must know the letter store and its zone number before linking, and old links are
// dropped first so that none survive from an earlier assignment.
void AssignLetters(CPage& page, int index, CXFFormPage& form) {
  form.letters = &page.GetLetters();
  form.letter_zone = static_cast<uint32_t>(index);
  form.ResetTextLineLinks();
  form.AssignLettersToTextLines(LetterAssignment::kRecognised);
}

}  // namespace

RECERR ImgFormFilterOCRInterestArea(CImage& target, CPage& page, CImage* mask, bool invert, int zone) {
  // With a mask no page image is needed, as the target itself is tested.
  const CImage* source = mask ? &target : page.CreateImage(II_BW);
  if (!source) return LastError();
  InterestArea area(target, *source, mask, invert);
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (zone != kAllOcrZones && i != zone) continue;
    const CZone& form_zone = *page.OCRZone(i);
    const CXFFormPage* form = page.GetFormInfoFromOCRZone(i);
    if (form_zone.type == ZT_FORM && form) area.Filter(form_zone, *form);
  }
  return REC_OK;
}

RECERR ImgFormSortFormZoneLetters(CPage& page) {
  const bool any =
      ForEachFormZone(page, [&](int index, const CZone&, CXFFormPage& form) { AssignLetters(page, index, form); });
  if (any) page.GetLetters().ReMergeBlocksByZone(false);
  return REC_OK;
}

RECERR ImgFormSynchFormZoneLettersBeginEnd(CPage& page) {
  // The bounds are recorded before the objects are visited, and once more below if letters were
  // linked anew, because regrouping the letters makes the first bounds stale.
  SynchTextLineLetterBounds(page);
  bool reassigned = false;
  ForEachFormZone(page, [&](int index, const CZone&, CXFFormPage& form) {
    form.letters = &page.GetLetters();
    form.letter_zone = static_cast<uint32_t>(index);
    if (!form.VisitObjects()) return;
    AssignLetters(page, index, form);
    reassigned = true;
  });
  if (reassigned) {
    page.GetLetters().ReMergeBlocksByZone(false);
    SynchTextLineLetterBounds(page);
  }
  return REC_OK;
}

RECERR ImgFormClearAllInverseBackground(CPage& page) {
  ForEachFormZone(page, [](int, const CZone&, CXFFormPage& form) {
    for (CXFFormObject* object : form.CollectRectObjects()) {
      // The flag marks a known colour, so an object that has one keeps it and a second run changes
      // nothing.
      if (object->appearance.flags & kBackgroundKnown) continue;
      object->appearance.back_color = kWhite;
      object->appearance.flags |= kBackgroundKnown;
    }
  });
  return REC_OK;
}

RECERR ImgFormAdjustConflictingFrames(CPage& page) {
  if (page.Frames().empty() || page.OCRZoneCount() == 0) return REC_OK;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (zone.type != ZT_FORM) continue;
    for (int frame = 0; frame < static_cast<int>(page.Frames().size());) {
      if (Inside(zone.rect, page.Frames()[frame].rect)) {
        // The index stays put after a deletion, because the next frame moves into the freed place;
        // stepping on would skip it.
        page.DeleteFrame(frame);
      } else {
        ++frame;
      }
    }
  }
  return REC_OK;
}

}  // namespace velmora
