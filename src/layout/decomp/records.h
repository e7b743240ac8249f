// The records that the page decomposition works on: blocks, rule lines, word boxes and text lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/rect.h"

namespace velmora {

class CTable;

// What a block is taken for. The values are letters, which makes a dump of the table readable.
enum class BlockKind : char {
  kNone = 0,
  kPlain = '0',        // not classified yet
  kJoined = '1',       // text joined from several blocks
  kColumnText = 'h',   // text of a column
  kCaption = 'c',      // of a graphic
  kCrossColumn = 'k',  // a heading or picture set across columns; the joins refuse it
  kTable = 't',
  kGraphic = 'g',
  kPhoto = 'G',  // a framed or photographic graphic
  kRule = 'v',
  kFrameSide = 'r',
  kSmall = 'N',  // a small object of the scan
  kSide = 'S',   // dropped by the builders
  kColumnRun = 'B',
  kArticleHead = 'C',  // these three are written by the reading-order engine
  kHeader = 'H',
  kFooter = 'F',
};

// The values of DECOMPBLOCK::level. Some passes take any level but kDead as live, others only kLive.
enum BlockLevel : uint8_t {
  kLevelDead = 0,
  kLevelLive = 1,
  kLevelStraddler = 2,  // straddles two columns; transient
  kLevelCrossing = 3,   // a flat block that crosses a column; transient
  kLevelLocked = 4,     // a ruled table, which no pass may touch
  kLevelDropped = 100,  // this and above is dropped at compaction
};

// The values of DECOMPBLOCK::subKind.
enum BlockSubKind : uint8_t {
  kSubNone = 0,
  kSubHorizontal = 1,  // rules
  kSubVertical = 2,
  kSubTop = 4,  // frame sides
  kSubBottom = 5,
  kSubLeft = 6,
  kSubRight = 7,
};

// One block of the table. Records are copied and moved whole. `rect2`, `group`, `scratch`, `ruledTable`, `owner` and
// `mark` change their meaning from pass to pass, and what one pass leaves in them the next may read: never clear them.
struct DECOMPBLOCK {
  RECT rect{};         // in work-image pixels
  RECT rect2{};        // the inside of a frame, a caption's own rectangle, a copy for rules
  int group = 0;       // consecutive blocks of one group make one zone
  int scratch = 0;     // table confidence, chain link or saved kind; in a column run, the next run to the right
  int ruledTable = 0;  // 1 for a locked block with a grid; a mark of some passes; in a run, the run to the left
  int owner = 0;       // a member's column run or separator; in a run, its number of members
  int listLink = 0;    // the next record of a separator order list
  int done = 0;        // handled by the pipeline
  BlockKind type = BlockKind::kNone;
  int mark = 0;                   // merge candidate, saved state or rank
  uint8_t level = kLevelDead;     // a BlockLevel
  uint8_t subKind = kSubNone;     // a BlockSubKind
  std::shared_ptr<CTable> table;  // shared only so that records can be copied; reset() deletes the grid
  int charHeight = 0;             // the typical character height of its lines
  int lineCount = 0;              // its range in DECOMPSTATE::textLines
  int firstLine = 0;
  int markFlags = 0;
  int zoneIndex = 0;        // the page zone that a block of the ordering entries stands for, -1 for a rule
  bool whitePrint = false;  // a black band or patch with white letters in it

  bool IsDead() const { return level == kLevelDead; }
  bool IsLocked() const { return level == kLevelLocked; }
  bool IsGraphic() const { return type == BlockKind::kGraphic || type == BlockKind::kPhoto; }
  bool IsRuleOrFrame() const { return type == BlockKind::kRule || type == BlockKind::kFrameSide; }
};

// A rule line. It runs from (x, y) over `length`, along the middle of the detected rectangle.
struct DECOMPRULE : RECT {
  static constexpr uint16_t kSingle = 1, kDouble = 2;

  int x = 0;
  int y = 0;
  int length = 0;
  uint32_t flags = 0;  // marks of the table stages
  uint16_t width = 0;
  uint16_t style = kSingle;
};

// A rectangle closed by four rule lines.
struct DECOMPFRAME {
  RECT rect{};
  int leftWidth = 0, topWidth = 0, rightWidth = 0, bottomWidth = 0;
};

// One box of the segmentation: roughly a word.
struct DECOMPWORD {
  RECT rect{};
  uint32_t flags = 0;
  int aux = 0;    // its text height; while it is cut, its former bottom
  int block = 0;  // the block that owns it
  int line = 0;   // its line within the block, -1 while it has none; finally the index in DECOMPSTATE::textLines
};

struct DECOMPTEXTLINE {
  int block = 0;
  int wordCount = 0;  // its range in DECOMPSTATE::words
  int firstWord = 0;
  RECT rect{};
  uint32_t flags = 0;  // the alignment code is in the low three bits
  int gap = 0;         // a spacing measure of the split passes
};

// What a run hands to a caller that asks for it.
struct DECOMPRESULT {
  std::vector<DECOMPWORD> words;
  std::vector<DECOMPTEXTLINE> textLines;
  std::vector<DECOMPRULE> vLines;
  std::vector<DECOMPRULE> hLines;
};

// Columns that stand side by side.
struct DECOMPCOLGROUP {
  RECT rect{};
  int columnCount = 0;
  int columnWidth = 0;  // the width that its columns were collected with
  int meanGap = 0;
  int firstColumn = 0;  // its range in DECOMPSTATE::columns, the end excluded
  int endColumn = 0;
};

struct DECOMPCOLUMN {
  RECT rect{};
  int leftDeviation = 0;
  int rightDeviation = 0;
};

// A straight piece of an object's outline, in page pixels.
struct DECOMPOUTLINESEG {
  RECT rect{};
  uint8_t direction = 0;
};

}  // namespace velmora
