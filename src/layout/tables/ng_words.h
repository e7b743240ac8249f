// The steps of the search for tables without ruling, in the order in which the search runs them. Each returns true
// when done; a pool that cannot grow throws std::bad_alloc, which the search reports.
#pragma once

#include <velmora/page.h>

#include <span>
#include <string_view>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "layout/tables/ng_table.h"

namespace velmora {

// ---- Rule lines

void NgCollectRuleLines(NGTABLE& table, std::span<const RLINE> lines);
void NgQuantiseLineWidths(NGTABLE& table, const CMean& widths, RLSTYLE style);
void NgSnapLineWidths(std::span<RECLINE> lines, RLSTYLE style, int low, int middle, int high);
// Whether a vertical rule line stands between two boxes that share a band.
bool NgVerticalLineBetween(const NGTABLE& table, const RECT& a, const RECT& b);

// ---- Words

// A full stop or a comma, which may stand inside a number.
inline bool IsPoint(char16_t code) { return code == u'.' || code == u','; }
// Whether a word reads as the mark of a list entry: a bullet or dash, or a number, a letter or a roman numeral set
// in parentheses or brackets or followed by a point ("(a)", "3.", "iv)", "[2]").
bool IsListMark(std::u16string_view word);

bool NgTakesPart(const NGTABLE& table, const LETTER& letter);
bool NgBuildWords(NGTABLE& table);
bool NgLinkWordLines(NGTABLE& table);
// The boxes of the words of the marked letters, in word order.
RECERR DecompCreateWordRects(CLetterCont& letters, SIZE resolution, std::vector<RECT>& rects);

// ---- Word anchors and block alignment

int NgLeftAnchor(const NGTABLE& table, const NGITEM& block, const NGWORD& word, int reference);
int NgRightAnchor(const NGTABLE& table, const NGITEM& block, const NGWORD& word, int reference);
int NgDecimalAnchor(const NGTABLE& table, const NGWORD& word, const NGWORD& first, int reference);
void NgAlignBlockLines(NGTABLE& table, int block);

// ---- Phrase blocks

bool NgBuildPhrases(NGTABLE& table);
bool NgAddZoneItems(NGTABLE& table);
bool NgSortItemsByTop(NGTABLE& table);
bool NgRelineBlock(NGTABLE& table, int block, int& word_count);
void NgBlockStatistics(NGTABLE& table);
void NgFinishBlocks(NGTABLE& table);

// ---- Neighbours and rows

bool NgLinkVerticalNeighbours(NGTABLE& table);
void NgFindSideNeighbours(NGTABLE& table, bool use_lines);
void NgLinkRowNeighbours(NGTABLE& table);
void NgLinkCloseSideNeighbours(NGTABLE& table);
void NgLinkSpannedNeighbours(NGTABLE& table);
bool NgMergeRows(NGTABLE& table);
void NgMergeNestedBlocks(NGTABLE& table);
void NgMarkParagraphs(NGTABLE& table);
bool NgLooksLikeIndentedProse(const NGTABLE& table, int block);

// ---- Column chains

void NgLinkColumnChains(NGTABLE& table);
void NgFindColumnChains(NGTABLE& table);
bool NgMergeColumnChains(NGTABLE& table, bool reset_align);
void NgAlignChain(NGTABLE& table, int head);
bool NgSelectAlignedRun(NGTABLE& table, int head);

// ---- Word classes shared by the steps

bool IsTextualWord(const NGWORD& word);
bool IsPunctuationWord(const NGWORD& word);
bool IsCurrencyStart(NGTABLE& table, NGWORD& word);
bool IsSignWord(const NGTABLE& table, const NGWORD& word);
char16_t FirstCode(const NGTABLE& table, const NGWORD& word);
// The height above the base line of the word's first letter, 0 when the cap height disagrees with it.
int SizeOf(const NGTABLE& table, const NGWORD& word);
// Rounded to the nearest whole number, halves up.
int Compactness(const RECT& rect);

}  // namespace velmora
