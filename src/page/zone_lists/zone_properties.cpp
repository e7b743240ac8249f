// Setting single properties of a page's zones, each with the change mark that it calls for.
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/settings/keys/layout.h"
#include "page/refusal.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

constexpr ZoneList kUser = ZoneList::kUser;
constexpr ZoneList kOcr = ZoneList::kOcr;
constexpr ZoneMark kSilent = ZoneMark::kNone;
constexpr ZoneMark kStored = ZoneMark::kStored;
constexpr ZoneMark kEdited = ZoneMark::kEdited;

// Writes a field, and marks the list whatever the field held.
template <class Owner, class Field>
void Write(CPage& page, ZoneList list, int i, ZoneMark mark, Field Owner::*field, std::type_identity_t<Field> value) {
  // The value's type is left out of deduction, so Field comes from the member pointer alone and a
  // caller may pass a braced pair such as {first, second}. The change returns nothing, so EditZone
  // gets no verdict that could hold back the mark.
  EditZone(page, list, i, mark, [&](CZone& zone) { zone.*field = value; });
}

// Marks the list only when the value is a new one.
template <class Owner, class Field>
void Update(CPage& page, ZoneList list, int i, ZoneMark mark, Field Owner::*field, std::type_identity_t<Field> value) {
  // std::exchange puts the new value in and hands back the old one, so the comparison is true just
  // when the two differ. The value goes in as an lvalue and is copied, which leaves it whole for
  // the comparison.
  EditZone(page, list, i, mark, [&](CZone& zone) { return std::exchange(zone.*field, value) != value; });
}

constexpr COLORREF PackColor(uint8_t red, uint8_t green, uint8_t blue) {
  // Each byte is widened to COLORREF before its shift, and red ends up lowest: red 0x12, green
  // 0x34 and blue 0x56 give 0x563412.
  return COLORREF{red} | COLORREF{green} << 8 | COLORREF{blue} << 16;
}

// Cuts the name to fit, and tells whether it is a new one.
bool AssignSection(CZone& zone, const char* section) {
  constexpr size_t kLongest = sizeof(zone.chk_sect) - 1;
  // A null pointer counts as an empty name. The bound cuts longer names and keeps the last byte of
  // the array for the terminator. Working from a copy also lets the source be the zone's own
  // field, which is cleared below.
  const std::string name(section ? section : "", section ? strnlen(section, kLongest) : 0);
  const bool differs = name != std::string_view(zone.chk_sect, strnlen(zone.chk_sect, kLongest));
  // The old name is wiped only after the comparison has read it. std::string::copy adds no
  // terminator and leaves the rest alone, so without the zeros "ab" put over "wxyz" would read
  // "abyz".
  std::ranges::fill(zone.chk_sect, '\0');
  name.copy(zone.chk_sect, kLongest);
  return differs;
}

void AssignParams(CZone& zone, const void* data, int size) {
  // Null data or a size of zero or less changes nothing. The sign is tested before the conversion
  // to size_t, where -1 would become a huge count. A short block replaces only the first bytes and
  // leaves the others as they were.
  if (data && size > 0) std::memmove(zone.params.data(), data, std::min<size_t>(size, zone.params.size()));
}

bool IsZoneType(ZONETYPE type) { return type >= ZT_FLOW && type < ZT_SIZE; }

// ZT_TABLE, ZT_LEFTTEXT and ZT_RIGHTTEXT are refused for a zone of several rectangles; the other
// types need only be in range.
bool UserZoneCanBe(const CZone& zone, ZONETYPE type) {
  const bool needs_one_rect = type == ZT_TABLE || type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT;
  return IsZoneType(type) && !(needs_one_rect && zone.RectCount() > 1);
}

// The OCR list has its own rules: a table needs exactly one rectangle, ZT_IGNORE needs both the
// RM_OMR module and the checkbox setting, and ZT_AUTO is refused. For ZT_LEFTTEXT and ZT_RIGHTTEXT
// the number of rectangles plays no part here.
bool OcrZoneCanBe(const CZone& zone, ZONETYPE type) {
  if (type == ZT_TABLE) return zone.RectCount() == 1;
  if (type == ZT_IGNORE) return zone.rm == RM_OMR && sts_DecompFindCheckboxes;
  return IsZoneType(type) && type != ZT_AUTO;
}

}  // namespace

bool CPage::SetUserZoneType(int i, ZONETYPE type) {
  // The lock spans the check and the write, so the zone still has the tested number of rectangles
  // when its type is stored.
  const PageLock lock(*this);
  const CZone* zone = UserZone(i);
  if (!zone || !UserZoneCanBe(*zone, type)) return Refuse(nullptr);
  Write(*this, kUser, i, kEdited, &CZone::type, type);
  return true;
}

void CPage::SetUserZoneFM(int i, FILLINGMETHOD method) { Update(*this, kUser, i, kEdited, &CZone::fm, method); }

void CPage::SetUserZoneFM_Silent(int i, FILLINGMETHOD method) { Write(*this, kUser, i, kSilent, &CZone::fm, method); }

void CPage::SetUserZoneRM(int i, RECOGNITIONMODULE module) { Update(*this, kUser, i, kEdited, &CZone::rm, module); }

void CPage::SetUserZoneFilter(int i, CHR_FILTER filter) { Update(*this, kUser, i, kEdited, &CZone::filter, filter); }

void CPage::SetUserZoneUserdata(int i, unsigned data) { Update(*this, kUser, i, kEdited, &CZone::userdata, data); }

void CPage::SetUserZoneChkControl(int i, unsigned control) {
  // Bits outside the mask are dropped before the comparison, so a control word that differs only
  // in those counts as unchanged.
  Update(*this, kUser, i, kEdited, &CZone::chk_ctrl, control & ZONE_CHK_CTRL_MASK);
}

void CPage::SetUserZoneChkFn(int i, CHECKWORD_CB function) {
  Update(*this, kUser, i, kEdited, &CZone::chkfn, function);
}

void CPage::SetUserZoneCBdata(int i, void* data) { Write(*this, kUser, i, kEdited, &CZone::cbData, data); }

void CPage::SetUserZoneSection(int i, uint8_t section) { Write(*this, kUser, i, kEdited, &CZone::pdfsect, section); }

void CPage::SetUserZoneCharSetMask(int i, unsigned mask) { Write(*this, kUser, i, kSilent, &CZone::charSetMask, mask); }

void CPage::SetUserZoneColor(int i, COLORREF color) { Write(*this, kUser, i, kStored, &CZone::clr, color); }

void CPage::SetUserZoneOrder(int i, int order) { Write(*this, kUser, i, kStored, &CZone::zorder, order); }

void CPage::SetUserZoneReserved(int i, char reserved) {
  Write(*this, kUser, i, kStored, &CZone::reserved, static_cast<uint8_t>(reserved));
}

void CPage::SetUserZoneId(int i, int id) { Write(*this, kUser, i, kStored, &CZone::zoneid, id); }

void CPage::SetUserZoneLang(int i, LANGUAGES first, LANGUAGES second) {
  Write(*this, kUser, i, kStored, &CZone::langs, {first, second});
}

void CPage::SetUserZoneColor(int i, uint8_t red, uint8_t green, uint8_t blue) {
  SetUserZoneColor(i, PackColor(red, green, blue));
}

void CPage::SetUserZoneChkSect(int i, const char* section) {
  // The verdict of AssignSection is passed on, so setting the same name again leaves no mark.
  // SetOCRZoneChkSect drops it and marks each time.
  EditZone(*this, kUser, i, kEdited, [&](CZone& zone) { return AssignSection(zone, section); });
}

void CPage::SetUserZoneParams(int i, const void* data, int size) {
  EditZone(*this, kUser, i, kEdited, [&](CZone& zone) { AssignParams(zone, data, size); });
}

void CPage::SetUserZoneZflags(int i, int mask, bool set) {
  EditZone(*this, kUser, i, kStored, [&](CZone& zone) { zone.Set(static_cast<ZoneFlag>(mask), set); });
}

void CPage::SetUserZoneFormFieldName(int i, std::u16string_view name) {
  EditZone(*this, kUser, i, kStored, [&](CZone& zone) { zone.SetFieldName(name); });
}

void CPage::SetDropoutColorZone(int i, bool on) { SetUserZoneZflags(i, kZoneDropOutColor, on); }

RECERR CPage::SetUserZoneBarBinary(int i, int binary) {
  Update(*this, kUser, i, kStored, &CZone::binary, binary != 0);
  return REC_OK;
}

RECERR CPage::SetUserZoneBarTypes(int i, const BAR_ENA types) {
  RECERR result = REC_OK;
  const bool found = EditZone(*this, kUser, i, kStored, [&](CZone& zone) { result = zone.SetBarTypes(types); });
  // Without a zone the change does not run and result is still REC_OK, hence the separate index
  // error. With one, the caller gets the code from SetBarTypes.
  return found ? result : SetError(ZONE_INDEX_ERR);
}

bool CPage::SetOCRZoneType(int i, ZONETYPE type) {
  const PageLock lock(*this);
  const CZone* zone = OCRZone(i);
  if (!zone || !OcrZoneCanBe(*zone, type)) return Refuse(nullptr);
  Update(*this, kOcr, i, kEdited, &CZone::type, type);
  return true;
}

bool CPage::SetOCRZoneFM(int i, FILLINGMETHOD method) {
  // This method is logged and not stored, and the caller still gets true.
  if (method == FM_AUTO_HAND) {
    LogError(LogModule::kPage, kBadOcrZoneType);
  } else {
    Update(*this, kOcr, i, kStored, &CZone::fm, method);
  }
  return true;
}

void CPage::SetOCRZoneRM(int i, RECOGNITIONMODULE module) { Update(*this, kOcr, i, kStored, &CZone::rm, module); }

void CPage::SetOCRZoneRM_Silent(int i, RECOGNITIONMODULE module) { Write(*this, kOcr, i, kSilent, &CZone::rm, module); }

void CPage::SetOCRZoneFilter(int i, CHR_FILTER filter) { Update(*this, kOcr, i, kStored, &CZone::filter, filter); }

void CPage::SetOCRZoneUserdata(int i, unsigned data) { Update(*this, kOcr, i, kStored, &CZone::userdata, data); }

void CPage::SetOCRZoneChkControl(int i, unsigned control) {
  Update(*this, kOcr, i, kStored, &CZone::chk_ctrl, control & ZONE_CHK_CTRL_MASK);
}

// Marking is the other way round from the user list: here the function marks each time, and the
// callback data only when new.
void CPage::SetOCRZoneChkFn(int i, CHECKWORD_CB function) { Write(*this, kOcr, i, kStored, &CZone::chkfn, function); }

void CPage::SetOCRZoneCBdata(int i, void* data) { Update(*this, kOcr, i, kStored, &CZone::cbData, data); }

void CPage::SetOCRZoneSection(int i, uint8_t section) { Update(*this, kOcr, i, kStored, &CZone::pdfsect, section); }

void CPage::SetOCRZoneCharSetMask(int i, unsigned mask) { Update(*this, kOcr, i, kStored, &CZone::charSetMask, mask); }

void CPage::SetOCRZoneColor(int i, COLORREF color) { Update(*this, kOcr, i, kStored, &CZone::clr, color); }

void CPage::SetOCRZoneOrder(int i, int order) { Update(*this, kOcr, i, kStored, &CZone::zorder, order); }

void CPage::SetOCRZoneReserved(int i, char reserved) {
  Update(*this, kOcr, i, kStored, &CZone::reserved, static_cast<uint8_t>(reserved));
}

void CPage::SetOCRZoneSeq(int i, uint16_t sequence) { Write(*this, kOcr, i, kSilent, &CZone::seq, sequence); }

// OnAreaChanged in zone_shapes.cpp clears this pointer when the area of an OCR zone changes, so a
// region has to be set after such edits, not before.
void CPage::SetOCRZoneRegion(int i, POLY_BASE* region) { Write(*this, kOcr, i, kSilent, &CZone::region, region); }

void CPage::SetOCRZoneLang(int i, LANGUAGES first, LANGUAGES second) {
  Update(*this, kOcr, i, kStored, &CZone::langs, {first, second});
}

void CPage::SetOCRZoneColor(int i, uint8_t red, uint8_t green, uint8_t blue) {
  SetOCRZoneColor(i, PackColor(red, green, blue));
}

void CPage::SetOCRZoneChkSect(int i, const char* section) {
  EditZone(*this, kOcr, i, kStored, [&](CZone& zone) { AssignSection(zone, section); });
}

void CPage::SetOCRZoneParams(int i, const void* data, int size) {
  EditZone(*this, kOcr, i, kStored, [&](CZone& zone) { AssignParams(zone, data, size); });
}

void CPage::SetOCRZoneZflags(int i, int mask, bool set) {
  EditZone(*this, kOcr, i, kStored, [&](CZone& zone) { zone.Set(static_cast<ZoneFlag>(mask), set); });
}

void CPage::SetOCRZoneFormFieldName(int i, std::u16string_view name) {
  EditZone(*this, kOcr, i, kStored, [&](CZone& zone) { zone.SetFieldName(name); });
}

void CPage::SetOCRZoneUserZoneIndex(int i, int user_zone) {
  EditZone(*this, kOcr, i, kStored, [&](CZone& zone) {
    // ShareUserZoneId is given the zone and no index, so the new index has to be in the zone
    // before the call.
    zone.u_zone_ind = user_zone;
    ShareUserZoneId(*this, zone);
  });
}

}  // namespace velmora
