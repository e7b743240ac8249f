// The working records of zoning a page from its PDF text layer: the letters in use, the text blocks made of them,
// the rule lines that part them and the zones grown from them. They live for one call.
#pragma once

#include <velmora/page.h>
#include <velmora/types.h>

#include <list>
#include <memory>
#include <span>
#include <vector>

#include "page/letters/letter.h"

namespace velmora {

class CPage;

// The lengths in which the text-layer rules are written, in pixels of the OCR image.
struct PdfUnits {
  explicit PdfUnits(SIZE resolution)
      : dpiX(resolution.cx),
        dpiY(resolution.cy),
        x10(dpiX / 10),
        x30(dpiX / 30),
        x120(4 * (dpiX / 30)),
        y10(dpiY / 10),
        y15(dpiY / 15),
        y30(dpiY / 30),
        y2(dpiY / 2) {}

  int dpiX, dpiY;
  int x10, x30, x120;
  int y10, y15, y30, y2;
};

inline constexpr uint16_t kNoAutoZone = 0xFFFF;

// A line or a small cluster of letters: the letters [first, end) of the working array.
struct PdfBlock {
  RECT box{};
  int first = 0, end = 0;
  int letterHeight = 0;
  int baseline = -1;  // -1 when the block holds no ASCII letter
  bool repeated = false;
  int zone = kNoAutoZone;  // the automatic user zone of its first letter
  RECT initial{};          // the drop capital that opens the block, as tall as its font; empty when none does
};
using PdfBlockList = std::list<PdfBlock>;

// A stack of blocks that becomes one OCR zone.
struct PdfZone {
  RECT box{};
  std::vector<PdfBlock*> blocks;
  int blockCount = 0;
  std::vector<RECT> shape;
};
using PdfZoneList = std::list<PdfZone>;

// The page's rule lines, horizontal ones sorted by their y and vertical ones by their x, with the lines that stand
// for the middle of ignore and form zones.
class PdfRuleLines {
 public:
  static constexpr uint32_t kMadeUpKind = 5;

  explicit PdfRuleLines(const CPage& page);

  std::span<const RLINE* const> Horizontal() const { return horizontal_; }
  std::span<const RLINE* const> Vertical() const { return vertical_; }
  // The horizontal lines with from <= y1 <= to, in y order.
  std::span<const RLINE* const> HorizontalBetween(int from, int to) const;
  std::span<const RLINE* const> VerticalBetween(int from, int to) const;

 private:
  std::vector<RLINE> made_up_;
  std::vector<const RLINE*> horizontal_, vertical_;
};

// Whether a vertical rule stands between a block and a letter or block to its right, over their common height.
bool PdfRuleParts(const PdfRuleLines& lines, const RECT& left, const RECT& right);

}  // namespace velmora
