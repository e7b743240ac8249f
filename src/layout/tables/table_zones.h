// The table entries of a page: where the searches look, which letters and rule lines take part, and how the tables
// found are fitted into the zone list.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;

// ---- Entries

// Tables without ruling, from the recognised letters. Zones of automatic user zones first, then the whole page.
RECERR FindNonGriddedTables(CPage& page, unsigned descriptor);
// The same search inside each table zone; every table zone ends with a grid. `keep_grids` leaves grids of two cells
// or more alone.
RECERR TableParse(CPage& page, bool keep_grids);
// Ruled tables from the page's rule lines; `cell_count` receives the cells that the rotated-text pass made.
RECERR FindGriddedTables(CPage& page, unsigned descriptor, bool detect_rotated, int& cell_count);
// The pass that gives table zones of one cell their cells and keeps them where a cell holds turned text.
RECERR FindRotatedCells(CPage& page, RECERR gridded_result, int& cell_count);

// ---- Marks of the table search

void MarkLinesInRect(CPage& page, const RECT& rect, uint32_t mark);
void MarkLettersInRect(CPage& page, const RECT& rect, uint32_t mark);
void SetLetters(CPage& page, uint32_t mark);
void SetLineMarks(CPage& page, uint32_t mark);

// ---- The zone list after a new table

// Cuts the table zone `table` out of the flow zones before it and moves their letters that it covers into it.
// `table` receives the zone's new index.
void CutTableOutOfTextZones(CPage& page, int& table);
// Whether a table found from the recognised letters takes only a part of a line that was read: a word of the line
// lies in the table and another beside it, level with the table's rows. Cut out of its zone, such a table would write
// the cells it missed as lines of their own, away from the rest of their rows.
bool CutsReadLine(std::span<const LETTER> letters, const RECT& table);
// Whether a table found from the recognised letters takes in lists that the zones set side by side, a column gap
// apart: two zones or more whose lines in the table begin with a list's mark, half of them at least. Their items stand
// level from list to list, as a table's rows do, but the lists are read list by list.
bool JoinsListsSideBySide(std::span<const LETTER> letters, const RECT& table);
// The rectangle grown to the space around it that the letters leave free.
RECT GrowRectToFreeSpace(const RECT& rect, std::span<const LETTER> letters);
// The parts of `a` outside `b`: at most four.
std::vector<RECT> SubtractRect(const RECT& a, const RECT& b);
// Narrows the line-number column of a pleading page to its numbers and drops the margin zones beside it. False when
// it changed nothing.
bool ApplyPleadingMargin(CPage& page, int& zone);

// ---- Rule lines in tables

// Finds the rule lines and ruled tables of a page on a cleaned copy of its image, which becomes the OCR image.
RECERR DetectTablesAndLines(CPage& page, const CImage* source, bool find_tables, bool remove_lines);
// Deletes the short horizontal rule lines inside tables that nothing crosses.
void EliminateHorLinesInTables(CPage& page);
// Takes the horizontal rule lines that lie inside a word out of the table search, where tables are still to be found.
RECERR MarkLinesThroughWords(CPage& page);
// Shortens the rule lines that run down into a letter, so that they stop half a letter short of it.
void TrimLinesAtLetters(std::span<const LETTER> letters, std::span<RECLINE> lines);

}  // namespace velmora
