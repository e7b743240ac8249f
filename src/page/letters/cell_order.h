// Putting a page's letters into the order of its zones and table cells, and marking where these end.
#pragma once

#include <span>

#include "page/letters/letter.h"

namespace velmora {

class CPage;

// Orders the letters of each table zone cell by cell and line by line, and notes in them their cell and the ends of
// lines, cells and rows. `per_letter`, if not empty, has a value for each letter and is reordered alike. False when the
// first letter of a table lies in none of its cells; the later zones are then left as they are.
bool SortLettersByCells(CPage& page, std::span<int> per_letter = {});

// Set the ends of zones and of the page from the letters' zone numbers. Only the first marks the page's last letter as
// the end of its zone.
void SetMakeUpEOFFlags(CPage& page);
void SetEndOfZoneFlags(std::span<LETTER> letters);

void SortLettersByZone(std::span<LETTER> letters);

// Whether more of the letters are written right to left than left to right.
bool IsRightToLeftText(std::span<const LETTER> letters);

// Counts letters that are out of zone order, name no zone or, with `check_bounds`, reach beyond the OCR image.
int CountLetterOrderFaults(const CPage& page, bool check_bounds, bool stop_at_first);

// Moves letters that are out of order into the zones in which they lie.
void RepairLetterZones(CPage& page);

}  // namespace velmora
