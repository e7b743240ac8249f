/*
 * Carries a zone's form lines, form field and rectangle from one zone to another, cloning the
 * field at each copy so that no two holders share one. Writing back into a zone leaves the
 * rectangle out, so the target keeps its own place.
 */
#include "page/zones/form_field_info.h"

#include "page/zones/zone.h"

namespace velmora {
namespace {

FormFieldPtr CopyOf(const FormFieldPtr& field) { return field ? CloneFormField(*field) : nullptr; }

}  // namespace

CZoneFormFieldInfo::CZoneFormFieldInfo(const CZoneFormFieldInfo& other) : ZONEFORMFIELDINFO() { *this = other; }

CZoneFormFieldInfo& CZoneFormFieldInfo::operator=(const CZoneFormFieldInfo& other) {
  // The arguments hold their own copies of the lines and the field before Init stores anything, so
  // self-assignment loses nothing.
  Init(other.lines, CopyOf(other.field), other.rect);
  return *this;
}

void CZoneFormFieldInfo::Init(std::vector<RLINE> new_lines, FormFieldPtr new_field, const RECT& new_rect) {
  lines = std::move(new_lines);
  field = std::move(new_field);
  rect = new_rect;
}

void CZoneFormFieldInfo::Init(const CZone& zone) { Init(zone.formLines, CopyOf(zone.formField), zone.rect); }

void CZoneFormFieldInfo::swap(CZoneFormFieldInfo& other) noexcept {
  lines.swap(other.lines);
  field.swap(other.field);
  std::swap(rect, other.rect);
}

void CZone::GetFormFieldInfo(CZoneFormFieldInfo& info) const { info.Init(*this); }

void CZone::SetFormFieldInfo(const CZoneFormFieldInfo& info) {
  formLines = info.lines;
  formField = CopyOf(info.field);
}

}  // namespace velmora
