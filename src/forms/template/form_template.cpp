/*
 * Keeps form templates as copies of a page's zones, together with the resolution that their
 * coordinates refer to. Moving a template to a page scales its coordinates by the ratio of the two
 * resolutions. Its anchorZones are raw pointers into its zones and are rebuilt whenever the zones
 * are replaced. For a search, a collection owns matching copies, whose anchors carry search
 * records and whose zones can be written to the page. CPageAnchorMng lays out the anchors'
 * rectangles, images and letters as parallel arrays, borrowed or owned.
 */
#include "forms/template/form_template.h"

#include <algorithm>

#include "forms/match/match_template.h"
#include "forms/template/anchor_area.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
#include "page/form/form_field.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/memory.h"
#include "support/text.h"

namespace velmora {
namespace {

// Resolutions at which a page is taken to have been rendered rather than scanned.
constexpr int kScreenResolutions[] = {72, 96};

struct Scale {
  double x = 1, y = 1;
};

Scale ScaleBetween(SIZE from, SIZE to) {
  return {static_cast<double>(to.cx) / from.cx, static_cast<double>(to.cy) / from.cy};
}

// Adds a half and truncates: 720 scaled from 1440 to 300 dpi gives 150.5 and then 150. The clamp
// is needed because converting a double outside the int range is undefined.
int ScaleCoordinate(int value, double scale) {
  return static_cast<int>(std::clamp(value * scale + 0.5, double{INT32_MIN}, double{INT32_MAX}));
}

void ScaleRect(RECT& rect, Scale scale) {
  rect.left = ScaleCoordinate(rect.left, scale.x);
  rect.right = ScaleCoordinate(rect.right, scale.x);
  rect.top = ScaleCoordinate(rect.top, scale.y);
  rect.bottom = ScaleCoordinate(rect.bottom, scale.y);
}

// The bounding box, the area's rectangles and the form field move together, so that every rectangle of the area
// stays inside the box.
void ScaleZone(CZone& zone, Scale scale) {
  ScaleRect(zone.rect, scale);
  if (zone.RectCount() >= 2)
    for (RECT& part : zone.Rects()) ScaleRect(part, scale);
  if (zone.formField) zone.formField->RescaleCoords(static_cast<float>(scale.x), static_cast<float>(scale.y));
}

SIZE BwResolution(const CPage& page) {
  SIZE resolution = {0, 0};
  GetImgDPI(page, II_BW, resolution);
  return resolution;
}

bool IsScreenResolution(SIZE resolution) {
  return std::ranges::any_of(kScreenResolutions,
                             [&](int screen) { return resolution.cx == screen || resolution.cy == screen; });
}

// A page whose resolution may be a guess: its anchors cannot be trusted to lie within their drift.
bool NeedsAutomaticDrift(const CPage& page) {
  return IsScreenResolution(page.GetOriginalDPI()) || page.Has(PageFlag::kCameraImage) ||
         page.GetPreprocFlags(Preproc::kDefaultResolution) != 0;
}

// Check anchors never qualify and selectors always do. If the template has positional anchors,
// they alone join the selectors; a reference anchor then keeps its drift, but takes the automatic
// one in a template without positional anchors.
bool TakesAutomaticDrift(ANCHOR_TYPE role, bool has_positional) {
  if (role == AT_SELECTOR) return true;
  return has_positional ? role == AT_POSITIONAL : role != AT_CHECK;
}

void MakeDriftAutomatic(CAnchor& anchor) {
  const SIZE automatic = {CAnchor::kAutomaticDrift, CAnchor::kAutomaticDrift};
  // Compared before the assignment below: the checked mark is dropped only if the drift really
  // changes, so repeating the call leaves the mark alone.
  if (anchor.drift != automatic) anchor.SetFlag(AnchorFlag::kChecked, false);
  anchor.drift = automatic;
}

void DeleteResults(MatchList& list) { list.clear(); }

}  // namespace

// ---- CFormTemplate ----

CFormTemplate::CFormTemplate() = default;

CFormTemplate::CFormTemplate(const CFormTemplate& other) { *this = other; }

CFormTemplate& CFormTemplate::operator=(const CFormTemplate& other) {
  // Without this test, Free would empty the source before it is copied.
  if (this == &other) return *this;
  Free();
  resolution = other.resolution;
  zones.reserve(other.zones.size());
  for (const auto& zone : other.zones) zones.push_back(std::make_unique<CZone>(*zone));
  // The source's anchorZones point to its own zones and cannot be copied. The resolution must
  // already be set, since this call passes it on to every anchor.
  RebuildAnchorZones();
  name = other.name;
  attributes = other.attributes;
  return *this;
}

CFormTemplate::~CFormTemplate() = default;

CFormTemplate* CFormTemplate::CheckHandle(const void* handle) {
  if (CFormTemplate* found = LiveHandles<CFormTemplate>::Find(handle)) return found;
  SetError(PAGE_HANDLE_ERR);
  return nullptr;
}

void CFormTemplate::Free() {
  // Goes first because these pointers lead into zones.
  anchorZones.clear();
  zones.clear();
  name.clear();
  attributes.clear();
  resolution = kDefaultResolution;
}

void CFormTemplate::RebuildAnchorZones() {
  anchorZones.clear();
  for (const auto& zone : zones) {
    if (!zone->IsAnchorZone()) continue;
    zone->anchor->SetResolution(resolution);
    anchorZones.push_back(zone.get());
  }
}

RECERR CFormTemplate::Init(CPage* page) {
  Free();
  resolution = BwResolution(*page);
  const int count = page->UserZoneCount();
  try {
    zones.reserve(count);
    for (int i = 0; i < count; ++i) zones.push_back(std::make_unique<CZone>(*page->UserZone(i)));
  } catch (const std::bad_alloc&) {
    Free();
    return SetError(MEM_NOMEMORY_ERR);
  }
  RebuildAnchorZones();
  attributes = page->GetZoneAttributes();
  return REC_OK;
}

RECERR CFormTemplate::TransformToPage(const CPage* page) {
  const SIZE target = BwResolution(*page);
  // Uses the old resolution, which is replaced only at the end; calling this again for the same
  // page then gives a factor of 1.
  const Scale scale = ScaleBetween(resolution, target);
  const bool reset_drift = NeedsAutomaticDrift(*page) && target.cx > 0 && target.cy > 0;
  // Found out before the loop, because whether one anchor's drift is reset depends on the roles of
  // the others.
  const bool has_positional =
      std::ranges::any_of(anchorZones, [](const CZone* zone) { return zone->GetAnchorInfo()->type == AT_POSITIONAL; });
  for (const auto& zone : zones) {
    ScaleZone(*zone, scale);
    CAnchor* anchor = zone->GetAnchorInfo();
    if (reset_drift && anchor && TakesAutomaticDrift(anchor->type, has_positional)) MakeDriftAutomatic(*anchor);
  }
  resolution = target;
  return REC_OK;
}

// ---- CFormTemplateMatching ----

CFormTemplateMatching::CFormTemplateMatching(const CFormTemplate& source, bool take_part)
    : CFormTemplate(source), select(take_part), enabled(take_part) {
  PrepareAnchors();
}

CFormTemplateMatching& CFormTemplateMatching::operator=(const CFormTemplate& source) {
  ClearResults();
  CFormTemplate::operator=(source);
  return *this;
}

CFormTemplateMatching::~CFormTemplateMatching() { ClearResults(); }

void CFormTemplateMatching::ClearResults() {
  DeleteResults(matches);
  DeleteResults(nonMatches);
  selectorTemplateWords.clear();
  selectorPageWords.clear();
}

void CFormTemplateMatching::PrepareAnchors() {
  for (CZone* zone : anchorZones) {
    CAnchor& anchor = *zone->GetAnchorInfo();
    auto record = std::make_unique<ANCHORDATA>();
    record->zone = zone;
    const ANCHOR_CONTENT content = anchor.GetType();
    if (content == AC_TEXT || content == AC_BARCODE) record->fillingMethod = zone->GetFillingMethod();
    // Group 1 takes what stands before the match and group 2 the match itself, so the expression's
    // own groups count from 3. The parentheses also hold an alternation together: a|b becomes
    // (.*)(a|b).*
    if (anchor.GetFlag(AnchorFlag::kHasRegExp))
      if (const CReadableAnchor* readable = AsReadable(&anchor))
        CompileAnchorPattern(u"(.*)(" + readable->GetRegExp() + u").*", &record->pattern);
    anchor.data = std::move(record);
  }
  // Runs over zones because a position in anchorZones is not a zone index: with anchors at zones 1
  // and 3, their records get zoneIndex 1 and 3, not 0 and 1. The records must exist by now.
  for (int i = 0; i < ZoneCount(); ++i)
    if (CAnchor* anchor = zones[i]->GetAnchorInfo(); anchor && anchor->data) anchor->data->zoneIndex = i;
}

RECERR CFormTemplateMatching::CopyZonesToPage(CPage* page) {
  const Scale scale = ScaleBetween(resolution, BwResolution(*page));
  for (int i = 0; i < ZoneCount(); ++i) {
    // Scaling is done on a working copy, so the template keeps its own coordinates and resolution.
    CZone working;
    working.CopyZONE(*zones[i]);
    working.CopyCZone(*zones[i]);
    ScaleZone(working, scale);
    if (working.type == ZT_IGNORE) {
      const CAnchor* anchor = working.GetAnchorInfo();
      const bool read = anchor && anchor->GetFlag(AnchorFlag::kRecognize);
      if (read && (anchor->GetType() == AC_TEXT || anchor->GetType() == AC_BARCODE)) {
        // An anchor flagged for recognition becomes a flow zone on the page, so that its text or
        // barcode is read instead of ignored; the template's own zone keeps its type.
        working.type = ZT_FLOW;
        working.fm = anchor->GetType() == AC_TEXT ? FM_PLIXFONT : FM_BARCODE;
        working.rm = RM_AUTO;
      } else if (working.Has(kZoneDropOutColor) && firstDropOutZone < 0) {
        firstDropOutZone = i;
      }
    }
    if (!page->InsertUserZone(i, working)) {
      // Read before the zones are freed, so that the clean-up cannot replace the error.
      const RECERR error = LastError();
      page->FreeUserZoneBuffer();
      if (error != REC_OK) return error;
      break;
    }
  }
  // The UTF-8 string is a temporary that dies at the end of this statement, so the pointer is good
  // for this call alone.
  page->SetTemplateName(HasName() ? ToUtf8(name).c_str() : nullptr);
  page->SetZoneAttributes(attributes);
  return REC_OK;
}

// ---- CFormTemplateCollection ----

CFormTemplateCollection::CFormTemplateCollection() = default;

CFormTemplateCollection::CFormTemplateCollection(CPage* matched_page)
    : page(matched_page), scale(matched_page->GetEnhRatePre2Ocr()) {
  GetImgDPI(*page, II_CURRENT, currentResolution);
  GetImgDPI(*page, II_BW, bwResolution);
  GetImgSize(*page, II_BW, bwSize);
}

CFormTemplateCollection::~CFormTemplateCollection() = default;

CFormTemplateCollection* CFormTemplateCollection::CheckHandle(const void* handle) {
  if (CFormTemplateCollection* found = LiveHandles<CFormTemplateCollection>::Find(handle)) return found;
  SetError(PAGE_HANDLE_ERR);
  return nullptr;
}

RECERR CFormTemplateCollection::AddTemplate(const CFormTemplate* source, bool enabled) {
  templates.push_back(std::make_unique<CFormTemplateMatching>(*source, enabled));
  return REC_OK;
}

int CFormTemplateCollection::AddArea() {
  areas.push_back(std::make_unique<AnchorOcrArea>());
  return static_cast<int>(areas.size()) - 1;
}

void CFormTemplateCollection::ClearAreas() { areas.clear(); }

void CFormTemplateCollection::TransformToPage(CPage* matched_page) {
  page = matched_page;
  for (const auto& entry : templates) entry->TransformToPage(page);
}

CFormTemplateMatching* CFormTemplateCollection::Template(int index) const {
  return index >= 0 && index < TemplateCount() ? templates[index].get() : nullptr;
}

// ---- CPageAnchorMng ----

void CPageAnchorMng::Clear() {
  // Borrowed images and letters belong to the template, so only owned ones are freed. Resetting
  // the flag at the end makes a second call free nothing.
  if (owned) {
    for (CImage* image : images) {
      if (image == nullptr) continue;
      image->SetParentPage(nullptr);
      delete image;
    }
    for (F4RECT* block : letterRects) D_RmFree(block);
    for (LETTER* block : letters) D_RmFree(block);
  }
  count = 0;
  rects.clear();
  images.clear();
  letters.clear();
  letterCounts.clear();
  letterRects.clear();
  owned = false;
}

void CPageAnchorMng::Init(const CFormTemplate* source) {
  Clear();
  count = source->AnchorCount();
  rects.resize(count);
  images.assign(count, nullptr);
  letters.assign(count, nullptr);
  letterCounts.assign(count, 0);
  // Entry k of each array belongs to anchor k. The pointers lead into the template's anchors, so
  // the template must stay alive and its letter vectors unchanged while they are in use. For a
  // text, a bitmap and a letter anchor, images holds null, the bitmap and null.
  for (int k = 0; k < count; ++k) {
    const CZone& zone = *source->anchorZones[k];
    rects[k] = zone.rect;
    CAnchor* anchor = zone.GetAnchorInfo();
    if (auto* bitmap = dynamic_cast<CBitmapAnchor*>(anchor)) images[k] = bitmap->image.get();
    if (auto* letter_anchor = dynamic_cast<CLetterAnchor*>(anchor)) {
      letters[k] = letter_anchor->letters.data();
      letterCounts[k] = static_cast<int>(letter_anchor->letters.size());
    }
  }
}

void CPageAnchorMng::Attach(std::vector<RECT> anchor_rects, std::vector<CImage*> anchor_images,
                            std::vector<LETTER*> anchor_letters, std::vector<int> anchor_letter_counts,
                            std::vector<F4RECT*> anchor_letter_rects) {
  // Frees what an earlier Attach took over, so the arguments must not hold pointers that this
  // object already owns. The count follows anchor_rects alone; the image, letter and letter count
  // arrays are not checked against it and must have the same length.
  Clear();
  count = static_cast<int>(anchor_rects.size());
  rects = std::move(anchor_rects);
  images = std::move(anchor_images);
  letters = std::move(anchor_letters);
  letterCounts = std::move(anchor_letter_counts);
  letterRects = std::move(anchor_letter_rects);
  owned = true;
}

}  // namespace velmora
