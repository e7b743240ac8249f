// The form part of a zone, as it travels between zones.
#pragma once

#include <velmora/page.h>

#include <vector>

#include "page/form/zone_forms.h"

// What the handle of the C interface points to.
struct ZONEFORMFIELDINFO {};

namespace velmora {

class CZone;

class CZoneFormFieldInfo : public ZONEFORMFIELDINFO {
 public:
  CZoneFormFieldInfo() = default;
  CZoneFormFieldInfo(const CZoneFormFieldInfo& other);
  CZoneFormFieldInfo& operator=(const CZoneFormFieldInfo& other);

  std::unique_ptr<CZoneFormFieldInfo> Clone() const { return std::make_unique<CZoneFormFieldInfo>(*this); }
  void Init(std::vector<RLINE> new_lines, FormFieldPtr new_field, const RECT& new_rect);
  void Init(const CZone& zone);
  void Clear() { Init({}, nullptr, {}); }
  void Reset() { Clear(); }
  void swap(CZoneFormFieldInfo& other) noexcept;

  std::vector<RLINE> lines;
  FormFieldPtr field;
  RECT rect = {};
};

}  // namespace velmora
