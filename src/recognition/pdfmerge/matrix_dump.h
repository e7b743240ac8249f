// Diagnostic text dumps of the code analysis, written only while the tunable _save_votes is set: the code matrix of
// every font (".matrix") and the substitutions chosen (".smatrix"), appended per page in the folder _save_votes_path.
#pragma once

#include <cstdio>
#include <span>

#include "recognition/pdfmerge/font_matrix.h"

namespace velmora {

class codeconv;
class CVoteRes;

void DumpCodeMatrix(codeconv& context);
void DumpSubstitution(codeconv& context, const ff& font, const ccodp& entry);
void DumpMarkGroup(codeconv& context, const ff& font, const ccodp& entry);
void DumpCaseCounts(codeconv& context, const ff& font);
void CloseSubstitutionDump(codeconv& context);
// The code pairs of the page's mark zones, appended to both dumps.
void DumpOmrEntries(const CVoteRes& pdf, std::span<ccodp* const> entries);

// One entry: its count, PDF text, code string where it differs, reading, and for a decided entry its first positions.
void dump_code_pair(const ccodp& entry, std::FILE* file, bool withCounts, bool hkscs);
// A code string between double quotes, each unit as the compatibility mapping shows it.
void dump_code_string(const ccod& text, std::FILE* file, bool withCount, bool hkscs);
void dump_font_matrix(const ff& font, std::FILE* file, bool withCounts);

}  // namespace velmora
