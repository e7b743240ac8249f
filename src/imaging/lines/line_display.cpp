/*
 * Draws the lines of one search into a debug window, for looking at them in image coordinates. The
 * threshold display_rule_lines both switches the drawing on and, bit by bit, selects the parts of
 * the labels.
 */
#include "imaging/lines/line_display.h"

#include "core/tools/debug_window.h"
#include "core/tunables/tunable.h"
#include "imaging/lines/found_line.h"
#include "support/format.h"

namespace velmora {
namespace {

// Bits to be added up: 5 shows index and colour. A nonzero value without any of these bits draws
// the lines with empty labels.
enum Label { kIndex = 1, kThickness = 2, kColour = 4 };
INT_THRESHOLD display_rule_lines("img_prcalgor_displayrulelines", 0);

// Threshold files may name these; the stages that they stand for are not drawn.
INT_THRESHOLD stage_displays[] = {
    {"img_prcalgor_displayconturs", 0},
    {"img_prcalgor_displayprofiles", 0},
    {"img_prcalgor_displaymiddle", 0},
    {"img_prcalgor_displayflags", 0},
    {"img_prcalgor_displaysections", 0},
    {"img_prcalgor_displaycolors", 0},
    {"img_prcalgor_displaybreaks", 0},
    {"img_prcalgor_displaymerge", 0},
    {"img_prcalgor_decompsearchlinesex_displayvote", 0},
    {"img_prcalgor_decompsearchlinesex_checkmergedlines_displaymerge", 0},
};

constexpr MW_COLOR kPenForBlack = 7;
constexpr MW_COLOR kPenForWhite = 3;
constexpr int kWindowSize = 800;
constexpr int kShownInches = 12;

void Draw(MANWIN& window, const RECLINE& line, int index, int labels) {
  // Red is in the lowest byte of the colour.
  const int red = line.colour & 0xFF, green = line.colour >> 8 & 0xFF, blue = line.colour >> 16 & 0xFF;
  window.pen_color(red, green, blue);
  // Pure black and pure white get a pen of their own in place of the one just set; the label still
  // gives the real colour.
  if (line.colour == 0) window.pen_color(kPenForBlack);
  if (line.colour == 0xFFFFFF) window.pen_color(kPenForWhite);
  window.move(line.x1, line.y1);
  window.draw(line.x2, line.y2);
  std::string label;
  if (labels & kIndex) label += Format("%d", index);
  if (labels & kThickness) label += Format(" w=%d", line.width);
  if (labels & kColour) label += Format(" c=(%d,%d,%d)", red, green, blue);
  window.text(line.x1, line.y1, label);
}

}  // namespace

void ShowFoundLines(const FoundLines& found) {
  if (!display_rule_lines) return;
  // The window shows a square of 12 inches at the resolution along the lines: 3600 pixels at 300
  // dpi.
  const float extent = static_cast<float>(found.dpi.cx) * kShownInches;
  MANWIN* window =
      MANWIN::create_window("Prcalgor: detected rule lines", 0, 0, kWindowSize, kWindowSize, 0, extent, extent, 0, 0);
  if (!window) return;
  window->text_font("Arial Bold");
  int index = 0;
  // Lines of a vertical search are turned back into image coordinates here, so that both
  // directions are drawn alike.
  for (const RECLINE& line : LinesToRecLines(found)) Draw(*window, line, index++, display_rule_lines);
  window->update();
}

}  // namespace velmora
