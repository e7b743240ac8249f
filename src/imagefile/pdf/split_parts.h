// The files of a PDF document that is split: what they are named, and how the document's pages are shared out among
// them. The optimiser module splits a finished file so, and the PDF module writes a document with limits so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/function_ref.h"

namespace velmora {

// The pages of one file of a split: the document's pages from `first` up to, not including, `end`.
struct SplitPart {
  size_t first = 0;
  size_t end = 0;
  bool operator==(const SplitPart&) const = default;
};

// A file of a split holds at most `pages` pages and `bytes` bytes; a limit of 0 or less sets none.
struct SplitLimits {
  int64_t pages = 0;
  int64_t bytes = 0;
  bool Any() const { return pages > 0 || bytes > 0; }
};

// The file of part `number`, counted from 1, of the split of `path`: the same folder, and "_<number>" between the
// name and its extension ("doc.pdf" gives "doc_1.pdf", "doc" gives "doc_1").
std::string SplitPartName(const std::string& path, int number);

// How many files of the split of `path` there are: the parts from the first up to the first number that is missing.
int SplitPartsOnDisk(const std::string& path);

// Shares `count` pages out, in their order, among as few files as the limits allow, each of the most pages that fit.
// `bytes_of` measures the file that a run of pages makes, which grows with its pages. A file holds at least one page,
// also a page that alone is larger than the limit of bytes; `oversized` is set when there is such a file.
std::vector<SplitPart> PlanSplit(size_t count, const SplitLimits& limits, FunctionRef<uint64_t(SplitPart)> bytes_of,
                                 bool* oversized);

}  // namespace velmora
