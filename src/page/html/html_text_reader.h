// The small dialect of HTML with inline CSS in which a host gives the text of a content box: it becomes unplaced
// letters with their fonts, styles and colours, one format per paragraph and, for a table, the grid of its cells.
#pragma once

#include <cstdint>
#include <vector>

#include <velmora/zones.h>

#include "support/error.h"

namespace velmora {

class CLetterCont;

enum class TextAlign : int32_t { kLeft = 0, kRight = 1, kCenter = 2, kJustify = 3 };

// The format of one paragraph, which is also that of a table cell.
struct BlockFormat {
  BlockFormat();
  TextAlign align = TextAlign::kLeft;
  CELL_INFO cell;  // the rectangle is the table box's to set
};

// One position of a table's grid. Only the slot where a cell starts carries its width, height and format.
struct GridSlot {
  static constexpr int32_t kFree = -1;
  int32_t cell = kFree;
  int32_t width = 0;   // pixels; negative: percent of the table box; 0: unspecified
  int32_t height = 0;  // the same
  int32_t format = -1;
};

struct HtmlParseResult {
  int rows = 0;
  int columns = 0;  // the slots of every row
  std::vector<std::vector<GridSlot>> grid;
  std::vector<BlockFormat> formats;
};

// The text's letters are appended to `letters` with the zone and language given; `out` receives the formats and the
// grid. Letters stay in the store whatever the result: API_PARAMETER_ERR for text before a table or table parts
// outside one, or for a cell that spans too far; API_FILEFORMAT_ERR where the markup cannot be read on.
RECERR ParseHtmlText(const char* text, CLetterCont* letters, int zone_index, int language, HtmlParseResult* out);

// The same over a file (UTF-8, or UTF-16 with its mark), keeping the letters alone.
RECERR ReadHTMLFile2LETTERU8(const char* path, CLetterCont* letters);

}  // namespace velmora
