// A template page at 300 dpi, to which tests add fields and anchors of the kinds they need.
#pragma once

#include <gtest/gtest.h>
#include <velmora/zone_calls.h>

#include <memory>
#include <string_view>

#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"

namespace velmora::test {

// The page is ready before the test body runs. The helpers return the index of the new user zone,
// by which a test can refer to it later.
class TemplatePageTest : public testing::Test {
 protected:
  static constexpr SIZE kResolution = {300, 300};

  // EXPECT is used because an ASSERT would need to return, which a constructor does not allow.
  TemplatePageTest() { EXPECT_EQ(ImgNewPage({2400, 3300}, kResolution, 1, &page_), REC_OK); }

  int AddZone(ZONETYPE type, RECT rect) {
    ZONE zone;
    kRecInitZone(&zone);
    zone.type = type;
    zone.rect = rect;
    EXPECT_EQ(kRecInsertZone(page_.get(), II_CURRENT, &zone, -1), REC_OK);
    // Inserting at -1 appends, so the new zone is the last one.
    return page_->UserZoneCount() - 1;
  }

  int AddAnchor(RECT rect, std::unique_ptr<CAnchor> anchor, ANCHOR_TYPE role = AT_POSITIONAL) {
    // The zone has to exist first, because the anchor is attached by its index.
    const int index = AddZone(ZT_IGNORE, rect);
    anchor->type = role;
    anchor->SetResolution(kResolution);
    anchor->SetDefaultDrift();
    EXPECT_EQ(page_->SetUserZoneAnchorInfo(index, std::move(anchor)), REC_OK);
    return index;
  }

  int AddTextAnchor(RECT rect, std::u16string_view text, ANCHOR_TYPE role = AT_POSITIONAL) {
    auto anchor = std::make_unique<CTextAnchor>();
    anchor->SetText(text);
    return AddAnchor(rect, std::move(anchor), role);
  }

  StartedLibrary library_;
  // Declared after library_, so the page is destroyed first.
  std::unique_ptr<CPage> page_;
};

}  // namespace velmora::test
