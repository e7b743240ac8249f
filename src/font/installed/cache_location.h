// Where the font-list cache lies, and its removal.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The part of the cache's name that tells the description archives apart: empty without archives, else "-" and the
// last character of each archive's name, at most 9 characters.
std::string FontListSuffix();
void SetFontListSuffix(std::string_view suffix);

// The folder of the user's application files, or the one that Kernel.Font.CacheFolder names, then
// "fontlist6" + suffix + ".qvf".
std::string CreateFontListFullPath();

// Removes the cache file, so that the next process rebuilds it; the table in memory stays.
void DeleteFontCache();

}  // namespace velmora
