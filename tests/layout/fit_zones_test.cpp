/*
 * Draws two lines of print, lays one zone over them so that an edge cuts or clears the letters,
 * and checks where fitting moves that edge. A flow zone grows to take in its own cut line but
 * draws back from descenders of the line above, while a table zone stays as drawn.
 */
#include "layout/fit/fit_zones.h"

#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

TEST(FitZones, EdgesMoveOffThePrintThatTheyCut) {
  const test::StartedLibrary library;
  test::PagePainter painter(1400, 600);
  const RECT above = painter.Line(100, 200, "gypsy jugglers pay quaggy pygmy guppy", {.points = 14});
  const RECT line = painter.Line(100, 300, "HAMBURG BREMEN HANNOVER", {.points = 14});
  const struct {
    const char* name;
    RECT zone;
    ZONETYPE type;
    RECT fitted;
  } cases[] = {
      {"clear", {50, 240, 1300, 400}, ZT_FLOW, {50, 240, 1300, 400}},
      {"heads cut off", {50, line.top + 8, 1300, 400}, ZT_FLOW, {50, line.top, 1300, 400}},
      {"feet cut off", {50, 230, 1300, line.bottom - 8}, ZT_FLOW, {50, 230, 1300, line.bottom}},
      {"first letter cut", {line.left + 7, 230, 1300, 400}, ZT_FLOW, {line.left, 230, 1300, 400}},
      {"descenders from above", {50, above.bottom - 11, 1300, 400}, ZT_FLOW, {50, above.bottom, 1300, 400}},
      {"table", {50, line.top + 8, 1300, 400}, ZT_TABLE, {50, line.top + 8, 1300, 400}},
  };
  for (const auto& test : cases) {
    const auto page = PageOf(painter);
    test::AddUserZone(*page, test.zone, test.type);
    ASSERT_EQ(FitUserZonesToContent(*page), 0u);
    const RECT& fitted = page->UserZone(0)->rect;
    // The first test bounds the zone from outside, the second from inside, so each edge may be off
    // by 2 pixels: an expected top of 240 passes from 238 to 242.
    EXPECT_TRUE(Inside(Inflate(test.fitted, 2, 2), fitted) && Inside(fitted, Inflate(test.fitted, -2, -2)))
        << test.name << ": " << fitted.left << ' ' << fitted.top << ' ' << fitted.right << ' ' << fitted.bottom;
  }
}

}  // namespace
}  // namespace velmora
