/*
 * Writes the code analysis of a page's PDF fonts as tab-separated UTF-8 text, opening files only
 * while SaveVotes() holds. The matrix dump is opened, filled font by font and closed within one
 * call. The substitution dump instead stays open across calls in a pointer that the codeconv
 * context holds: the first DumpSubstitution opens it, mark groups and case counts are added only
 * if it is open by then, and CloseSubstitutionDump ends it. Both kinds pass their entries through
 * dump_code_pair, which in turn uses dump_code_string for each text.
 */
#include "recognition/pdfmerge/matrix_dump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "page/page.h"
#include "recognition/pdfmerge/codeconv.h"
#include "support/file.h"
#include "support/text.h"
#include "text/characters/classify.h"
#include "text/normalize/hkscs_pua.h"
#include "text/normalize/normalize_uni.h"
#include "vote/vote.h"

namespace velmora {
namespace {

// Limits the positions printed for a decided entry: one with seven occurrences shows the first
// five and then ",...".
constexpr int kListedPositions = 5;

// The path of the page's image: the name that the letters carry, else the page's own file.
const char* ImagePath(const CVoteRes& pdf) {
  if (const char* image = pdf.GetImageName()) return image;
  const CPage* page = pdf.GetPage();
  const char* path = page ? page->GetPathName() : nullptr;
  return path ? path : "";
}

// The file name part of the page's image, for the dump's file name.
std::string ImageStem(const CVoteRes& pdf) {
  std::string name = ImagePath(pdf);
  // Both separators count, so "C:\scan\a.tif" and "/scan/a.tif" each give "a.tif". The extension
  // stays, which makes the dump "a.tif.matrix".
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The folder setting is used as a plain prefix, with no separator added before the file name.
// Append mode lets several pages of one image, or repeated runs, collect in one file. The result
// is null when the file cannot be opened; otherwise the caller has to close it.
std::FILE* OpenDump(const CVoteRes& pdf, const char* extension) {
  const std::string folder = SaveVotesPath();
  (void)MakeFolder(folder);
  const std::string path = folder + ImageStem(pdf) + extension;
  return std::fopen(path.c_str(), "ab");
}

// "[image path,page number]" and what follows it: the line with which a page's part of a dump begins.
void WritePageHeader(const CVoteRes& pdf, std::FILE* file, const char* after) {
  const CPage* page = pdf.GetPage();
  std::fprintf(file, "[%s,%i]%s", ImagePath(pdf), page ? page->GetPage() : 0, after);
}

void WriteUnits(std::FILE* file, std::u16string_view units) {
  const std::string text = ToUtf8(units);
  std::fwrite(text.data(), 1, text.size(), file);
}

// True only if every unit is a Hebrew letter or digit or an Arabic letter; one other unit, such as
// an Arabic digit, makes it false. The test for empty text is needed because all_of holds for an
// empty range.
bool ShowsRightToLeft(std::u16string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char16_t unit) {
    const uint32_t cls = classifyUni(unit);
    const uint32_t script = cls & kUniScriptMask;
    return (script == kUniHebrew && (cls & (kUniLetter | kUniDigit))) || (script == kUniArabic && (cls & kUniLetter));
  });
}

const char* StatusWord(uint32_t status) {
  switch (status) {
    case kFontNoChange: return "-no change- ";
    case kFontStandard14: return "-STANDARD14- ";
    case kFontBadRec: return "-bad rec- ";
    case kFontClearScan: return "-ClearScan- ";
    default: return "";
  }
}

// Prints a table in up to three parts: the groups of all rows, best score first; then the rows
// that have codes but no groups; and, for the pair table alone, the loose codes that match no
// record of the same row. The title is held back until there is a first line, so an empty table
// prints nothing at all.
void DumpTable(const ff& font, std::FILE* file, MatrixTable table, const char* title, bool withCounts) {
  bool titled = false;
  const auto title_once = [&] {
    if (!titled) std::fprintf(file, "%s#c\tEe\t#\n", title);
    titled = true;
  };
  struct Line {
    const ccodp_matrix_row* row;
    int group;
    int total;
    const ccodp* companion;
  };
  std::vector<Line> lines;
  const FontCodeTable& own = font.tables[table];
  const FontCodeTable* companions = table == kPairTable ? &font.tables[kLooseTable] : nullptr;
  for (int r = 0; r < kRowsPerTable; ++r) {
    const ccodp_matrix_row& row = own.rows[r];
    for (int g = 0; g < row.GroupCount(); ++g) {
      Line line{&row, g, 0, nullptr};
      // The total adds the occurrences of the group's records and, below, those of its companion:
      // records of 6 and 3 with a companion of 2 give 11.
      for (const auto& record : GroupRecords(row, g)) line.total += record->n();
      if (companions) {
        const auto& others = companions->rows[r].codes.items;
        // Searches from the back, so the last loose entry with an equal code wins. The group's
        // first record stands for the whole group here, so a group must hold at least one record.
        for (auto other = others.rbegin(); other != others.rend(); ++other) {
          if (CompareCodeStrings((*other)->code, GroupRecords(row, g)[0]->code) == 0) {
            line.companion = other->get();
            line.total += line.companion->n();
            break;
          }
        }
      }
      lines.push_back(line);
    }
  }
  // Higher scores come first, then higher totals; the stable sort leaves full ties in table order.
  std::ranges::stable_sort(lines, [](const Line& a, const Line& b) {
    const double scoreA = a.row->groups[a.group].score;
    const double scoreB = b.row->groups[b.group].score;
    return scoreA != scoreB ? scoreA > scoreB : a.total > b.total;
  });
  for (const Line& line : lines) {
    title_once();
    const auto records = GroupRecords(*line.row, line.group);
    // The third column counts the group's records without the companion, which shows as a suffix:
    // two records and a companion print "2+1".
    std::fprintf(file, "%i\t%.2f\t%i%s", line.total, line.row->groups[line.group].score,
                 static_cast<int>(records.size()), line.companion ? "+1" : "");
    for (const auto& record : records) {
      std::fputc('\t', file);
      dump_code_pair(*record, file, withCounts, font.Hkscs());
    }
    if (line.companion) {
      std::fprintf(file, "\t(%i)\t", line.companion->n());
      dump_code_string(line.companion->code, file, false, false);
      if (withCounts) std::fprintf(file, "[%hi]", static_cast<short>(line.companion->pdf.counter));
    }
    std::fputc('\n', file);
  }
  for (int r = 0; r < kRowsPerTable; ++r) {
    const ccodp_matrix_row& row = own.rows[r];
    // Rows with groups were printed above. For the rest the first column is the number of records
    // in the row, not a sum of occurrences.
    if (row.codes.items.empty() || row.GroupCount() > 0) continue;
    title_once();
    std::fprintf(file, "%i\t", static_cast<int>(row.codes.items.size()));
    for (auto record = row.codes.items.rbegin(); record != row.codes.items.rend(); ++record) {
      if (record != row.codes.items.rbegin()) std::fputs("\t--\t", file);
      dump_code_pair(**record, file, withCounts, font.Hkscs());
    }
    std::fputc('\n', file);
  }
  if (!companions) return;
  for (int r = 0; r < kRowsPerTable; ++r) {
    for (const auto& other : companions->rows[r].codes.items) {
      const auto& mine = own.rows[r].codes.items;
      // A loose code that equals a record's code in the same row of the pair table is skipped, so
      // only codes unknown to that row get a line of their own.
      if (std::ranges::any_of(mine,
                              [&](const auto& record) { return CompareCodeStrings(record->code, other->code) == 0; })) {
        continue;
      }
      title_once();
      std::fprintf(file, "%i\t", other->n());
      dump_code_string(other->code, file, false, false);
      if (withCounts) std::fprintf(file, "[%hi]", static_cast<short>(other->pdf.counter));
      std::fputc('\n', file);
    }
  }
}

}  // namespace

void dump_code_string(const ccod& text, std::FILE* file, bool withCount, bool hkscs) {
  std::fputc('"', file);
  for (const char16_t unit : text.view()) {
    char16_t own[2];
    const char16_t* units = nullptr;
    // The HKSCS conversion is tried only for units of the private use area. A result of 0 means
    // that it gave nothing, and the unit then goes through normalizeUni like any other.
    int n = hkscs && unit >= 0xE000 && unit <= 0xF8FF ? hkscs_PUAconvert_uni(unit, own) : 0;
    if (n > 0) {
      units = own;
    } else {
      n = static_cast<int>(normalizeUni(&units, unit, sts_UseDisplayOrder));
    }
    // Where neither mapping gives units, the unit itself is shown, so no unit of the code string
    // drops out of the dump.
    const std::u16string_view shown =
        n > 0 ? std::u16string_view(units, static_cast<size_t>(n)) : std::u16string_view(&unit, 1);
    for (const char16_t each : shown) {
      // C0 and C1 control characters are written as escapes. A tab inside a code appears as \x09
      // and so cannot be taken for a column separator, nor a line feed for the end of a line.
      if (each < 0x20 || (each >= 0x80 && each <= 0x9F)) {
        std::fprintf(file, "\\x%02x", each);
      } else {
        WriteUnits(file, std::u16string_view(&each, 1));
      }
    }
    // Each right-to-left character is followed by a left-to-right mark, so that the tab-separated columns keep
    // their order in a viewer.
    if (ShowsRightToLeft(shown)) WriteUnits(file, u"\u200E");
  }
  std::fputc('"', file);
  if (withCount) std::fprintf(file, "[%hi]", static_cast<short>(text.counter));
}

void dump_code_pair(const ccodp& entry, std::FILE* file, bool withCounts, bool hkscs) {
  std::fprintf(file, "(%i)\t", entry.n());
  if (entry.pdf.length > 0) dump_code_string(entry.pdf, file, withCounts, hkscs);
  // The code string follows in parentheses when it differs from the PDF text or when there is no
  // PDF text. Equal strings are thus printed once, and the column is never left blank.
  if (entry.pdf.length == 0 || entry.pdf.view() != entry.code.view()) {
    std::fputc('(', file);
    dump_code_string(entry.code, file, false, false);
    std::fputc(')', file);
  }
  std::fputc('\t', file);
  dump_code_string(entry.rec, file, withCounts, hkscs);
  // The count is checked before occ[0] is read, as a decided entry could otherwise have no
  // position to show.
  if (entry.decision != kNoDecision && entry.n() >= 1) {
    std::fprintf(file, "\t{%i", entry.occ[0]);
    for (int k = 1; k < std::min(entry.n(), kListedPositions); ++k) std::fprintf(file, ",%i", entry.occ[k]);
    if (entry.n() > kListedPositions) std::fputs(",...", file);
    std::fputc('}', file);
  }
}

void dump_font_matrix(const ff& font, std::FILE* file, bool withCounts) {
  std::fputs(StatusWord(font.status), file);
  std::fputs("CHdistribution=", file);
  const char* separator = "";
  // Each set bit of the mask names one height class. The first and last are open-ended and those
  // between span two values: bits 0, 1 and 2 print "<=4,5-6,7-8".
  for (int k = 0; k < kHeightClasses; ++k) {
    if ((font.heights & (1u << k)) == 0) continue;
    if (k == 0) {
      std::fprintf(file, "%s<=4", separator);
    } else if (k == kHeightClasses - 1) {
      std::fprintf(file, "%s64<", separator);
    } else {
      std::fprintf(file, "%s%d-%d", separator, 2 * k + 3, 2 * k + 4);
    }
    separator = ",";
  }
  std::fputc('\n', file);
  DumpTable(font, file, kPairTable, "", withCounts);
  DumpTable(font, file, kMarkTable, "diacritical marks\n", withCounts);
  // With 10 low-entropy groups out of 40 this is 25.0. A font without groups gets negative zero,
  // which prints as "-0.0%" and so differs from a true share of zero, besides avoiding the
  // division.
  const double share = font.groups > 0 ? 100.0 * font.lowEntropyGroups / font.groups : -0.0;
  std::fprintf(file, "\n%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%s\t%.1f%%", font.nl, font.nsl,
               font.npi, font.nw, font.ngw, font.nnaw, font.nri, font.nrrl, font.nminiCH, font.nctrl, font.nrpl,
               font.nsol, font.nplwr, font.nr2uppr, font.nr2lwr, font.nSpSr, font.Hkscs() ? "PUAHKCS" : "", share);
  // The labels stand below their values, so the two lists must keep the same order and number of
  // columns when a counter is added.
  std::fputs(
      "\nnl\tnsl\tnpi\tnw\tngw\tnnaw\tnri\tnrrl\tnminiCH\tnctrl\tnrpl\tnsol\tnplwr\tnr2uppr\tnr2lwr\tnSpSr\tPUAHKCS"
      "\trNEe<.3",
      file);
}

void DumpCodeMatrix(codeconv& context) {
  if (!SaveVotes()) return;
  std::FILE* file = OpenDump(context.Pdf(), ".matrix");
  if (!file) return;
  WritePageHeader(context.Pdf(), file, " ");
  const int module = context.DominantModule();
  std::fprintf(file, "rm:%s\n", module == kNoDominantModule ? "rm_size" : ModuleShortName(module));
  if (context.ClearScan()) std::fputs("---ClearScan---\n", file);
  ffcma& fonts = context.Fonts();
  for (int k = fonts.size() - 1; k >= 0; --k) {
    const ff& font = fonts[k];
    const std::string_view name = context.FontName(font);
    // The precision bounds the output because a string_view need not end in a null character.
    std::fprintf(file, "(%#hx)\t\"%.*s\"", font.font, static_cast<int>(name.size()), name.data());
    if (font.font == 0) {
      std::fputc('\n', file);
    } else {
      const std::string_view eight = context.FontField(font, 8);
      const std::string_view four = context.FontField(font, 4);
      const std::string_view zero = context.FontField(font, 0);
      std::fprintf(file, " %.*s\t%.*s %.*s\n", static_cast<int>(eight.size()), eight.data(),
                   static_cast<int>(four.size()), four.data(), static_cast<int>(zero.size()), zero.data());
    }
    dump_font_matrix(font, file, true);
    std::fputs("\n\n", file);
  }
  std::fputs("\n\n\n", file);
  std::fclose(file);
}

namespace {

std::FILE* SubstitutionFile(codeconv& context) {
  // Bound by reference, so that the opened file is stored in the context and later calls go on
  // with it. The page header is written only at that opening; if opening fails, the pointer stays
  // null and the next call tries again.
  std::FILE*& file = context.SubstitutionDump();
  if (!file && SaveVotes()) {
    file = OpenDump(context.Pdf(), ".smatrix");
    if (file) WritePageHeader(context.Pdf(), file, "\n");
  }
  return file;
}

}  // namespace

void DumpSubstitution(codeconv& context, const ff& font, const ccodp& entry) {
  std::FILE* file = SubstitutionFile(context);
  if (!file) return;
  std::fprintf(file, "(%#hx)\t", font.font);
  dump_code_pair(entry, file, false, font.Hkscs());
  std::fputc('\n', file);
}

void DumpMarkGroup(codeconv& context, const ff& font, const ccodp& entry) {
  std::FILE* file = context.SubstitutionDump();
  if (!file || entry.occ.empty()) return;
  std::fprintf(file, "cdm:(%#hx)\t", font.font);
  dump_code_pair(entry, file, false, font.Hkscs());
  std::fputc('\n', file);
}

void DumpCaseCounts(codeconv& context, const ff& font) {
  std::FILE* file = context.SubstitutionDump();
  if (!file) return;
  std::fprintf(file, "%u\t%u\t%u\nnplwr\tnr2uppr\tnr2lwr\n", font.nplwr, font.nr2uppr, font.nr2lwr);
}

void DumpOmrEntries(const CVoteRes& pdf, std::span<ccodp* const> entries) {
  if (!SaveVotes()) return;
  // The order matters: the first pass writes the entries with the decisions they came with, before
  // the second pass marks them as taken, which makes dump_code_pair add their positions.
  for (const char* extension : {".matrix", ".smatrix"}) {
    std::FILE* file = OpenDump(pdf, extension);
    if (!file) continue;
    WritePageHeader(pdf, file, "\tOMR\n");
    for (ccodp* entry : entries) {
      // The substitution dump lists what was chosen, and in mark zones every pair is.
      if (extension[1] == 's') entry->decision = kTakeReading;
      dump_code_pair(*entry, file, false, false);
      std::fputc('\n', file);
    }
    std::fputs("\n\n", file);
    std::fclose(file);
  }
}

void CloseSubstitutionDump(codeconv& context) {
  std::FILE*& file = context.SubstitutionDump();
  if (!file) return;
  std::fputc('\n', file);
  std::fclose(file);
  // Cleared so that a second close does nothing and a later substitution opens the file anew,
  // appending under a fresh page header.
  file = nullptr;
}

}  // namespace velmora
