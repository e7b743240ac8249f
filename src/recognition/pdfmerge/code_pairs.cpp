/*
 * Collects what recognition read for the glyph codes of a font and makes it searchable.
 * add_code_pair files each sighting in the row of its code. Once a row is complete,
 * group_row_codes sorts it and marks its groups, which FindCodeGroup and GroupRecords then read.
 * find_codes_by_rec_text searches the other way, from recognised text to records, through an index
 * built on demand.
 */
#include <algorithm>

#include "recognition/pdfmerge/font_matrix.h"
#include "text/characters/classify.h"

namespace velmora {

// Rows stay sorted by font, so a returned index holds only until a lower font is inserted: with
// fonts 3 and 7, adding 5 returns 1 and moves 7 from 1 to 2.
int ffcma::find_or_add(uint16_t font) {
  const auto place =
      std::ranges::lower_bound(rows_, font, {}, [](const std::unique_ptr<ff>& row) { return row->font; });
  if (place == rows_.end() || (*place)->font != font) {
    const auto made = rows_.insert(place, std::make_unique<ff>(font));
    return static_cast<int>(made - rows_.begin());
  }
  return static_cast<int>(place - rows_.begin());
}

uint32_t RecognisedClass(ccod rec) {
  uint32_t mask = 0;
  for (const char16_t unit : rec.view()) {
    const uint32_t unitClass = classifyUni(unit);
    mask |= unitClass != 0 ? unitClass : kUnclassedUnit;
  }
  return mask;
}

ccodp& add_code_pair(FontCodeTable& table, ccod pdf, ccod code, int position, bool pdfMark, ccod rec, bool recMark) {
  ccodp candidate{.pdf = pdf, .code = code, .rec = rec};
  // The counters of a record count marked sightings only, so those that come in with the arguments
  // are dropped.
  candidate.pdf.counter = candidate.code.counter = candidate.rec.counter = 0;
  auto& records = table.RowOf(code).codes.items;
  auto found = std::ranges::find_if(
      records, [&](const std::unique_ptr<ccodp>& record) { return CompareByCodeThenRec(candidate, *record) == 0; });
  if (found == records.end()) {
    candidate.uniclass = RecognisedClass(rec);
    records.push_back(std::make_unique<ccodp>(std::move(candidate)));
    found = records.end() - 1;
  }
  ccodp& record = **found;
  // Every sighting leaves its position, marked or not.
  record.occ.push_back(position);
  if (pdfMark) ++record.pdf.counter;
  if (recMark) ++record.rec.counter;
  return record;
}

void group_row_codes(ccodp_matrix_row& row) {
  auto& records = row.codes.items;
  row.groups.clear();
  if (records.empty()) return;
  // Records of one code seen equally often keep the order this sort leaves them in, and the first of a group is
  // the one that the judges of the matrix weigh.
  QuickSortAll(row);
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    if (i == 0 || CompareCodeStrings(records[i - 1]->code, records[i]->code) != 0) row.groups.push_back({.first = i});
  }
  // The closing entry gives the last group its end: codes A, A, B yield firsts 0, 2, 3, so group 1
  // holds 3 - 2 = 1 record.
  row.groups.push_back({.first = static_cast<int>(records.size())});
}

int FindCodeGroup(const ccodp_matrix_row& row, ccod code, bool fromLast) {
  const int count = row.GroupCount();
  for (int k = 0; k < count; ++k) {
    const int g = fromLast ? count - 1 - k : k;
    if (CompareCodeStrings(row.codes.items[row.groups[g].first]->code, code) == 0) return g;
  }
  return -1;
}

std::span<const std::unique_ptr<ccodp>> GroupRecords(const ccodp_matrix_row& row, int g) {
  const auto& records = row.codes.items;
  return {records.data() + row.groups[g].first, static_cast<size_t>(row.groups[g + 1].first - row.groups[g].first)};
}

std::span<ccodp* const> find_codes_by_rec_text(FontCodeTable& table, ccod rec) {
  if (!table.indexed) {
    // A table without records gets no index yet, so that a search after its records came in still finds them.
    for (int r = kRowsPerTable - 1; r >= 0; --r) {
      // The index borrows the records, which the rows own. It is filled once, and add_code_pair
      // does not extend it.
      for (const auto& record : table.rows[r].codes.items) table.byRecognisedText.push_back(record.get());
    }
    if (table.byRecognisedText.empty()) return {};
    table.indexed = true;
    code_matrix::scodp_rec order(table.byRecognisedText);
    QuickSortAll(order);
  }
  const auto& index = table.byRecognisedText;
  const auto byText = [](const ccodp* record, ccod text) { return CompareCodeStrings(record->rec, text) < 0; };
  const auto first = std::lower_bound(index.begin(), index.end(), rec, byText);
  auto end = first;
  while (end != index.end() && CompareCodeStrings((*end)->rec, rec) == 0) ++end;
  return {index.data() + (first - index.begin()), static_cast<size_t>(end - first)};
}

}  // namespace velmora
