// Pages in the older page XML form, in pixels.
#include "output/letter_runs.h"
#include "output/page_facts.h"
#include "output/writers.h"
#include "output/xml/markup.h"
#include "output/xml/page_xml_writer.h"
#include "output/xml/value_tally.h"
#include "output/xml/xml_settings.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"

namespace velmora {

// Zero makes WriteWord put a word's text straight into its element; any other value gives each
// letter an element with its own box and attributes.
CIntSetting sts_xml_InsertCharacters("Kernel.DTxt.xml.InsertCharacters", 0, 0);

namespace {

constexpr int kFontSize = 10;  // this form states no true sizes

// The two colours are not set here, so they stay 0 in every record. The line element states them
// once, and words and characters, which then compare equal to it, leave them out.
CharInfo LetterToCharInfo(const LETTER& letter, const CLetterCont& store) {
  return {.font_face = ToUtf16(store.GetFontFaceName(letter)),
          .font_size = kFontSize,
          .bold = HasStyle(letter, STY_BOLD),
          .italic = HasStyle(letter, STY_ITALIC),
          .underline = HasStyle(letter, STY_UNDERLINE),
          .drop_capital = HasStyle(letter, STY_DROPCAP),
          .superscript = HasStyle(letter, STY_SUPERSCRIPT),
          .subscript = HasStyle(letter, STY_SUBSCRIPT),
          .confidence = Uncertainty(letter)};
}

// Each attribute with the value that most letters of the run have.
CharInfo DominantInfo(LetterRun run, const CLetterCont& store) {
  // The run must hold at least one letter, because front() is read below. Each attribute is voted
  // on by itself: of three letters that are bold, italic and bold italic, two are bold and two
  // italic, so the result is bold italic although only one letter is both.
  std::vector<CharInfo> infos;
  for (const LETTER& letter : run) infos.push_back(LetterToCharInfo(letter, store));
  CharInfo dominant = infos.front();
  // Font size and colours take no part in the vote. Every letter has the same ones, so those of
  // the first letter stand.
  const auto vote = [&]<class Value>(Value CharInfo::*field) {
    ValueTally<Value> tally;
    for (const CharInfo& info : infos) tally.Add(info.*field);
    dominant.*field = tally.MostFrequent();
  };
  vote(&CharInfo::font_face);
  vote(&CharInfo::confidence);
  for (const auto style : {&CharInfo::bold, &CharInfo::italic, &CharInfo::underline, &CharInfo::drop_capital,
                           &CharInfo::superscript, &CharInfo::subscript}) {
    vote(style);
  }
  return dominant;
}

class HPAGEXMLWriter : public OCRPageXMLWriter {
 public:
  using OCRPageXMLWriter::OCRPageXMLWriter;

  void WritePage(CPage& page, IMAGEINDEX ii) {
    // Must be set before any zone is written, since lines, words and characters look up font faces
    // through it.
    store_ = &page.GetLetters();
    // The default index means the original image here; any other index is used as it is.
    const IMG_INFO info = InfoOf(page, ii == kDefaultImage ? II_ORIGINAL : ii);
    BeginPage(info.Size, info, OrientationDegrees(page), page.GetSlope(), page.GetPathName(), 0);
    for (int i = 0; i < page.OCRZoneCount(); ++i) WriteZone(*page.OCRZone(i), LettersOfZone(store_->Letters(), i));
    EndPage();
  }

 private:
  void WriteZone(const CZone& zone, LetterRun letters) {
    // A table zone without a grid still becomes a table region, but with 0 rows and 0 columns, and
    // its letters follow as lines without cells.
    const std::optional<GridLines> grid = GridOf(&zone) ? std::optional(GridLines(zone)) : std::nullopt;
    // Borders enclose the bands, so there is one more of them than there are rows or columns: 4
    // row borders give 3 rows.
    BeginRegion(zone.type, grid ? grid->rows.size() - 1 : 0, grid ? grid->columns.size() - 1 : 0);
    WriteShapeNode(zone.Rects());
    if (grid) {
      WriteBands(u"column", u"col-left", u"col-right", grid->columns);
      WriteBands(u"row", u"row-top", u"row-bottom", grid->rows);
      // The counter must advance with every cell, even an empty one, because letters are matched
      // to cells by their place in Cells().
      for (int i = 0; const CELL_INFO& cell : zone.table->Cells()) WriteCell(cell, *grid, LettersOfCell(letters, i++));
    } else {
      WriteLetters(letters);
    }
    EndRegion();
  }

  void WriteBands(Name element, Name from, Name to, const std::vector<int>& borders) {
    // Neighbouring bands share a border: {0, 120, 300} gives the bands 0 to 120 and 120 to 300.
    for (size_t i = 1; i < borders.size(); ++i) {
      StartBeginNode(element);
      AddAttribute(from, borders[i - 1]);
      AddAttribute(to, borders[i]);
      StopEmptyNode(element);
    }
  }

  void WriteCell(const CELL_INFO& cell, const GridLines& grid, LetterRun letters) {
    const GridSpan columns = grid.ColumnsOf(cell), rows = grid.RowsOf(cell);
    BeginCell(columns.first, columns.last, rows.first, rows.last);
    WriteLetters(letters);
    EndCell();
  }

  void WriteLetters(LetterRun letters) {
    while (!letters.empty()) WriteLine(TakeThrough(letters, POS_LINE_END));
  }

  void WriteLine(LetterRun line) {
    const CharInfo info = DominantInfo(line, *store_);
    BeginLine(MeanBaseline(line, true, 0), info);
    while (!line.empty()) {
      // Spaces get no element. They are dropped one at a time before a word is taken, so no word
      // starts with one.
      if (IsSpace(line.front())) {
        line = line.subspan(1);
      } else {
        WriteWord(TakeThrough(line, POS_WORD_END), info);
      }
    }
    EndLine();
  }

  void WriteWord(LetterRun word, const CharInfo& line_info) {
    const CharInfo info = DominantInfo(word, *store_);
    BeginWord(BoundsOf(word), info, line_info);
    // Words are compared with their line and letters with their word. In a regular line a bold
    // word states "bold", and a regular letter inside that word states "non-bold".
    if (sts_xml_InsertCharacters) {
      for (const LETTER& letter : word)
        WriteCharNode(Box(letter), letter.code, LetterToCharInfo(letter, *store_), info);
    } else {
      WriteOcrText(CodesOf(word));
    }
    EndWord();
  }

  // Borrowed from the page being written, and replaced by the next WritePage.
  const CLetterCont* store_ = nullptr;
};

}  // namespace

RECERR DTXT_XMS_Write2File(Pages pages, IMAGEINDEX ii, const std::string& path) {
  HPAGEXMLWriter writer(path, PageXmlEncoding());
  writer.BeginDocument();
  const RECERR result = WriteEachPage(pages, [&](CPage& page) { writer.WritePage(page, ii); });
  writer.EndDocument();
  return FinishDocument(writer, result);
}

}  // namespace velmora
