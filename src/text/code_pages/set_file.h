// One-byte code pages that text files derive from the built-in ones (docs/code-pages.md).
#pragma once

namespace velmora {

// Appends a code page for each valid set in the *.set files of the data folder.
void ChrLoadCharacterSets();

}  // namespace velmora
