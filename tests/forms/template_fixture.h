// Templates made in memory: anchor zones with a text, a role and a reference rule, and plain field zones.
#pragma once

#include <velmora/letters.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/match/anchor_search.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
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

// Appends a line of letters, one unit each, 10 by 20 pixels, closed as recognition closes lines: by a blank that
// carries the line end.
inline void AddLetterLine(std::vector<LETTER>& letters, std::u16string_view text, int x, int y) {
  constexpr int kWidth = 10, kHeight = 20;
  for (const char16_t unit : std::u16string(text) + u" ") {
    LETTER letter = {};
    letter.left = static_cast<uint16_t>(x);
    letter.top = static_cast<uint16_t>(y);
    letter.width = kWidth;
    letter.height = kHeight;
    letter.baseLine = static_cast<uint16_t>(y + kHeight);
    letter.code = unit;
    letters.push_back(letter);
    x += kWidth;
  }
  letters.back().layout |= POS_LINE_END;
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

// A collection with one template on a 300 dpi page, whose anchors all read the letters of one area.
class TemplateWithArea : public ::testing::Test {
 protected:
  void Make(const TemplateBuilder& builder) {
    const CFormTemplate tmpl = builder.Build();
    collection.AddTemplate(&tmpl, true);
    collection.bwSize = {2480, 3508};
    collection.bwResolution = {300, 300};
    collection.areas.push_back(std::make_unique<AnchorOcrArea>());
    for (CZone* zone : Entry().anchorZones) zone->GetAnchorInfo()->data->areaIndex = 0;
  }
  void Letters(std::u16string_view text, int x, int y) {
    AnchorOcrArea& area = *collection.areas[0];
    AddLetterLine(area.letters, text, x, y);
    area.runs = BuildLetterRuns(area.letters, false);
  }
  CFormTemplateMatching& Entry() { return *collection.Template(0); }

  CFormTemplateCollection collection;
};

}  // namespace velmora::testing_forms
