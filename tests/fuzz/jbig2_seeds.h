// Seeds for the JBIG2 decoder's fuzz target.
#pragma once

#include <filesystem>

namespace velmora::test {

// Writes one stream of each segment kind into `folder`.
void WriteJbig2Seeds(const std::filesystem::path& folder);

}  // namespace velmora::test
