// What a page's zones carry for tables and forms: combs, anchors, attributes, grids, form pages and form lines.
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/page_state.h"
#include "page/refusal.h"
#include "page/table/table.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

constexpr int kLastZone = -1;
constexpr char kBadUserZoneIndex[] = "UserZone index is not valid - API_PARAMETER_ERR\n";

CZone* CombZone(const CPage& page, int i) { return page.UserZone(i == kLastZone ? page.UserZoneCount() - 1 : i); }

template <class Query>
RECERR AskComb(const CPage& page, int i, Query query) {
  const PageLock lock(page);
  CZone* zone = CombZone(page, i);
  return zone ? query(*zone) : SetError(ZONE_INDEX_ERR);
}

template <class Change>
RECERR EditComb(CPage& page, int i, Change change) {
  return AskComb(page, i, [&](CZone& zone) {
    const RECERR result = change(zone);
    if (result == REC_OK) page.OnUserZoneChanged(false);
    return result;
  });
}

// Answers with `missing` for a bad index.
template <class Result, class Read>
Result ReadZone(const CPage& page, ZoneList list, int i, const char* refusal, Result missing, Read read) {
  const PageLock lock(page);
  const CZone* zone = ZoneAt(page, list, i);
  if (zone) return read(*zone);
  Refuse(refusal);
  return missing;
}

const char* BadIndexOf(ZoneList list) { return list == ZoneList::kUser ? kBadZoneIndex : kBadOcrZoneIndex; }

CTable* TableOf(const CPage& page, ZoneList list, int i) {
  return ReadZone<CTable*>(page, list, i, BadIndexOf(list), nullptr,
                           [](const CZone& zone) { return zone.table.get(); });
}

CXFFormPage* FormOf(const CPage& page, ZoneList list, int i) {
  return ReadZone<CXFFormPage*>(page, list, i, BadIndexOf(list), nullptr,
                                [](const CZone& zone) { return zone.formPage.get(); });
}

FTE_ZONE_STATE StateOf(const CPage& page, ZoneList list, int i) {
  return ReadZone(page, list, i, nullptr, FTE_INVALID, [](const CZone& zone) { return zone.FTEZoneState; });
}

RECERR SetState(CPage& page, ZoneList list, int i, FTE_ZONE_STATE state) {
  const bool found = EditZone(page, list, i, ZoneMark::kStored, [&](CZone& zone) { zone.FTEZoneState = state; });
  return found ? REC_OK : SetError(API_PARAMETER_ERR);
}

template <class Change>
bool AttachToZone(CPage& page, ZoneList list, int i, Change change) {
  return EditZone(page, list, i, list == ZoneList::kUser ? ZoneMark::kEdited : ZoneMark::kStored, change) ||
         Refuse(nullptr);
}

bool AttachTable(CPage& page, ZoneList list, int i, CTable* table) {
  return AttachToZone(page, list, i, [&](CZone& zone) {
    if (zone.table.get() != table) zone.table.reset(table);
    zone.Set(kZoneAutoTable, false);
  });
}

bool AttachForm(CPage& page, ZoneList list, int i, CXFFormPage* form) {
  return AttachToZone(page, list, i, [&](CZone& zone) {
    if (zone.formPage.get() != form) zone.formPage.reset(form);
  });
}

RECERR CheckReferences(const CPage& page, int i, std::span<const int> references) {
  RECERR result = page.UserZone(i) ? REC_OK : ZONE_INDEX_ERR;
  for (const int reference : references) {
    if (!page.UserZone(reference)) {
      result = ZONE_INDEX_ERR;
    } else if (reference == i) {
      result = API_PARAMETER_ERR;
    }
  }
  if (result != REC_OK) return result;
  const auto is_reference_anchor = [&](int reference) {
    const CAnchor* anchor = page.UserZone(reference)->GetAnchorInfo();
    return anchor && anchor->type == AT_REFERENCE;
  };
  return std::ranges::all_of(references, is_reference_anchor) ? REC_OK : API_PARAMETER_ERR;
}

}  // namespace

// Making or removing a comb marks the user zones changed too, or saving the page would leave the change out.
RECERR CPage::CreateCombInfo(int i, bool has_top_border, COMB_SPLITTER_HEIGHT height) {
  return EditComb(*this, i, [&](CZone& zone) { return zone.CreateCombInfo(has_top_border, height); });
}

RECERR CPage::DeleteCombInfo(int i) {
  return AskComb(*this, i, [&](CZone& zone) -> RECERR {
    if (zone.IsComb()) {
      zone.SetField(nullptr);
      OnUserZoneChanged(false);
    }
    return REC_OK;
  });
}

bool CPage::IsComb(int i) const {
  const PageLock lock(*this);
  const CZone* zone = CombZone(*this, i);
  return zone && zone->IsComb();
}

RECERR CPage::GetCombCellCount(int i, int* count) const {
  *count = 0;
  return AskComb(*this, i, [&](const CZone& zone) -> RECERR {
    if (zone.IsComb()) *count = zone.GetCombCellCount();
    return REC_OK;
  });
}

RECERR CPage::SetCombInfo(int i, bool has_top_border, COMB_SPLITTER_HEIGHT height) {
  return EditComb(*this, i, [&](CZone& zone) { return zone.SetCombInfo(has_top_border, height); });
}

RECERR CPage::GetCombInfo(int i, bool* has_top_border, COMB_SPLITTER_HEIGHT* height) const {
  return AskComb(*this, i, [&](const CZone& zone) { return zone.GetCombInfo(has_top_border, height); });
}

RECERR CPage::SetCombCells(int i, std::span<const COMB_CELL_INFO> cells) {
  return EditComb(*this, i, [&](CZone& zone) { return zone.SetCombCells(cells); });
}

RECERR CPage::GetCombCells(int i, std::vector<COMB_CELL_INFO>* cells) const {
  return AskComb(*this, i, [&](const CZone& zone) { return zone.GetCombCells(cells); });
}

RECERR CPage::SetUserZoneAnchorInfo(int i, std::unique_ptr<CAnchor> anchor) {
  const bool found = EditZone(*this, ZoneList::kUser, i, ZoneMark::kStored,
                              [&](CZone& zone) { zone.AttachAnchorInfo(std::move(anchor)); });
  return found ? REC_OK : SetError(API_PARAMETER_ERR);
}

CAnchor* CPage::GetUserZoneAnchorInfo(int i) const {
  return ReadZone<CAnchor*>(*this, ZoneList::kUser, i, nullptr, nullptr,
                            [](const CZone& zone) { return zone.GetAnchorInfo(); });
}

RECERR CPage::SetUserZoneRefAnchors(int i, REF_ANCHOR_MODE mode, const int* references) {
  if (mode < RAM_NONE || mode > RAM_FOUR || (mode != RAM_NONE && !references)) return SetError(API_PARAMETER_ERR);
  std::array<int, 4> wanted;
  wanted.fill(CZone::kNoZone);
  const size_t count = ReferenceCount(mode);
  std::copy_n(references, count, wanted.begin());

  const PageLock lock(*this);
  if (const RECERR refusal = CheckReferences(*this, i, std::span(wanted).first(count))) return SetError(refusal);
  UserZone(i)->refAnchorMode = mode;
  UserZone(i)->refAnchors = wanted;
  OnUserZoneChanged(false);
  return REC_OK;
}

RECERR CPage::SetUserZoneFTEState(int i, FTE_ZONE_STATE state) { return SetState(*this, ZoneList::kUser, i, state); }
RECERR CPage::SetOCRZoneFTEState(int i, FTE_ZONE_STATE state) { return SetState(*this, ZoneList::kOcr, i, state); }
FTE_ZONE_STATE CPage::GetUserZoneFTEState(int i) const { return StateOf(*this, ZoneList::kUser, i); }
FTE_ZONE_STATE CPage::GetOCRZoneFTEState(int i) const { return StateOf(*this, ZoneList::kOcr, i); }

RECERR CPage::SetUserZoneAttribute(int i, std::u16string_view key, std::u16string_view value) {
  RECERR result = REC_OK;
  const bool found = EditZone(*this, ZoneList::kUser, i, ZoneMark::kStored, [&](CZone& zone) {
    result = zone.SetAttribute(key, value);
    return result == REC_OK;
  });
  return found ? result : SetError(ZONE_INDEX_ERR);
}

bool CPage::AttachTable2UserZone(int i, CTable* table) { return AttachTable(*this, ZoneList::kUser, i, table); }
bool CPage::AttachTable2OCRZone(int i, CTable* table) { return AttachTable(*this, ZoneList::kOcr, i, table); }
bool CPage::AttachForm2UserZone(int i, CXFFormPage* form) { return AttachForm(*this, ZoneList::kUser, i, form); }
bool CPage::AttachForm2OCRZone(int i, CXFFormPage* form) { return AttachForm(*this, ZoneList::kOcr, i, form); }
CTable* CPage::GetTableInfoFromUserZone(int i) const { return TableOf(*this, ZoneList::kUser, i); }
CTable* CPage::GetTableInfoFromOCRZone(int i) const { return TableOf(*this, ZoneList::kOcr, i); }
CXFFormPage* CPage::GetFormInfoFromUserZone(int i) const { return FormOf(*this, ZoneList::kUser, i); }
CXFFormPage* CPage::GetFormInfoFromOCRZone(int i) const { return FormOf(*this, ZoneList::kOcr, i); }

std::unique_ptr<CTable> CPage::UserZoneDetachTable(int i) {
  const PageLock lock(*this);
  CZone* zone = UserZone(i);
  return zone ? std::move(zone->table) : nullptr;
}

int CPage::GetUserZoneFormLineCount(int i) const {
  return ReadZone(*this, ZoneList::kUser, i, kBadUserZoneIndex, 0,
                  [](const CZone& zone) { return static_cast<int>(zone.formLines.size()); });
}

const RLINE* CPage::GetUserZoneFormLines(int i) const {
  return ReadZone<const RLINE*>(*this, ZoneList::kUser, i, kBadUserZoneIndex, nullptr, [](const CZone& zone) {
    return zone.formLines.empty() ? nullptr : zone.formLines.data();
  });
}

void CPage::SetUserZoneFormLines(int i, std::vector<RLINE> lines) {
  const auto replace = [&](CZone& zone) { zone.formLines = std::move(lines); };
  if (!EditZone(*this, ZoneList::kUser, i, ZoneMark::kNone, replace)) Refuse(kBadUserZoneIndex);
}

int CPage::GetOCRZoneParentFrameIndex(int i) const {
  return ReadZone(*this, ZoneList::kOcr, i, kBadOcrZoneIndex, 0, [&](const CZone& zone) {
    const std::span<const CELL_INFO> frames = Frames();
    int innermost = -1;
    for (int k = 0; k < std::ssize(frames); ++k) {
      if (!Inside(frames[k].rect, zone.rect)) continue;
      if (innermost < 0 || Inside(frames[innermost].rect, frames[k].rect)) innermost = k;
    }
    return innermost;
  });
}

// The template attributes are stored with the user zones.
const AttributeMap& CPage::GetZoneAttributes() const {
  const PageLock lock(*this);
  UserZones();
  return state_->parts.template_attributes;
}

void CPage::SetZoneAttributes(const AttributeMap& attributes) {
  const PageLock lock(*this);
  if (&attributes != &GetZoneAttributes()) state_->parts.template_attributes = attributes;
  SetChanged(Changed::kUserZones, Changed::kUserZones);
}

RECERR CPage::SetTemplateAttribute(std::u16string_view key, std::u16string_view value) {
  const PageLock lock(*this);
  UserZones();
  SetChanged(Changed::kUserZones, Changed::kUserZones);
  return AttributeMapSet(state_->parts.template_attributes, key, value);
}

const std::u16string* CPage::GetTemplateAttribute(std::u16string_view key) const {
  const PageLock lock(*this);
  return AttributeMapGet(GetZoneAttributes(), key);
}

const AttributeMap::value_type* CPage::GetNextTemplateAttribute(std::u16string_view key) const {
  const PageLock lock(*this);
  return AttributeMapGetNext(GetZoneAttributes(), key);
}

}  // namespace velmora
