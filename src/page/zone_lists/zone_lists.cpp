// The user zones, OCR zones and T zones of a page as lists: their order, their ids and the links between them.
#include <algorithm>

#include "page/images/page_geometry.h"
#include "page/parts/first_use.h"
#include "page/refusal.h"
#include "page/table/table.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

bool HasIndex(const ZoneVector& zones, int i) { return i >= 0 && i < std::ssize(zones); }
CZone* EntryAt(const ZoneVector& zones, int i) { return HasIndex(zones, i) ? zones[i].get() : nullptr; }

bool CanBeOcrZone(const ZONE& zone) {
  return zone.type != ZT_AUTO && zone.type != ZT_IGNORE && zone.fm != FM_AUTO_HAND;
}

template <class Renumber>
void RenumberReferences(const ZoneVector& zones, Renumber renumber) {
  for (const auto& zone : zones) {
    if (!zone) continue;
    for (int& reference : ReferencesOf(*zone)) reference = renumber(reference);
  }
}

void DropReferencesTo(const ZoneVector& zones, int deleted) {
  for (const auto& zone : zones) {
    if (!zone || !std::ranges::count(ReferencesOf(*zone), deleted)) continue;
    zone->refAnchorMode = RAM_NONE;
    zone->refAnchors.fill(CZone::kNoZone);
  }
}

void FitTableToZone(const CPage& page, CZone& zone) {
  zone.table->Rescale(zone.Size());
  const SavedError saved;  // a page may get its zones before its images
  if (SIZE resolution; !Failed(GetImgDPI(page, II_BW, resolution))) zone.table->SetResolution(resolution);
}

bool InsertIntoUserZones(CPage& page, int i, std::unique_ptr<CZone> zone) {
  const PageLock lock(page);
  const int count = page.UserZoneCount();
  if (i < 0 || i > count) return Refuse(kBadZoneIndex);
  if (zone->table) FitTableToZone(page, *zone);
  zone->u_zone_ind = CZone::kNoZone;
  zone->zoneid = page.CreateZoneId();

  // The new zone's own references already count it in, and so do those to zones that are yet to be appended.
  ZoneVector& zones = page.State().parts.user_zones;
  const auto place = zones.emplace(zones.begin() + i);
  if (i < count) RenumberReferences(zones, [&](int to) { return to >= i && to < count ? to + 1 : to; });
  *place = std::move(zone);
  page.OnUserZoneChanged(true);
  return true;
}

bool InsertIntoOcrZones(CPage& page, int i, std::unique_ptr<CZone> zone, const char* bad_index) {
  const PageLock lock(page);
  if (i < 0 || i > page.OCRZoneCount()) return Refuse(bad_index);
  if (!CanBeOcrZone(*zone)) return Refuse(kBadOcrZoneType);
  if (!ShareUserZoneId(page, *zone)) zone->zoneid = page.CreateZoneId();
  ZoneVector& zones = page.State().parts.ocr_zones;
  zones.insert(zones.begin() + i, std::move(zone));
  page.OnOCRZoneChanged(true);
  return true;
}

template <class Content>
void AssignKeepingId(CZone& zone, const Content& content) {
  const int id = zone.zoneid;
  zone = content;
  zone.zoneid = id;
}

template <class Content>
void ReplaceUserZone(CPage& page, int i, const Content& content, int id_if_new) {
  const PageLock lock(page);
  if (!HasIndex(page.UserZones(), i)) return;
  std::unique_ptr<CZone>& zone = page.State().parts.user_zones[i];
  if (zone) {
    AssignKeepingId(*zone, content);
  } else {
    zone = std::make_unique<CZone>(content);
    zone->zoneid = id_if_new;
  }
  page.OnUserZoneChanged(true);
}

bool AcceptAsOcrZone(const ZONE& zone) {
  if (!CanBeOcrZone(zone)) LogError(LogModule::kPage, kBadOcrZoneType);
  return CanBeOcrZone(zone);
}

}  // namespace

bool ShareUserZoneId(const CPage& page, CZone& ocr_zone) {
  const CZone* origin = ocr_zone.u_zone_ind < 0 ? nullptr : page.UserZone(ocr_zone.u_zone_ind);
  if (!origin || origin->type == ZT_AUTO) return false;
  ocr_zone.zoneid = origin->zoneid;
  return true;
}

const ZoneVector& CPage::UserZones() const {
  const ZoneVector& zones = state_->parts.user_zones;
  if (zones.empty())
    LoadOnFirstUse(*this, NotLoaded::kUserZones, Changed::kUserZones,
                   [](CPage& stored) { return stored.LoadUserZones(); });
  return zones;
}

const ZoneVector& CPage::OCRZones() const {
  const ZoneVector& zones = state_->parts.ocr_zones;
  if (zones.empty())
    LoadOnFirstUse(*this, NotLoaded::kOcrZones, Changed::kOcrZones,
                   [](CPage& stored) { return stored.LoadOCRZones(); });
  return zones;
}

int CPage::UserZoneCount() const { return static_cast<int>(UserZones().size()); }
int CPage::OCRZoneCount() const { return static_cast<int>(OCRZones().size()); }
CZone* CPage::UserZone(int i) const { return EntryAt(UserZones(), i); }
CZone* CPage::OCRZone(int i) const { return EntryAt(OCRZones(), i); }

bool CPage::InsertUserZone(int i, const CZone& zone) {
  return InsertIntoUserZones(*this, i, std::make_unique<CZone>(zone));
}

bool CPage::InsertUserZone(int i, const _ZONE& zone) {
  return InsertIntoUserZones(*this, i, std::make_unique<CZone>(zone));
}

bool CPage::InsertOCRZone(int i, const CZone& zone) {
  return InsertIntoOcrZones(*this, i, std::make_unique<CZone>(zone), kBadOcrZoneIndex);
}

bool CPage::InsertOCRZone(int i, const _ZONE& zone) {
  return InsertIntoOcrZones(*this, i, std::make_unique<CZone>(zone), kBadZoneIndex);
}

bool CPage::DeleteUserZone(int i) {
  const PageLock lock(*this);
  if (!HasIndex(UserZones(), i)) return Refuse(kBadZoneIndex);
  ZoneVector& zones = state_->parts.user_zones;
  zones.erase(zones.begin() + i);
  DropReferencesTo(zones, i);
  RenumberReferences(zones, [i](int to) { return to > i ? to - 1 : to; });
  OnUserZoneChanged(true);
  return true;
}

void CPage::DeleteUserZones(const std::vector<bool>& doomed) {
  const PageLock lock(*this);
  ZoneVector& zones = state_->parts.user_zones;
  const int count = static_cast<int>(zones.size());
  // Where each zone goes: the number of zones kept before it, or kNoZone for one that goes.
  std::vector<int> new_index(count);
  int kept = 0;
  for (int i = 0; i < count; ++i) new_index[i] = doomed[i] ? CZone::kNoZone : kept++;
  if (kept == count) return;
  const auto goes = [&](int to) { return to >= 0 && to < count && doomed[to]; };
  for (int i = 0; i < count; ++i) {
    if (!zones[i] || doomed[i]) continue;
    CZone& zone = *zones[i];
    if (std::ranges::any_of(ReferencesOf(zone), goes)) {
      zone.refAnchorMode = RAM_NONE;
      zone.refAnchors.fill(CZone::kNoZone);
    }
    // A link past the list moves down as a deletion of each zone before it would move it.
    for (int& reference : ReferencesOf(zone))
      reference = reference < 0 ? reference : reference < count ? new_index[reference] : reference - (count - kept);
  }
  int position = 0;
  std::erase_if(zones, [&](const auto&) { return doomed[position++]; });
  OnUserZoneChanged(true);
}

bool CPage::DeleteOCRZone(int i) {
  const PageLock lock(*this);
  if (!HasIndex(OCRZones(), i)) return Refuse(kBadOcrZoneIndex);
  ZoneVector& zones = state_->parts.ocr_zones;
  zones.erase(zones.begin() + i);
  OnOCRZoneChanged(true);
  return true;
}

void CPage::SwapUserZones(int a, int b) {
  const PageLock lock(*this);
  if (a == b || !HasIndex(UserZones(), a) || !HasIndex(UserZones(), b)) return;
  ZoneVector& zones = state_->parts.user_zones;
  zones[a].swap(zones[b]);
  RenumberReferences(zones, [=](int to) { return to == a ? b : to == b ? a : to; });
  OnUserZoneChanged(true);
}

void CPage::SwapOCRZones(int a, int b) {
  const PageLock lock(*this);
  if (a == b || !HasIndex(OCRZones(), a) || !HasIndex(OCRZones(), b)) return;
  state_->parts.ocr_zones[a].swap(state_->parts.ocr_zones[b]);
  OnOCRZoneChanged(false);
}

void CPage::SetUserZone(int i, const CZone& zone) { ReplaceUserZone(*this, i, zone, zone.zoneid); }
void CPage::SetUserZone(int i, const _ZONE& zone) { ReplaceUserZone(*this, i, zone, 0); }

void CPage::SetOCRZone(int i, const CZone& zone) {
  if (!AcceptAsOcrZone(zone)) return;
  EditZone(*this, ZoneList::kOcr, i, ZoneMark::kEdited, [&](CZone& target) { AssignKeepingId(target, zone); });
}

void CPage::SetOCRZone(int i, const _ZONE& zone) {
  if (!AcceptAsOcrZone(zone)) return;
  EditZone(*this, ZoneList::kOcr, i, ZoneMark::kEdited, [&](CZone& target) {
    AssignKeepingId(target, zone);
    target.region = nullptr;
  });
}

bool CPage::FreeUserZoneBuffer() {
  const PageLock lock(*this);
  if (!state_->parts.user_zones.empty() || GetLoaded(NotLoaded::kUserZones)) OnUserZoneChanged(false);
  ReAllocUserZoneBuffer(0);
  SetPageFlag(PageFlag::kZonesFromTemplate, false);
  return true;
}

bool CPage::FreeOCRZoneBuffer() {
  const PageLock lock(*this);
  if (!state_->parts.ocr_zones.empty() || GetLoaded(NotLoaded::kOcrZones)) OnOCRZoneChanged(true);
  state_->parts.ocr_zones.clear();
  FreeTZoneBuffer();
  return true;
}

bool CPage::ReAllocUserZoneBuffer(int count) {
  if (count < 0) return Refuse("n is not valid - API_PARAMETER_ERR\n");
  const PageLock lock(*this);
  state_->parts.not_loaded.Clear(NotLoaded::kUserZones);
  state_->parts.user_zones.resize(count);
  return true;
}

void CPage::OnUserZoneChanged(bool edited_by_caller) {
  const PageLock lock(*this);
  if (state_->file.loading_user_zones) return;
  OnPartReplaced(*this, NotLoaded::kUserZones, Changed::kUserZones);
  if (edited_by_caller) SetPageFlag(PageFlag::kUserZonesEdited, true);
}

void CPage::OnOCRZoneChanged(bool refresh_output) {
  const PageLock lock(*this);
  OnPartReplaced(*this, NotLoaded::kOcrZones, Changed::kOcrZones);
  if (refresh_output && state_->images[II_OUTPUT]) SetPageFlag(PageFlag::kOutputImageStale, true);
}

int CPage::CreateZoneId() { return ++state_->last_zone_id; }

void CPage::SelectZonesForRec() {
  for (const auto& zone : OCRZones()) {
    if (zone->Has(kZoneSkipped)) zone->savedFm = static_cast<uint16_t>(std::exchange(zone->fm, FM_NO_OCR));
  }
}

void CPage::RestoreZonesAfterRec() {
  for (const auto& zone : OCRZones()) {
    if (!zone->Has(kZoneSkipped)) continue;
    zone->Set(kZoneSkipped, false);
    zone->fm = static_cast<FILLINGMETHOD>(zone->savedFm);
  }
}

bool CPage::DoNotImgCopyZoneAutoHandprintProcess(int i) const {
  const CZone* zone = OCRZone(i);
  return zone && !zone->Has(kZoneFromUser) && zone->fm == FM_HANDPRINT && GetImage(II_EXTRA);
}

void CPage::CopyOCRZones2TZone() {
  const PageLock lock(*this);
  FreeTZoneBuffer();
  for (const auto& zone : OCRZones()) state_->t_zones.push_back(std::make_unique<CZone>(*zone));
}

void CPage::FreeTZoneBuffer() {
  const PageLock lock(*this);
  state_->t_zones.clear();
}

const ZoneVector& CPage::TZones() const { return state_->t_zones; }

void CPage::SetTZoneFM(int i, FILLINGMETHOD method) const {
  if (CZone* zone = EntryAt(TZones(), i)) zone->fm = method;
}

void CPage::SetTZoneRM(int i, RECOGNITIONMODULE module) const {
  if (CZone* zone = EntryAt(TZones(), i)) zone->rm = module;
}

}  // namespace velmora
