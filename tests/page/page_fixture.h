/*
 * Gives page tests a started library, an empty page and short ways to make images and zones and to
 * put an image on the page.
 */
#pragma once

#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"

namespace velmora::test {

// A started library and an empty page.
class PageFixture : public testing::Test {
 protected:
  static ImagePtr Blank(SIZE size, int bits_per_pixel = 1, SIZE resolution = {300, 300}) {
    auto image = std::make_unique<CImage>();
    EXPECT_TRUE(image->CreateWhite(size, resolution, bits_per_pixel));
    return image;
  }

  // The page takes ownership; the returned pointer only lets a test watch the image while the page
  // keeps it.
  CImage* Put(IMAGEINDEX ii, ImagePtr image) {
    CImage* kept = image.get();
    EXPECT_TRUE(page.Attach(ii, std::move(image)));
    return kept;
  }

  static CZone Zone(const RECT& rect, ZONETYPE type = ZT_FLOW) {
    CZone zone;
    zone.rect = rect;
    zone.type = type;
    return zone;
  }

  // The changed bits since the last call.
  uint32_t TakeChanges() { return page.SetChanged(Changed::kAll, 0); }

  // Declared before the page, so the page is destroyed while the library is still started.
  StartedLibrary library;
  CPage page;
};

}  // namespace velmora::test
