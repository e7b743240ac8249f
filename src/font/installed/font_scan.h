// Collecting the font files that the installed-font table describes: the standard font folders, the folders that
// the data folder's "fontdirectories.txt" names, and the members of the description archives ("*.duz") there.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace velmora {

// Paths in byte order; font files come before description entries, whose paths begin "zip:".
using FontFileSet = std::set<std::string>;
// Lower-case file names of the font files found.
using FontNameSet = std::set<std::string>;

// The named tunable _load_system_fonts.
enum LoadSystemFonts : int {
  kScanFontFolders = 1,
  kTakeDescriptions = 2,
};
int LoadSystemFontsValue();

void GetFontFolders(FontFileSet& files, FontNameSet& names);
void ParseFontListFile(std::vector<std::string>& folders);
void CollectSubdirFiles(FontFileSet& files, FontNameSet& names, const std::string& folder);
void CollectFontDescriptions(FontFileSet& files, const FontNameSet& names);
void FilterFontFiles(FontFileSet& files);

// The prefix of description paths, which sorts after every absolute path.
inline constexpr const char* kDescriptionPrefix = "zip:";

}  // namespace velmora
