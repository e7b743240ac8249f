// The code matrix of one PDF font: for each glyph code of the font, what the PDF says the code means and what
// recognition read where the PDF drew it, counted over the page. The glyph code is right even where the PDF's text
// is not (the same code always draws the same shape in one font), so the matrix shows how far each font's text can
// be trusted and which codes should take the recognised text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "recognition/pdfmerge/merge_records.h"

namespace velmora {

// How far the PDF text of a font can be trusted.
enum FontStatus : uint32_t {
  kFontDistrusted = 0,    // many disagreeing observations, control characters or few good words
  kFontNoChange = 1,      // both encodings of the font record are the same and there is no ToUnicode map
  kFontStandard14 = 3,    // some letter of the font is certain
  kFontUndecided = 4,     // the starting value: nothing decisive found
  kFontIdentical = 12,    // identical PDF and recognised texts outnumber the agreeing observations
  kFontLarge = 16,        // a small sample of large ASCII letters with no agreeing observation
  kFontSmallSample = 36,  // no synchronisation, a small sample, or too much that cannot be read
  kFontBadRec = 65,       // recognition reads the font's codes inconsistently
  kFontClearScan = 164,   // many different codes give the same PDF text
};
// Final statuses stay once given.
constexpr bool IsFinalStatus(uint32_t status) { return (status & 1) != 0; }
// Statuses whose agreement is checked again at the end, and that allow substitutions.
constexpr bool IsOpenStatus(uint32_t status) { return (status & 4) != 0; }

// The three tables of a font's matrix.
enum MatrixTable : int {
  kPairTable = 0,   // one PDF letter against one recognised letter or run of comparable size
  kLooseTable = 1,  // boxes that differ in size, and PDF letters without a usable partner
  kMarkTable = 2,   // several PDF letters read as one recognised letter: a base letter and its accent glyph
  kMatrixTables = 3,
};
inline constexpr int kRowsPerTable = 256;

// One table: its rows, chosen by the low byte of a code's first unit, and its index by recognised text.
struct FontCodeTable {
  std::array<ccodp_matrix_row, kRowsPerTable> rows;
  // Built on the first search by recognised text and never rebuilt.
  std::vector<ccodp*> byRecognisedText;
  bool indexed = false;
  // The number of records of the table, counted once when first asked.
  int entries = -1;

  ccodp_matrix_row& RowOf(const ccod& code) { return rows[code.length ? (code.text[0] & 0xFF) : 0]; }
};

// Row flags.
enum FontRowFlag : uint8_t {
  kRowHasToUnicode = 0x01,  // the font record names a ToUnicode map
  kRowHkscs = 0x02,         // the font's codes come from the HKSCS private-use area
};

// The character-height class of a letter: 0 up to 4 pixels, k for 2k + 3 and 2k + 4, 31 above 64.
constexpr int kHeightClasses = 32;
constexpr int HeightClass(int height) { return height <= 4 ? 0 : height > 64 ? kHeightClasses - 1 : (height - 3) / 2; }

struct ff {
  explicit ff(uint16_t font) : font(font) {}

  FontCodeTable& Table(MatrixTable table) { return tables[table]; }
  bool Hkscs() const { return (flags & kRowHkscs) != 0; }

  uint16_t font;
  std::array<FontCodeTable, kMatrixTables> tables;
  std::vector<std::pair<int, int>> runs;  // [first, end) of the font's PDF letters, in page order

  uint32_t nl = 0;       // observations
  uint32_t nsl = 0;      // agreeing observations
  uint32_t npi = 0;      // PDF letters without partner
  uint32_t nw = 0;       // PDF words
  uint32_t ngw = 0;      // good PDF words
  uint32_t nnaw = 0;     // unconfirmed words that are no words of letters
  uint32_t nri = 0;      // recognised letters inserted against the font's runs
  uint32_t nrpl = 0;     // observations whose PDF text holds U+FFFD
  uint32_t nrrl = 0;     // observations whose recognised text holds U+FFFD
  uint32_t nminiCH = 0;  // letters lower than 15 pixels
  uint32_t nctrl = 0;    // observations whose PDF text holds a control character
  uint32_t nsol = 0;     // observations whose PDF and recognised texts are identical
  uint32_t nplwr = 0;    // groups of lower-case PDF text
  uint32_t nr2uppr = 0;  // of them, read in capitals
  uint32_t nr2lwr = 0;   // groups of capital PDF text read in lower case
  uint32_t groups = 0;   // groups of the pair and mark tables
  uint32_t lowEntropyGroups = 0;
  uint32_t nSpSr = 0;             // frequent ASCII codes read as characters beyond ASCII
  uint32_t conflicts = 0;         // entries whose PDF text another code of the font also gives
  uint32_t conflictingTexts = 0;  // the PDF texts of those entries
  uint32_t status = kFontUndecided;
  uint32_t heights = 0;  // a bit for each height class seen
  uint8_t flags = 0;     // FontRowFlag
};

// The font matrices of a page, sorted by font key.
class ffcma {
 public:
  // The index of the font's matrix, made in its sorted place when missing.
  int find_or_add(uint16_t font);
  int size() const { return static_cast<int>(rows_.size()); }
  ff& operator[](int i) { return *rows_[static_cast<size_t>(i)]; }
  const ff& operator[](int i) const { return *rows_[static_cast<size_t>(i)]; }

 private:
  std::vector<std::unique_ptr<ff>> rows_;
};

// ---- Records of a row (code_pairs.cpp) ----

// Adds one observation to the row of the code's first unit in `table`: finds or makes the record of (code,
// recognised text), appends the PDF object and counts the marks.
ccodp& add_code_pair(FontCodeTable& table, ccod pdf, ccod code, int position, bool pdfMark, ccod rec, bool recMark);
// Sorts the row by code string, most frequent first, and builds its group table.
void group_row_codes(ccodp_matrix_row& row);
// The records of the table with that recognised text, most frequent first; empty when there is none.
std::span<ccodp* const> find_codes_by_rec_text(FontCodeTable& table, ccod rec);
// The group of a row whose records have that code string; -1 when none.
int FindCodeGroup(const ccodp_matrix_row& row, ccod code, bool fromLast = false);
// The records of group g of a row.
std::span<const std::unique_ptr<ccodp>> GroupRecords(const ccodp_matrix_row& row, int g);

// The OR of the classes of the recognised text's units, a unit without class counting as kUnclassedUnit.
inline constexpr uint32_t kUnclassedUnit = 0x440;
uint32_t RecognisedClass(ccod rec);

}  // namespace velmora
