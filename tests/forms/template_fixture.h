// Templates made in memory: anchor zones with a text, a role and a reference rule, and plain field zones.
#pragma once

#include <memory>
#include <string>

#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"

namespace velmora::testing_forms {

inline std::unique_ptr<CZone> FieldZone(RECT rect) {
  auto zone = std::make_unique<CZone>();
  zone->type = ZT_FLOW;
  zone->rect = rect;
  return zone;
}

inline std::unique_ptr<CZone> TextAnchorZone(RECT rect, std::u16string_view text, ANCHOR_TYPE role = AT_POSITIONAL,
                                             RefPointRule rule = RefPointRule::kTopLeft) {
  auto zone = std::make_unique<CZone>();
  zone->type = ZT_IGNORE;
  zone->rect = rect;
  auto anchor = std::make_unique<CTextAnchor>();
  anchor->SetText(text);
  anchor->type = role;
  anchor->refPoint = rule;
  zone->AttachAnchorInfo(std::move(anchor));
  return zone;
}

// A template of these zones, with its anchor list.
class TemplateBuilder {
 public:
  TemplateBuilder& Add(std::unique_ptr<CZone> zone) {
    made_.zones.push_back(std::move(zone));
    return *this;
  }
  CFormTemplate Build() const { return CFormTemplate(made_); }

 private:
  CFormTemplate made_;
};

}  // namespace velmora::testing_forms
