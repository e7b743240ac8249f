// PDF files written object by object, for pages whose drawing a test or a benchmark decides.
#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// A PDF of the objects, numbered from 1, the first of them the catalogue, with the cross-reference table that their
// offsets call for.
std::string PdfOf(const std::vector<std::string>& objects);

}  // namespace velmora::test
