/*
 * Turns pages into delimited records in one of two ways. CsvPageWriter goes through a page's
 * letters once, gathers them into chunks up to the end of a word, and opens and closes fields and
 * records as zones, cells and lines end; zones and cells that it passes over become empty fields.
 * For the document record, PlanForm first gives each zone or table column a fixed field number,
 * and CsvFormWriter then fills the fields in that order. Both append to the caller's string, which
 * may already hold earlier pages.
 */
#include "output/text/csv.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "output/letter_runs.h"
#include "output/page_facts.h"
#include "output/text/text_settings.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"

namespace velmora {
namespace {

// What ends a record outside tables; in CsvPageWriter the rows of a table end theirs whatever the
// unit.
enum RecordUnit { kLine, kZone, kPage, kDocument };

CUStringSetting sts_EndOfRecord("Kernel.DTxt.csv.EndOfRecord", 0, u"\r\n");
CUStringSetting sts_BeginField("Kernel.DTxt.csv.BeginField", 0, u"\"");
CUStringSetting sts_EndField("Kernel.DTxt.csv.EndField", 0, u"\"");
CUStringSetting sts_FieldSeparator("Kernel.DTxt.csv.FieldSeparator", 0, u",");
CBoolSetting sts_EndOfLineAsFieldSeparator("Kernel.DTxt.csv.EndOfLineAsFieldSeparator", 0, false);
CBoolSetting sts_EndOfCellLineAsFieldSeparator("Kernel.DTxt.csv.EndOfCellLineAsFieldSeparator", 0, false);
CBoolSetting sts_WriteFileHeader("Kernel.DTxt.csv.WriteFileHeader", 0, false);
CUStringSetting sts_NoFieldName("Kernel.DTxt.csv.NoFieldName", 0, u"n/a");
CUStringSetting sts_CommentSign("Kernel.DTxt.csv.CommentSign", 0, u";");
CUStringSetting sts_NewForm("Kernel.DTxt.csv.NewForm", 0, u"New Form");
CEnumSetting sts_RecordSeparator("Kernel.DTxt.csv.RecordSeparator", 0, kLine,
                                 {{"Line", kLine}, {"Zone", kZone}, {"Page", kPage}, {"Docu", kDocument}});

std::u16string Separator() { return sts_FieldSeparator.is_empty() ? u"," : sts_FieldSeparator.Get(); }

// Quotes are doubled, so a"b becomes a""b, and a tabulator turns into four blanks.
std::u16string Escaped(std::u16string_view value) {
  std::u16string escaped;
  for (const char16_t c : value) escaped += c == u'"' ? u"\"\"" : c == u'\t' ? u"    " : std::u16string(1, c);
  return escaped;
}

std::u16string Field(std::u16string_view value) { return sts_BeginField.Get() + Escaped(value) + sts_EndField.Get(); }

std::u16string Record(const std::vector<std::u16string>& values) {
  std::u16string record;
  for (const std::u16string& value : values) record += (&value == values.data() ? u"" : Separator()) + Field(value);
  return record + sts_EndOfRecord.Get();
}

std::u16string NameOrDefault(std::u16string name) { return name.empty() ? sts_NoFieldName.Get() : name; }

// Zones and cells without letters get empty fields, so that the records keep their columns.
class CsvPageWriter {
 public:
  CsvPageWriter(const CPage& page, std::u16string& text) : page_(page), text_(text) {}

  void Write() {
    const LetterRun letters = page_.GetLetters().Letters();
    for (const LETTER& letter : letters) {
      if (letter.code == 0) continue;
      MoveTo(letter);
      chunk_ += letter.code;
      const bool ends_zone = EndsZone(letter) || &letter == &letters.back();
      if (ends_zone || HasLayout(letter, POS_LINE_END | POS_WORD_END | POS_PAGE_END | POS_CELL_END)) {
        EndChunk(letter, ends_zone);
      }
    }
    CloseField();
    const bool ends_in_table = cell_ != kNone;
    FinishTable();
    // A page without letters also starts at zone 1, since the empty place before the first
    // separator stands for zone 0: with the default signs, three zones give ,"","".
    for (int zone = std::max(zone_, 0) + 1; zone < page_.OCRZoneCount(); ++zone) {
      text_ += Separator() + Field({});
      record_start_ = false;
    }
    // A table that came last has already ended its record, and a second end would add an empty
    // one.
    if (unit_ == kPage && !(ends_in_table && record_start_)) EndRecord();
  }

 private:
  static constexpr int kNone = -1;

  void MoveTo(const LETTER& letter) {
    if (letter.zone != zone_) {
      // Runs before zone_ changes, because FinishTable finds the table to fill up through zone_.
      FinishTable();
      for (int zone = zone_ + 1; zone < std::min<int>(letter.zone, page_.OCRZoneCount()); ++zone) SkipZone(zone);
      zone_ = letter.zone;
    }
    if (!IsInTable(letter)) {
      cell_ = kNone;
      return;
    }
    if (const CTable* grid = GridOf(page_.OCRZone(zone_)); grid && letter.cellIndex > cell_) {
      // Coming from cell 1 to cell 4, this writes empty fields for cells 2 and 3.
      SkipCells(*grid, std::min<int>(letter.cellIndex, grid->GetCellNumber()));
      StartCell(*grid, letter.cellIndex);
    }
    cell_ = letter.cellIndex;
  }

  void SkipZone(int zone) {
    CloseField();
    const CTable* grid = GridOf(page_.OCRZone(zone));
    if (!grid) return WriteEmptyField();
    // MoveTo has called FinishTable, so cell_ is kNone here and the whole table is filled with
    // empty fields.
    SkipCells(*grid, grid->GetCellNumber());
    EndRecord();
  }

  // Fills in the cells after the current one and before `end`.
  void SkipCells(const CTable& grid, int end) {
    for (int cell = cell_ + 1; cell < end; ++cell) {
      StartCell(grid, cell);
      WriteEmptyField();
    }
  }

  void StartCell(const CTable& grid, int cell) {
    CloseField();
    const auto top = [&](int index) { return grid.HasCell(index) ? grid.GetCellRect(index)->top : 0; };
    // Cells of one row share their top, so with tops of 100, 100, 140 and 140 the record ends
    // before cell 2.
    if (grid.HasCell(cell) && top(cell) != top(cell - 1)) EndRecord();
  }

  void FinishTable() {
    if (const CTable* grid = cell_ == kNone ? nullptr : GridOf(page_.OCRZone(zone_))) {
      SkipCells(*grid, grid->GetCellNumber());
      EndRecord();
    }
    // Makes a second call do nothing and lets the next table begin with cell 0.
    cell_ = kNone;
  }

  void EndChunk(const LETTER& last, bool ends_zone) {
    if (!std::exchange(field_open_, true)) text_ += SeparatorIfDue() + sts_BeginField.Get();
    const bool ends_line_outside_table = EndsLine(last) && !IsInTable(last);
    // Must name the same cases in which the field is closed below, or the blank would be dropped
    // inside a field that goes on.
    const bool ends_field = ends_zone || HasLayout(last, POS_CELL_END) ||
                            (ends_line_outside_table && (unit_ == kLine || sts_EndOfLineAsFieldSeparator));
    // The blank that a line ends with would only trail at the end of a field; where the field goes on with the next
    // line, it is what keeps the last word of the one line apart from the first word of the other.
    const bool only_marks_line_end = chunk_ == u" " && last.width == 0;
    if (!only_marks_line_end || !ends_field) text_ += Escaped(chunk_);
    chunk_.clear();

    if (ends_line_outside_table) {
      if (unit_ == kLine) EndRecord();
      if (sts_EndOfLineAsFieldSeparator) CloseField();
    }
    if (ends_zone || HasLayout(last, POS_CELL_END)) CloseField();
    if (ends_zone && unit_ == kZone) {
      FinishTable();
      // FinishTable may just have ended the record, and then there is nothing left to end.
      if (!record_start_) EndRecord();
    }
  }

  // Clears record_start_ as it asks, so each call must be followed by a field.
  std::u16string SeparatorIfDue() { return std::exchange(record_start_, false) ? u"" : Separator(); }

  void WriteEmptyField() { text_ += SeparatorIfDue() + Field({}); }

  void CloseField() {
    if (std::exchange(field_open_, false)) text_ += sts_EndField.Get();
  }

  void EndRecord() {
    // The field is closed first, or the record's end would land between its quotes.
    CloseField();
    text_ += sts_EndOfRecord.Get();
    record_start_ = true;
  }

  const CPage& page_;
  std::u16string& text_;
  const int unit_ = sts_RecordSeparator;
  std::u16string chunk_;  // the letters since the last end of a word
  int zone_ = kNone;
  int cell_ = kNone;
  bool record_start_ = true;
  bool field_open_ = false;
};

// The fields of the document record.
struct CsvFormPlan {
  struct ZoneGroup {
    int first_field;
    int field_count;
    bool is_table;
  };
  std::vector<std::vector<ZoneGroup>> pages;
  std::vector<std::u16string> names;
};

std::optional<CsvFormPlan> PlanForm(Pages pages) {
  CsvFormPlan plan;
  if (!sts_NewForm.is_empty()) plan.names.push_back(sts_NewForm.Get());
  for (const CPage* page : pages) {
    std::vector<CsvFormPlan::ZoneGroup>& groups = plan.pages.emplace_back();
    for (const auto& zone : page->OCRZones()) {
      CTable* grid = GridOf(zone.get());
      int rows = 1, columns = 1;
      if (grid) grid->GetDimensions(&rows, &columns);
      if (columns < 1) return std::nullopt;
      // With a form field in front, a text zone and then a table of three columns get the first
      // fields 1 and 2, and there are five names in all.
      groups.push_back({static_cast<int>(plan.names.size()), columns, grid != nullptr});
      for (int column = 0; column < columns; ++column) {
        plan.names.push_back(NameOrDefault(grid ? ToUtf16(ViewOf(grid->GetCellName(column))) : zone->name));
      }
    }
  }
  return plan;
}

class CsvFormWriter {
 public:
  CsvFormWriter(int field_count, std::u16string& text) : field_count_(field_count), text_(text) {}

  void WriteField(std::u16string_view value) {
    text_ += Field(value) + (++written_ < field_count_ ? Separator() : u"");
  }

  void WritePage(LetterRun letters, const std::vector<CsvFormPlan::ZoneGroup>& groups) {
    // Without groups, the upper bound groups.size() - 1 below would wrap around.
    if (groups.empty()) return;
    size_t cursor = 0;
    const auto place_of = [&](const LETTER& letter) {
      // A letter whose zone lies before the cursor counts to the current group, so the groups only
      // move forward.
      const size_t zone = std::clamp<size_t>(letter.zone, cursor, groups.size() - 1);
      return std::pair(zone, groups[zone].is_table ? letter.cellIndex : 0);
    };
    while (!letters.empty()) {
      const auto place = place_of(letters.front());
      cursor = place.first;
      std::u16string value;
      for (; !letters.empty() && place_of(letters.front()) == place; letters = letters.subspan(1)) {
        if (letters.front().code) value += letters.front().code;
      }
      // Cells count row by row, so in a table of three columns that begins at field 2, cell 7 goes
      // to field 2 + 7 % 3 = 3.
      MoveTo(groups[cursor].first_field + place.second % groups[cursor].field_count);
      WriteField(value);
    }
  }

  // Going back, as each further row of a table does, opens a new record.
  void MoveTo(int field) {
    // After the last of five fields written_ is 5; the next table row's field 2 then opens a
    // record whose fields 0 and 1 stay empty.
    if (field < written_) {
      text_ += sts_EndOfRecord.Get();
      written_ = 0;
    }
    while (written_ < field) WriteField({});
  }

 private:
  const int field_count_;
  std::u16string& text_;
  int written_ = 0;
};

}  // namespace

bool AppendCsvHeader(Pages pages, std::u16string& text) {
  if (!sts_WriteFileHeader) return false;
  std::vector<std::u16string> names;
  for (const CPage* page : pages) {
    for (const auto& zone : page->OCRZones()) names.push_back(NameOrDefault(zone->name));
  }
  text += sts_CommentSign.Get() + Record(names);
  return true;
}

void AppendCsvPage(const CPage& page, bool zones_before, std::u16string& text) {
  // Changes the setting itself, so the comma stays in force after this call.
  if (sts_FieldSeparator.is_empty()) sts_FieldSeparator = Separator();
  if (zones_before && page.OCRZoneCount() > 0) text += Separator();
  CsvPageWriter(page, text).Write();
}

void AppendCsvDocumentEnd(std::u16string& text) {
  if (sts_RecordSeparator == kDocument) text += sts_EndOfRecord.Get();
}

bool WantsCsvDocumentRecord() {
  // PlanForm gives a text zone a single field, which leaves no room for settings that make a field
  // of each line.
  return sts_RecordSeparator == kDocument && !sts_EndOfCellLineAsFieldSeparator && !sts_EndOfLineAsFieldSeparator;
}

bool AppendCsvDocumentRecord(Pages pages, bool new_file, std::u16string& text) {
  const std::optional<CsvFormPlan> plan = PlanForm(pages);
  if (!plan) return false;
  if (new_file && sts_WriteFileHeader) text += Record(plan->names);

  const int field_count = static_cast<int>(plan->names.size());
  CsvFormWriter writer(field_count, text);
  // Written once, so the records that further table rows open have this field empty.
  if (!sts_NewForm.is_empty()) writer.WriteField(u"1");
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0 || !new_file) text += sts_PageBreak.Get();
    writer.WritePage(pages[i]->GetLetters().Letters(), plan->pages[i]);
  }
  // Pads the last record to its full width; written_ never exceeds field_count, so no new record
  // starts here.
  writer.MoveTo(field_count);
  text += sts_EndOfRecord.Get();
  return true;
}

}  // namespace velmora
