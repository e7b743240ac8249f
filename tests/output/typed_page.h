// Pages whose letters are placed by hand, on a grid of 20 x 50 pixels.
#pragma once

#include <gmock/gmock.h>
#include <velmora/settings.h>

#include "core/settings/keys/output.h"
#include "geometry/rect.h"
#include "output/output.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

// Tests first place zones and letters on the one page, then convert it to the file "out" in a
// temporary folder and read that back or hand it to an outside program. Letters go to the zone
// added last, so a zone must exist before anything is typed.
class TypedPage : public testing::Test {
 protected:
  TypedPage() { ImgNewPage({2000, 1500}, {300, 300}, 1, &page_); }

  CLetterCont& Letters() { return page_->GetLetters(); }

  CZone& AddZone(const RECT& rect, ZONETYPE type = ZT_FLOW) {
    page_->InsertOCRZone(page_->OCRZoneCount(), ZONE{.rect = rect, .type = type});
    return *page_->OCRZone(page_->OCRZoneCount() - 1);
  }

  // Types into the last zone; "\n" ends a line.
  void Type(POINT at, std::u16string_view text, int cell = -1) {
    // The added line break ends the last line too, so callers leave it out of their text. For
    // "ab\nc" at (100, 100), a stands at x 100, b at 120, and c at (100, 150).
    for (int x = at.x; const char16_t code : std::u16string(text) + u'\n') {
      if (code == u' ' || code == u'\n') {
        // The word end must be marked before the space or line end is added, while the last letter
        // is still that of the word.
        SetLayout(Letters().Last(), POS_WORD_END);
        code == u' ' ? Letters().AddSpace(x + 20, 1, false) : Letters().AddLineEnd();
      } else {
        LETTER letter = MakeLetter(code);
        SetBox(letter, RectOfSize({20, 30}, {x, at.y}));
        letter.baseLine = at.y + 30;
        letter.fontSize = 11;
        letter.zone = page_->OCRZoneCount() - 1;
        // Text outside a table also gets cell index 0; the table flag set below tells it from the
        // first cell.
        letter.cellIndex = std::max(cell, 0);
        Letters().AddLetter(letter);
      }
      SetLayout(Letters().Last(), POS_IN_TABLE, cell >= 0);
      x = code == u'\n' ? at.x : x + 20;
      at.y += code == u'\n' ? 50 : 0;
    }
  }

  void AddText(POINT at, std::u16string_view text) {
    // One row of 50 pixels for each line, so "a\nb" gives 100. The width is fixed at 30 letters,
    // and longer lines run past the zone.
    AddZone(RectOfSize({600, 50 * (1 + static_cast<int>(std::ranges::count(text, u'\n')))}, at));
    Type(at, text);
    SetLayout(Letters().Last(), POS_ZONE_END);
  }

  // Two columns of 300 pixels, and rows of 100.
  void AddTable(POINT at, const std::vector<std::u16string>& texts) {
    const int count = static_cast<int>(texts.size());
    // Texts come in pairs, one pair for each row: four texts make two rows, 200 pixels high.
    CZone& zone = AddZone(RectOfSize({600, 50 * count}, at), ZT_TABLE);
    std::vector<CTableCell> cells(count);
    for (int i = 0; i < count; ++i) {
      // Cell boxes are relative to the table, so cell 3 starts at (300, 100); the table's position
      // is added only for typing.
      cells[i].rect = RectOfSize({300, 100}, {i % 2 * 300, i / 2 * 100});
      if (!texts[i].empty()) {
        Type(at + POINT{cells[i].rect.left + 10, cells[i].rect.top + 10}, texts[i], i);
        SetLayout(Letters().Last(), POS_CELL_END);
      }
      // An empty cell types nothing, so the row end then falls on the last letter typed before it.
      if (i % 2) SetLayout(Letters().Last(), POS_ROW_END);
    }
    SetLayout(Letters().Last(), POS_ZONE_END);
    zone.table = std::make_unique<CTable>(zone.Size(), SIZE{300, 300}, std::move(cells));
  }

  RECERR Convert(DTXTOUTPUTFORMATS format, const std::string& path, IMAGEINDEX ii = II_CURRENT) {
    // The format reaches the converter through this global, not as an argument, and stays set
    // afterwards.
    sts_DTxtDirectTxtFormat = format;
    const HPAGE handle = page_->Handle();
    return DoConvert2DTXT(&handle, 1, ii, path.c_str());
  }

  // The content of a new file "out".
  std::string Written(DTXTOUTPUTFORMATS format, IMAGEINDEX ii = II_CURRENT) {
    // Some formats append to an existing file, so the old one has to go first.
    std::remove(folder_.Path("out").c_str());
    EXPECT_EQ(Convert(format, folder_.Path("out"), ii), REC_OK);
    return folder_.Read("out");
  }

  std::string Judge(const std::string& command) {
    const ProgramResult result = RunProgram(command, folder_.Path());
    EXPECT_TRUE(result.Succeeded()) << command;
    return result.output;
  }

  // A line for each match, by an outside parser; an element's name stands without its namespace.
  std::string Select(const std::string& path, const std::string& expression) {
    // Both arguments are pasted into the script as they are: the path must hold no single quote,
    // and the expression names the element "e". The file "out" must already be written.
    folder_.Write("select.py", "import xml.etree.ElementTree as T\nfor e in T.parse('out').findall('" + path +
                                   "'):\n    print(" + expression + ")\n");
    return Judge("python3 select.py");
  }

  static void Set(const char* key, int value) { ASSERT_EQ(kRecSetIntSettingU8(0, key, value), REC_OK) << key; }

  StartedLibrary library_{INIT_IMAGES};
  TempFolder folder_;
  std::unique_ptr<CPage> page_;
};

}  // namespace velmora::test
