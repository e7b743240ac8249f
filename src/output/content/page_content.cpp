/*
 * Builds the page content in two steps, with coordinates mapped to the image `ii_`.
 * TraversePageLetters comes first and makes blocks, tables, lines and words from the letters;
 * QueryGraphcalElements then fits pictures in among these elements and adds rule lines and frames.
 * Words are spans over `letters_`, so that vector must not change once lines exist. Mapping
 * helpers throw a RECERR, which Building turns into a return code, so that what was built before
 * stays usable.
 */
#include "output/content/page_content.h"

#include <algorithm>

#include "geometry/rect.h"
#include "output/page_facts.h"
#include "page/page.h"

namespace velmora::cpc {
namespace {

// Unset bounds start from `more` itself, so the origin is not drawn in. The corners are put in
// order first, as mapping may have swapped them.
void Grow(std::optional<RECT>& bounds, RECT more) {
  NormalizeRect(more);
  bounds = BoundingBox(bounds.value_or(more), more);
}

// Letters that the model leaves out may lie between the run and the letter.
void Extend(LetterRun& run, const LETTER& letter) { run = {run.empty() ? &letter : run.data(), &letter + 1}; }

// A space ends the word before it, also where reading marked no word end on its last letter: a word of ALTO or hOCR
// with a space inside it is two words for every reader, and the plain text and the PDF's hidden text show two.
void AddLetterToLine(LineRec& line, const LETTER& letter, bool after_word_end) {
  // A space with a leader kind above LEADER_TAB does not count as one here: it joins the word's
  // letters, and WordPartText later spells it out.
  const bool space = letter.code == u'\t' || (IsSpace(letter) && letter.leaderKind <= LEADER_TAB);
  const bool hyphen = HasInfo(letter, CHARINFO_HYPHENATION);
  bool new_word = line.words.empty();
  // In "ab cd" the space goes to the first word's `spaces`, and c opens a new word because these
  // are not empty. A hyphen joins the last word whatever that holds, but after a hyphen both a
  // letter and a space open a new word.
  if (!new_word && (space || !hyphen)) {
    const WordRec& last = line.words.back();
    new_word = !last.hyphen.empty() || (!space && (after_word_end || !last.spaces.empty()));
  }
  if (new_word) line.words.emplace_back();

  WordRec& word = line.words.back();
  if (space) {
    Extend(word.spaces, letter);
  } else if (hyphen) {
    Extend(word.hyphen, letter);
  } else {
    // Letters join only a word that a letter opened, since spaces or a hyphen at its end force a
    // new one. So the first letter always sets the language.
    if (new_word) word.language = letter.language;
    Extend(word.letters, letter);
    Grow(line.rect, Box(letter));
  }
}

// Runs one part of the building, keeping its failure as `failure`.
template <class Part>
void Building(RECERR& failure, Part&& part) {
  // Only a RECERR is caught; any other exception passes through to the caller. When several parts
  // share one `failure`, the last to fail overwrites the earlier ones.
  try {
    part();
  } catch (RECERR code) {
    failure = code;
  }
}

}  // namespace

PageContent::PageContent(const CPage& page, IMAGEINDEX ii) : store(page.GetLetters()), page_(page), ii_(ii) {}

RECERR PageContent::TraversePageLetters() {
  RECERR failure = REC_OK;
  // The letters that are met before a failure stay in the content.
  Building(failure, [&] {
    letters_ = LettersIn(page_, ii_);
    TextBlock* block = nullptr;
    bool new_line = true, after_word_end = false;
    for (const LETTER& letter : letters_) {
      Grow(print_space, Box(letter));
      // The pointer stays valid while it is kept: `elements` and a table's cells grow only in
      // BlockOf, which is not called again until the block ends.
      if (!block) block = &BlockOf(letter);
      if (!IsLineBreak(letter)) {
        if (new_line || block->lines.empty()) block->lines.emplace_back();
        AddLetterToLine(block->lines.back(), letter, after_word_end);
        new_line = false;
        after_word_end = EndsWord(letter);
      }
      // A line break is not added to a word but can carry end flags. Or-ing keeps a pending new
      // line until a letter is really added.
      new_line |= HasLayout(letter, POS_END_MASK);
      if (HasLayout(letter, POS_ZONE_END | POS_CELL_END)) block = nullptr;
    }
  });
  return failure;
}

std::vector<CoutElem>::iterator PageContent::ElementOf(int zone) {
  return std::ranges::find(elements, zone, &CoutElem::zone);
}

TextBlock& PageContent::BlockOf(const LETTER& letter) {
  const CZone* zone = page_.OCRZone(letter.zone);
  auto element = ElementOf(letter.zone);
  if (element == elements.end()) {
    // The element starts as a text block with the letter's own box. It keeps that form if the
    // letter has no zone, or if mapping the zone's rectangle throws below.
    element = elements.insert(element, {letter.zone, TextBlock{.rect = Box(letter)}});
    if (zone && zone->type == ZT_TABLE) {
      element->content = CoutTable{MapRect(page_, ii_, zone->rect)};
    } else if (zone) {
      element->content = TextBlock{MapRect(page_, ii_, zone->rect), zone->type, zone->langs[0]};
    }
  }
  CoutTable* table = std::get_if<CoutTable>(&element->content);
  if (!table) return std::get<TextBlock>(element->content);

  // A cell's letters follow each other, so its block is the last one if it has any.
  if (table->cells.empty() || table->cells.back().index != letter.cellIndex) {
    const CTable* grid = GridOf(zone);
    const bool known = grid && grid->HasCell(letter.cellIndex);
    // A cell index that the grid does not know gets the box of the whole table.
    const RECT rect = known ? MapRect(page_, ii_, CellOnPage(*zone, grid->Cells()[letter.cellIndex])) : table->rect;
    table->cells.push_back({letter.cellIndex, TextBlock{.rect = rect}});
  }
  return std::get<TextBlock>(table->cells.back().content);
}

void PageContent::AddPictureCells(int zone_index) {
  const CZone& zone = *page_.OCRZone(zone_index);
  const auto element = ElementOf(zone_index);
  // A table from which no letter came has no element, so its picture cells are left out.
  if (!GridOf(&zone) || element == elements.end()) return;
  std::vector<CoutTable::Cell>& cells = std::get<CoutTable>(element->content).cells;
  for (int index = 0; index < zone.table->GetCellNumber(); ++index) {
    const CELL_INFO& cell = zone.table->Cells()[index];
    if (cell.type != ZT_GRAPHIC) continue;
    // Goes before the first cell with a higher index: a picture in cell 1 lands between text cells
    // 0 and 2.
    const auto later = std::ranges::find_if(cells, [&](const CoutTable::Cell& other) { return other.index > index; });
    cells.insert(later, {index, CoutImage{MapRect(page_, ii_, CellOnPage(zone, cell))}});
  }
}

// An element that cannot be placed is skipped, and the others still come.
RECERR PageContent::QueryGraphcalElements() {
  RECERR failure = REC_OK;
  for (int index = 0; index < page_.OCRZoneCount(); ++index) {
    Building(failure, [&] {
      const CZone& zone = *page_.OCRZone(index);
      const RECT rect = MapRect(page_, ii_, zone.rect);
      Grow(print_space, rect);
      if (zone.type == ZT_TABLE) AddPictureCells(index);
      if (zone.type != ZT_GRAPHIC) return;
      // A picture follows the element of the zone before it, or comes last if that zone has none.
      // Zones are visited in rising order, so pictures of neighbouring zones keep theirs.
      const auto before = ElementOf(index - 1);
      elements.insert(before == elements.end() ? before : before + 1, {index, CoutImage{rect}});
    });
  }
  for (const RLINE& line : page_.Lines()) {
    Building(failure, [&] {
      const POINT start = MapPoint(page_, ii_, {line.x1, line.y1}), end = MapPoint(page_, ii_, {line.x2, line.y2});
      RECT rect{start.x, start.y, end.x, end.y};
      // A line may run in either direction, and mapping can turn it, so its end points need not be
      // the top-left and bottom-right corners.
      NormalizeRect(rect);
      Grow(print_space, rule_lines.emplace_back(rect));
    });
  }
  for (const CELL_INFO& frame : page_.Frames()) {
    Building(failure, [&] { Grow(print_space, frames.emplace_back(MapRect(page_, ii_, frame.rect))); });
  }
  return failure;
}

std::u16string WordPartText(LetterRun part) {
  std::u16string text;
  for (const LETTER& letter : part) {
    if (IsSpace(letter) && letter.leaderKind != LEADER_BLANK) {
      // A dot leader with a `spaceCount` of 5 gives five dots. A leader kind without a character
      // of its own gives question marks.
      text.append(letter.spaceCount, LeaderOf(letter) ? LeaderOf(letter) : u'?');
    } else if (letter.code) {
      text += letter.code;
    }
  }
  return text;
}

RECT WordBox(const WordRec& word) {
  // Meant for words with letters, as BoundsOf gives an all-zero rectangle for none. LineBox and
  // the hOCR writer skip the other words beforehand.
  RECT box = BoundsOf(word.letters);
  if (!word.hyphen.empty()) box = BoundingBox(box, BoundsOf(word.hyphen));
  return box;
}

RECT WordBoxWithSpaces(const WordRec& word) {
  RECT box = WordBox(word);
  if (!word.spaces.empty()) box = BoundingBox(box, BoundsOf(word.spaces));
  return box;
}

RECT LineBox(const LineRec& line) {
  RECT box = *line.rect;
  for (const WordRec& word : line.words) {
    if (!word.letters.empty()) box = BoundingBox(box, WordBoxWithSpaces(word));
  }
  return box;
}

}  // namespace velmora::cpc
